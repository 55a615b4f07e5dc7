// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SimdMath.h"

// Highway compiles this file once per instruction set it supports and picks the best one the
// CPU has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/SimdMath.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/dsp/SimdMath-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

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
//
// Each curve is one long chain of dependent operations. The curves run on K vectors in
// lockstep (a Pack): every operation is applied to each of the K in turn, so that K chains
// are in flight at once. Each lane still takes exactly the same operations.

template <size_t K, class V>
struct Pack
{
    V v[K];
};

// Pack { f(packs.v[0]...), f(packs.v[1]...), ... }, in that order.
template <class At, size_t... k>
HWY_INLINE auto eachAt(At at, std::index_sequence<k...>)
{
    using V = decltype(at(std::integral_constant<size_t, 0>()));
    return Pack<sizeof...(k), V> { { at(std::integral_constant<size_t, k>())... } };
}

template <size_t K, class F, class... Packs>
HWY_INLINE auto each(F f, const Packs&... packs)
{
    return eachAt([&](auto k) HWY_ATTR { return f(packs.v[decltype(k)::value]...); }, std::make_index_sequence<K>());
}

template <size_t K, class D, typename T>
HWY_INLINE Pack<K, hn::Vec<D>> Broadcast(D d, T value)
{
    const auto v = hn::Set(d, value);
    return each<K>([v](auto) HWY_ATTR { return v; }, Pack<K, int> {});
}

