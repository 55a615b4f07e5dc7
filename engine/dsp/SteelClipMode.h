// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

namespace ovk::dsp
{
// Memoryless clipper: drives the signal into a soft knee at a ceiling taken from the
// "ceiling" parameter, blending in an arctangent curve as the drive rises. Reads only
// drive, character and ceilingDb. Also the engine's fallback for unknown mode indices.
class SteelClipMode final : public SaturationMode
{
public:
    SteelClipMode() noexcept;

    void reset() override {}
    void setParameters(const ModeParameters& newParams) override;
    float processSample(float x, int channel) override;
    float transfer(float x) override;
    const char* getName() const override;

    // processSample over a channel's samples in place, with the arctangent vectorised.
    void processChannel(float* samples, int numSamples, int channel) noexcept;

    void processChannelPair(float* first, float* second, int numSamples, int firstChannel) noexcept
    {
        processChannel(first, numSamples, firstChannel);
        processChannel(second, numSamples, firstChannel + 1);
    }

    // What one instruction set's version of processChannel runs, with that set's Curves.
    template <typename Curves>
    OVK_ALWAYS_INLINE void processSamples(float* samples, int numSamples) noexcept;

private:
    float ceilingLevel() const noexcept;
    float driveGain() const noexcept;
    float kneeWidth() const noexcept;
    float shape(float x) const noexcept;
    float shapeFromCurve(float driven, float arctan) const noexcept;
    void updateShapeConstants() noexcept;

    // What shape needs from params, worked out whenever params change rather than per
    // sample; each value is computed exactly as shape would compute it, the primitives'
    // parameters already limited as the primitives limit them.
    struct ShapeConstants
    {
        float ceiling;
        float gain;
        float knee;
        float arctanDrive;
        float arctanWeight;
        float divisor;
        float limit;
    };
    ShapeConstants shapeConstants {};
};

// The shape of a finite sample from its driven value and the arctangent curve at
// clipArgumentLimited(driven, arctanDrive, ceiling).
inline float SteelClipMode::shapeFromCurve(float driven, float arctan) const noexcept
{
    const auto& k = shapeConstants;
    const float soft = softKneeClipLimited(driven, k.ceiling, k.knee);
    const float hard = atanClipScaleLimited(arctan, k.ceiling);
    const float y = (soft + (hard - soft) * k.arctanWeight) / k.divisor;
    return hardClipLimited(y, k.limit);
}

inline float SteelClipMode::shape(float x) const noexcept
{
    if (! isFiniteSample(x))
        return 0.0f;

    const auto& k = shapeConstants;
    const float v = k.gain * x;
    return shapeFromCurve(v, std::atan(clipArgumentLimited(v, k.arctanDrive, k.ceiling)));
}

inline float SteelClipMode::processSample(float x, int)
{
    return shape(x);
}

inline float SteelClipMode::transfer(float x)
{
    return shape(x);
}
} // namespace ovk::dsp
