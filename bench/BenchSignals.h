// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ovk::bench
{
// Repeatable white noise in -0.5 .. 0.5, so that every run measures the same samples.
inline float nextNoise(std::uint32_t& seed) noexcept
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
}

// Repeatable pink noise (-3 dB per octave, Paul Kellet's economy filter over the white
// noise above), scaled to the given RMS level in dBFS.
inline std::vector<float> makePinkNoise(std::size_t length, std::uint32_t seed, float rmsDb)
{
    std::vector<float> samples(length);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double sumOfSquares = 0.0;

    for (auto& s : samples)
    {
        const double white = nextNoise(seed);
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        const double pink = b0 + b1 + b2 + white * 0.1848;
        s = static_cast<float>(pink);
        sumOfSquares += pink * pink;
    }

    const double rms = std::sqrt(sumOfSquares / static_cast<double>(length > 0 ? length : 1));
    const double scale = rms > 0.0 ? std::pow(10.0, rmsDb / 20.0) / rms : 0.0;
    for (auto& s : samples)
        s = static_cast<float>(s * scale);
    return samples;
}
} // namespace ovk::bench
