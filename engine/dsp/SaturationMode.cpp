// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SaturationMode.h"

namespace ovk::dsp
{
void SaturationMode::prepare(const juce::dsp::ProcessSpec& spec)
{
    // Only these two fields change. A later setParameters replaces them along with everything
    // else.
    params.sampleRate = spec.sampleRate;
    params.numChannels = static_cast<int>(spec.numChannels);
}

void SaturationMode::setParameters(const ModeParameters& newParams)
{
    params = newParams;
}

void SaturationMode::process(juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    // Each channel runs through all its samples before the next starts, so per-channel state in
    // processSample sees its samples in order.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer(c);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample(samples[i], c);
    }
}
} // namespace ovk::dsp
