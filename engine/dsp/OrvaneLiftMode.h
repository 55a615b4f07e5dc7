// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state OrvaneLiftMode keeps per channel; with LaneFloats fields,
// that of the channels of a block path side by side.
template <typename V>
struct OrvaneLiftRecord
{
    V lowBand {};
    V presenceLowpass {}; // at the tone frequency, before the shaper
    V outputLowpass {};   // at the tone frequency, after the shaper
    V envelope {};
};

using OrvaneLiftChannelState = OrvaneLiftRecord<float>;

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

    float getLowCoefficient() const noexcept { return shapeConstants.lowCoefficient; }
    float getToneFilterCoefficient() const noexcept { return shapeConstants.toneFilterCoefficient; }

private:
    friend StatefulMode;

    // The per-block parts of processSample and shape, worked out whenever params change, the
    // primitives' parameters already limited as the primitives limit them.
    struct ShapeConstants
    {
        float lowCoefficient = 1.0f;
        float toneFilterCoefficient = 0.1f;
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

    // What the low band, the presence lift and the envelope make of one sample, stage by
    // stage (filterStage).
    template <typename V>
    struct Filtered
    {
        V x;
        V low;
        V guarded; // the band below the low guard turned down
        V presence;
        V lifted;
        V envelope; // of lifted
    };

    static constexpr int filterStages = 6;

    float driveGain() const noexcept;
    float shape(float x, float envelope, float low) const noexcept;
    static float curveDrive(const ShapeConstants& k, float envelope, float low) noexcept;
    static float biasArgument(const ShapeConstants& k, float drive) noexcept;
    static float blendCurves(const ShapeConstants& k, float tanhCurve, float atanCurve) noexcept;
    static float shapeFromCurves(const ShapeConstants& k, float x, float tanhAtInput, float atanAtInput,
                                 float atBias) noexcept;
    void updateShapeConstants() noexcept;

    template <typename V>
    static V deharshed(const ShapeConstants& k, V shaped, V lowpassed) noexcept;

    template <int stage, typename V>
    static void filterStage(const ShapeConstants& k, OrvaneLiftRecord<V>& s, Filtered<V>& c) noexcept;

    void runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept;
    template <int lanes, typename Curves>
    OVK_ALWAYS_INLINE static void processLanes(const ShapeConstants& k, OrvaneLiftRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept;

    ShapeConstants shapeConstants {};
};

// Lifted at a low envelope (by up to 1.4 * dynamics * character, gone at 0.5), lowered as it
// rises (by at most 0.35 * dynamics), ducked by a loud low band.
inline float OrvaneLiftMode::curveDrive(const ShapeConstants& k, float envelope, float low) noexcept
{
    const float e = clampValue(finiteOrZero(envelope), 0.0f, 2.0f);
    // duckDepth is 1 or 0 rather than a branch, so that block loops over this vectorise.
    const float duck = 1.0f - std::min(0.45f, 0.2f * std::abs(low)) * k.duckDepth;

    return k.driveGain * (1.0f + k.liftDepth * (1.0f - clampValue(2.0f * e, 0.0f, 1.0f)))
           * (1.0f - k.dynamics * clampValue(0.18f * e, 0.0f, 0.35f)) * duck;
}

// clipArgument(bias, drive, 1): the bias is always finite.
inline float OrvaneLiftMode::biasArgument(const ShapeConstants& k, float drive) noexcept
{
    return k.bias * clipDrive(drive);
}

// blendTanhAtan at a ceiling of 1, from the two curves at its clipArgument.
inline float OrvaneLiftMode::blendCurves(const ShapeConstants& k, float tanhCurve, float atanCurve) noexcept
{
    const float t = tanhClipScaleLimited(tanhCurve, 1.0f);
    return t + k.blendWeight * (atanClipScaleLimited(atanCurve, 1.0f) - t);
}

// The curves are taken at clipArgument(x + bias, drive, 1); atBias is blendCurves of the
// curves at clipArgument(bias, drive, 1).
inline float OrvaneLiftMode::shapeFromCurves(const ShapeConstants& k, float x, float tanhAtInput, float atanAtInput,
                                             float atBias) noexcept
{
    const float u = x + k.bias;
    // The curve at the biased input minus its value at the bias alone: no offset at x = 0.
    // For a bias of (either) zero that value is +0, and subtracting it changes nothing.
    const float s = blendCurves(k, tanhAtInput, atanAtInput) - atBias;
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
    const float drive = curveDrive(k, envelope, low);
    const float atInput = clipArgumentLimited(x + k.bias, clipDrive(drive), 1.0f);

    // Skipped for a bias of zero, where both curves are 0 at a zero argument.
    float tanhAtBias = 0.0f, atanAtBias = 0.0f;
    if (k.bias != 0.0f)
    {
        const float atBias = biasArgument(k, drive);
        tanhAtBias = std::tanh(atBias);
        atanAtBias = std::atan(atBias);
    }
    return shapeFromCurves(k, x, std::tanh(atInput), std::atan(atInput), blendCurves(k, tanhAtBias, atanAtBias));
}

inline float OrvaneLiftMode::transfer(float x)
{
    x = finiteOrZero(x);
    return shape(x, std::abs(x), x);
}

// Advances the low band, the presence low-pass and the envelope of s, one short stage at a
// time.
template <int stage, typename V>
OVK_ALWAYS_INLINE void OrvaneLiftMode::filterStage(const ShapeConstants& k, OrvaneLiftRecord<V>& s, Filtered<V>& c) noexcept
{
    if constexpr (stage == 0)
        c.x = finiteOrZero(c.x);
    else if constexpr (stage == 1)
        c.low = onePoleStep(s.lowBand, c.x, k.lowCoefficient);
    else if constexpr (stage == 2)
        c.guarded = c.low * k.lowGain + (c.x - c.low);
    else if constexpr (stage == 3)
        c.presence = onePoleStep(s.presenceLowpass, c.guarded, k.toneFilterCoefficient);
    else if constexpr (stage == 4)
        c.lifted = c.guarded + k.presenceLift * (c.guarded - c.presence);
    else
    {
        static_assert(stage == filterStages - 1);
        c.envelope = envelopeStep(s.envelope, c.lifted, 0.18f, 0.9975f);
    }
}

// The shaped signal moved towards its low-pass (the de-harshing filter), and the final limit.
template <typename V>
OVK_ALWAYS_INLINE V OrvaneLiftMode::deharshed(const ShapeConstants& k, V shaped, V lowpassed) noexcept
{
    return hardClipLimited(shaped - k.deharsh * (shaped - lowpassed), 1.15f);
}

inline float OrvaneLiftMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterChainOf<Filtered<float>>(k, *s, x);
    const float h = shape(in.lifted, in.envelope, in.low);
    return deharshed(k, h, onePoleStep(s->outputLowpass, h, k.toneFilterCoefficient));
}

// Instantiated, block path included, in ModeBlockPaths.cpp alone.
extern template class StatefulMode<OrvaneLiftMode, OrvaneLiftChannelState>;
} // namespace ovk::dsp
