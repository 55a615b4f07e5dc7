// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovk::test
{
// A processor with our parameter layout, host state block and bus rules, for testing the
// CLAP adapter without the real processor: it reads its parameters the same way (raw values
// of the parameter state, once per block) and applies the "input" gain to the audio.
class ClapTestProcessor final : public juce::AudioProcessor
{
public:
    explicit ClapTestProcessor(bool stereo = true, bool withEditor = false)
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", stereo ? juce::AudioChannelSet::stereo()
                                                              : juce::AudioChannelSet::mono(), true)
                                   .withOutput("Output", stereo ? juce::AudioChannelSet::stereo()
                                                                : juce::AudioChannelSet::mono(), true)),
          apvts(*this, &undoManager, "PARAMETERS", createParameterLayout()),
          inputDb(apvts.getRawParameterValue("input")), editorOffered(withEditor)
    {
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "ClapTestProcessor"; }

    void prepareToPlay(double sampleRate, int) override
    {
        preparedRate = sampleRate;
        ++prepareCalls;
    }

    void releaseResources() override { ++releaseCalls; }

    void reset() override { ++resetCalls; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        midi.clear();
        const auto db = inputDb->load();
        buffer.applyGain(db <= -100.0f ? 0.0f : std::pow(10.0f, db / 20.0f));
        ++blocks;
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }
    bool hasEditor() const override { return editorOffered; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override
    {
        stateCallHeldMessageLock = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();

        if (auto xml = apvts.copyState().createXml())
            copyXmlToBinary(*xml, destination);
    }

    void setStateInformation(const void* data, int size) override { restoreState(data, size); }

    // Whether the block held a parameter tree, which then replaced the state.
    bool restoreState(const void* data, int size)
    {
        stateCallHeldMessageLock = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        auto xml = getXmlFromBinary(data, size);

        if (xml == nullptr || ! xml->hasTagName(apvts.state.getType()))
            return false;

        apvts.replaceState(juce::ValueTree::fromXml(*xml));
        ++acceptedStates;
        return true;
    }

    // How the adapter is told to restore states of this processor.
    static bool restoreInto(juce::AudioProcessor& processor, const void* data, int size)
    {
        return static_cast<ClapTestProcessor&>(processor).restoreState(data, size);
    }

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
               && layouts.getMainInputChannelSet() == out;
    }

    float raw(const char* id) const { return apvts.getRawParameterValue(id)->load(); }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float>* inputDb;
    bool editorOffered;
    double preparedRate = 0.0;
    int prepareCalls = 0;
    int releaseCalls = 0;
    int resetCalls = 0;
    int blocks = 0;
    int acceptedStates = 0;
    // Whether the thread of the last state call was JUCE's message thread or held its lock.
    bool stateCallHeldMessageLock = false;
};
} // namespace ovk::test
