// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state ClubHeatMode keeps per channel; with LaneFloats fields, that
// of the channels of a block path side by side.
template <typename V>
struct ClubHeatRecord
{
    V presenceLowpass {};
    V outputLowpass {};
    V lowBand {};
    V envelope {};
    V dcPreviousInput {};
    V dcPreviousOutput {};
};

using ClubHeatChannelState = ClubHeatRecord<float>;

// Turns the band below the low guard down to 45 %, tilts the presence region with the
// tone, lowers its drive as the level rises and saturates with an asymmetric, biased tanh
// blended with a cubic and a rational curve. Its own DC blocker removes what the bias
// leaves; a soft clip at 1 and a tone-dependent smoothing follow.
class ClubHeatMode final : public StatefulMode<ClubHeatMode, ClubHeatChannelState>
{
public:
    ClubHeatMode() noexcept;
    ~ClubHeatMode() override;

    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    float getToneFilterCoefficient() const noexcept { return shapeConstants.toneFilterCoefficient; }
    float getLowCoefficient() const noexcept { return shapeConstants.lowCoefficient; }

private:
    friend StatefulMode;

    // The per-block parts of processSample and transfer, filter coefficients first, worked
    // out whenever params change; the block path copies them into registers.
    struct ShapeConstants
    {
        float toneFilterCoefficient = 0.1f;
        float lowCoefficient = 1.0f;
        float lowGain;
        float tilt;
        float curvature;
        float driveGain;
        float dynamics;
        float bias;
        float asymmetry;
        float rationalGain;
        float rationalAmount;
        float cubicGain;
        float cubicWeight;
        float rationalWeight;
        float knee;
        float smoothing;
    };

    // What the low band, the presence tilt and the envelope make of one sample, stage by
    // stage (filterStage).
    template <typename V>
    struct Filtered
    {
        V x;
        V low;
        V guarded; // the band below the low guard turned down
        V presence;
        V tilted;
        V envelope; // of tilted
    };

    static constexpr int filterStages = 6;

    static float blend(const ShapeConstants& k, float h, float e) noexcept;
    static float curveDrive(const ShapeConstants& k, float envelope) noexcept;
    void updateShapeConstants() noexcept;

    static float smoothed(const ShapeConstants& k, float clipped, float lowpassed) noexcept;

    template <int stage, typename V>
    static void filterStage(const ShapeConstants& k, ClubHeatRecord<V>& s, Filtered<V>& c) noexcept;
    template <typename V>
    static V dcBlockStep(ClubHeatRecord<V>& s, V x) noexcept;

    void runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept;
    template <int lanes, typename Curves>
    OVK_ALWAYS_INLINE static void processLanes(const ShapeConstants& k, ClubHeatRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept;

    ShapeConstants shapeConstants {};
};

// The biased tanh h of e blended with a cubic and a rational curve.
inline float ClubHeatMode::blend(const ShapeConstants& k, float h, float e) noexcept
{
    const float q = rationalClipLimited((k.bias + e) * k.rationalGain, k.rationalAmount);
    const float cubic = cubicClip(k.cubicGain * e);
    const float m1 = h + (cubic - h) * k.cubicWeight;
    return m1 + (q - m1) * k.rationalWeight;
}

// Up to 28 % less drive as the envelope rises, scaled by dynamics.
inline float ClubHeatMode::curveDrive(const ShapeConstants& k, float envelope) noexcept
{
    const float reduction = clampValue(0.2f * envelope, 0.0f, 0.28f);
    return k.driveGain * (1.0f - reduction * k.dynamics);
}

inline float ClubHeatMode::transfer(float x)
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    // A tone curvature stands in for the presence tilt; full drive, no envelope reduction.
    const float e = x + k.curvature * x * std::abs(x);
    const float h = biasedTanh(e, k.driveGain, k.bias, k.asymmetry);
    return softKneeClipLimited(blend(k, h, e), 1.0f, k.knee);
}

// Advances the low band, the presence low-pass and the envelope of s, one short stage at a
// time.
template <int stage, typename V>
OVK_ALWAYS_INLINE void ClubHeatMode::filterStage(const ShapeConstants& k, ClubHeatRecord<V>& s, Filtered<V>& c) noexcept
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
        c.tilted = c.guarded + (c.guarded - c.presence) * k.tilt;
    else
    {
        static_assert(stage == filterStages - 1);
        c.envelope = envelopeStep(s.envelope, c.tilted, 0.12f, 0.996f);
    }
}

template <typename V>
OVK_ALWAYS_INLINE V ClubHeatMode::dcBlockStep(ClubHeatRecord<V>& s, V x) noexcept
{
    const V y = x - s.dcPreviousInput + 0.995f * s.dcPreviousOutput;
    s.dcPreviousInput = x;
    s.dcPreviousOutput = y;
    return y;
}

// The soft-clipped signal moved towards its low-pass by the tone's share.
inline float ClubHeatMode::smoothed(const ShapeConstants& k, float clipped, float lowpassed) noexcept
{
    return clipped - (clipped - lowpassed) * k.smoothing;
}

inline float ClubHeatMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterChainOf<Filtered<float>>(k, *s, x);
    const float e = in.tilted;
    const float h = biasedTanh(e, curveDrive(k, in.envelope), k.bias, k.asymmetry);
    const float y = dcBlockStep(*s, blend(k, h, e));

    const float v = softKneeClipLimited(y, 1.0f, k.knee);
    return smoothed(k, v, onePoleStep(s->outputLowpass, v, k.toneFilterCoefficient));
}

// Instantiated, block path included, in ModeBlockPaths.cpp alone.
extern template class StatefulMode<ClubHeatMode, ClubHeatChannelState>;
} // namespace ovk::dsp
