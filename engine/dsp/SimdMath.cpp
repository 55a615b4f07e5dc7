// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SimdMath.h"

// Highway compiles this file once per instruction set it supports and picks the best one the
// CPU has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/SimdMath.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace ovk::dsp::simd::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// The C library's float tanh and atan, lane by lane: the algorithms of Sun's fdlibm, which
// the GNU C library ships as tanhf, expm1f and atanf, with every branch turned into a select
// and every operation in the same order, so each lane gives the C library's result to the
// bit (checked against tanhf and atanf over every float). The modes' block paths thereby give
// what the scalar processSample gives.
//
// Algorithms: Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved. Developed at
// SunPro, a Sun Microsystems, Inc. business. Permission to use, copy, modify, and distribute
// this software is freely granted, provided that this notice is preserved.

template <class DF>
using IntTag = hn::RebindToSigned<DF>;

template <class DF>
HWY_INLINE hn::Vec<DF> fromBits(DF df, hn::Vec<IntTag<DF>> i)
{
    return hn::BitCast(df, i);
}

// Adds k to the exponent of y, as the integer addition on its bit pattern.
template <class DF>
HWY_INLINE hn::Vec<DF> addToExponent(DF df, hn::Vec<DF> y, hn::Vec<IntTag<DF>> k)
{
    const IntTag<DF> di;
    const hn::RebindToUnsigned<DF> du;
    const auto shifted = hn::BitCast(di, hn::ShiftLeft<23>(hn::BitCast(du, k)));
    return fromBits(df, hn::Add(hn::BitCast(di, y), shifted));
}

