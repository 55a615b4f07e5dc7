// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/BassForgeMode.h"

#include "engine/dsp/SimdMath.h"

#include <algorithm>

namespace ovk::dsp
{
BassForgeMode::BassForgeMode() noexcept
{
    updateShapeConstants();
}

BassForgeMode::~BassForgeMode() = default;

void BassForgeMode::prepare(const juce::dsp::ProcessSpec& spec)
{
    SaturationMode::prepare(spec);
    channels.assign(spec.numChannels, ChannelState {});
}

void BassForgeMode::reset()
{
    std::fill(channels.begin(), channels.end(), ChannelState {});
}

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

void BassForgeMode::processChannel(float* samples, int numSamples, int channel) noexcept
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = transfer(samples[i]);
        return;
    }

    const auto& k = shapeConstants;
    constexpr int n0 = blockPieceSize;
    float mids[n0], bodies[n0], subs[n0], drives[n0], subEnvelopes[n0];
    // tanh arguments: tanhClip's, then biasedTanh's two; atan arguments: the shape's, then
    // the offset j's.
    float tanhCurves[3 * n0], atanCurves[2 * n0];
    const bool biased = k.bias != 0.0f;

    for (int start = 0; start < numSamples; start += n0)
    {
        float* x = samples + start;
        const int n = std::min(n0, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            const float in = finiteOrZero(x[i]);
            const float sub = onePoleStep(s->subBand, in, crossoverCoefficient);
            const float bl = onePoleStep(s->bodyLowpass, in, bodyCoefficient);
            const float bb = onePoleStep(s->bodyBand, bl - sub, bodyBandCoefficient);
            const float lm = onePoleStep(s->lowMidLowpass, in - sub, lowMidCoefficient);
            const float body = (bl - sub) + k.bodyBandWeight * bb;
            mids[i] = (in - sub) + k.bodyWeight * body + k.lowMidWeight * lm;
            bodies[i] = body;
            subs[i] = sub;
            drives[i] = envelopeStep(s->envelope, mids[i], 0.16f, 0.9965f);
            subEnvelopes[i] = envelopeStep(s->subEnvelope, sub, 0.08f, 0.9992f);
        }

        for (int i = 0; i < n; ++i)
        {
            const float drive = curveDrive(drives[i]);
            const float u = mids[i] + k.bias;
            const auto biasedArguments =
                biasedTanhArgumentsLimited(u, clipDrive(k.biasedDriveScale * drive), k.biasedBias, k.asymmetry);
            atanCurves[i] = clipArgumentLimited(u, clipDrive(drive), 1.0f);
            // clipArgument(bias, drive, 1): the bias is always finite.
            atanCurves[n0 + i] = k.bias * clipDrive(drive);
            tanhCurves[i] = clipArgumentLimited(u, k.tanhDrive, 1.0f);
            tanhCurves[n0 + i] = biasedArguments.shaped;
            tanhCurves[2 * n0 + i] = biasedArguments.offset;
        }
        simd::atanInPlace(atanCurves, n);
        simd::tanhInPlace(tanhCurves, n);
        simd::tanhInPlace(tanhCurves + n0, n);
        // Without a bias the offset arguments are all zero, which tanh and atan keep as they are.
        if (biased)
        {
            simd::atanInPlace(atanCurves + n0, n);
            simd::tanhInPlace(tanhCurves + 2 * n0, n);
        }

        for (int i = 0; i < n; ++i)
        {
            const float w4 = blendCurves(mids[i] + k.bias, atanCurves[i], tanhCurves[i], tanhCurves[n0 + i],
                                         tanhCurves[2 * n0 + i]);
            mids[i] = w4 - atanClipScaleLimited(atanCurves[n0 + i], 1.0f);
        }

        for (int i = 0; i < n; ++i)
            mids[i] = onePoleStep(s->wetLowpass, mids[i], toneFilterCoefficient);

        for (int i = 0; i < n; ++i)
            x[i] = output(bodies[i], subs[i], mids[i], subEnvelopes[i]);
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
} // namespace ovk::dsp
