// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state ClubHeatMode keeps per channel.
struct ClubHeatChannelState
{
    float presenceLowpass = 0.0f;
    float outputLowpass = 0.0f;
    float lowBand = 0.0f;
    float envelope = 0.0f;
    float dcPreviousInput = 0.0f;
    float dcPreviousOutput = 0.0f;
};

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

    float getToneFilterCoefficient() const noexcept { return toneFilterCoefficient; }
    float getLowCoefficient() const noexcept { return lowCoefficient; }

private:
    friend StatefulMode;

    float blend(float h, float e) const noexcept;
    float curveDrive(float envelope) const noexcept;
    void updateShapeConstants() noexcept;

    // The tilted input and its envelope, from one sample.
    struct FilteredSample
    {
        float tilted;
        float envelope;
    };

    FilteredSample filterStep(ChannelState& s, float x) const noexcept;
    static float dcBlockStep(ChannelState& s, float x) noexcept;

    template <int lanes>
    OVK_ALWAYS_INLINE void processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept;

    float toneFilterCoefficient = 0.1f;
    float lowCoefficient = 1.0f;

    // The per-block parts of processSample and transfer, worked out whenever params change.
    struct ShapeConstants
    {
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
    ShapeConstants shapeConstants {};
};

// The biased tanh h of e blended with a cubic and a rational curve.
inline float ClubHeatMode::blend(float h, float e) const noexcept
{
    const auto& k = shapeConstants;
    const float q = rationalClipLimited((k.bias + e) * k.rationalGain, k.rationalAmount);
    const float cubic = cubicClip(k.cubicGain * e);
    const float m1 = h + (cubic - h) * k.cubicWeight;
    return m1 + (q - m1) * k.rationalWeight;
}

// Up to 28 % less drive as the envelope rises, scaled by dynamics.
inline float ClubHeatMode::curveDrive(float envelope) const noexcept
{
    const auto& k = shapeConstants;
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
    return softKneeClipLimited(blend(h, e), 1.0f, k.knee);
}

// Advances the low band, the presence low-pass and the envelope of s.
OVK_ALWAYS_INLINE ClubHeatMode::FilteredSample ClubHeatMode::filterStep(ChannelState& s, float x) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    const float low = onePoleStep(s.lowBand, x, lowCoefficient);
    float e = low * k.lowGain + (x - low);
    const float p = onePoleStep(s.presenceLowpass, e, toneFilterCoefficient);
    e = e + (e - p) * k.tilt;
    return { e, envelopeStep(s.envelope, e, 0.12f, 0.996f) };
}

OVK_ALWAYS_INLINE float ClubHeatMode::dcBlockStep(ChannelState& s, float x) noexcept
{
    const float y = x - s.dcPreviousInput + 0.995f * s.dcPreviousOutput;
    s.dcPreviousInput = x;
    s.dcPreviousOutput = y;
    return y;
}

inline float ClubHeatMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterStep(*s, x);
    const float e = in.tilted;

    const float h = biasedTanh(e, curveDrive(in.envelope), k.bias, k.asymmetry);
    const float y = dcBlockStep(*s, blend(h, e));

    const float v = softKneeClipLimited(y, 1.0f, k.knee);
    const float o = onePoleStep(s->outputLowpass, v, toneFilterCoefficient);
    return v - (v - o) * k.smoothing;
}

// Instantiated, block path included, in ClubHeatMode.cpp alone.
extern template class StatefulMode<ClubHeatMode, ClubHeatChannelState>;
} // namespace ovk::dsp
