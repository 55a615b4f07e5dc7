// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ovk::bench
{
// Repeatable white noise in -0.5 .. 0.5, so that every run measures the same samples.
inline float nextNoise(std::uint32_t& seed) noexcept
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
}
} // namespace ovk::bench
