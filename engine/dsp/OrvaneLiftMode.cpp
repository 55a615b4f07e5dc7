// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/OrvaneLiftMode.h"

#include "engine/dsp/SimdMath.h"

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

void OrvaneLiftMode::prepare(const juce::dsp::ProcessSpec& spec)
{
    SaturationMode::prepare(spec);
    channels.assign(spec.numChannels, ChannelState {});
}

void OrvaneLiftMode::reset()
{
    std::fill(channels.begin(), channels.end(), ChannelState {});
}

void OrvaneLiftMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);
    lowCoefficient = onePoleCoefficient(params.lowGuardHz, params.sampleRate);
    toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, orvaneLiftTone), params.sampleRate);
    updateShapeConstants();
}

void OrvaneLiftMode::processChannel(float* samples, int numSamples, int channel) noexcept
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
    float lifted[n0], lowBand[n0], drive[n0];
    // tanh and atan arguments: at the biased input, then at the bias alone.
    float tanhCurves[2 * n0], atanCurves[2 * n0];
    const bool biased = k.bias != 0.0f;

    for (int start = 0; start < numSamples; start += n0)
    {
        float* x = samples + start;
        const int n = std::min(n0, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            const float in = finiteOrZero(x[i]);
            const float low = onePoleStep(s->lowBand, in, lowCoefficient);
            const float u = low * k.lowGain + (in - low);
            const float p = onePoleStep(s->presenceLowpass, u, toneFilterCoefficient);
            lifted[i] = u + k.presenceLift * (u - p);
            lowBand[i] = low;
            drive[i] = envelopeStep(s->envelope, lifted[i], 0.18f, 0.9975f);
        }

        for (int i = 0; i < n; ++i)
        {
            drive[i] = curveDrive(drive[i], lowBand[i]);
            tanhCurves[i] = clipArgumentLimited(finiteOrZero(lifted[i]) + k.bias, clipDrive(drive[i]), 1.0f);
            tanhCurves[n0 + i] = biasArgument(drive[i]);
        }
        std::copy(tanhCurves, tanhCurves + n, atanCurves);
        simd::tanhInPlace(tanhCurves, n);
        simd::atanInPlace(atanCurves, n);
        if (biased)
        {
            std::copy(tanhCurves + n0, tanhCurves + n0 + n, atanCurves + n0);
            simd::tanhInPlace(tanhCurves + n0, n);
            simd::atanInPlace(atanCurves + n0, n);
        }
        else
        {
            // The arguments at a zero bias are all zero, which tanh and atan keep as they are.
            std::copy(tanhCurves + n0, tanhCurves + n0 + n, atanCurves + n0);
        }

        for (int i = 0; i < n; ++i)
            lifted[i] = shapeFromCurves(finiteOrZero(lifted[i]), tanhCurves[i], atanCurves[i], tanhCurves[n0 + i],
                                        atanCurves[n0 + i]);

        for (int i = 0; i < n; ++i)
        {
            const float h = lifted[i];
            const float q = onePoleStep(s->outputLowpass, h, toneFilterCoefficient);
            x[i] = hardClipLimited(h - k.deharsh * (h - q), 1.15f);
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
} // namespace ovk::dsp
