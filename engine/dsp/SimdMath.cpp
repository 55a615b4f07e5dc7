// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SimdMath.h"

// Highway compiles this file once per instruction set it supports and picks the best one the
// CPU has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/SimdMath.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace ovk::dsp::simd::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Runs the vector function over whole vectors, then over the tail through a zero-padded
// copy, so no lane ever reads or writes past count. The curves are evaluated in double
// precision and rounded once to float: correctly rounded but for the rarest arguments, and
// so as close to the C library's float curves as any float result can be.
template <typename Function>
HWY_INLINE void applyInPlace(float* HWY_RESTRICT values, int count, Function&& function)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const int lanes = static_cast<int>(hn::Lanes(dd));
    const auto apply = [&](const float* in, float* out) HWY_ATTR {
        hn::StoreU(hn::DemoteTo(df, function(dd, hn::PromoteTo(dd, hn::LoadU(df, in)))), df, out);
    };
    int i = 0;

    for (; i + lanes <= count; i += lanes)
        apply(values + i, values + i);

    if (i < count)
    {
        float tail[hn::MaxLanes(dd)] = {};
        const auto rest = static_cast<size_t>(count - i);
        std::memcpy(tail, values + i, rest * sizeof(float));
        apply(tail, tail);
        std::memcpy(values + i, tail, rest * sizeof(float));
    }
}

// The library's curves give NaN or garbage for a NaN lane; the C library keeps the NaN.
template <class D, class V>
HWY_INLINE V keepNaN(D d, V x, V result)
{
    (void) d;
    return hn::IfThenElse(hn::Eq(x, x), result, x);
}

void TanhInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace(values, count, [](auto d, auto x) HWY_ATTR { return keepNaN(d, x, hn::Tanh(d, x)); });
}

void AtanInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace(values, count, [](auto d, auto x) HWY_ATTR { return keepNaN(d, x, hn::Atan(d, x)); });
}

const char* TargetName()
{
    return hwy::TargetName(HWY_TARGET);
}
} // namespace ovk::dsp::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ovk::dsp::simd
{
HWY_EXPORT(TanhInPlace);
HWY_EXPORT(AtanInPlace);
HWY_EXPORT(TargetName);

void tanhInPlace(float* values, int count) noexcept
{
    if (count > 0)
        HWY_DYNAMIC_DISPATCH(TanhInPlace)(values, count);
}

void atanInPlace(float* values, int count) noexcept
{
    if (count > 0)
        HWY_DYNAMIC_DISPATCH(AtanInPlace)(values, count);
}

const char* targetName() noexcept
{
    return HWY_DYNAMIC_DISPATCH(TargetName)();
}
} // namespace ovk::dsp::simd
#endif
