// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SteelClipMode's block path, which ModeBlockPaths.cpp alone includes and compiles once per
// instruction set.

#include "engine/dsp/SteelClipMode.h"

#include <algorithm>

namespace ovk::dsp
{
template <typename Curves>
OVK_ALWAYS_INLINE void SteelClipMode::processSamples(float* samples, int numSamples) noexcept
{
    const auto& k = shapeConstants;
    // Fixed-size stack buffers holding one piece each; walking the block in pieces keeps them
    // bounded whatever numSamples is.
    float driven[blockPieceSize];
    float arctan[blockPieceSize];

    for (int start = 0; start < numSamples; start += blockPieceSize)
    {
        float* x = samples + start;
        // The last piece may be short: with 70 samples and pieces of 32, n runs 32, 32, 6.
        const int n = std::min(blockPieceSize, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            driven[i] = k.gain * x[i];
            arctan[i] = clipArgumentLimited(driven[i], k.arctanDrive, k.ceiling);
        }

        // Turns the piece's clipped arguments into their arctangents in place, in one batch, doing
        // what shape's std::atan call does per sample.
        Curves::atan(arctan, n);

        for (int i = 0; i < n; ++i)
            arctan[i] = shapeFromCurve(driven[i], arctan[i]);

        // The test reads the untouched input, since x is written only here; a NaN or infinite
        // sample becomes 0, as in shape.
        for (int i = 0; i < n; ++i)
            x[i] = isFiniteSample(x[i]) ? arctan[i] : 0.0f;
    }
}
} // namespace ovk::dsp
