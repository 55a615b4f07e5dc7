// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/ClubHeatMode.h"

#include "engine/dsp/SimdMath.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
namespace
{
const ToneRange clubHeatTone { 1800.0, 900.0, 500.0, 4500.0 };
}

ClubHeatMode::ClubHeatMode() noexcept
{
    updateShapeConstants();
}

ClubHeatMode::~ClubHeatMode() = default;

void ClubHeatMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);
    toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, clubHeatTone), params.sampleRate);
    lowCoefficient = onePoleCoefficient(params.lowGuardHz, params.sampleRate);
    updateShapeConstants();
}

template <int lanes>
OVK_ALWAYS_INLINE void ClubHeatMode::processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept
{
    const auto& k = shapeConstants;
    constexpr int n0 = blockPieceSize;
    constexpr auto laneCount = static_cast<std::size_t>(lanes);
    float tilted[laneCount][n0], shaped[laneCount][n0];
    // biasedTanh's two tanh arguments, one after the other.
    float curves[laneCount][2 * n0];

    for (int start = 0; start < numSamples; start += n0)
    {
        const int n = std::min(n0, numSamples - start);

        // The channels' filter chains side by side, so that they overlap in the CPU.
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
            {
                const auto in = filterStep(*states[l], samples[l][start + i]);
                tilted[l][i] = in.tilted;
                shaped[l][i] = in.envelope;
            }

        for (int l = 0; l < lanes; ++l)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto arguments =
                    biasedTanhArgumentsLimited(tilted[l][i], clipDrive(curveDrive(shaped[l][i])), k.bias, k.asymmetry);
                curves[l][i] = arguments.shaped;
                curves[l][n0 + i] = arguments.offset;
            }
            simd::tanhInPlace(curves[l], n);
            // Without a bias the offset arguments are all zero, which tanh keeps as they are.
            if (k.bias != 0.0f)
                simd::tanhInPlace(curves[l] + n0, n);

            for (int i = 0; i < n; ++i)
                shaped[l][i] = blend(curves[l][i] - curves[l][n0 + i], tilted[l][i]);
        }

        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
                shaped[l][i] = dcBlockStep(*states[l], shaped[l][i]);

        for (int l = 0; l < lanes; ++l)
            for (int i = 0; i < n; ++i)
                shaped[l][i] = softKneeClipLimited(shaped[l][i], 1.0f, k.knee);

        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
                tilted[l][i] = onePoleStep(states[l]->outputLowpass, shaped[l][i], toneFilterCoefficient);

        for (int l = 0; l < lanes; ++l)
        {
            float* x = samples[l] + start;
            for (int i = 0; i < n; ++i)
            {
                const float v = shaped[l][i];
                x[i] = v - (v - tilted[l][i]) * k.smoothing;
            }
        }
    }
}

const char* ClubHeatMode::getName() const
{
    return "Club Heat";
}

// Drive, bias and dynamics are used as held wherever no clamp is written: the engine
// delivers them within range.
void ClubHeatMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    const float t = clampValue(params.tone, -1.0f, 1.0f);

    auto& k = shapeConstants;
    k.lowGain = params.lowGuardHz > 0.0f ? 0.45f : 1.0f;
    // Above the tone frequency: +6 % at tone 0, +24 % at +1, -12 % at -1.
    k.tilt = 0.06f + 0.18f * t;
    k.curvature = 0.08f * t;
    k.driveGain = 1.0f + 11.5f * clampValue(drive, 0.0f, 1.0f);
    k.dynamics = params.dynamics;
    // Both limited as biasedTanh limits them (which leaves their values as they are).
    k.bias = limitedUnit((0.08f + 0.22f * c) * clampValue(params.bias, -1.0f, 1.0f));
    k.asymmetry = limitedUnit(clampValue(0.2f * std::abs(params.bias) + 0.85f * c, 0.0f, 1.0f));
    k.rationalGain = 1.0f + 1.5f * c;
    k.rationalAmount = limitedAmount(0.25f + 0.65f * c);
    k.cubicGain = 1.0f + 0.75f * c;
    k.cubicWeight = c * 0.3f;
    k.rationalWeight = drive * (0.08f + 0.12f * c);
    k.knee = clipCeiling(0.12f + 0.1f * c);
    k.smoothing = t < 0.0f ? 0.35f * std::abs(t) : 0.08f + 0.08f * c;
}

template class StatefulMode<ClubHeatMode, ClubHeatChannelState>;
} // namespace ovk::dsp
