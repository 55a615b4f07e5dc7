// SPDX-License-Identifier: GPL-3.0-or-later
//
// Compiled for AVX2 with its companions (see CMakeLists.txt): everything here runs eight floats at a
// time. The callers check cpuHasAvx2 first.

#include "MathLibraries.h"

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>
#include <sleef.h>
#include <xsimd/xsimd.hpp>

#include <immintrin.h>

namespace ovk::bench::math
{
namespace
{
// Whole vectors of eight only: the benchmark's arrays are multiples of eight long.
template <typename Function>
void overVectors(float* values, int count, Function&& function)
{
    // Any count % 8 trailing values are left unchanged; for example, count 4100 leaves the last 4.
    // The loads and stores are unaligned, so the array needs no 32-byte alignment.
    for (int i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(values + i, function(_mm256_loadu_ps(values + i)));
}

namespace hn = hwy::HWY_NAMESPACE;
using Batch = xsimd::batch<float, xsimd::avx2>;
} // namespace

// All four features must be present, because this file is compiled with all of them enabled. If
// any is missing, the result is false and the library rows are skipped.
bool cpuHasAvx2() noexcept
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2")
        && __builtin_cpu_supports("f16c");
}

// The raw register is wrapped in a Highway vector for the 256-bit float tag, and its raw register
// is taken back out.
void highwayTanh(float* values, int count) noexcept
{
    const hn::Full256<float> d;
    overVectors(values, count, [&](__m256 x) { return hn::Tanh(d, hn::Vec256<float> { x }).raw; });
}

void highwayAtan(float* values, int count) noexcept
{
    const hn::Full256<float> d;
    overVectors(values, count, [&](__m256 x) { return hn::Atan(d, hn::Vec256<float> { x }).raw; });
}

// In SLEEF's naming, u10 and u35 bound the error at 1.0 and 3.5 ulp; the f8 avx2 forms take eight
// floats.
void sleefTanhU10(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return Sleef_tanhf8_u10avx2(x); });
}

void sleefTanhU35(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return Sleef_tanhf8_u35avx2(x); });
}

void sleefAtanU10(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return Sleef_atanf8_u10avx2(x); });
}

void sleefAtanU35(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return Sleef_atanf8_u35avx2(x); });
}

// The register becomes an xsimd AVX2 batch and is converted back to __m256 for the store.
void xsimdTanh(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return static_cast<__m256>(xsimd::tanh(Batch(x))); });
}

void xsimdAtan(float* values, int count) noexcept
{
    overVectors(values, count, [](__m256 x) { return static_cast<__m256>(xsimd::atan(Batch(x))); });
}
} // namespace ovk::bench::math
