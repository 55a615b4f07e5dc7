// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/ModeParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace ovk::dsp
{
// One saturation mode. The engine owns one object of each, hands the selected one its
// parameters once per block and lets it process the (possibly oversampled) block in place.
class SaturationMode
{
public:
    SaturationMode() = default;
    virtual ~SaturationMode() = default;

    SaturationMode(const SaturationMode&) = delete;
    SaturationMode& operator=(const SaturationMode&) = delete;

    // Stores the rate and the channel count; the block size is not kept.
    virtual void prepare(const juce::dsp::ProcessSpec& spec);

    virtual void reset() = 0;

    // Replaces the whole record, sampleRate and numChannels included.
    virtual void setParameters(const ModeParameters& newParams);

    // Runs processSample over every sample of every channel, in place.
    virtual void process(juce::AudioBuffer<float>& buffer);

    virtual float processSample(float x, int channel) = 0;

    // The mode's static curve; changes no state.
    virtual float transfer(float x) = 0;

    virtual const char* getName() const = 0;

    const ModeParameters& getParameters() const noexcept { return params; }

protected:
    ModeParameters params;
};
} // namespace ovk::dsp
