// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/AutoGain.h"

#include "engine/dsp/GainStages.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
namespace
{
constexpr float maximumCorrectionDb = 12.0f;

float levelDb(float v) noexcept
{
    // Zero, negative and very small levels all read as silenceDb, so the log never sees 0.
    return v > 0.0f ? std::max(20.0f * std::log10(v), silenceDb) : silenceDb;
}
} // namespace

bool isMeasurableLevel(float v) noexcept
{
    return std::isfinite(v) && v > 0.00001f;
}

void AutoGain::prepare(double sampleRate)
{
    // A sample rate of zero or below falls back to fallbackSampleRate, so the ramp length stays
    // defined.
    correctionDb.reset(rampSteps(sampleRate > 0.0 ? sampleRate : fallbackSampleRate, 0.75));
    correctionDb.setCurrentAndTargetValue(0.0f);
}

void AutoGain::reset() noexcept
{
    correctionDb.setCurrentAndTargetValue(0.0f);
}

void AutoGain::updateTarget(float inputRms, float wetRms) noexcept
{
    if (! isMeasurableLevel(inputRms) || ! isMeasurableLevel(wetRms))
        return;

    // Input RMS 0.5 (-6.02 dB) against wet 0.125 (-18.06 dB) asks for +12.04 dB, clamped to +12; a
    // new target restarts the glide from the current value.
    correctionDb.setTargetValue(
        clampValue(levelDb(inputRms) - levelDb(wetRms), -maximumCorrectionDb, maximumCorrectionDb));
}

void AutoGain::apply(juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    int i = 0;

    // While the ramp runs, each sample index takes one smoothing step, applied to every channel.
    for (; i < numSamples && correctionDb.isSmoothing(); ++i)
    {
        const float gain = dbToGain(correctionDb.getNextValue());
        for (int c = 0; c < numChannels; ++c)
            buffer.getWritePointer(c)[i] *= gain;
    }

    // When the ramp lasted the whole block, nothing is left to scale.
    if (i == numSamples)
        return;

    // Once the correction has arrived it is the same gain for the rest of the block.
    const float settled = dbToGain(correctionDb.getTargetValue());
    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = buffer.getWritePointer(c);
        for (int j = i; j < numSamples; ++j)
            samples[j] *= settled;
    }
}
} // namespace ovk::dsp
