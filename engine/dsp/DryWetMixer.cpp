// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/DryWetMixer.h"

#include "engine/dsp/GainStages.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>

namespace ovk::dsp
{
namespace
{
// Moves each wet sample towards its dry sample in place over [start, end). m = 1 keeps the wet
// sample and m = 0 gives the dry one. For example, wet 0.8, dry 0.2 and m 0.5 give (0.8 - 0.2) *
// 0.5 + 0.2 = 0.5.
inline void blend(float* wet, const float* dry, int start, int end, float m) noexcept
{
    for (int i = start; i < end; ++i)
        wet[i] = (wet[i] - dry[i]) * m + dry[i];
}
} // namespace

void DryWetMixer::prepare(double sampleRate, int numChannels, int maxBlockSize)
{
    // Negative counts become 0, and an empty copy makes pushDry and mixWet touch no samples.
    dryBuffer.setSize(std::max(numChannels, 0), std::max(maxBlockSize, 0), false, false, true);
    dryBuffer.clear();
    // 20 ms of samples: 960 steps at 48 kHz, or 882 at the fallback rate when the rate given is
    // not positive.
    mix.reset(rampSteps(sampleRate > 0.0 ? sampleRate : fallbackSampleRate, 0.02));
    // Starts fully wet with no ramp running.
    mix.setCurrentAndTargetValue(1.0f);
}

void DryWetMixer::reset() noexcept
{
    dryBuffer.clear();
    // Ends any running ramp by jumping straight to its target.
    mix.setCurrentAndTargetValue(mix.getTargetValue());
}

void DryWetMixer::pushDry(const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min(dryBuffer.getNumChannels(), buffer.getNumChannels());
    const int samples = std::min(dryBuffer.getNumSamples(), buffer.getNumSamples());

    for (int c = 0; c < channels; ++c)
        dryBuffer.copyFrom(c, 0, buffer, c, 0, samples);
}

void DryWetMixer::mixWet(juce::AudioBuffer<float>& buffer, float mixValue) noexcept
{
    // juce::SmoothedValue starts a new ramp only when the target actually changes, so the same mix
    // on every block leaves a running ramp undisturbed.
    mix.setTargetValue(clampValue(mixValue, 0.0f, 1.0f));

    const int channels = std::min(dryBuffer.getNumChannels(), buffer.getNumChannels());
    const int samples = std::min(dryBuffer.getNumSamples(), buffer.getNumSamples());
    int i = 0;

    // While the ramp runs, each sample index draws one value for all channels.
    for (; i < samples && mix.isSmoothing(); ++i)
    {
        const float m = mix.getNextValue();
        for (int c = 0; c < channels; ++c)
            blend(buffer.getWritePointer(c), dryBuffer.getReadPointer(c), i, i + 1, m);
    }

    // The ramp used up the whole block, so no settled part is left.
    if (i == samples)
        return;

    // The ramp has arrived, so its target serves every remaining sample in one pass per channel.
    const float settled = mix.getTargetValue();
    for (int c = 0; c < channels; ++c)
        blend(buffer.getWritePointer(c), dryBuffer.getReadPointer(c), i, samples, settled);
}
} // namespace ovk::dsp
