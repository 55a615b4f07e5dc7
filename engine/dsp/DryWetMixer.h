// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovk::dsp
{
// Keeps a copy of the block before the mode and blends the processed block back with it.
// The copy is not delayed: with oversampling the dry part leads the wet part by the
// oversamplers' filter delay.
class DryWetMixer
{
public:
    // Sizes the copy without giving back a large enough allocation; the mix ramp lasts 20 ms.
    void prepare(double sampleRate, int numChannels, int maxBlockSize);

    void reset() noexcept;

    // Copies as much of the block as the dry buffer holds.
    void pushDry(const juce::AudioBuffer<float>& buffer) noexcept;

    // sample = (wet - dry) * m + dry, m gliding to mixValue limited to 0..1; one step of the
    // ramp per sample index serves every channel. Samples and channels beyond the dry buffer
    // stay wet.
    void mixWet(juce::AudioBuffer<float>& buffer, float mixValue) noexcept;

    const juce::AudioBuffer<float>& getDryBuffer() const noexcept { return dryBuffer; }
    float getCurrentMix() const noexcept { return mix.getCurrentValue(); }
    float getTargetMix() const noexcept { return mix.getTargetValue(); }

private:
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix { 1.0f };
};
} // namespace ovk::dsp
