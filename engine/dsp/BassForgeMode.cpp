// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/BassForgeMode.h"

#include "engine/dsp/SimdMath.h"
#include "engine/dsp/StatefulModeBlockPath.h"

#include <algorithm>

namespace ovk::dsp
{
BassForgeMode::BassForgeMode() noexcept
{
    updateShapeConstants();
}

BassForgeMode::~BassForgeMode() = default;

void BassForgeMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);

    const double rate = params.sampleRate;
    const float c = clampValue(params.character, 0.0f, 1.0f);

    // The sub band is always split off: with the low guard Off at 90 Hz.
    const float crossover = params.lowGuardHz > 0.0f ? clampValue(params.lowGuardHz, 70.0f, 140.0f) : 90.0f;
    crossoverCoefficient = clampedOnePoleCoefficient(crossover, rate);
    bodyCoefficient = clampedOnePoleCoefficient(180.0f + 520.0f * c, rate);
    bodyBandCoefficient = clampedOnePoleCoefficient(650.0f + 850.0f * c, rate);
    lowMidCoefficient = clampedOnePoleCoefficient(140.0f + 420.0f * c, rate);

    // Unlike the other modes' tone filters, this one follows the clamped one-pole rule.
    const float toneHz = 3600.0f + 1900.0f * clampValue(params.tone, -1.0f, 1.0f);
    toneFilterCoefficient = clampedOnePoleCoefficient(toneHz, rate);

    updateShapeConstants();
}

template <int lanes>
OVK_ALWAYS_INLINE void BassForgeMode::processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept
{
    const auto& k = shapeConstants;
    constexpr int n0 = blockPieceSize;
    constexpr auto laneCount = static_cast<std::size_t>(lanes);
    float mids[laneCount][n0], bodies[laneCount][n0], subs[laneCount][n0], drives[laneCount][n0], subEnvelopes[laneCount][n0];
    // tanh arguments: tanhClip's, then biasedTanh's two; atan arguments: the shape's, then
    // the offset j's.
    float tanhCurves[laneCount][3 * n0], atanCurves[laneCount][2 * n0];
    const bool biased = k.bias != 0.0f;

    for (int start = 0; start < numSamples; start += n0)
    {
        const int n = std::min(n0, numSamples - start);

        // The channels' filter chains side by side, so that they overlap in the CPU.
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
            {
                const auto in = filterStep(*states[l], samples[l][start + i]);
                mids[l][i] = in.mid;
                bodies[l][i] = in.body;
                subs[l][i] = in.sub;
                drives[l][i] = in.envelope;
                subEnvelopes[l][i] = in.subEnvelope;
            }

        for (int l = 0; l < lanes; ++l)
        {
            float* tanhs = tanhCurves[l];
            float* atans = atanCurves[l];
            for (int i = 0; i < n; ++i)
            {
                const float drive = curveDrive(drives[l][i]);
                const float u = mids[l][i] + k.bias;
                const auto biasedArguments =
                    biasedTanhArgumentsLimited(u, clipDrive(k.biasedDriveScale * drive), k.biasedBias, k.asymmetry);
                atans[i] = clipArgumentLimited(u, clipDrive(drive), 1.0f);
                // clipArgument(bias, drive, 1): the bias is always finite.
                atans[n0 + i] = k.bias * clipDrive(drive);
                tanhs[i] = clipArgumentLimited(u, k.tanhDrive, 1.0f);
                tanhs[n0 + i] = biasedArguments.shaped;
                tanhs[2 * n0 + i] = biasedArguments.offset;
            }
            simd::atanInPlace(atans, n);
            simd::tanhInPlace(tanhs, n);
            simd::tanhInPlace(tanhs + n0, n);
            // Without a bias the offset arguments are all zero, which tanh and atan keep as
            // they are.
            if (biased)
            {
                simd::atanInPlace(atans + n0, n);
                simd::tanhInPlace(tanhs + 2 * n0, n);
            }

            for (int i = 0; i < n; ++i)
            {
                const float w4 = blendCurves(mids[l][i] + k.bias, atans[i], tanhs[i], tanhs[n0 + i], tanhs[2 * n0 + i]);
                mids[l][i] = w4 - atanClipScaleLimited(atans[n0 + i], 1.0f);
            }
        }

        for (int i = 0; i < n; ++i)
            for (int l = 0; l < lanes; ++l)
                mids[l][i] = onePoleStep(states[l]->wetLowpass, mids[l][i], toneFilterCoefficient);

        for (int l = 0; l < lanes; ++l)
        {
            float* x = samples[l] + start;
            for (int i = 0; i < n; ++i)
                x[i] = output(bodies[l][i], subs[l][i], mids[l][i], subEnvelopes[l][i]);
        }
    }
}

const char* BassForgeMode::getName() const
{
    return "Bass Forge";
}

// The drive is used as held wherever no clamp is written: the engine delivers it within
// 0..1.
void BassForgeMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);

    auto& k = shapeConstants;
    k.bodyBandWeight = 0.25f + 0.55f * c;
    k.bodyWeight = 0.65f + 0.75f * c;
    k.lowMidWeight = 0.25f + 0.35f * c;
    k.dynamics = clampValue(params.dynamics, 0.0f, 1.0f);
    k.driveGain = 1.0f + 9.5f * clampValue(drive, 0.0f, 1.0f);
    k.bias = clampValue(0.18f * params.bias, -0.18f, 0.18f);
    k.tanhDrive = clipDrive(1.0f + 6.5f * drive);
    k.rationalGain = 1.0f + 1.2f * c;
    k.rationalAmount = limitedAmount(0.25f + 0.75f * c);
    k.biasedDriveScale = 0.65f + 0.25f * c;
    k.biasedBias = limitedUnit(0.35f * k.bias);
    // Always positive, so with drive above 0 the positive half is shaped harder.
    k.asymmetry = limitedUnit(0.18f + 0.42f * c);
    k.cubicGain = 1.0f + 1.4f * c;
    k.tanhWeight = 0.18f + 0.38f * c;
    k.rationalWeight = 0.3f + 0.18f * c;
    k.cubicWeight = drive * (0.12f + 0.08f * c);
    k.biasedWeight = drive * (0.1f + 0.12f * c);
    k.bodyOut = 0.04f + 0.08f * c + 0.06f * drive;
    k.subOut = 0.99f - 0.015f * drive;
    k.wetOut = 0.3f + 0.34f * c + 0.54f * drive;
    k.transferWeight = 0.34f + 0.55f * drive + 0.3f * c;
    k.transferOffset = atanClip(k.bias, k.driveGain, 1.0f);
}

template class StatefulMode<BassForgeMode, BassForgeChannelState>;
} // namespace ovk::dsp
