// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// BassForgeMode's block path, which ModeBlockPaths.cpp alone includes and compiles once per
// instruction set.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
template <int lanes, typename Curves>
OVK_ALWAYS_INLINE void BassForgeMode::processLanes(const ShapeConstants& k, BassForgeRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept
{
    // A piece's values, the lanes' samples interleaved. The bodies, sub bands and their
    // envelopes are kept for two pieces: the output of one needs them while the next one's
    // filters run.
    constexpr auto piece = static_cast<size_t>(lanes * blockPieceSize);
    float mids[piece], envelopes[piece], shaped[piece], wet[piece];
    float bodies[2][piece], subs[2][piece], subEnvelopes[2][piece];
    // tanh arguments: tanhClip's, then biasedTanh's two; atan arguments: the shape's, then
    // the offset j's.
    float tanhCurves[3 * piece], atanCurves[2 * piece];
    const bool biased = k.bias != 0.0f;

    runPieces<lanes, filterStages, Filtered<LaneFloats>>(
        channel, numSamples,
        [&](auto stage, Filtered<LaneFloats>& c) OVK_INLINE_LAMBDA { filterStage<decltype(stage)::value>(k, s, c); },
        [&](const Filtered<LaneFloats>& c, int p, int i) OVK_INLINE_LAMBDA {
            const int j = lanes * i;
            storeLanes<lanes>(mids + j, c.mid);
            storeLanes<lanes>(envelopes + j, c.envelope);
            storeLanes<lanes>(bodies[p % 2] + j, c.body);
            storeLanes<lanes>(subs[p % 2] + j, c.sub);
            storeLanes<lanes>(subEnvelopes[p % 2] + j, c.subEnvelope);
        },
        [&](int, int i) OVK_INLINE_LAMBDA {
            const int j = lanes * i;
            storeLanes<lanes>(wet + j, onePoleStep(s.wetLowpass, loadLanes<lanes>(shaped + j), k.toneFilterCoefficient));
        },
        [&](int p, int count) OVK_INLINE_LAMBDA {
            for (int j = 0; j < lanes * count; ++j)
                wet[j] = output(k, bodies[p % 2][j], subs[p % 2][j], wet[j], subEnvelopes[p % 2][j]);
            setSamplesFrom<lanes>(wet, channel, p * blockPieceSize, count);
        },
        [&](int, int count) OVK_INLINE_LAMBDA {
            const int m = lanes * count;
            for (int j = 0; j < m; ++j)
            {
                const float drive = curveDrive(k, envelopes[j]);
                const float u = mids[j] + k.bias;
                const auto biasedArguments =
                    biasedTanhArgumentsLimited(u, clipDrive(k.biasedDriveScale * drive), k.biasedBias, k.asymmetry);
                atanCurves[j] = clipArgumentLimited(u, clipDrive(drive), 1.0f);
                // clipArgument(bias, drive, 1): the bias is always finite.
                atanCurves[m + j] = k.bias * clipDrive(drive);
                tanhCurves[j] = clipArgumentLimited(u, k.tanhDrive, 1.0f);
                tanhCurves[m + j] = biasedArguments.shaped;
                tanhCurves[2 * m + j] = biasedArguments.offset;
            }
            // Without a bias the offset arguments are all zero, which tanh and atan keep as
            // they are.
            Curves::tanh(tanhCurves, biased ? 3 * m : 2 * m);
            Curves::atan(atanCurves, biased ? 2 * m : m);

            for (int j = 0; j < m; ++j)
            {
                const float w4 = blendCurves(k, mids[j] + k.bias, atanCurves[j], tanhCurves[j], tanhCurves[m + j],
                                             tanhCurves[2 * m + j]);
                shaped[j] = w4 - atanClipScaleLimited(atanCurves[m + j], 1.0f);
            }
        });

}
} // namespace ovk::dsp
