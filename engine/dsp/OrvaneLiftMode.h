// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state OrvaneLiftMode keeps per channel.
struct OrvaneLiftChannelState
{
    float lowBand = 0.0f;
    float presenceLowpass = 0.0f; // at the tone frequency, before the shaper
    float outputLowpass = 0.0f;   // at the tone frequency, after the shaper
    float envelope = 0.0f;
};

// Saturator with a presence lift before the shaper and a de-harshing filter after it. The
// band below the low guard is turned down to 35 % and ducks the drive when loud; an
// envelope follower moves the drive with the level.
class OrvaneLiftMode final : public StatefulMode<OrvaneLiftMode, OrvaneLiftChannelState>
{
public:
    OrvaneLiftMode() noexcept;
    ~OrvaneLiftMode() override;

    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    float getLowCoefficient() const noexcept { return lowCoefficient; }
    float getToneFilterCoefficient() const noexcept { return toneFilterCoefficient; }

private:
    friend StatefulMode;

    float driveGain() const noexcept;
    float shape(float x, float envelope, float low) const noexcept;
    float curveDrive(float envelope, float low) const noexcept;
    float biasArgument(float drive) const noexcept;
    float blendCurves(float tanhCurve, float atanCurve) const noexcept;
    float shapeFromCurves(float x, float tanhAtInput, float atanAtInput, float tanhAtBias, float atanAtBias) const noexcept;
    void updateShapeConstants() noexcept;

    // The low band, the lifted input and its envelope, from one sample.
    struct FilteredSample
    {
        float low;
        float lifted;
        float envelope;
    };

    FilteredSample filterStep(ChannelState& s, float x) const noexcept;

    template <int lanes>
    OVK_ALWAYS_INLINE void processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept;

    float lowCoefficient = 1.0f;
    float toneFilterCoefficient = 0.1f;

    // The per-block parts of processSample and shape, worked out whenever params change, the
    // primitives' parameters already limited as the primitives limit them.
    struct ShapeConstants
    {
        float duckDepth;
        float lowGain;
        float presenceLift;
        float deharsh;
        float driveGain;
        float dynamics;
        float liftDepth;
        float bias;
        float blendWeight;
        float rationalGain;
        float rationalAmount;
        float cubicGain;
        float cubicWeight;
        float rationalWeight;
        float divisor;
        float knee;
    };
    ShapeConstants shapeConstants {};
};

// Lifted at a low envelope (by up to 1.4 * dynamics * character, gone at 0.5), lowered as it
// rises (by at most 0.35 * dynamics), ducked by a loud low band.
inline float OrvaneLiftMode::curveDrive(float envelope, float low) const noexcept
{
    const auto& k = shapeConstants;
    const float e = clampValue(finiteOrZero(envelope), 0.0f, 2.0f);
    // duckDepth is 1 or 0 rather than a branch, so that block loops over this vectorise.
    const float duck = 1.0f - std::min(0.45f, 0.2f * std::abs(low)) * k.duckDepth;

    return k.driveGain * (1.0f + k.liftDepth * (1.0f - clampValue(2.0f * e, 0.0f, 1.0f)))
           * (1.0f - k.dynamics * clampValue(0.18f * e, 0.0f, 0.35f)) * duck;
}

// clipArgument(bias, drive, 1): the bias is always finite.
inline float OrvaneLiftMode::biasArgument(float drive) const noexcept
{
    return shapeConstants.bias * clipDrive(drive);
}

// blendTanhAtan at a ceiling of 1, from the two curves at its clipArgument.
inline float OrvaneLiftMode::blendCurves(float tanhCurve, float atanCurve) const noexcept
{
    const float t = tanhClipScaleLimited(tanhCurve, 1.0f);
    return t + shapeConstants.blendWeight * (atanClipScaleLimited(atanCurve, 1.0f) - t);
}

// The curves are taken at clipArgument(x + bias, drive, 1) and clipArgument(bias, drive, 1).
inline float OrvaneLiftMode::shapeFromCurves(float x, float tanhAtInput, float atanAtInput, float tanhAtBias,
                                             float atanAtBias) const noexcept
{
    const auto& k = shapeConstants;
    const float u = x + k.bias;
    // The curve at the biased input minus its value at the bias alone: no offset at x = 0.
    // For a bias of (either) zero that value is +0, and subtracting it changes nothing.
    const float s = blendCurves(tanhAtInput, atanAtInput) - blendCurves(tanhAtBias, atanAtBias);
    const float r = rationalClipLimited(k.rationalGain * u, k.rationalAmount);
    const float q = cubicClip(k.cubicGain * u);
    const float m = s + k.cubicWeight * (q - s);
    const float y = (m + k.rationalWeight * (r - m)) / k.divisor;
    return softKneeClipLimited(y, 1.0f, k.knee);
}

inline float OrvaneLiftMode::shape(float x, float envelope, float low) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);
    const float drive = curveDrive(envelope, low);
    const float atInput = clipArgumentLimited(x + k.bias, clipDrive(drive), 1.0f);

    // Skipped for a bias of zero, where both curves are 0 at a zero argument.
    float tanhAtBias = 0.0f, atanAtBias = 0.0f;
    if (k.bias != 0.0f)
    {
        const float atBias = biasArgument(drive);
        tanhAtBias = std::tanh(atBias);
        atanAtBias = std::atan(atBias);
    }
    return shapeFromCurves(x, std::tanh(atInput), std::atan(atInput), tanhAtBias, atanAtBias);
}

inline float OrvaneLiftMode::transfer(float x)
{
    x = finiteOrZero(x);
    return shape(x, std::abs(x), x);
}

// Advances the low band, the presence low-pass and the envelope of s.
OVK_ALWAYS_INLINE OrvaneLiftMode::FilteredSample OrvaneLiftMode::filterStep(ChannelState& s, float x) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    const float low = onePoleStep(s.lowBand, x, lowCoefficient);
    const float u = low * k.lowGain + (x - low);
    const float p = onePoleStep(s.presenceLowpass, u, toneFilterCoefficient);
    const float v = u + k.presenceLift * (u - p);
    return { low, v, envelopeStep(s.envelope, v, 0.18f, 0.9975f) };
}

inline float OrvaneLiftMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterStep(*s, x);
    const float h = shape(in.lifted, in.envelope, in.low);
    const float q = onePoleStep(s->outputLowpass, h, toneFilterCoefficient);
    const float y = h - k.deharsh * (h - q);
    return hardClip(y, 1.15f);
}

// Instantiated, block path included, in OrvaneLiftMode.cpp alone.
extern template class StatefulMode<OrvaneLiftMode, OrvaneLiftChannelState>;
} // namespace ovk::dsp
