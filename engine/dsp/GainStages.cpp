// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/GainStages.h"

#include <cmath>

namespace ovk::dsp
{
void setGainTarget(GainRamp& gain, float target) noexcept
{
    // An unchanged target leaves a running ramp alone.
    if (target == gain.getTargetValue())
        return;

    // A constant-factor ramp towards 0 has a factor of 0, so it is at 0 from its first value
    // on: that is a jump, and the framework refuses such a ramp.
    if (target == 0.0f)
    {
        gain.setCurrentAndTargetValue(0.0f);
        return;
    }

    if (gain.getCurrentValue() == 0.0f)
        gain.setCurrentAndTargetValue(quietestGain);

    gain.setTargetValue(target);
}

void applySmoothedGain(GainRamp& gain, juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    float* const* channels = buffer.getArrayOfWritePointers();
    int i = 0;

    for (; i < numSamples && gain.isSmoothing(); ++i)
    {
        const float g = gain.getNextValue();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= g;
    }

    // Once the ramp has arrived every further value is its target.
    if (i < numSamples)
    {
        const float settled = gain.getTargetValue();
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply(channels[c] + i, settled, numSamples - i);
    }
}

float measurePeak(const juce::AudioBuffer<float>& buffer) noexcept
{
    // The largest magnitude does not depend on the order the samples are visited in, so
    // several running maxima let the loop run on vectors. A NaN never raises any of them.
    constexpr int lanes = 8;
    float peaks[lanes] = {};
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        int i = 0;

        for (; i + lanes <= numSamples; i += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                const float magnitude = std::abs(samples[i + k]);
                peaks[k] = magnitude > peaks[k] ? magnitude : peaks[k];
            }

        for (; i < numSamples; ++i)
        {
            const float magnitude = std::abs(samples[i]);
            peaks[0] = magnitude > peaks[0] ? magnitude : peaks[0];
        }
    }

    float peak = 0.0f;
    for (const float p : peaks)
        peak = p > peak ? p : peak;
    return peak;
}

float measureRms(const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    double sumOfSquares = 0.0;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* samples = buffer.getReadPointer(c);

        for (int i = 0; i < numSamples; ++i)
        {
            const double v = samples[i];
            sumOfSquares += v * v;
        }
    }

    const double count = static_cast<double>(numSamples) * static_cast<double>(numChannels);
    return count > 0.0 ? static_cast<float>(std::sqrt(sumOfSquares / count)) : 0.0f;
}

void measureLevels(const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept
{
    peak = measurePeak(buffer);
    rms = measureRms(buffer);
}
} // namespace ovk::dsp
