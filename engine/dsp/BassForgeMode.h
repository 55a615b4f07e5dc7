// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state BassForgeMode keeps per channel; with LaneFloats fields, that
// of the channels of a block path side by side.
template <typename V>
struct BassForgeRecord
{
    V subBand {};
    V bodyLowpass {};
    V bodyBand {};
    V lowMidLowpass {};
    V wetLowpass {};
    V envelope {};
    V subEnvelope {};
};

using BassForgeChannelState = BassForgeRecord<float>;

// Splits off a sub band at a one-pole crossover and keeps it almost clean, builds a
// low-mid body from three more one-poles, saturates the signal above the sub band with a
// blend of five shapes whose drive falls as the level rises, ducks the saturated part while
// the sub band is loud and soft-clips the sum at 1.05. The low guard sets the crossover;
// "Off" still splits at 90 Hz.
class BassForgeMode final : public StatefulMode<BassForgeMode, BassForgeChannelState>
{
public:
    BassForgeMode() noexcept;
    ~BassForgeMode() override;

    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    float getCrossoverCoefficient() const noexcept { return shapeConstants.crossoverCoefficient; }
    float getBodyCoefficient() const noexcept { return shapeConstants.bodyCoefficient; }
    float getBodyBandCoefficient() const noexcept { return shapeConstants.bodyBandCoefficient; }
    float getLowMidCoefficient() const noexcept { return shapeConstants.lowMidCoefficient; }
    float getToneFilterCoefficient() const noexcept { return shapeConstants.toneFilterCoefficient; }

private:
    friend StatefulMode;

    // The per-block parts of processSample and transfer, filter coefficients first, worked
    // out whenever params change; the block path copies them into registers.
    struct ShapeConstants
    {
        float crossoverCoefficient = 0.01f;
        float bodyCoefficient = 0.02f;
        float bodyBandCoefficient = 0.05f;
        float lowMidCoefficient = 0.02f;
        float toneFilterCoefficient = 0.3f;
        float bodyBandWeight;
        float bodyWeight;
        float lowMidWeight;
        float dynamics;
        float driveGain;
        float bias;
        float tanhDrive;
        float rationalGain;
        float rationalAmount;
        float biasedDriveScale;
        float biasedBias;
        float asymmetry;
        float cubicGain;
        float tanhWeight;
        float rationalWeight;
        float cubicWeight;
        float biasedWeight;
        float bodyOut;
        float subOut;
        float wetOut;
        float transferWeight;
        float transferOffset;
    };

    // What the band split and the envelopes make of one sample before the shaping, stage by
    // stage (filterStage).
    template <typename V>
    struct Filtered
    {
        V x;
        V sub;
        V bodyLowpass;
        V bodyBand;
        V lowMid;
        V body;
        V mid; // the shapes' input, before the bias
        V envelope; // of mid
        V subEnvelope;
    };

    static constexpr int filterStages = 6;

    static float blend(const ShapeConstants& k, float u, float drive) noexcept;
    static float blendCurves(const ShapeConstants& k, float u, float arctan, float tanhCurve, float biasedShaped,
                             float biasedOffset) noexcept;
    static float curveDrive(const ShapeConstants& k, float envelope) noexcept;
    void updateShapeConstants() noexcept;

    static float output(const ShapeConstants& k, float body, float sub, float wet, float subEnvelope) noexcept;

    template <int stage, typename V>
    static void filterStage(const ShapeConstants& k, BassForgeRecord<V>& s, Filtered<V>& c) noexcept;

