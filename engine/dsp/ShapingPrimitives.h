// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shaping primitives every saturation mode is built from. They run per sample at up to
// four times the host rate, so they stay inline and branch-light; every one of them turns a
// non-finite argument into 0 first, so a bad sample or parameter never reaches the output.

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
inline float finiteOrZero(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

// max(lo, min(v, hi)) in exactly this form: a NaN v comes out as lo.
inline float clampValue(float v, float lo, float hi) noexcept
{
    return std::max(lo, std::min(v, hi));
}

inline constexpr float minimumCeiling = 0.000001f;
inline constexpr float maximumDrive = 64.0f;
inline constexpr float twoOverPi = 0.63661975f;

inline float hardClip(float x, float ceiling) noexcept
{
    x = finiteOrZero(x);
    const float c = std::max(std::abs(finiteOrZero(ceiling)), minimumCeiling);
    return std::max(-c, std::min(x, c));
}

inline float tanhClip(float x, float drive, float ceiling) noexcept
{
    x = finiteOrZero(x);
    const float k = clampValue(finiteOrZero(drive), 0.0f, maximumDrive);
    const float c = std::max(std::abs(finiteOrZero(ceiling)), minimumCeiling);
    return c * std::tanh(x * k / c);
}

inline float atanClip(float x, float drive, float ceiling) noexcept
{
    x = finiteOrZero(x);
    const float k = clampValue(finiteOrZero(drive), 0.0f, maximumDrive);
    const float c = std::max(std::abs(finiteOrZero(ceiling)), minimumCeiling);
    return std::atan(x * k / c) * (c * twoOverPi);
}

inline float cubicClip(float x) noexcept
{
    x = finiteOrZero(x);
    if (x > 1.0f)
        return 2.0f / 3.0f;
    if (x < -1.0f)
        return -2.0f / 3.0f;
    return x - x * x * x / 3.0f;
}

inline float rationalClip(float x, float amount) noexcept
{
    x = finiteOrZero(x);
    const float a = clampValue(finiteOrZero(amount), 0.0f, 1.0f);
    return x / (1.0f + a * std::abs(x));
}

// Linear up to ceiling - knee, then the quadratic that leaves the line with slope 1 and
// meets the ceiling with slope 0 at ceiling + knee.
inline float softKneeClip(float x, float ceiling, float knee) noexcept
{
    x = finiteOrZero(x);
    const float c = std::max(minimumCeiling, std::abs(finiteOrZero(ceiling)));
    const float k = std::max(minimumCeiling, std::abs(finiteOrZero(knee)));
    const float m = std::abs(x);
    const float lo = c - k;

    if (m <= lo)
        return x;

    if (m >= c + k)
        return hardClip(x, c);

    const float twoK = 2.0f * k;
    const float t = (m - lo) / twoK;
    const float y = std::min((t - 0.5f * t * t) * twoK + lo, c);
    return x < 0.0f ? -y : y;
}

// The bias shifts the operating point; the second term removes the offset that the shift
// adds at x = 0 when the curve is symmetric. A positive asymmetry steepens the positive
// half, a negative one the negative half.
inline float biasedTanh(float x, float drive, float bias, float asymmetry) noexcept
{
    x = finiteOrZero(x);
    const float d = clampValue(finiteOrZero(drive), 0.0f, maximumDrive);
    const float b = clampValue(finiteOrZero(bias), -1.0f, 1.0f);
    const float a = clampValue(finiteOrZero(asymmetry), -1.0f, 1.0f);
    const float h = b * 0.5f;
    const float u = x + h;
    const float g = 1.0f + (u >= 0.0f ? std::max(a, 0.0f) : std::max(-a, 0.0f));
    return std::tanh(g * d * u) - std::tanh(h * d);
}

inline float blendTanhAtan(float x, float drive, float ceiling, float weight) noexcept
{
    const float t = tanhClip(x, drive, ceiling);
    return t + clampValue(weight, 0.0f, 1.0f) * (atanClip(x, drive, ceiling) - t);
}
} // namespace ovk::dsp
