// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
// The filter and envelope state TapeAlloyMode keeps per channel.
struct TapeAlloyChannelState
{
    float lowBand = 0.0f;
    float bodyLowpass = 0.0f;
    float presenceLowpass = 0.0f;
    float memory = 0.0f;
    float envelope = 0.0f;
    float outputLowpass = 0.0f;
};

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

    float getLowCoefficient() const noexcept { return lowCoefficient; }
    float getBodyCoefficient() const noexcept { return bodyCoefficient; }
    float getToneFilterCoefficient() const noexcept { return toneFilterCoefficient; }
    float getMemoryCoefficient() const noexcept { return memoryCoefficient; }

private:
    friend StatefulMode;

    void updateShapeConstants() noexcept;

    // What the filters and the memory make of one sample before the shaping.
    struct FilteredSample
    {
        float y;        // the shapes' input
        float envelope; // of y
        float memory;
        float preShaped;
        float body;
    };

    FilteredSample filterStep(ChannelState& s, float x) const noexcept;

    template <int lanes>
    OVK_ALWAYS_INLINE void processLanes(float* const* samples, ChannelState* const* states, int numSamples) noexcept;
    float compressedInput(float y, float envelope) const noexcept;
    float memoryBias(float memory) const noexcept;
    float blendCurves(float y, float tanhCurve, float atanCurve, float biasedShaped, float biasedOffset) const noexcept;
    float output(float shaped, float lowpassed, float preShaped, float body) const noexcept;

    float lowCoefficient = 1.0f;
    float bodyCoefficient = 0.02f;
    float toneFilterCoefficient = 0.2f;
    float memoryCoefficient = 0.99f;

    // The per-block parts of processSample and transfer, worked out whenever params change.
    struct ShapeConstants
    {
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
inline float TapeAlloyMode::compressedInput(float y, float envelope) const noexcept
{
    const auto& k = shapeConstants;
    return y * (1.0f / (envelope * k.compression + 1.0f));
}

inline float TapeAlloyMode::memoryBias(float memory) const noexcept
{
    const auto& k = shapeConstants;
    return k.memoryBias * memory + k.bias;
}

// The shapes of y blended, from the curves at their arguments: tanhCurve at
// clipArgument(compressedInput, driveGain, 1), atanCurve at clipArgument(y, atanDrive, 1) and
// the two tanh of biasedTanhArguments(y, biasedDrive, memoryBias, asymmetry). The constants
// are limited as the primitives limit them.
inline float TapeAlloyMode::blendCurves(float y, float tanhCurve, float atanCurve, float biasedShaped,
                                        float biasedOffset) const noexcept
{
    const auto& k = shapeConstants;
    const float ta = tanhClipScaleLimited(tanhCurve, 1.0f);
    const float at = atanClipScaleLimited(atanCurve, 1.0f);
    const float r = rationalClipLimited(k.rationalGain * y, k.rationalAmount);
    const float bt = biasedShaped - biasedOffset;

    const float s1 = ta + (at - ta) * k.atanWeight;
    const float s2 = s1 + (r - s1) * k.rationalWeight;
    // The last term removes the tanh shape's value at the bias offset.
    return s2 + (bt - s2) * k.biasedWeight - k.biasOffset;
}

inline float TapeAlloyMode::output(float shaped, float lowpassed, float preShaped, float body) const noexcept
{
    const auto& k = shapeConstants;
    const float darkened = shaped - (shaped - lowpassed) * k.darkening;
    return softKneeClipLimited((darkened - preShaped) * k.wetShare + preShaped + k.bodyOut * body, 1.05f, k.knee);
}

// Advances every record of s but the output low-pass.
OVK_ALWAYS_INLINE TapeAlloyMode::FilteredSample TapeAlloyMode::filterStep(ChannelState& s, float x) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    const float low = onePoleStep(s.lowBand, x, lowCoefficient);
    const float f = (x - low) + low * k.lowGain;
    const float bl = onePoleStep(s.bodyLowpass, f, bodyCoefficient);
    const float body = bl - low;
    const float p = onePoleStep(s.presenceLowpass, f, toneFilterCoefficient);
    const float f2 = f + (f - p) * k.presence + k.bodyShare * body;

    s.memory = (1.0f - memoryCoefficient) * f2 + memoryCoefficient * s.memory;
    const float mem = s.memory;

    const float y = (mem - f2) * k.memoryDepth + (mem * k.memoryDrive + f2) + k.bias;
    return { y, envelopeStep(s.envelope, y, 0.1f, 0.998f), mem, f2, body };
}

inline float TapeAlloyMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    const auto in = filterStep(*s, x);
    const float y = in.y;

    const auto biased = biasedTanhArgumentsLimited(y, k.biasedDrive, limitedUnit(memoryBias(in.memory)), k.asymmetry);
    const float s3 = blendCurves(y, std::tanh(clipArgumentLimited(compressedInput(y, in.envelope), k.tanhDrive, 1.0f)),
                                 std::atan(clipArgumentLimited(y, k.atanDrive, 1.0f)), std::tanh(biased.shaped),
                                 std::tanh(biased.offset));

    const float o = onePoleStep(s->outputLowpass, s3, toneFilterCoefficient);
    return output(s3, o, in.preShaped, in.body);
}

// Instantiated, block path included, in TapeAlloyMode.cpp alone.
extern template class StatefulMode<TapeAlloyMode, TapeAlloyChannelState>;
} // namespace ovk::dsp
