// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state TapeAlloyMode keeps per channel; with LaneFloats fields, that
// of the channels of a block path side by side.
template <typename V>
struct TapeAlloyRecord
{
    V lowBand {};
    V bodyLowpass {};
    V presenceLowpass {};
    V memory {};
    V envelope {};
    V outputLowpass {};
};

using TapeAlloyChannelState = TapeAlloyRecord<float>;

// Turns the band below the low guard down to 55 %, adds a little low-mid body and
// presence, runs the result through a slow one-pole memory whose time grows with the
// character, compresses the tanh part of its shaping by an envelope, blends four shapes,
// darkens by a tone-dependent share of a low-pass and soft-clips at 1.05.
class TapeAlloyMode final : public StatefulMode<TapeAlloyMode, TapeAlloyChannelState>
{
public:
    TapeAlloyMode() noexcept;
    ~TapeAlloyMode() override;

    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    float getLowCoefficient() const noexcept { return shapeConstants.lowCoefficient; }
    float getBodyCoefficient() const noexcept { return shapeConstants.bodyCoefficient; }
    float getToneFilterCoefficient() const noexcept { return shapeConstants.toneFilterCoefficient; }
    float getMemoryCoefficient() const noexcept { return shapeConstants.memoryCoefficient; }

private:
    friend StatefulMode;

    // The per-block parts of processSample and transfer, filter coefficients first, worked
    // out whenever params change; the block path copies them into registers.
    struct ShapeConstants
    {
        float lowCoefficient = 1.0f;
        float bodyCoefficient = 0.02f;
        float toneFilterCoefficient = 0.2f;
        float memoryCoefficient = 0.99f;
        float lowGain;
        float presence;
        float bodyShare;
        float memoryDepth;
        float memoryDrive;
        float bias;
        float driveGain;
        float tanhDrive;
        float compression;
        float atanDrive;
        float rationalGain;
        float rationalAmount;
        float biasedDrive;
        float memoryBias;
        float asymmetry;
        float atanWeight;
        float rationalWeight;
        float biasedWeight;
        float biasOffset;
        float darkening;
        float wetShare;
        float bodyOut;
        float knee;
    };

    // What the filters, the memory and the envelope make of one sample before the shaping,
    // stage by stage (filterStage).
    template <typename V>
    struct Filtered
    {
        V x;
        V low;
        V f;
        V body;
        V presence;
        V preShaped;
        V memory;
        V y; // the shapes' input
        V envelope; // of y
    };

    static constexpr int filterStages = 8;

    void updateShapeConstants() noexcept;
    static float compressedInput(const ShapeConstants& k, float y, float envelope) noexcept;
    static float memoryBias(const ShapeConstants& k, float memory) noexcept;
    static float blendCurves(const ShapeConstants& k, float y, float tanhCurve, float atanCurve, float biasedShaped,
                             float biasedOffset) noexcept;

    static float output(const ShapeConstants& k, float shaped, float lowpassed, float preShaped, float body) noexcept;

    template <int stage, typename V>
    static void filterStage(const ShapeConstants& k, TapeAlloyRecord<V>& s, Filtered<V>& c) noexcept;

    void runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept;
    template <int lanes, typename Curves>
    OVK_ALWAYS_INLINE static void processLanes(const ShapeConstants& k, TapeAlloyRecord<LaneFloats>& s,
                                               float* const* channel, int numSamples) noexcept;

    ShapeConstants shapeConstants {};
};

inline float TapeAlloyMode::transfer(float x)
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    // The input stands in for the memory and abs(y) for the envelope.
    const float y = k.memoryDrive * x + x + k.bias;
    const float ta = tanhClip(y * (1.0f / (std::abs(y) * k.compression + 1.0f)), k.driveGain, 1.0f);
    const float at = atanClip(y, k.atanDrive, 1.0f);
    const float r = rationalClip(k.rationalGain * y, k.rationalAmount);
    const float bt = biasedTanh(y, k.biasedDrive, k.memoryBias * x + k.bias, k.asymmetry);

    // The bias offset comes off before the rational and biased-tanh blends here.
    const float s1 = ta + (at - ta) * k.atanWeight - k.biasOffset;
    const float s2 = s1 + (r - s1) * k.rationalWeight;
    const float s3 = s2 + (bt - s2) * k.biasedWeight;
    return softKneeClip((s3 - x) * k.wetShare + x, 1.05f, k.knee);
}

