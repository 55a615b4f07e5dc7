// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the saturation mode tests.

#include "engine/dsp/ModeParameters.h"
#include "engine/dsp/SaturationMode.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ovk::test
{
// The defaults at 48 kHz, the rate every coefficient figure is given for.
inline dsp::ModeParameters parametersAt48k()
{
    dsp::ModeParameters p;
    p.sampleRate = 48000.0;
    return p;
}

// 1 - exp(-2 pi f / rate) in double precision, as a float: a one-pole coefficient away
// from its limits.
inline float onePoleReference(double frequency, double sampleRate)
{
    return static_cast<float>(1.0 - std::exp(-frequency * 6.283185307179586 / sampleRate));
}

// Prepared for two channels at 48 kHz with p applied.
template <typename Mode>
void prepareStereo(Mode& mode, const dsp::ModeParameters& p)
{
    mode.prepare({ 48000.0, 512, 2 });
    mode.setParameters(p);
}

// Runs a steady input through one channel and returns the last output.
inline float feed(dsp::SaturationMode& mode, float x, int count, int channel = 0)
{
    float y = 0.0f;
    for (int i = 0; i < count; ++i)
        y = mode.processSample(x, channel);
    return y;
}

// A fixed pseudo-random sequence, so a failing case can be replayed.
class Random
{
public:
    explicit Random(uint32_t seed) : state(seed) {}

    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    // Uniform in [lo, hi).
    float uniform(float lo, float hi)
    {
        return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.0f;
    }

    bool chance(uint32_t outOf) { return next() % outOf == 0; }

private:
    uint32_t state;
};

// A varied test signal between -amplitude and amplitude: a low sine, a higher one and noise.
inline std::vector<float> testSignal(size_t length, float amplitude, uint32_t seed)
{
    Random random(seed);
    std::vector<float> signal(length);
    for (size_t i = 0; i < length; ++i)
    {
        const auto n = static_cast<float>(i);
        signal[i] = amplitude * (0.5f * std::sin(n * 0.01f) + 0.3f * std::sin(n * 0.37f) + 0.2f * random.uniform(-1.0f, 1.0f));
    }
    return signal;
}
} // namespace ovk::test
