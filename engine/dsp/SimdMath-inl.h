// SPDX-License-Identifier: GPL-3.0-or-later

// The curves of SimdMath.h for one instruction set, for code that Highway compiles once per
// instruction set (hwy/foreach_target.h) and that calls them without a run-time choice of
// its own: included once per instruction set, like Highway's own -inl.h headers.

#if defined(OVK_DSP_SIMD_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OVK_DSP_SIMD_MATH_INL_H_
#undef OVK_DSP_SIMD_MATH_INL_H_
#else
#define OVK_DSP_SIMD_MATH_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ovk::dsp::simd::HWY_NAMESPACE
{
// tanhInPlace and atanInPlace in this instruction set (SimdMath.cpp).
void TanhInPlace(float* HWY_RESTRICT values, int count);
void AtanInPlace(float* HWY_RESTRICT values, int count);

// What a mode's block path takes as its Curves.
struct Curves
{
    static void tanh(float* values, int count) noexcept { TanhInPlace(values, count); }
    static void atan(float* values, int count) noexcept { AtanInPlace(values, count); }
};
} // namespace ovk::dsp::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
