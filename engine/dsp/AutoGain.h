// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovk::dsp
{
// Finite and above 0.00001: quieter blocks, or broken ones, say nothing about loudness.
bool isMeasurableLevel(float v) noexcept;

// Makes the loudness of the processed signal follow its input: the correction is the RMS
// difference in dB, limited to +-12 dB, and glides there linearly over 0.75 s.
class AutoGain
{
public:
    void prepare(double sampleRate);

    void reset() noexcept;

    // Leaves the target alone unless both levels are measurable.
    void updateTarget(float inputRms, float wetRms) noexcept;

    // One step of the correction per sample index, shared by every channel.
    void apply(juce::AudioBuffer<float>& buffer) noexcept;

    float getCurrentDb() const noexcept { return correctionDb.getCurrentValue(); }
    float getTargetDb() const noexcept { return correctionDb.getTargetValue(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> correctionDb { 0.0f };
};
} // namespace ovk::dsp
