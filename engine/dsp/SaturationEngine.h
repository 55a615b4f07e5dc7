// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/AutoGain.h"
#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/DryWetMixer.h"
#include "engine/dsp/EngineSettings.h"
#include "engine/dsp/GainStages.h"
#include "engine/dsp/ModeParameters.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/OversamplingSelector.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ovk::dsp
{
// The mode parameters a block's settings ask for; the seven floats are the smoothing targets.
ModeParameters makeModeParameters(const EngineSettings& settings, double sampleRate, int numChannels) noexcept;

// 1 gives 2, 2 gives 4, anything else 1.
int oversamplingFactorFor(int oversampling) noexcept;

inline float smoothTowards(float current, float target, float a) noexcept
{
    return current + (target - current) * a;
}

// The whole processing chain: input gain, DC blocker, the selected mode (optionally
// oversampled), dry/wet mix, auto gain, output gain and ceiling, with peak meters.
class SaturationEngine
{
public:
    SaturationEngine() = default;

    SaturationEngine(const SaturationEngine&) = delete;
    SaturationEngine& operator=(const SaturationEngine&) = delete;

    // Sizes everything for the host's rate, maximum block and channel count; ends in reset.
    void prepare(double sampleRate, int maxBlockSize, int numChannels);

    // Back to silence without freeing anything.
    void reset();

    // Works in place on the audio thread; allocates nothing and takes no lock.
    void process(juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept;

    // The editor reads these from the message thread.
    const MeterValues& getMeters() const noexcept { return meters; }

    const ModeParameters& getSmoothedParameters() const noexcept { return smoothedParams; }
    const SaturationMode& getMode(int index) const noexcept;
    int getCurrentMode() const noexcept { return currentMode; }
    int getOversamplingFactorIndex() const noexcept { return oversamplingSelector.getFactorIndex(); }

private:
    struct DcState
    {
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
    };

    struct BlockPeaks
    {
        float input = 0.0f;
        float output = 0.0f;
    };

    void processPiece(juce::AudioBuffer<float>& buffer, const EngineSettings& settings, BlockPeaks& peaks) noexcept;
    void smoothModeParameters(const ModeParameters& targets) noexcept;
    void blockDcAndNonFinite(juce::AudioBuffer<float>& buffer) noexcept;
    void applyCeiling(juce::AudioBuffer<float>& buffer) noexcept;

    SaturationMode& modeForIndex(int index) noexcept;
    void resetModeState(int index);
    void setModeParameters(int index, const ModeParameters& params);
    void processWithMode(int index, juce::AudioBuffer<float>& buffer);

    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlockSize = 0;
    int currentMode = -1;
    bool paramsInitialised = false;
    ModeParameters smoothedParams;
    GainRamp inputGain { 1.0f };
    GainRamp outputGain { 1.0f };
    float dcCoefficient = 0.995f;
    std::vector<DcState> dcState;
    DryWetMixer mixer;
    GainRamp ceilingGain { 1.0f };
    AutoGain autoGainStage;
    MeterValues meters;
    OversamplingSelector oversamplingSelector;
    SteelClipMode steelClip;
    OrvaneLiftMode orvaneLift;
    ClubHeatMode clubHeat;
    BassForgeMode bassForge;
    TapeAlloyMode tapeAlloy;
};
} // namespace ovk::dsp