// The tanh shape's input, compressed by the envelope scaled by dynamics.
inline float TapeAlloyMode::compressedInput(const ShapeConstants& k, float y, float envelope) noexcept
{
    return y * (1.0f / (envelope * k.compression + 1.0f));
}

inline float TapeAlloyMode::memoryBias(const ShapeConstants& k, float memory) noexcept
{
    return k.memoryBias * memory + k.bias;
}

// The shapes of y blended, from the curves at their arguments: tanhCurve at
// clipArgument(compressedInput, driveGain, 1), atanCurve at clipArgument(y, atanDrive, 1) and
// the two tanh of biasedTanhArguments(y, biasedDrive, memoryBias, asymmetry). The constants
// are limited as the primitives limit them.
inline float TapeAlloyMode::blendCurves(const ShapeConstants& k, float y, float tanhCurve, float atanCurve,
                                        float biasedShaped, float biasedOffset) noexcept
{
    const float ta = tanhClipScaleLimited(tanhCurve, 1.0f);
    const float at = atanClipScaleLimited(atanCurve, 1.0f);
    const float r = rationalClipLimited(k.rationalGain * y, k.rationalAmount);
    const float bt = biasedShaped - biasedOffset;

    const float s1 = ta + (at - ta) * k.atanWeight;
    const float s2 = s1 + (r - s1) * k.rationalWeight;
    // The last term removes the tanh shape's value at the bias offset.
    return s2 + (bt - s2) * k.biasedWeight - k.biasOffset;
}

// Advances every record of s but the output low-pass, one short stage at a time.
template <int stage, typename V>
OVK_ALWAYS_INLINE void TapeAlloyMode::filterStage(const ShapeConstants& k, TapeAlloyRecord<V>& s, Filtered<V>& c) noexcept
{
    if constexpr (stage == 0)
        c.x = finiteOrZero(c.x);
    else if constexpr (stage == 1)
        c.low = onePoleStep(s.lowBand, c.x, k.lowCoefficient);
    else if constexpr (stage == 2)
        c.f = (c.x - c.low) + c.low * k.lowGain;
    else if constexpr (stage == 3)
    {
        c.body = onePoleStep(s.bodyLowpass, c.f, k.bodyCoefficient) - c.low;
        c.presence = onePoleStep(s.presenceLowpass, c.f, k.toneFilterCoefficient);
    }
    else if constexpr (stage == 4)
        c.preShaped = c.f + (c.f - c.presence) * k.presence + k.bodyShare * c.body;
    else if constexpr (stage == 5)
    {
        s.memory = (1.0f - k.memoryCoefficient) * c.preShaped + k.memoryCoefficient * s.memory;
        c.memory = s.memory;
    }
    else if constexpr (stage == 6)
        c.y = (c.memory - c.preShaped) * k.memoryDepth + (c.memory * k.memoryDrive + c.preShaped) + k.bias;
    else
    {
        static_assert(stage == filterStages - 1);
        c.envelope = envelopeStep(s.envelope, c.y, 0.1f, 0.998f);
    }
}

// The shaped signal darkened towards its low-pass, mixed and soft-clipped.
inline float TapeAlloyMode::output(const ShapeConstants& k, float shaped, float lowpassed, float preShaped,
                                   float body) noexcept
{
    const float darkened = shaped - (shaped - lowpassed) * k.darkening;
    return softKneeClipLimited((darkened - preShaped) * k.wetShare + preShaped + k.bodyOut * body, 1.05f, k.knee);
}

inline float TapeAlloyMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterChainOf<Filtered<float>>(k, *s, x);
    const float y = in.y;
    const float envelope = in.envelope;

    const auto biased = biasedTanhArgumentsLimited(y, k.biasedDrive, limitedUnit(memoryBias(k, in.memory)), k.asymmetry);
    const float s3 =
        blendCurves(k, y, std::tanh(clipArgumentLimited(compressedInput(k, y, envelope), k.tanhDrive, 1.0f)),
                    std::atan(clipArgumentLimited(y, k.atanDrive, 1.0f)), std::tanh(biased.shaped),
                    std::tanh(biased.offset));
    const float o = onePoleStep(s->outputLowpass, s3, k.toneFilterCoefficient);
    return output(k, s3, o, in.preShaped, in.body);
}

// Instantiated, block path included, in ModeBlockPaths.cpp alone.
extern template class StatefulMode<TapeAlloyMode, TapeAlloyChannelState>;
} // namespace ovk::dsp