// The operations of Highway the curves use, on packs.
template <size_t K, class V>
HWY_INLINE Pack<K, V> Add(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Add(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Sub(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Sub(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Mul(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Mul(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Div(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Div(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Min(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Min(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Max(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Max(x, y); }, a, b);
}

// On vectors or on masks.
template <size_t K, class V>
HWY_INLINE Pack<K, V> And(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::And(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Or(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Or(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Neg(const Pack<K, V>& a)
{
    return each<K>([](V x) HWY_ATTR { return hn::Neg(x); }, a);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> Abs(const Pack<K, V>& a)
{
    return each<K>([](V x) HWY_ATTR { return hn::Abs(x); }, a);
}

template <size_t K, class V>
HWY_INLINE auto Lt(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Lt(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE auto Gt(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Gt(x, y); }, a, b);
}

template <size_t K, class V>
HWY_INLINE auto Eq(const Pack<K, V>& a, const Pack<K, V>& b)
{
    return each<K>([](V x, V y) HWY_ATTR { return hn::Eq(x, y); }, a, b);
}

template <size_t K, class M, class V>
HWY_INLINE Pack<K, V> IfThenElse(const Pack<K, M>& m, const Pack<K, V>& yes, const Pack<K, V>& no)
{
    return each<K>([](M c, V x, V y) HWY_ATTR { return hn::IfThenElse(c, x, y); }, m, yes, no);
}

template <size_t K, class M, class V>
HWY_INLINE Pack<K, V> IfThenElseZero(const Pack<K, M>& m, const Pack<K, V>& yes)
{
    return each<K>([](M c, V x) HWY_ATTR { return hn::IfThenElseZero(c, x); }, m, yes);
}

template <class D, size_t K, class V>
HWY_INLINE Pack<K, hn::Vec<D>> BitCast(D d, const Pack<K, V>& a)
{
    return each<K>([d](V x) HWY_ATTR { return hn::BitCast(d, x); }, a);
}

template <class D, size_t K, class V>
HWY_INLINE Pack<K, hn::Vec<D>> ConvertTo(D d, const Pack<K, V>& a)
{
    return each<K>([d](V x) HWY_ATTR { return hn::ConvertTo(d, x); }, a);
}

template <class D, size_t K, class M>
HWY_INLINE auto RebindMask(D d, const Pack<K, M>& m)
{
    return each<K>([d](M x) HWY_ATTR { return hn::RebindMask(d, x); }, m);
}

template <int bits, size_t K, class V>
HWY_INLINE Pack<K, V> ShiftLeft(const Pack<K, V>& a)
{
    return each<K>([](V x) HWY_ATTR { return hn::ShiftLeft<bits>(x); }, a);
}

template <size_t K, class V>
HWY_INLINE Pack<K, V> ShiftRightBy(const Pack<K, V>& a, const Pack<K, V>& bits)
{
    return each<K>([](V x, V y) HWY_ATTR { return x >> y; }, a, bits);
}

template <class DF>
using IntTag = hn::RebindToSigned<DF>;

template <size_t K, class D>
using PackOf = Pack<K, hn::Vec<D>>;

// Adds k to the exponent of y, as the integer addition on its bit pattern.
template <class DF, size_t K>
HWY_INLINE PackOf<K, DF> addToExponent(DF df, const PackOf<K, DF>& y, const PackOf<K, IntTag<DF>>& k)
{
    const IntTag<DF> di;
    const hn::RebindToUnsigned<DF> du;
    const auto shifted = BitCast(di, ShiftLeft<23>(BitCast(du, k)));
    return BitCast(df, Add(BitCast(di, y), shifted));
}

// expm1f for finite x with |x| below 88.7.
template <class DF, size_t K>
HWY_INLINE PackOf<K, DF> expm1f(DF df, const PackOf<K, DF>& x)
{
    const IntTag<DF> di;
    using V = PackOf<K, DF>;
    using VI = PackOf<K, IntTag<DF>>;
    const auto set = [&](float v) HWY_ATTR { return Broadcast<K>(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return Broadcast<K>(di, v); };
    const auto mask = [&](const auto& m) HWY_ATTR { return RebindMask(df, m); };
    const auto atLeast = [&](const VI& v, int32_t limit) HWY_ATTR { return mask(Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const VI hx = And(BitCast(di, x), seti(0x7fffffff));
    const auto negative = Lt(x, set(0.0f));

    // Argument reduction: x = k ln2 + hi - lo, k near x / ln2.
    const auto nearLn2 = mask(Lt(hx, seti(0x3F851592)));
    const V kFromProduct = Add(Mul(set(1.4426950216e+00f), x), IfThenElse(negative, set(-0.5f), set(0.5f)));
    const VI kFar = ConvertTo(di, kFromProduct);
    const VI kNear = IfThenElse(RebindMask(di, negative), seti(-1), seti(1));
    const V tFar = ConvertTo(df, kFar);
    const V ln2Hi = set(6.9313812256e-01f);
    const V ln2Lo = set(9.0580006145e-06f);
    const V hiNear = IfThenElse(negative, Add(x, ln2Hi), Sub(x, ln2Hi));
    const V loNear = IfThenElse(negative, Neg(ln2Lo), ln2Lo);
    const V hi = IfThenElse(nearLn2, hiNear, Sub(x, Mul(tFar, ln2Hi)));
    const V lo = IfThenElse(nearLn2, loNear, Mul(tFar, ln2Lo));
    const VI kReduced = IfThenElse(RebindMask(di, nearLn2), kNear, kFar);
    const V xReduced = Sub(hi, lo);
    const V cReduced = Sub(Sub(hi, xReduced), lo);

    const auto reduced = mask(Gt(hx, seti(0x3eb17218)));
    const VI k = IfThenElseZero(RebindMask(di, reduced), kReduced);
    const V xr = IfThenElse(reduced, xReduced, x);
    const V c = IfThenElseZero(reduced, cReduced);

    // x is now in the primary range.
    const V hfx = Mul(set(0.5f), xr);
    const V hxs = Mul(xr, hfx);
    V r1 = Add(set(-3.3333335072e-02f),
               Mul(hxs, Add(set(1.5873016091e-03f),
                            Mul(hxs, Add(set(-7.9365076090e-05f),
                                         Mul(hxs, Add(set(4.0082177293e-06f), Mul(hxs, set(-2.0109921195e-07f)))))))));
    r1 = Add(one, Mul(hxs, r1));
    const V t = Sub(set(3.0f), Mul(r1, hfx));
    const V e = Mul(hxs, Div(Sub(r1, t), Sub(set(6.0f), Mul(xr, t))));

    const V resultK0 = Sub(xr, Sub(Mul(xr, e), hxs));

    const V ek = Sub(Sub(Mul(xr, Sub(e, c)), c), hxs);
    const V resultMinus1 = Sub(Mul(set(0.5f), Sub(xr, ek)), set(0.5f));
    const V resultPlus1 = IfThenElse(Lt(xr, set(-0.25f)), Mul(set(-2.0f), Sub(ek, Add(xr, set(0.5f)))),
                                     Add(one, Mul(set(2.0f), Sub(xr, ek))));
    const V resultOutside = Sub(addToExponent(df, Sub(one, Sub(ek, xr)), k), one);

    // 2 <= k < 23 and 23 <= k <= 56; k limited to each range so that no shift runs wild in
    // the lanes that take another branch.
    const VI kLow = Min(Max(k, seti(2)), seti(22));
    const VI kHigh = Min(Max(k, seti(23)), seti(56));
    const hn::RebindToUnsigned<DF> du;
    const VI lowStep = BitCast(di, ShiftRightBy(Broadcast<K>(du, 0x1000000u), BitCast(du, kLow)));
    const V tLow = BitCast(df, Sub(seti(0x3f800000), lowStep));
    const V resultLow = addToExponent(df, Sub(tLow, Sub(ek, xr)), k);
    const V tHigh = BitCast(df, ShiftLeft<23>(Sub(seti(0x7f), kHigh)));
    const V resultHigh = addToExponent(df, Add(Sub(xr, Add(ek, tHigh)), one), k);

    const auto kIs = [&](int32_t v) HWY_ATTR { return mask(Eq(k, seti(v))); };
    V result = IfThenElse(mask(Lt(k, seti(23))), resultLow, resultHigh);
    result = IfThenElse(mask(Or(Lt(k, seti(-1)), Gt(k, seti(56)))), resultOutside, result);
    result = IfThenElse(kIs(1), resultPlus1, result);
    result = IfThenElse(kIs(-1), resultMinus1, result);
    result = IfThenElse(kIs(0), resultK0, result);
    result = IfThenElse(mask(Lt(hx, seti(0x33000000))), x, result);
    return IfThenElse(And(negative, atLeast(hx, 0x4195b844)), set(-1.0f), result);
}

template <class DF, size_t K>
HWY_INLINE PackOf<K, DF> tanhf(DF df, const PackOf<K, DF>& x)
{
    const IntTag<DF> di;
    using V = PackOf<K, DF>;
    const auto set = [&](float v) HWY_ATTR { return Broadcast<K>(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return Broadcast<K>(di, v); };
    const auto mask = [&](const auto& m) HWY_ATTR { return RebindMask(df, m); };
    const auto atLeast = [&](const auto& v, int32_t limit) HWY_ATTR { return mask(Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const V two = set(2.0f);
    const auto ix = And(BitCast(di, x), seti(0x7fffffff));
    // Beyond 22 the lane takes the constant branch; the limit keeps expm1f in its range.
    const V ax = Min(Abs(x), set(22.0f));

    // From 1 on expm1f(2|x|), below it expm1f(-2|x|): one expm1f per lane.
    const auto fromOne = atLeast(ix, 0x3f800000);
    const V t = expm1f(df, IfThenElse(fromOne, Mul(two, ax), Mul(set(-2.0f), ax)));
    // 1 - 2 / (t + 2) from 1 on, -t / (t + 2) below it: one division per lane.
    const V quotient = Div(IfThenElse(fromOne, two, Neg(t)), Add(t, two));
    V z = IfThenElse(fromOne, Sub(one, quotient), quotient);
    z = IfThenElse(atLeast(ix, 0x41b00000), Sub(one, set(1.0e-30f)), z);
    z = IfThenElse(Lt(x, set(0.0f)), Neg(z), z);
    z = IfThenElse(mask(Lt(ix, seti(0x24000000))), Mul(x, Add(one, x)), z);
    return IfThenElse(mask(Eq(ix, seti(0))), x, z);
}

template <class DF, size_t K>
HWY_INLINE PackOf<K, DF> atanf(DF df, const PackOf<K, DF>& x)
{
    const IntTag<DF> di;
    using V = PackOf<K, DF>;
    const auto set = [&](float v) HWY_ATTR { return Broadcast<K>(df, v); };
    const auto seti = [&](int32_t v) HWY_ATTR { return Broadcast<K>(di, v); };
    const auto mask = [&](const auto& m) HWY_ATTR { return RebindMask(df, m); };
    const auto below = [&](const auto& v, int32_t limit) HWY_ATTR { return mask(Lt(v, seti(limit))); };
    const auto atLeast = [&](const auto& v, int32_t limit) HWY_ATTR { return mask(Gt(v, seti(limit - 1))); };

    const V one = set(1.0f);
    const auto ix = And(BitCast(di, x), seti(0x7fffffff));
    const V ax = Abs(x);

    // Argument reduction around 0 (id -1), 0.5 (0), 1 (1), 1.5 (2) and infinity (3).
    const auto id0 = below(ix, 0x3f300000);
    const auto id1 = below(ix, 0x3f980000);
    const auto id2 = below(ix, 0x401c0000);
    V xr = Div(set(-1.0f), ax);
    xr = IfThenElse(id2, Div(Sub(ax, set(1.5f)), Add(one, Mul(set(1.5f), ax))), xr);
    xr = IfThenElse(id1, Div(Sub(ax, one), Add(ax, one)), xr);
    xr = IfThenElse(id0, Div(Sub(Mul(set(2.0f), ax), one), Add(set(2.0f), ax)), xr);
    const auto centred = below(ix, 0x3ee00000);
    xr = IfThenElse(centred, x, xr);

    const auto table = [&](float v0, float v1, float v2, float v3) HWY_ATTR {
        return IfThenElse(id0, set(v0), IfThenElse(id1, set(v1), IfThenElse(id2, set(v2), set(v3))));
    };
    const V atanHi = table(4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f);
    const V atanLo = table(5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f);

    const V z = Mul(xr, xr);
    const V w = Mul(z, z);
    const auto term = [&](float c, const V& rest) HWY_ATTR { return Add(set(c), Mul(w, rest)); };
    const V s1 = Mul(z, term(3.3333334327e-01f,
                             term(1.4285714924e-01f,
                                  term(9.0908870101e-02f,
                                       term(6.6610731184e-02f, term(4.9768779427e-02f, set(1.6285819933e-02f)))))));
    const V s2 = Mul(
        w, term(-2.0000000298e-01f,
                term(-1.1111110449e-01f, term(-7.6918758452e-02f, term(-5.8335702866e-02f, set(-3.6531571299e-02f))))));
    const V sum = Add(s1, s2);

    const V resultCentred = Sub(xr, Mul(xr, sum));
    V result = Sub(atanHi, Sub(Sub(Mul(xr, sum), atanLo), xr));
    result = IfThenElse(Lt(x, set(0.0f)), Neg(result), result);
    result = IfThenElse(centred, resultCentred, result);
    result = IfThenElse(below(ix, 0x31000000), x, result);

    const V limit = Add(set(1.5707962513e+00f), set(7.5497894159e-08f));
    const V limitNegative = Sub(Neg(set(1.5707962513e+00f)), set(7.5497894159e-08f));
    return IfThenElse(atLeast(ix, 0x4c000000), IfThenElse(Lt(x, set(0.0f)), limitNegative, limit), result);
}

// A NaN lane gives x + x, as in the C library: the same NaN, quiet.
template <size_t K, class V>
HWY_INLINE Pack<K, V> keepNaN(const Pack<K, V>& x, const Pack<K, V>& result)
{
    return IfThenElse(Eq(x, x), result, Add(x, x));
}

// How many vectors go through a curve together: as many as the registers hold without
// spilling much (measured; AVX2 has the fewest registers for its width).
constexpr size_t tanhLockstep = HWY_TARGET == HWY_AVX3 ? 8 : 4;
constexpr size_t atanLockstep = HWY_TARGET == HWY_AVX2 ? 2 : 4;

// Runs the curve over packs of whole vectors, then over single vectors, then over the tail
// through a zero-padded copy, so no lane ever reads or writes past count.
template <size_t lockstep, typename Curve>
HWY_INLINE void applyInPlace(float* HWY_RESTRICT values, int count, Curve&& curve)
{
    const hn::ScalableTag<float> d;
    using V = hn::Vec<decltype(d)>;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const int packed = static_cast<int>(lockstep) * lanes;
    int i = 0;

    for (; i + packed <= count; i += packed)
    {
        Pack<lockstep, V> x;
        for (size_t k = 0; k < lockstep; ++k)
            x.v[k] = hn::LoadU(d, values + i + static_cast<int>(k) * lanes);
        const auto y = curve(d, x);
        for (size_t k = 0; k < lockstep; ++k)
            hn::StoreU(y.v[k], d, values + i + static_cast<int>(k) * lanes);
    }

    for (; i + lanes <= count; i += lanes)
        hn::StoreU(curve(d, Pack<1, V> { { hn::LoadU(d, values + i) } }).v[0], d, values + i);

    if (i < count)
    {
        HWY_ALIGN float tail[hn::MaxLanes(d)] = {};
        const auto rest = static_cast<size_t>(count - i);
        std::memcpy(tail, values + i, rest * sizeof(float));
        hn::Store(curve(d, Pack<1, V> { { hn::Load(d, tail) } }).v[0], d, tail);
        std::memcpy(values + i, tail, rest * sizeof(float));
    }
}

void TanhInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace<tanhLockstep>(values, count, [](auto d, const auto& x) HWY_ATTR { return keepNaN(x, tanhf(d, x)); });
}

void AtanInPlace(float* HWY_RESTRICT values, int count)
{
    applyInPlace<atanLockstep>(values, count, [](auto d, const auto& x) HWY_ATTR { return keepNaN(x, atanf(d, x)); });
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

namespace
{
// Highway's bit of the instruction set of this number: the highest bit of HWY_TARGETS is the
// baseline, lower bits are wider sets.
std::int64_t targetBit(int index) noexcept
{
    int seen = 0;
    for (int bit = 62; bit >= 0; --bit)
    {
        const std::int64_t target = std::int64_t { 1 } << bit;
        if ((HWY_TARGETS & target) != 0 && seen++ == index)
            return target;
    }
    return 0;
}

// What this CPU has, asked before any choice is forced.
std::int64_t targetsOfThisCpu() noexcept
{
    static const std::int64_t targets = hwy::SupportedTargets();
    return targets;
}
} // namespace

int instructionSetCount() noexcept
{
    int count = 0;
    while (targetBit(count) != 0)
        ++count;
    return count;
}

InstructionSet instructionSet(int index) noexcept
{
    const std::int64_t target = targetBit(index);
    return { target != 0 ? hwy::TargetName(target) : "", (targetsOfThisCpu() & target) != 0 };
}

bool forceInstructionSet(int index) noexcept
{
    targetsOfThisCpu();
    if (index < 0)
    {
        hwy::SetSupportedTargetsForTest(0);
        return true;
    }
    if (! instructionSet(index).onThisCpu)
        return false;
    hwy::SetSupportedTargetsForTest(targetBit(index));
    return true;
}
} // namespace ovk::dsp::simd
#endif
