// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/ModeParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <type_traits>
#include <vector>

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
    // The record a channel index uses: a negative index uses the first, an index past the
    // end the last; nullptr when there are none (the mode then runs its static curve).
    template <typename State>
    static State* stateForChannel(std::vector<State>& states, int channel) noexcept
    {
        if (states.empty())
            return nullptr;

        const auto last = static_cast<int>(states.size()) - 1;
        return &states[static_cast<size_t>(channel < 0 ? 0 : (channel > last ? last : channel))];
    }

    ModeParameters params;
};

// The modes' block loops are compiled once per instruction set (SimdMath.h) and inline their
// helpers into each version.
#if defined(__GNUC__)
    #define OVK_ALWAYS_INLINE inline __attribute__((always_inline))
    #define OVK_INLINE_LAMBDA __attribute__((always_inline))
#else
    #define OVK_ALWAYS_INLINE inline
    #define OVK_INLINE_LAMBDA
#endif

// The modes' block paths work through their channels in pieces of this many samples: the
// filters and envelopes in sample order, then the curves of the whole piece at once
// (vectorised); the filters after the curves run in sample order again, beside the filters of
// the next piece. The pieces live on the stack.
inline constexpr int blockPieceSize = 64;

// Does what SaturationMode::process does, with the same samples, through the concrete mode's
// block path (processChannelPair and processChannel). The engine uses it when it dispatches
// on the mode index.
template <typename Mode>
void processBlockWith(Mode& mode, juce::AudioBuffer<float>& buffer)
{
    // Final, so that no further override could be bypassed by the direct call.
    static_assert(std::is_base_of_v<SaturationMode, Mode> && std::is_final_v<Mode>,
                  "Mode must be a final SaturationMode");

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    int c = 0;

    for (; c + 1 < numChannels; c += 2)
        mode.processChannelPair(buffer.getWritePointer(c), buffer.getWritePointer(c + 1), numSamples, c);

    if (c < numChannels)
        mode.processChannel(buffer.getWritePointer(c), numSamples, c);
}
} // namespace ovk::dsp
