// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Four floats in one vector register, one channel per lane: the modes' block paths run the
// filters and envelopes of a channel pair (or of one channel) through it, the pair in the
// first two lanes. Its operations are the compiler's element-wise ones, so every lane takes
// exactly the steps a float takes and gives the same bits.
//
// The overloads below let one template of a filter step or a primitive serve both a float
// and LaneFloats.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ovk::dsp
{
using LaneFloats = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));
using LaneDoubles = double __attribute__((vector_size(16)));

template <typename V>
inline V splat(float v) noexcept
{
    if constexpr (sizeof(V) == sizeof(float))
        return v;
    else
        return V { v, v, v, v };
}

inline float absolute(float v) noexcept
{
    return std::abs(v);
}

inline LaneFloats absolute(LaneFloats v) noexcept
{
    constexpr std::int32_t m = 0x7fffffff;
    return reinterpret_cast<LaneFloats>(reinterpret_cast<LaneMask>(v) & LaneMask { m, m, m, m });
}

inline float select(bool condition, float whenTrue, float whenFalse) noexcept
{
    return condition ? whenTrue : whenFalse;
}

inline LaneFloats select(LaneMask condition, LaneFloats whenTrue, LaneFloats whenFalse) noexcept
{
    return condition ? whenTrue : whenFalse;
}

// std::min and std::max in exactly their form: the first argument comes out when the
// comparison fails (a NaN).
template <typename V>
inline V minimum(V a, V b) noexcept
{
    return select(b < a, b, a);
}

template <typename V>
inline V maximum(V a, V b) noexcept
{
    return select(a < b, b, a);
}

// The first `lanes` values of `from` in lanes 0.., the others 0: one load (a pair goes as one
// 64-bit value, which the CPU moves without splitting it).
template <int lanes>
inline LaneFloats loadLanes(const float* from) noexcept
{
    static_assert(lanes == 1 || lanes == 2);
    if constexpr (lanes == 1)
        return LaneFloats { from[0], 0.0f, 0.0f, 0.0f };
    else
    {
        double pair;
        std::memcpy(&pair, from, sizeof(pair));
        return reinterpret_cast<LaneFloats>(LaneDoubles { pair, 0.0 });
    }
}

template <int lanes>
inline void storeLanes(float* to, LaneFloats v) noexcept
{
    static_assert(lanes == 1 || lanes == 2);
    if constexpr (lanes == 1)
        to[0] = v[0];
    else
    {
        const double pair = reinterpret_cast<LaneDoubles>(v)[0];
        std::memcpy(to, &pair, sizeof(pair));
    }
}
} // namespace ovk::dsp