    void runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept;
    template <int lanes, typename Curves>
    OVK_ALWAYS_INLINE static void processLanes(const ShapeConstants& k, BassForgeRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept;

    ShapeConstants shapeConstants {};
};

// The five shapes of u blended, from the curves at their arguments: arctan at
// clipArgument(u, drive, 1), tanhCurve at clipArgument(u, tanhDrive, 1) and the two tanh of
// biasedTanhArguments(u, biasedDriveScale * drive, biasedBias, asymmetry). The constants are
// limited as the primitives limit them.
inline float BassForgeMode::blendCurves(const ShapeConstants& k, float u, float arctan, float tanhCurve,
                                        float biasedShaped, float biasedOffset) noexcept
{
    const float a1 = atanClipScaleLimited(arctan, 1.0f);
    const float t = tanhClipScaleLimited(tanhCurve, 1.0f);
    const float r = rationalClipLimited(k.rationalGain * u, k.rationalAmount);
    const float bt = biasedShaped - biasedOffset;
    const float cu = cubicClip(k.cubicGain * u);

    const float w1 = a1 + (t - a1) * k.tanhWeight;
    const float w2 = w1 + (r - w1) * k.rationalWeight;
    const float w3 = w2 + (cu - w2) * k.cubicWeight;
    return w3 + (bt - w3) * k.biasedWeight;
}

// The five shapes of u blended; drive is the arctangent's drive gain.
inline float BassForgeMode::blend(const ShapeConstants& k, float u, float drive) noexcept
{
    const auto biased = biasedTanhArgumentsLimited(u, clipDrive(k.biasedDriveScale * drive), k.biasedBias, k.asymmetry);
    return blendCurves(k, u, std::atan(clipArgumentLimited(u, clipDrive(drive), 1.0f)),
                       std::tanh(clipArgumentLimited(u, k.tanhDrive, 1.0f)), std::tanh(biased.shaped),
                       std::tanh(biased.offset));
}

// Up to 28 % less drive as the envelope rises, scaled by dynamics.
inline float BassForgeMode::curveDrive(const ShapeConstants& k, float envelope) noexcept
{
    return (1.0f - clampValue(0.18f * envelope, 0.0f, 0.28f) * k.dynamics) * k.driveGain;
}

// The whole input stands in for the sub band and the body; no envelopes.
inline float BassForgeMode::transfer(float x)
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);
    const float w4 = blend(k, x + k.bias, k.driveGain);
    return softKneeClip(x + k.transferWeight * (w4 - k.transferOffset - x), 1.05f, 0.08f);
}

// Advances every record of s but the wet low-pass, one short stage at a time.
template <int stage, typename V>
OVK_ALWAYS_INLINE void BassForgeMode::filterStage(const ShapeConstants& k, BassForgeRecord<V>& s, Filtered<V>& c) noexcept
{
    if constexpr (stage == 0)
        c.x = finiteOrZero(c.x);
    else if constexpr (stage == 1)
    {
        c.sub = onePoleStep(s.subBand, c.x, k.crossoverCoefficient);
        c.bodyLowpass = onePoleStep(s.bodyLowpass, c.x, k.bodyCoefficient);
    }
    else if constexpr (stage == 2)
    {
        c.bodyBand = onePoleStep(s.bodyBand, c.bodyLowpass - c.sub, k.bodyBandCoefficient);
        c.lowMid = onePoleStep(s.lowMidLowpass, c.x - c.sub, k.lowMidCoefficient);
        c.subEnvelope = envelopeStep(s.subEnvelope, c.sub, 0.08f, 0.9992f);
    }
    else if constexpr (stage == 3)
        c.body = (c.bodyLowpass - c.sub) + k.bodyBandWeight * c.bodyBand;
    else if constexpr (stage == 4)
        c.mid = (c.x - c.sub) + k.bodyWeight * c.body + k.lowMidWeight * c.lowMid;
    else
    {
        static_assert(stage == filterStages - 1);
        c.envelope = envelopeStep(s.envelope, c.mid, 0.16f, 0.9965f);
    }
}

// Up to 18 % less body and saturated signal while the sub band is loud, scaled by dynamics.
inline float BassForgeMode::output(const ShapeConstants& k, float body, float sub, float wet, float subEnvelope) noexcept
{
    const float g = 1.0f - clampValue(0.16f * subEnvelope, 0.0f, 0.18f) * k.dynamics;
    return softKneeClipLimited(k.bodyOut * g * body + k.subOut * sub + k.wetOut * g * wet, 1.05f, 0.08f);
}

inline float BassForgeMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterChainOf<Filtered<float>>(k, *s, x);

    const float drive = curveDrive(k, in.envelope);
    const float w4 = blend(k, in.mid + k.bias, drive);

    // Only the arctangent shape's offset at zero input is removed, not that of the blend.
    const float j = atanClip(k.bias, drive, 1.0f);
    const float wet = onePoleStep(s->wetLowpass, w4 - j, k.toneFilterCoefficient);
    return output(k, in.body, in.sub, wet, in.subEnvelope);
}

// Instantiated, block path included, in ModeBlockPaths.cpp alone.
extern template class StatefulMode<BassForgeMode, BassForgeChannelState>;
} // namespace ovk::dsp
