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
    // Clears the engine's filters, ramps and meters without allocating, on whichever thread
    // the host calls it from (the audio thread for some).
    void reset() override;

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
    // The host's programs: the one table all instances share, never changed.
    const std::vector<FactoryPreset>& factoryPresets;
    // Written by the host's program calls and by the editor, which may be different threads.
    std::atomic<int> currentProgram { -1 };
    dsp::SaturationEngine engine;

private:
    // The raw value of each parameter, looked up by its id once so that the audio thread
    // never searches, and named so that no code reads a parameter by its position.
    struct RawParameterValues
    {
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* input = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* character = nullptr;
        std::atomic<float>* tone = nullptr;
        std::atomic<float>* ceiling = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* autoGain = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* oversampling = nullptr;
        std::atomic<float>* bias = nullptr;
        std::atomic<float>* dynamics = nullptr;
        std::atomic<float>* lowGuard = nullptr;
    };

    // Starts a new undo step whenever a gesture on one of the parameters begins.
    class GestureListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureListener(OrvaneClubQuellorAudioProcessor& owner) : processor(owner) {}
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool gestureIsStarting) override;

    private:
        OrvaneClubQuellorAudioProcessor& processor;
    };

    static BusesProperties makeBuses();
    static RawParameterValues findRawParameterValues(juce::AudioProcessorValueTreeState& state);
    dsp::EngineSettings readEngineSettings() const noexcept;

    void beginUndoStep();

    const RawParameterValues rawValues;
    // Our parameters in host order, for the work that treats them all alike.
    std::array<juce::RangedAudioParameter*, ParameterIds::count> parameters {};
    GestureListener gestureListener { *this };
    // While a preset or Init applies its values, their gestures belong to its one undo step.
    // A host may apply a program from another thread than the editor's.
    std::atomic<bool> applyingValueList { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvaneClubQuellorAudioProcessor)
};
} // namespace ovk
