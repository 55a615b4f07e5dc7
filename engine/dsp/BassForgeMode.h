// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state BassForgeMode keeps per channel.
struct BassForgeChannelState
{
    float subBand = 0.0f;
    float bodyLowpass = 0.0f;
    float bodyBand = 0.0f;
    float lowMidLowpass = 0.0f;
    float wetLowpass = 0.0f;
    float envelope = 0.0f;
    float subEnvelope = 0.0f;
};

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

    float getCrossoverCoefficient() const noexcept { return crossoverCoefficient; }
    float getBodyCoefficient() const noexcept { return bodyCoefficient; }
    float getBodyBandCoefficient() const noexcept { return bodyBandCoefficient; }
    float getLowMidCoefficient() const noexcept { return lowMidCoefficient; }
    float getToneFilterCoefficient() const noexcept { return toneFilterCoefficient; }

private:
    friend StatefulMode;

    float blend(float u, float drive) const noexcept;
    float blendCurves(float u, float arctan, float tanhCurve, float biasedShaped, float biasedOffset) const noexcept;
    float curveDrive(float envelope) const noexcept;
    float output(float body, float sub, float wet, float subEnvelope) const noexcept;
    void updateShapeConstants() noexcept;

    // What the band split and the envelopes make of one sample before the shaping.
    struct FilteredSample
    {
        float mid; // the shapes' input, before the bias
        float body;
        float sub;
        float envelope; // of mid
        float subEnvelope;
    };

    FilteredSample filterStep(ChannelState& s, float x) const noexcept;

    template <int lanes>
    OVK_ALWAYS_INLINE void processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept;

    float crossoverCoefficient = 0.01f;
    float bodyCoefficient = 0.02f;
    float bodyBandCoefficient = 0.05f;
    float lowMidCoefficient = 0.02f;
    float toneFilterCoefficient = 0.3f;

    // The per-block parts of processSample and transfer, worked out whenever params change.
    struct ShapeConstants
    {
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
    ShapeConstants shapeConstants {};
};

// The five shapes of u blended; drive is the arctangent's drive gain.
// The five shapes of u blended, from the curves at their arguments: arctan at
// clipArgument(u, drive, 1), tanhCurve at clipArgument(u, tanhDrive, 1) and the two tanh of
// biasedTanhArguments(u, biasedDriveScale * drive, biasedBias, asymmetry). The constants are
// limited as the primitives limit them.
inline float BassForgeMode::blendCurves(float u, float arctan, float tanhCurve, float biasedShaped,
                                        float biasedOffset) const noexcept
{
    const auto& k = shapeConstants;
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

inline float BassForgeMode::blend(float u, float drive) const noexcept
{
    const auto& k = shapeConstants;
    const auto biased = biasedTanhArgumentsLimited(u, clipDrive(k.biasedDriveScale * drive), k.biasedBias, k.asymmetry);
    return blendCurves(u, std::atan(clipArgumentLimited(u, clipDrive(drive), 1.0f)),
                       std::tanh(clipArgumentLimited(u, k.tanhDrive, 1.0f)), std::tanh(biased.shaped),
                       std::tanh(biased.offset));
}

// Up to 28 % less drive as the envelope rises, scaled by dynamics.
inline float BassForgeMode::curveDrive(float envelope) const noexcept
{
    const auto& k = shapeConstants;
    return (1.0f - clampValue(0.18f * envelope, 0.0f, 0.28f) * k.dynamics) * k.driveGain;
}

// Up to 18 % less body and saturated signal while the sub band is loud, scaled by dynamics.
inline float BassForgeMode::output(float body, float sub, float wet, float subEnvelope) const noexcept
{
    const auto& k = shapeConstants;
    const float g = 1.0f - clampValue(0.16f * subEnvelope, 0.0f, 0.18f) * k.dynamics;
    return softKneeClipLimited(k.bodyOut * g * body + k.subOut * sub + k.wetOut * g * wet, 1.05f, 0.08f);
}

// The whole input stands in for the sub band and the body; no envelopes.
inline float BassForgeMode::transfer(float x)
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);
    const float w4 = blend(x + k.bias, k.driveGain);
    return softKneeClip(x + k.transferWeight * (w4 - k.transferOffset - x), 1.05f, 0.08f);
}

// Advances every record of s but the wet low-pass.
OVK_ALWAYS_INLINE BassForgeMode::FilteredSample BassForgeMode::filterStep(ChannelState& s, float x) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    const float sub = onePoleStep(s.subBand, x, crossoverCoefficient);
    const float bl = onePoleStep(s.bodyLowpass, x, bodyCoefficient);
    const float bb = onePoleStep(s.bodyBand, bl - sub, bodyBandCoefficient);
    const float lm = onePoleStep(s.lowMidLowpass, x - sub, lowMidCoefficient);
    const float body = (bl - sub) + k.bodyBandWeight * bb;
    const float mid = (x - sub) + k.bodyWeight * body + k.lowMidWeight * lm;

    return { mid, body, sub, envelopeStep(s.envelope, mid, 0.16f, 0.9965f),
             envelopeStep(s.subEnvelope, sub, 0.08f, 0.9992f) };
}

inline float BassForgeMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterStep(*s, x);

    const float drive = curveDrive(in.envelope);
    const float w4 = blend(in.mid + k.bias, drive);

    // Only the arctangent shape's offset at zero input is removed, not that of the blend.
    const float j = atanClip(k.bias, drive, 1.0f);
    const float wet = onePoleStep(s->wetLowpass, w4 - j, toneFilterCoefficient);
    return output(in.body, in.sub, wet, in.subEnvelope);
}

// Instantiated, block path included, in BassForgeMode.cpp alone.
extern template class StatefulMode<BassForgeMode, BassForgeChannelState>;
} // namespace ovk::dsp
