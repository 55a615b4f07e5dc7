// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ClubHeatMode's block path, which ModeBlockPaths.cpp alone includes and compiles once per
// instruction set.

#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
template <int lanes, typename Curves>
OVK_ALWAYS_INLINE void ClubHeatMode::processLanes(const ShapeConstants& k, ClubHeatRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept
{
    // A piece runs through three sweeps over the samples, each beside the sweeps of the two
    // pieces around it: its input filters; the DC blocker after its shaping; the output
    // low-pass after its soft clip. Between them run the curves, the soft clip and the final
    // smoothing, vectorised. A piece's values are stored with the lanes' samples interleaved;
    // the clipped values are kept for two pieces, as the next piece's DC blocker writes its
    // own while the output of the one before still needs them.
    constexpr auto piece = static_cast<size_t>(lanes * blockPieceSize);
    float tilted[piece], envelopes[piece], blended[piece], lowpassed[piece];
    float clipped[2][piece];
    // biasedTanh's two tanh arguments, one after the other.
    float curves[2 * piece];
    const bool biased = k.bias != 0.0f;
    const int pieces = (numSamples + blockPieceSize - 1) / blockPieceSize;
    const auto lengthOf = [&](int p) {
        return p >= 0 && p < pieces ? std::min(blockPieceSize, numSamples - p * blockPieceSize) : 0;
    };

    const auto runStage = [&](auto stage, Filtered<LaneFloats>& c) OVK_INLINE_LAMBDA {
        filterStage<decltype(stage)::value>(k, s, c);
    };
    const auto store = [&](const Filtered<LaneFloats>& c, int i) OVK_INLINE_LAMBDA {
        storeLanes<lanes>(tilted + lanes * i, c.tilted);
        storeLanes<lanes>(envelopes + lanes * i, c.envelope);
    };

    for (int sweep = 0; sweep < pieces + 2; ++sweep)
    {
        const int inputs = lengthOf(sweep);
        const int blocked = lengthOf(sweep - 1);
        const int outputs = lengthOf(sweep - 2);
        float* const blockedClipped = clipped[sweep % 2];
        const float* const outputClipped = clipped[1 - sweep % 2];

        const auto dcBlockAndOutputFilter = [&](int i) OVK_INLINE_LAMBDA {
            if (i < outputs)
            {
                const int j = lanes * i;
                storeLanes<lanes>(lowpassed + j, onePoleStep(s.outputLowpass, loadLanes<lanes>(outputClipped + j),
                                                             k.toneFilterCoefficient));
            }
            if (i < blocked)
                storeLanes<lanes>(blockedClipped + lanes * i, dcBlockStep(s, loadLanes<lanes>(blended + lanes * i)));
        };
        runStaggered<filterStages, Filtered<LaneFloats>>(
            inputs, filterChain<lanes, filterStages, Filtered<LaneFloats>>(channel, sweep * blockPieceSize, runStage, store),
            std::max(outputs, blocked), dcBlockAndOutputFilter);

        if (outputs > 0)
        {
            for (int j = 0; j < lanes * outputs; ++j)
                lowpassed[j] = smoothed(k, outputClipped[j], lowpassed[j]);
            setSamplesFrom<lanes>(lowpassed, channel, (sweep - 2) * blockPieceSize, outputs);
        }

        for (int j = 0; j < lanes * blocked; ++j)
            blockedClipped[j] = softKneeClipLimited(blockedClipped[j], 1.0f, k.knee);

        const int m = lanes * inputs;
        for (int j = 0; j < m; ++j)
        {
            const auto arguments =
                biasedTanhArgumentsLimited(tilted[j], clipDrive(curveDrive(k, envelopes[j])), k.bias, k.asymmetry);
            curves[j] = arguments.shaped;
            curves[m + j] = arguments.offset;
        }
        // Without a bias the offset arguments are all zero, which tanh keeps as they are.
        Curves::tanh(curves, biased ? 2 * m : m);

        for (int j = 0; j < m; ++j)
            blended[j] = blend(k, curves[j] - curves[m + j], tilted[j]);
    }

}
} // namespace ovk::dsp
