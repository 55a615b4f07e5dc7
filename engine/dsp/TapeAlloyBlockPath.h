// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TapeAlloyMode's block path, which ModeBlockPaths.cpp alone includes and compiles once per
// instruction set.

#include "engine/dsp/TapeAlloyMode.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
template <int lanes, typename Curves>
OVK_ALWAYS_INLINE void TapeAlloyMode::processLanes(const ShapeConstants& k, TapeAlloyRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept
{
    // A piece's values, the lanes' samples interleaved. The pre-shaped values and bodies are
    // kept for two pieces: the output of one needs them while the next one's filters run.
    constexpr auto piece = static_cast<size_t>(lanes * blockPieceSize);
    float inputs[piece], envelopes[piece], memories[piece], shaped[piece], lowpassed[piece];
    float preShaped[2][piece], bodies[2][piece];
    // tanh arguments: the compressed tanh's, then biasedTanh's two; then the atan arguments.
    float tanhCurves[3 * piece], atanCurves[piece];

    runPieces<lanes, filterStages, Filtered<LaneFloats>>(
        channel, numSamples,
        [&](auto stage, Filtered<LaneFloats>& c) OVK_INLINE_LAMBDA { filterStage<decltype(stage)::value>(k, s, c); },
        [&](const Filtered<LaneFloats>& c, int p, int i) OVK_INLINE_LAMBDA {
            const int j = lanes * i;
            storeLanes<lanes>(inputs + j, c.y);
            storeLanes<lanes>(envelopes + j, c.envelope);
            storeLanes<lanes>(memories + j, c.memory);
            storeLanes<lanes>(preShaped[p % 2] + j, c.preShaped);
            storeLanes<lanes>(bodies[p % 2] + j, c.body);
        },
        [&](int, int i) OVK_INLINE_LAMBDA {
            const int j = lanes * i;
            storeLanes<lanes>(lowpassed + j,
                              onePoleStep(s.outputLowpass, loadLanes<lanes>(shaped + j), k.toneFilterCoefficient));
        },
        [&](int p, int count) OVK_INLINE_LAMBDA {
            for (int j = 0; j < lanes * count; ++j)
                lowpassed[j] = output(k, shaped[j], lowpassed[j], preShaped[p % 2][j], bodies[p % 2][j]);
            setSamplesFrom<lanes>(lowpassed, channel, p * blockPieceSize, count);
        },
        [&](int, int count) OVK_INLINE_LAMBDA {
            const int m = lanes * count;
            for (int j = 0; j < m; ++j)
            {
                const float y = inputs[j];
                const auto biased =
                    biasedTanhArgumentsLimited(y, k.biasedDrive, limitedUnit(memoryBias(k, memories[j])), k.asymmetry);
                tanhCurves[j] = clipArgumentLimited(compressedInput(k, y, envelopes[j]), k.tanhDrive, 1.0f);
                tanhCurves[m + j] = biased.shaped;
                tanhCurves[2 * m + j] = biased.offset;
                atanCurves[j] = clipArgumentLimited(y, k.atanDrive, 1.0f);
            }
            Curves::tanh(tanhCurves, 3 * m);
            Curves::atan(atanCurves, m);

            for (int j = 0; j < m; ++j)
                shaped[j] =
                    blendCurves(k, inputs[j], tanhCurves[j], atanCurves[j], tanhCurves[m + j], tanhCurves[2 * m + j]);
        });

}
} // namespace ovk::dsp
