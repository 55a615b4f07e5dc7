// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Coefficient rules, computed once per block in double precision when a mode receives its
// parameters, and the two per-sample filter steps built on them.

#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
inline constexpr double twoPi = 6.283185307179586;

inline float clampCoefficient(double value, float lo) noexcept
{
    return clampValue(static_cast<float>(value), lo, 1.0f);
}

// 1 means the filter passes everything through.
inline float onePoleCoefficient(float frequency, double sampleRate) noexcept
{
    if (frequency <= 0.0f || sampleRate <= 0.0)
        return 1.0f;

    return clampCoefficient(1.0 - std::exp(-static_cast<double>(frequency) * twoPi / sampleRate), 0.0001f);
}

inline float clampedOnePoleCoefficient(float frequency, double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return 1.0f;

    const float highest = static_cast<float>(0.45 * sampleRate);
    if (frequency < 10.0f)
        frequency = 10.0f;
    if (frequency > highest)
        frequency = highest;

    return clampCoefficient(1.0 - std::exp(-twoPi * static_cast<double>(frequency) / sampleRate), 0.0001f);
}

inline float toneCoefficient(double frequency, double sampleRate) noexcept
{
    return clampCoefficient(1.0 - std::exp(-twoPi * frequency / std::max(sampleRate, 1.0)), 0.001f);
}

// A mode's tone frequency: base + span * tone, tone limited to -1..1 and the result to
// [low, high], in double precision.
struct ToneRange
{
    double base;
    double span;
    double low;
    double high;
};

inline double toneFrequency(float tone, const ToneRange& range) noexcept
{
    const double t = static_cast<double>(clampValue(tone, -1.0f, 1.0f));
    return std::max(range.low, std::min(range.base + range.span * t, range.high));
}

// One-pole low-pass; x minus the result is the matching high-pass part. V is a float or a
// LaneFloats of channels side by side.
template <typename V>
inline V onePoleStep(V& state, V x, float a) noexcept
{
    state = (x - state) * a + state;
    return state;
}

// attack and release are the share of the old envelope that survives a step, so a small
// attack rises fast. Both outcomes are worked out and one is selected: no branch, and the
// comparison does not hold up the arithmetic of the next step.
template <typename V>
inline V envelopeStep(V& env, V x, float attack, float release) noexcept
{
    const V m = absolute(x);
    const V rising = (env - m) * attack + m;
    const V falling = (env - m) * release + m;
    env = select(m > env, rising, falling);
    return env;
}
} // namespace ovk::dsp
