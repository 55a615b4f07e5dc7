// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/OrvaneLiftMode.h"

#include "engine/dsp/SimdMath.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
namespace
{
const ToneRange orvaneLiftTone { 2200.0, 900.0, 800.0, 6000.0 };
}

OrvaneLiftMode::OrvaneLiftMode() noexcept
{
    updateShapeConstants();
}

OrvaneLiftMode::~OrvaneLiftMode() = default;

void OrvaneLiftMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);
    lowCoefficient = onePoleCoefficient(params.lowGuardHz, params.sampleRate);
    toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, orvaneLiftTone), params.sampleRate);
    updateShapeConstants();
}

template <int lanes>
OVK_ALWAYS_INLINE void OrvaneLiftMode::processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept
{
    const auto& k = shapeConstants;
    constexpr int n0 = blockPieceSize;
    constexpr auto laneCount = static_cast<std::size_t>(lanes);
    float lifted[laneCount][n0], lowBand[laneCount][n0], drive[laneCount][n0];
    // tanh and atan arguments: at the biased input, then at the bias alone.
    float tanhCurves[laneCount][2 * n0], atanCurves[laneCount][2 * n0];
    const bool biased = k.bias != 0.0f;

    for (int start = 0; start < numSamples; start += n0)
    {
        const int n = std::min(n0, numSamples - start);

        // The channels' filter chains side by side, so that they overlap in the CPU.
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
            {
                const auto in = filterStep(*states[l], samples[l][start + i]);
                lifted[l][i] = in.lifted;
                lowBand[l][i] = in.low;
                drive[l][i] = in.envelope;
            }

        for (int l = 0; l < lanes; ++l)
        {
            float* tanhs = tanhCurves[l];
            float* atans = atanCurves[l];
            for (int i = 0; i < n; ++i)
            {
                const float d = curveDrive(drive[l][i], lowBand[l][i]);
                tanhs[i] = clipArgumentLimited(finiteOrZero(lifted[l][i]) + k.bias, clipDrive(d), 1.0f);
                tanhs[n0 + i] = biasArgument(d);
            }
            std::copy(tanhs, tanhs + n, atans);
            simd::tanhInPlace(tanhs, n);
            simd::atanInPlace(atans, n);
            std::copy(tanhs + n0, tanhs + n0 + n, atans + n0);
            // The arguments at a zero bias are all zero, which tanh and atan keep as they are.
            if (biased)
            {
                simd::tanhInPlace(tanhs + n0, n);
                simd::atanInPlace(atans + n0, n);
            }

            for (int i = 0; i < n; ++i)
                lifted[l][i] = shapeFromCurves(finiteOrZero(lifted[l][i]), tanhs[i], atans[i], tanhs[n0 + i], atans[n0 + i]);
        }

        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
                drive[l][i] = onePoleStep(states[l]->outputLowpass, lifted[l][i], toneFilterCoefficient);

        for (int l = 0; l < lanes; ++l)
        {
            float* x = samples[l] + start;
            for (int i = 0; i < n; ++i)
            {
                const float h = lifted[l][i];
                x[i] = hardClipLimited(h - k.deharsh * (h - drive[l][i]), 1.15f);
            }
        }
    }
}

const char* OrvaneLiftMode::getName() const
{
    return "Orvane Lift";
}

float OrvaneLiftMode::driveGain() const noexcept
{
    return 1.0f + 8.5f * clampValue(params.drive, 0.0f, 1.0f);
}

// The blend weight, the rational gain and weight and the divisor take the drive as it is
// held (the engine delivers it within 0..1); the rest clamps it.
void OrvaneLiftMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    const float dy = clampValue(params.dynamics, 0.0f, 1.0f);
    const float brightTone = std::max(0.0f, params.tone);

    auto& k = shapeConstants;
    const bool lowGuardOn = params.lowGuardHz > 0.0f;
    k.lowGain = lowGuardOn ? 0.35f : 1.0f;
    k.duckDepth = lowGuardOn ? 1.0f : 0.0f;
    k.presenceLift = 0.08f + 0.22f * brightTone;
    k.deharsh = 0.04f + 0.12f * brightTone;
    k.driveGain = driveGain();
    k.dynamics = dy;
    k.liftDepth = 1.4f * dy * c;
    k.bias = clampValue(params.bias, -0.25f, 0.25f) * 0.12f;
    k.blendWeight = clampValue(0.35f + 0.4f * c + 0.2f * drive, 0.0f, 1.0f);
    k.rationalGain = 1.0f + 2.0f * drive;
    k.rationalAmount = limitedAmount(0.25f + 0.65f * c);
    k.cubicGain = 1.0f + 1.2f * c;
    k.cubicWeight = 0.26f * c;
    k.rationalWeight = drive * (0.1f + 0.1f * c);
    k.divisor = 1.0f + 0.1f * drive;
    k.knee = clipCeiling(0.08f + 0.08f * c);
}

template class StatefulMode<OrvaneLiftMode, OrvaneLiftChannelState>;
} // namespace ovk::dsp
