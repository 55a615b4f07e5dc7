// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OrvaneLiftMode's block path, which ModeBlockPaths.cpp alone includes and compiles once per
// instruction set.

#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
template <int lanes, typename Curves>
OVK_ALWAYS_INLINE void OrvaneLiftMode::processLanes(const ShapeConstants& k, OrvaneLiftRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept
{
    // A piece's values, the lanes' samples interleaved.
    constexpr auto piece = static_cast<size_t>(lanes * blockPieceSize);
    float lifted[piece], lows[piece], envelopes[piece], shaped[piece];
    // tanh and atan arguments: at the biased input, then at the bias alone.
    float tanhCurves[2 * piece], atanCurves[2 * piece];
    const bool biased = k.bias != 0.0f;

    runPieces<lanes, filterStages, Filtered<LaneFloats>>(
        channel, numSamples,
        [&](auto stage, Filtered<LaneFloats>& c) OVK_INLINE_LAMBDA { filterStage<decltype(stage)::value>(k, s, c); },
        [&](const Filtered<LaneFloats>& c, int, int i) OVK_INLINE_LAMBDA {
            const int j = lanes * i;
            storeLanes<lanes>(lifted + j, c.lifted);
            storeLanes<lanes>(lows + j, c.low);
            storeLanes<lanes>(envelopes + j, c.envelope);
        },
        [&](int p, int i) OVK_INLINE_LAMBDA {
            const LaneFloats h = loadLanes<lanes>(shaped + lanes * i);
            setSamplesAt<lanes>(channel, p * blockPieceSize + i,
                                deharshed(k, h, onePoleStep(s.outputLowpass, h, k.toneFilterCoefficient)));
        },
        [](int, int) {},
        [&](int, int count) OVK_INLINE_LAMBDA {
            const int m = lanes * count;
            for (int j = 0; j < m; ++j)
            {
                const float d = curveDrive(k, envelopes[j], lows[j]);
                tanhCurves[j] = atanCurves[j] =
                    clipArgumentLimited(finiteOrZero(lifted[j]) + k.bias, clipDrive(d), 1.0f);
                tanhCurves[m + j] = atanCurves[m + j] = biasArgument(k, d);
            }
            // The arguments at a zero bias are all zero, which tanh and atan keep as they are.
            Curves::tanh(tanhCurves, biased ? 2 * m : m);
            Curves::atan(atanCurves, biased ? 2 * m : m);

            for (int j = 0; j < m; ++j)
                shaped[j] = shapeFromCurves(k, finiteOrZero(lifted[j]), tanhCurves[j], atanCurves[j],
                                            blendCurves(k, tanhCurves[m + j], atanCurves[m + j]));
        });

}
} // namespace ovk::dsp
