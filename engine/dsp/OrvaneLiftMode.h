// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/FilterRules.h"
#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <vector>

namespace ovk::dsp
{
// Saturator with a presence lift before the shaper and a de-harshing filter after it. The
// band below the low guard is turned down to 35 % and ducks the drive when loud; an
// envelope follower moves the drive with the level.
class OrvaneLiftMode final : public SaturationMode
{
public:
    struct ChannelState
    {
        float lowBand = 0.0f;
        float presenceLowpass = 0.0f; // at the tone frequency, before the shaper
        float outputLowpass = 0.0f;   // at the tone frequency, after the shaper
        float envelope = 0.0f;
    };

    OrvaneLiftMode() noexcept;
    ~OrvaneLiftMode() override;

    void prepare(const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    float getLowCoefficient() const noexcept { return lowCoefficient; }
    float getToneFilterCoefficient() const noexcept { return toneFilterCoefficient; }
    const std::vector<ChannelState>& getChannelStates() const noexcept { return channels; }

private:
    float driveGain() const noexcept;
    float shape(float x, float envelope, float low) const noexcept;
    void updateShapeConstants() noexcept;

    std::vector<ChannelState> channels;
    float lowCoefficient = 1.0f;
    float toneFilterCoefficient = 0.1f;

    // The per-block parts of processSample and shape, worked out whenever params change.
    struct ShapeConstants
    {
        bool lowGuardOn;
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

inline float OrvaneLiftMode::shape(float x, float envelope, float low) const noexcept
{
    const auto& k = shapeConstants;
    x = finiteOrZero(x);
    const float e = clampValue(finiteOrZero(envelope), 0.0f, 2.0f);

    const float duck = k.lowGuardOn ? 1.0f - std::min(0.45f, 0.2f * std::abs(low)) : 1.0f;

    // Lifted at a low envelope (by up to 1.4 * dynamics * character, gone at 0.5), lowered
    // as it rises (by at most 0.35 * dynamics), ducked by a loud low band.
    const float drive = k.driveGain * (1.0f + k.liftDepth * (1.0f - clampValue(2.0f * e, 0.0f, 1.0f)))
                        * (1.0f - k.dynamics * clampValue(0.18f * e, 0.0f, 0.35f)) * duck;

    const float u = x + k.bias;
    // The curve at the biased input minus its value at the bias alone: no offset at x = 0.
    // That value is +0 for a bias of (either) zero, and subtracting +0 changes nothing, so
    // the second curve is skipped then.
    float s = blendTanhAtan(u, drive, 1.0f, k.blendWeight);
    if (k.bias != 0.0f)
        s -= blendTanhAtan(k.bias, drive, 1.0f, k.blendWeight);
    const float r = rationalClip(k.rationalGain * u, k.rationalAmount);
    const float q = cubicClip(k.cubicGain * u);
    const float m = s + k.cubicWeight * (q - s);
    const float y = (m + k.rationalWeight * (r - m)) / k.divisor;
    return softKneeClip(y, 1.0f, k.knee);
}

inline float OrvaneLiftMode::transfer(float x)
{
    x = finiteOrZero(x);
    return shape(x, std::abs(x), x);
}

inline float OrvaneLiftMode::processSample(float x, int channel)
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
        return transfer(x);

    const auto& k = shapeConstants;
    x = finiteOrZero(x);

    const float low = onePoleStep(s->lowBand, x, lowCoefficient);
    const float u = low * k.lowGain + (x - low);
    const float p = onePoleStep(s->presenceLowpass, u, toneFilterCoefficient);
    const float v = u + k.presenceLift * (u - p);
    const float e = envelopeStep(s->envelope, v, 0.18f, 0.9975f);
    const float h = shape(v, e, low);
    const float q = onePoleStep(s->outputLowpass, h, toneFilterCoefficient);
    const float y = h - k.deharsh * (h - q);
    return hardClip(y, 1.15f);
}
} // namespace ovk::dsp