// expm1f for finite x with |x| below 88.7.
template <class DF>
HWY_INLINE hn::Vec<DF> expm1f(DF df, hn::Vec<DF> x)
{
    const IntTag<DF> di;
    using V = hn::Vec<DF>;
    using VI = hn::Vec<IntTag<DF>>;
    const auto set = [&](float v) HWY_ATTR { return hn::Set(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return hn::Set(di, v); };
    const auto mask = [&](auto m) HWY_ATTR { return hn::RebindMask(df, m); };
    const auto atLeast = [&](VI v, int32_t limit) HWY_ATTR { return mask(hn::Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const VI hx = hn::And(hn::BitCast(di, x), seti(0x7fffffff));
    const auto negative = hn::Lt(x, set(0.0f));

    // Argument reduction: x = k ln2 + hi - lo, k near x / ln2.
    const auto nearLn2 = mask(hn::Lt(hx, seti(0x3F851592)));
    const V kFromProduct = hn::Add(hn::Mul(set(1.4426950216e+00f), x), hn::IfThenElse(negative, set(-0.5f), set(0.5f)));
    const VI kFar = hn::ConvertTo(di, kFromProduct);
    const VI kNear = hn::IfThenElse(hn::RebindMask(di, negative), seti(-1), seti(1));
    const V tFar = hn::ConvertTo(df, kFar);
    const V ln2Hi = set(6.9313812256e-01f);
    const V ln2Lo = set(9.0580006145e-06f);
    const V hiNear = hn::IfThenElse(negative, hn::Add(x, ln2Hi), hn::Sub(x, ln2Hi));
    const V loNear = hn::IfThenElse(negative, hn::Neg(ln2Lo), ln2Lo);
    const V hi = hn::IfThenElse(nearLn2, hiNear, hn::Sub(x, hn::Mul(tFar, ln2Hi)));
    const V lo = hn::IfThenElse(nearLn2, loNear, hn::Mul(tFar, ln2Lo));
    const VI kReduced = hn::IfThenElse(hn::RebindMask(di, nearLn2), kNear, kFar);
    const V xReduced = hn::Sub(hi, lo);
    const V cReduced = hn::Sub(hn::Sub(hi, xReduced), lo);

    const auto reduced = mask(hn::Gt(hx, seti(0x3eb17218)));
    const VI k = hn::IfThenElseZero(hn::RebindMask(di, reduced), kReduced);
    const V xr = hn::IfThenElse(reduced, xReduced, x);
    const V c = hn::IfThenElseZero(reduced, cReduced);

    // x is now in the primary range.
    const V hfx = hn::Mul(set(0.5f), xr);
    const V hxs = hn::Mul(xr, hfx);
    V r1 = hn::Add(set(-3.3333335072e-02f),
                   hn::Mul(hxs, hn::Add(set(1.5873016091e-03f),
                                        hn::Mul(hxs, hn::Add(set(-7.9365076090e-05f),
                                                             hn::Mul(hxs, hn::Add(set(4.0082177293e-06f),
                                                                                  hn::Mul(hxs, set(-2.0109921195e-07f)))))))));
    r1 = hn::Add(one, hn::Mul(hxs, r1));
    const V t = hn::Sub(set(3.0f), hn::Mul(r1, hfx));
    const V e = hn::Mul(hxs, hn::Div(hn::Sub(r1, t), hn::Sub(set(6.0f), hn::Mul(xr, t))));

    const V resultK0 = hn::Sub(xr, hn::Sub(hn::Mul(xr, e), hxs));

    const V ek = hn::Sub(hn::Sub(hn::Mul(xr, hn::Sub(e, c)), c), hxs);
    const V resultMinus1 = hn::Sub(hn::Mul(set(0.5f), hn::Sub(xr, ek)), set(0.5f));
    const V resultPlus1 = hn::IfThenElse(hn::Lt(xr, set(-0.25f)),
                                         hn::Mul(set(-2.0f), hn::Sub(ek, hn::Add(xr, set(0.5f)))),
                                         hn::Add(one, hn::Mul(set(2.0f), hn::Sub(xr, ek))));
    const V resultOutside = hn::Sub(addToExponent(df, hn::Sub(one, hn::Sub(ek, xr)), k), one);

    // 2 <= k < 23 and 23 <= k <= 56; k limited to each range so that no shift runs wild in
    // the lanes that take another branch.
    const VI kLow = hn::Min(hn::Max(k, seti(2)), seti(22));
    const VI kHigh = hn::Min(hn::Max(k, seti(23)), seti(56));
    const hn::RebindToUnsigned<DF> du;
    const VI lowStep = hn::BitCast(di, hn::Set(du, 0x1000000u) >> hn::BitCast(du, kLow));
    const V tLow = fromBits(df, hn::Sub(seti(0x3f800000), lowStep));
    const V resultLow = addToExponent(df, hn::Sub(tLow, hn::Sub(ek, xr)), k);
    const V tHigh = fromBits(df, hn::ShiftLeft<23>(hn::Sub(seti(0x7f), kHigh)));
    const V resultHigh = addToExponent(df, hn::Add(hn::Sub(xr, hn::Add(ek, tHigh)), one), k);

    const auto kIs = [&](int32_t v) HWY_ATTR { return mask(hn::Eq(k, seti(v))); };
    V result = hn::IfThenElse(mask(hn::Lt(k, seti(23))), resultLow, resultHigh);
    result = hn::IfThenElse(mask(hn::Or(hn::Lt(k, seti(-1)), hn::Gt(k, seti(56)))), resultOutside, result);
    result = hn::IfThenElse(kIs(1), resultPlus1, result);
    result = hn::IfThenElse(kIs(-1), resultMinus1, result);
    result = hn::IfThenElse(kIs(0), resultK0, result);
    result = hn::IfThenElse(mask(hn::Lt(hx, seti(0x33000000))), x, result);
    return hn::IfThenElse(hn::And(negative, atLeast(hx, 0x4195b844)), set(-1.0f), result);
}

template <class DF>
HWY_INLINE hn::Vec<DF> tanhf(DF df, hn::Vec<DF> x)
{
    const IntTag<DF> di;
    using V = hn::Vec<DF>;
    const auto set = [&](float v) HWY_ATTR { return hn::Set(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return hn::Set(di, v); };
    const auto mask = [&](auto m) HWY_ATTR { return hn::RebindMask(df, m); };
    const auto atLeast = [&](auto v, int32_t limit) HWY_ATTR { return mask(hn::Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const V two = set(2.0f);
    const auto ix = hn::And(hn::BitCast(di, x), seti(0x7fffffff));
    // Beyond 22 the lane takes the constant branch; the limit keeps expm1f in its range.
    const V ax = hn::Min(hn::Abs(x), set(22.0f));

    // From 1 on expm1f(2|x|), below it expm1f(-2|x|): one expm1f per lane.
    const auto fromOne = atLeast(ix, 0x3f800000);
    const V t = expm1f(df, hn::IfThenElse(fromOne, hn::Mul(two, ax), hn::Mul(set(-2.0f), ax)));
    // 1 - 2 / (t + 2) from 1 on, -t / (t + 2) below it: one division per lane.
    const V quotient = hn::Div(hn::IfThenElse(fromOne, two, hn::Neg(t)), hn::Add(t, two));
    V z = hn::IfThenElse(fromOne, hn::Sub(one, quotient), quotient);
    z = hn::IfThenElse(atLeast(ix, 0x41b00000), hn::Sub(one, set(1.0e-30f)), z);
    z = hn::IfThenElse(hn::Lt(x, set(0.0f)), hn::Neg(z), z);
    z = hn::IfThenElse(mask(hn::Lt(ix, seti(0x24000000))), hn::Mul(x, hn::Add(one, x)), z);
    return hn::IfThenElse(mask(hn::Eq(ix, seti(0))), x, z);
}

template <class DF>
HWY_INLINE hn::Vec<DF> atanf(DF df, hn::Vec<DF> x)
{
    const IntTag<DF> di;
    using V = hn::Vec<DF>;
    const auto set = [&](float v) HWY_ATTR { return hn::Set(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return hn::Set(di, v); };
    const auto mask = [&](auto m) HWY_ATTR { return hn::RebindMask(df, m); };
    const auto below = [&](auto v, int32_t limit) HWY_ATTR { return mask(hn::Lt(v, seti(limit))); };
    const auto atLeast = [&](auto v, int32_t limit) HWY_ATTR { return mask(hn::Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const auto ix = hn::And(hn::BitCast(di, x), seti(0x7fffffff));
    const V ax = hn::Abs(x);

    // Argument reduction around 0 (id -1), 0.5 (0), 1 (1), 1.5 (2) and infinity (3).
    const auto id0 = below(ix, 0x3f300000);
    const auto id1 = below(ix, 0x3f980000);
    const auto id2 = below(ix, 0x401c0000);
    V xr = hn::Div(set(-1.0f), ax);
    xr = hn::IfThenElse(id2, hn::Div(hn::Sub(ax, set(1.5f)), hn::Add(one, hn::Mul(set(1.5f), ax))), xr);
    xr = hn::IfThenElse(id1, hn::Div(hn::Sub(ax, one), hn::Add(ax, one)), xr);
    xr = hn::IfThenElse(id0, hn::Div(hn::Sub(hn::Mul(set(2.0f), ax), one), hn::Add(set(2.0f), ax)), xr);
    const auto centred = below(ix, 0x3ee00000);
    xr = hn::IfThenElse(centred, x, xr);

    const auto table = [&](float v0, float v1, float v2, float v3) HWY_ATTR {
        return hn::IfThenElse(id0, set(v0), hn::IfThenElse(id1, set(v1), hn::IfThenElse(id2, set(v2), set(v3))));
    };
    const V atanHi = table(4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f);
    const V atanLo = table(5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f);

    const V z = hn::Mul(xr, xr);
    const V w = hn::Mul(z, z);
    const auto term = [&](float c, V rest) HWY_ATTR { return hn::Add(set(c), hn::Mul(w, rest)); };
    const V s1 = hn::Mul(
        z, term(3.3333334327e-01f,
                term(1.4285714924e-01f,
                     term(9.0908870101e-02f, term(6.6610731184e-02f, term(4.9768779427e-02f, set(1.6285819933e-02f)))))));
    const V s2 = hn::Mul(
        w, term(-2.0000000298e-01f,
                term(-1.1111110449e-01f,
                     term(-7.6918758452e-02f, term(-5.8335702866e-02f, set(-3.6531571299e-02f))))));
    const V sum = hn::Add(s1, s2);

    const V resultCentred = hn::Sub(xr, hn::Mul(xr, sum));
    V result = hn::Sub(atanHi, hn::Sub(hn::Sub(hn::Mul(xr, sum), atanLo), xr));
    result = hn::IfThenElse(hn::Lt(x, set(0.0f)), hn::Neg(result), result);
    result = hn::IfThenElse(centred, resultCentred, result);
    result = hn::IfThenElse(below(ix, 0x31000000), x, result);

    const V limit = hn::Add(set(1.5707962513e+00f), set(7.5497894159e-08f));
    const V limitNegative = hn::Sub(hn::Neg(set(1.5707962513e+00f)), set(7.5497894159e-08f));
    return hn::IfThenElse(atLeast(ix, 0x4c000000), hn::IfThenElse(hn::Lt(x, set(0.0f)), limitNegative, limit),
                          result);
}

// Runs the vector function over whole vectors, then over the tail through a zero-padded
// copy, so no lane ever reads or writes past count.
template <typename Function>
HWY_INLINE void applyInPlace(float* HWY_RESTRICT values, int count, Function&& function)
{
    const hn::ScalableTag<float> d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    int i = 0;

    for (; i + lanes <= count; i += lanes)
        hn::StoreU(function(d, hn::LoadU(d, values + i)), d, values + i);

    if (i < count)
    {
        HWY_ALIGN float tail[hn::MaxLanes(d)] = {};
        const auto rest = static_cast<size_t>(count - i);
        std::memcpy(tail, values + i, rest * sizeof(float));
        hn::Store(function(d, hn::Load(d, tail)), d, tail);
        std::memcpy(values + i, tail, rest * sizeof(float));
    }
}

// A NaN lane stays NaN, as in the C library.
template <class D, class V>
HWY_INLINE V keepNaN(D d, V x, V result)
{
    (void) d;
    return hn::IfThenElse(hn::Eq(x, x), result, x);
}

void TanhInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace(values, count, [](auto d, auto x) HWY_ATTR { return keepNaN(d, x, tanhf(d, x)); });
}

void AtanInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace(values, count, [](auto d, auto x) HWY_ATTR { return keepNaN(d, x, atanf(d, x)); });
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
