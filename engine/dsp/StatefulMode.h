// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/SaturationMode.h"

#include <algorithm>
#include <vector>

namespace ovk::dsp
{
// A mode with a record of filter and envelope state per channel, of type State. Its block
// path runs one channel, or two neighbouring channels side by side, through Mode's
// processLanes<lanes> (lanes 1 or 2: pointers to the lanes' samples and records, and the
// sample count), which Mode lets this class call; a mode without records (not prepared)
// runs its static curve.
//
// The block path's members are defined in StatefulModeBlockPath.h, which only Mode's own
// source includes and instantiates: the hot loops are compiled there, with that file's
// floating-point flags and instruction-set versions, and nowhere else.
template <typename Mode, typename State>
class StatefulMode : public SaturationMode
{
public:
    using ChannelState = State;

    // Sizes the records to the channel count and clears them.
    void prepare(const juce::dsp::ProcessSpec& spec) override
    {
        SaturationMode::prepare(spec);
        channels.assign(spec.numChannels, State {});
    }

    void reset() override { std::fill(channels.begin(), channels.end(), State {}); }

    // processSample over a channel's samples in place, with the curves vectorised.
    void processChannel(float* samples, int numSamples, int channel) noexcept;

    // processChannel of two neighbouring channels, their filters run side by side.
    void processChannelPair(float* first, float* second, int numSamples, int firstChannel) noexcept;

    const std::vector<State>& getChannelStates() const noexcept { return channels; }

protected:
    std::vector<State> channels;

private:
    OVK_WIDEST_CPU void processOneLane(float* samples, State* state, int numSamples) noexcept;
    OVK_WIDEST_CPU void processTwoLanes(float* const* samples, State* const* states, int numSamples) noexcept;
};
} // namespace ovk::dsp
