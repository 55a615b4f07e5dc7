// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Included only by the block paths (ModeBlockPaths.cpp), which instantiate StatefulMode for
// each mode there. Other files see only the declarations, so the loops are compiled once per
// instruction set, with that file's flags, and nowhere else.

#include "engine/dsp/LaneFloats.h"
#include "engine/dsp/StatefulMode.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ovk::dsp
{
// The record of a channel, State = Record<float>, with LaneFloats for several channels.
template <typename State>
struct LanesOf;

template <template <typename> class Record>
struct LanesOf<Record<float>>
{
    using type = Record<LaneFloats>;
};

// The records of `lanes` channels side by side: field f of channel l in lane l of field f of
// Lanes (the record type with LaneFloats fields).
template <typename Lanes, int lanes, typename State>
Lanes gatherLanes(const State* const* states) noexcept
{
    constexpr size_t fields = sizeof(State) / sizeof(float);
    static_assert(sizeof(Lanes) == fields * sizeof(LaneFloats), "Lanes must hold State's fields as LaneFloats");
    LaneFloats gathered[fields] {};
    for (int l = 0; l < lanes; ++l)
    {
        float record[fields];
        std::memcpy(record, states[l], sizeof(State));
        for (size_t f = 0; f < fields; ++f)
            gathered[f][l] = record[f];
    }
    Lanes result;
    std::memcpy(&result, gathered, sizeof(Lanes));
    return result;
}

template <int lanes, typename Lanes, typename State>
void scatterLanes(const Lanes& gathered, State* const* states) noexcept
{
    constexpr size_t fields = sizeof(State) / sizeof(float);
    LaneFloats values[fields];
    std::memcpy(values, &gathered, sizeof(Lanes));
    for (int l = 0; l < lanes; ++l)
    {
        float record[fields];
        for (size_t f = 0; f < fields; ++f)
            record[f] = values[f][l];
        std::memcpy(states[l], record, sizeof(State));
    }
}

template <typename Mode, typename State>
void StatefulMode<Mode, State>::processChannel(float* samples, int numSamples, int channel) noexcept
{
    auto* s = stateForChannel(channels, channel);
    auto& mode = static_cast<Mode&>(*this);
    if (s == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = mode.transfer(samples[i]);
        return;
    }
    mode.runBlockPath(&samples, &s, 1, numSamples);
}

template <typename Mode, typename State>
void StatefulMode<Mode, State>::processChannelPair(float* first, float* second, int numSamples,
                                                   int firstChannel) noexcept
{
    auto* a = stateForChannel(channels, firstChannel);
    auto* b = stateForChannel(channels, firstChannel + 1);
    // Without records, or with both channels on one record, the two cannot run as lanes.
    if (a == nullptr || a == b)
    {
        processChannel(first, numSamples, firstChannel);
        processChannel(second, numSamples, firstChannel + 1);
        return;
    }
    float* samples[] = { first, second };
    State* states[] = { a, b };
    static_cast<Mode&>(*this).runBlockPath(samples, states, 2, numSamples);
}

template <typename Mode, typename State>
template <typename Curves>
OVK_ALWAYS_INLINE void StatefulMode<Mode, State>::processLanesWith(Mode& mode, float* const* samples,
                                                                  State* const* states, int lanes,
                                                                  int numSamples) noexcept
{
    if (lanes == 2)
        processLanesOf<2, Curves>(mode, samples, states, numSamples);
    else
        processLanesOf<1, Curves>(mode, samples, states, numSamples);
}

template <typename Mode, typename State>
template <int lanes, typename Curves>
OVK_ALWAYS_INLINE void StatefulMode<Mode, State>::processLanesOf(Mode& mode, float* const* samples,
                                                                State* const* states, int numSamples) noexcept
{
    // Copies, which no store to the samples can change in the compiler's eyes: the filters'
    // state and coefficients stay in registers through the block and go back once.
    const auto k = mode.shapeConstants;
    auto s = gatherLanes<typename LanesOf<State>::type, lanes>(states);
    float* channels[static_cast<size_t>(lanes)];
    std::copy(samples, samples + lanes, channels);

    Mode::template processLanes<lanes, Curves>(k, s, channels, numSamples);
    scatterLanes<lanes>(s, states);
}

// Sample i of each lane's channel, the other lanes 0.
template <int lanes>
OVK_ALWAYS_INLINE LaneFloats samplesAt(float* const* channels, int i) noexcept
{
    LaneFloats v {};
    for (int l = 0; l < lanes; ++l)
        v[l] = channels[l][i];
    return v;
}

template <int lanes>
OVK_ALWAYS_INLINE void setSamplesAt(float* const* channels, int i, LaneFloats v) noexcept
{
    for (int l = 0; l < lanes; ++l)
        channels[l][i] = v[l];
}

// A filter chain cut into `stages` stages over samples 0 .. count - 1, beside `alongside`
// (what step t also does, for t below alongsideCount). In step t, stage s works on sample
// t - s, from the last stage to the first, each handing its Carry on to the next:
// stage(s, carry, sample). The stages of one step depend on one another only through carries
// of earlier steps, so the CPU runs them side by side instead of waiting on one long chain of
// dependent operations per sample. Each sample still goes through every stage in order.
template <int stages, typename Carry, typename Stage, typename Alongside>
OVK_ALWAYS_INLINE void runStaggered(int count, Stage&& stage, int alongsideCount, Alongside&& alongside) noexcept
{
    Carry carries[stages] {};
    const auto step = [&](int t, auto guarded) OVK_INLINE_LAMBDA {
        if (! guarded || t < alongsideCount)
            alongside(t);
        forEachStage<stages, true>([&](auto st) OVK_INLINE_LAMBDA {
            constexpr int s = decltype(st)::value;
            const int i = t - s;
            if (guarded && (i < 0 || i >= count))
                return;
            stage(st, carries[s], i);
            if constexpr (s + 1 < stages)
                carries[s + 1] = carries[s];
        });
    };

    const int steps = std::max(count + stages - 1, alongsideCount);
    const int whole = std::min(count, alongsideCount);
    int t = 0;
    for (; t < std::min(stages - 1, steps); ++t)
        step(t, std::true_type());
    for (; t < whole; ++t)
        step(t, std::false_type());
    for (; t < steps; ++t)
        step(t, std::true_type());
}

// What runStaggered runs for a mode's filter chain over the samples of each lane's channel
// from `first` on: stage 0 finds each lane's sample in carry.x, every stage runs
// runStage(stage, carry), the last hands the carry to store(carry, i).
template <int lanes, int stages, typename Carry, typename RunStage, typename Store>
OVK_ALWAYS_INLINE auto filterChain(float* const* channels, int first, RunStage& runStage, Store& store) noexcept
{
    return [channels, first, &runStage, &store](auto stage, Carry& carry, int i) OVK_INLINE_LAMBDA {
        if constexpr (decltype(stage)::value == 0)
            carry.x = samplesAt<lanes>(channels, first + i);
        runStage(stage, carry);
        if constexpr (decltype(stage)::value == stages - 1)
            store(carry, i);
    };
}

// A block path's pieces of blockPieceSize samples, in order. Each piece's input filters run
// stage by stage, staggered (runStaggered), beside the output filters of the piece before;
// then that piece is finished, then this piece is shaped; after the last piece come its
// output filters and its finish. The callbacks get a piece's number p (its first sample is
// p * blockPieceSize) and, per sample, the index i within the piece:
//   runStage(stage, carry)       one stage of the mode's filter chain;
//   store(carry, p, i)           what the last stage leaves for the shaping;
//   outputFilter(p, i)           the filters after the shaping, sample by sample;
//   finish(p, count), shape(p, count)   the vectorised work of a whole piece.
// Stage 0 finds the sample of each lane's channel in carry.x.
template <int lanes, int stages, typename Carry, typename RunStage, typename Store, typename OutputFilter,
          typename Finish, typename Shape>
OVK_ALWAYS_INLINE void runPieces(float* const* channels, int numSamples, RunStage&& runStage, Store&& store,
                                 OutputFilter&& outputFilter, Finish&& finish, Shape&& shape) noexcept
{
    int p = 0;
    int previousCount = 0;
    const auto outputFilterOfPrevious = [&](int i) OVK_INLINE_LAMBDA { outputFilter(p - 1, i); };

    for (; p * blockPieceSize < numSamples; ++p)
    {
        const int first = p * blockPieceSize;
        const int count = std::min(blockPieceSize, numSamples - first);
        const auto storeOfThis = [&](const Carry& carry, int i) OVK_INLINE_LAMBDA { store(carry, p, i); };
        runStaggered<stages, Carry>(count, filterChain<lanes, stages, Carry>(channels, first, runStage, storeOfThis),
                                    previousCount, outputFilterOfPrevious);
        if (previousCount > 0)
            finish(p - 1, previousCount);
        shape(p, count);
        previousCount = count;
    }

    for (int i = 0; i < previousCount; ++i)
        outputFilterOfPrevious(i);
    if (previousCount > 0)
        finish(p - 1, previousCount);
}

OVK_ALWAYS_INLINE void deinterleavePairs(const float* __restrict pairs, float* __restrict first,
                                         float* __restrict second, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        first[i] = pairs[2 * i];
        second[i] = pairs[2 * i + 1];
    }
}

// Samples start .. start + count - 1 of each lane's channel from a piece's values, the lanes'
// samples interleaved.
template <int lanes>
OVK_ALWAYS_INLINE void setSamplesFrom(const float* values, float* const* channels, int start, int count) noexcept
{
    if constexpr (lanes == 1)
        std::copy(values, values + count, channels[0] + start);
    else
        deinterleavePairs(values, channels[0] + start, channels[1] + start, count);
}
} // namespace ovk::dsp
