// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shaping primitives every saturation mode is built from. They run per sample at up to
// four times the host rate, so they stay inline and free of branches (every choice is a
// select of values computed anyway); every one of them turns a non-finite argument into 0
// first, so a bad sample or parameter never reaches the output.
//
// Each primitive is its "Limited" form applied to parameters limited the way it limits them
// (clipDrive, clipCeiling, limitedAmount, ...). A mode limits its parameters once per block
// and calls the Limited forms per sample: its block loops then hold no condition on a
// parameter, which would keep the compiler from vectorising them.
//
// tanh and atan are split into the argument, the curve and the scaling, so that a block path
// can gather the arguments of many samples and run the curve over all of them at once
// (SimdMath.h); the scalar functions chain the same three steps.
//
// The few a block path also runs on a channel pair in LaneFloats are templates of the value
// type, so that both take the same steps.

#include "engine/dsp/LaneFloats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovk::dsp
{
// A NaN fails the comparison as well as an infinity does.
inline bool isFiniteSample(float v) noexcept
{
    return std::abs(v) <= std::numeric_limits<float>::max();
}

inline LaneMask isFiniteSample(LaneFloats v) noexcept
{
    return absolute(v) <= splat<LaneFloats>(std::numeric_limits<float>::max());
}

template <typename V>
inline V finiteOrZero(V v) noexcept
{
    return select(isFiniteSample(v), v, splat<V>(0.0f));
}

// max(lo, min(v, hi)) in exactly this form: a NaN v comes out as lo.
template <typename V>
inline V clampValue(V v, float lo, float hi) noexcept
{
    return maximum(splat<V>(lo), minimum(v, splat<V>(hi)));
}

inline constexpr float minimumCeiling = 0.000001f;
inline constexpr float maximumDrive = 64.0f;
inline constexpr float twoOverPi = 0.63661975f;

//==============================================================================
// How the primitives limit their parameters.

// A ceiling or a knee: never 0, never negative.
inline float clipCeiling(float ceiling) noexcept
{
    return std::max(std::abs(finiteOrZero(ceiling)), minimumCeiling);
}

inline float clipDrive(float drive) noexcept
{
    return clampValue(finiteOrZero(drive), 0.0f, maximumDrive);
}

// rationalClip's amount.
inline float limitedAmount(float amount) noexcept
{
    return clampValue(finiteOrZero(amount), 0.0f, 1.0f);
}

// biasedTanh's bias and asymmetry.
inline float limitedUnit(float value) noexcept
{
    return clampValue(finiteOrZero(value), -1.0f, 1.0f);
}

//==============================================================================
// The primitives on limited parameters.

template <typename V>
inline V hardClipLimited(V x, float c) noexcept
{
    x = finiteOrZero(x);
    return maximum(splat<V>(-c), minimum(x, splat<V>(c)));
}

// tanhClip and atanClip are curve(clipArgument) * the scaling below.
inline float clipArgumentLimited(float x, float drive, float ceiling) noexcept
{
    return finiteOrZero(x) * drive / ceiling;
}

inline float tanhClipScaleLimited(float curve, float ceiling) noexcept
{
    return ceiling * curve;
}

inline float atanClipScaleLimited(float curve, float ceiling) noexcept
{
    return curve * (ceiling * twoOverPi);
}

inline float rationalClipLimited(float x, float a) noexcept
{
    x = finiteOrZero(x);
    return x / (1.0f + a * std::abs(x));
}

// Linear up to ceiling - knee, then the quadratic that leaves the line with slope 1 and
// meets the ceiling with slope 0 at ceiling + knee.
template <typename V>
inline V softKneeClipLimited(V x, float c, float k) noexcept
{
    x = finiteOrZero(x);
    const V m = absolute(x);
    const float lo = c - k;

    const float twoK = 2.0f * k;
    const V t = (m - lo) / twoK;
    const V y = minimum((t - 0.5f * t * t) * twoK + lo, splat<V>(c));
    const V inKnee = select(x < splat<V>(0.0f), -y, y);
    const V beyond = hardClipLimited(x, c);

    return select(m <= splat<V>(lo), x, select(m >= splat<V>(c + k), beyond, inKnee));
}

// biasedTanh is tanh(shaped) - tanh(offset) with these two arguments.
struct BiasedTanhArguments
{
    float shaped;
    float offset;
};

// The bias shifts the operating point; the offset term removes what the shift adds at x = 0
// when the curve is symmetric. A positive asymmetry steepens the positive half, a negative
// one the negative half.
inline BiasedTanhArguments biasedTanhArgumentsLimited(float x, float d, float b, float a) noexcept
{
    x = finiteOrZero(x);
    const float h = b * 0.5f;
    const float u = x + h;
    const float g = 1.0f + (u >= 0.0f ? std::max(a, 0.0f) : std::max(-a, 0.0f));
    return { g * d * u, h * d };
}

//==============================================================================
// The primitives.

inline float hardClip(float x, float ceiling) noexcept
{
    return hardClipLimited(x, clipCeiling(ceiling));
}

inline float clipArgument(float x, float drive, float ceiling) noexcept
{
    return clipArgumentLimited(x, clipDrive(drive), clipCeiling(ceiling));
}

inline float tanhClipScale(float curve, float ceiling) noexcept
{
    return tanhClipScaleLimited(curve, clipCeiling(ceiling));
}

inline float atanClipScale(float curve, float ceiling) noexcept
{
    return atanClipScaleLimited(curve, clipCeiling(ceiling));
}

inline float tanhClip(float x, float drive, float ceiling) noexcept
{
    return tanhClipScale(std::tanh(clipArgument(x, drive, ceiling)), ceiling);
}

inline float atanClip(float x, float drive, float ceiling) noexcept
{
    return atanClipScale(std::atan(clipArgument(x, drive, ceiling)), ceiling);
}

inline float cubicClip(float x) noexcept
{
    x = finiteOrZero(x);
    const float inside = x - x * x * x / 3.0f;
    return x > 1.0f ? 2.0f / 3.0f : (x < -1.0f ? -2.0f / 3.0f : inside);
}

inline float rationalClip(float x, float amount) noexcept
{
    return rationalClipLimited(x, limitedAmount(amount));
}

inline float softKneeClip(float x, float ceiling, float knee) noexcept
{
    return softKneeClipLimited(x, clipCeiling(ceiling), clipCeiling(knee));
}

inline BiasedTanhArguments biasedTanhArguments(float x, float drive, float bias, float asymmetry) noexcept
{
    return biasedTanhArgumentsLimited(x, clipDrive(drive), limitedUnit(bias), limitedUnit(asymmetry));
}

inline float biasedTanh(float x, float drive, float bias, float asymmetry) noexcept
{
    const auto arguments = biasedTanhArguments(x, drive, bias, asymmetry);
    return std::tanh(arguments.shaped) - std::tanh(arguments.offset);
}

inline float blendTanhAtan(float x, float drive, float ceiling, float weight) noexcept
{
    const float t = tanhClip(x, drive, ceiling);
    return t + clampValue(weight, 0.0f, 1.0f) * (atanClip(x, drive, ceiling) - t);
}
} // namespace ovk::dsp
