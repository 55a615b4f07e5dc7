// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "engine/dsp/SaturationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace ovk
{
// The object both adapters create, one per plug-in instance. The editor reaches its
// members directly.
class OrvaneClubQuellorAudioProcessor : public juce::AudioProcessor
{
public:
    OrvaneClubQuellorAudioProcessor();
    ~OrvaneClubQuellorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The factory presets are the host's programs; while none is current the hosts read 0.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The one way a saved state comes back, for every adapter. Returns whether a parameter
    // tree was restored; anything else (no data, bytes that are not our state, another root,
    // a tree naming none of our parameters) returns false and changes nothing.
    bool restoreState(const void* data, int sizeInBytes);

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The editor's actions.
    void loadFactoryPreset(int index);
    void resetToInit();
    void undo();
    void redo();

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    const std::vector<FactoryPreset> factoryPresets;
    // Written by the host's program calls and by the editor, which may be different threads.
    std::atomic<int> currentProgram { -1 };
    dsp::SaturationEngine engine;

private:
    static BusesProperties makeBuses();
    dsp::EngineSettings readEngineSettings() const noexcept;

    // Looked up once, so that the audio thread never searches by id.
    std::array<std::atomic<float>*, ParameterIds::count> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvaneClubQuellorAudioProcessor)
};
} // namespace ovk
