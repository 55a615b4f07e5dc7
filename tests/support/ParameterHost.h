// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovk::test
{
// The smallest processor that can own a parameter state built from our layout, for tests
// of parameters without the real processor.
class ParameterHost final : public juce::AudioProcessor
{
public:
    // Members are built in the order they are declared, and undoManager is declared before apvts,
    // so the manager exists when apvts takes its address. The tree's type is "PARAMETERS".
    ParameterHost()
        : apvts(*this, &undoManager, "PARAMETERS", createParameterLayout())
    {
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // No audio is touched, so only the parameters are under test here.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // With no editor, no UI is ever built for this processor.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // There is one program, and it is always program 0.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Nothing is saved or restored through this host, so a test reads and writes apvts directly.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
};
} // namespace ovk::test
