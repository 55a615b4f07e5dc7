// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/SaturationMode.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovk::dsp
{
// f(stage) for each stage of a filter chain cut into `stages` stages: std::integral_constant
// 0 .. stages - 1, in this order or, backwards, the other way round.
template <int stages, bool backwards = false, typename F, int... s>
OVK_ALWAYS_INLINE void forEachStage(F&& f, std::integer_sequence<int, s...>) noexcept
{
    (f(std::integral_constant<int, backwards ? stages - 1 - s : s>()), ...);
}

template <int stages, bool backwards = false, typename F>
OVK_ALWAYS_INLINE void forEachStage(F&& f) noexcept
{
    forEachStage<stages, backwards>(f, std::make_integer_sequence<int, stages>());
}

// A mode with a record of filter and envelope state per channel, of type State. Its block
// path runs one channel, or two neighbouring channels side by side, through Mode's
// processLanes<lanes, Curves> (lanes 1 or 2: pointers to the lanes' samples and records, and
// the sample count), which Mode lets this class call; a mode without records (not prepared)
// runs its static curve.
//
// processLanes is compiled once per instruction set, each time with that set's Curves (the
// tanh and atan of SimdMath), in ModeBlockPaths.cpp; Mode's runBlockPath calls the version
// the run-time choice picks.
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

    // What one instruction set's version of the block path runs, with that set's Curves.
    template <typename Curves>
    static void processLanesWith(Mode& mode, float* const* samples, State* const* states, int lanes,
                                 int numSamples) noexcept;

protected:
    // Mode's filter chain (Mode::filterStage, stage by stage) over one sample x of a channel
    // with record s: what the stages leave in a Carry.
    template <typename Carry, typename Constants>
    static Carry filterChainOf(const Constants& k, State& s, float x) noexcept
    {
        Carry c {};
        c.x = x;
        forEachStage<Mode::filterStages>([&](auto stage) { Mode::template filterStage<decltype(stage)::value>(k, s, c); });
        return c;
    }

    std::vector<State> channels;

private:
    template <int lanes, typename Curves>
    static void processLanesOf(Mode& mode, float* const* samples, State* const* states, int numSamples) noexcept;
};
} // namespace ovk::dsp
