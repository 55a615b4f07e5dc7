// SPDX-License-Identifier: GPL-3.0-or-later
//
// The vector tanh and atan candidates side by side with the C library's: ns per value over an
// array of arguments in -6 .. 6, plus their largest error against the double-precision curve
// over a dense sweep of -20 .. 20 ("max_ulp" in float ulps of the exact value, "max_abs"
// absolute). The library rows run at AVX2 width; "Chosen" is what the modes call, at the
// widest width this CPU offers: it repeats the C library's curves, so its errors are Std's.

#include "BenchSignals.h"
#include "engine/dsp/SimdMath.h"

#if OVK_BENCH_MATH_LIBRARIES
#include "MathLibraries.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using InPlace = void (*)(float*, int);

// Values per timed pass, which ns_per_value divides by. It is a multiple of eight (4096 = 512 ×
// 8), so the AVX2 rows, which only handle whole vectors of eight, cover every value.
constexpr int arraySize = 4096;

// The baseline: one scalar call per value, with float arguments, so the float overload runs.
void stdTanh(float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = std::tanh(values[i]);
}

void stdAtan(float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = std::atan(values[i]);
}

void chosenTanh(float* values, int count) noexcept
{
    ovk::dsp::simd::tanhInPlace(values, count);
}

void chosenAtan(float* values, int count) noexcept
{
    ovk::dsp::simd::atanInPlace(values, count);
}

// The spacing between the float nearest |exact| and the next float above it. For example, exact =
// 1.0 gives 2^-23 ≈ 1.19e-7. At exact = 0 it is the smallest positive subnormal, so any nonzero
// result there dominates max_ulp.
float ulpAt(double exact)
{
    const auto f = static_cast<float>(std::abs(exact));
    return std::nextafter(f, INFINITY) - f;
}

// Runs outside the timed loop. The sweep has 2^20 points, stepping by 40/2^20 ≈ 3.8e-5 from -20 up
// to just below 20, with i = 2^19 landing exactly on 0. The function runs once over a copy, and
// each result is compared with the double-precision value.
void measureError(benchmark::State& state, InPlace function, double (*exact)(double))
{
    std::vector<float> x(1 << 20);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -20.0f + 40.0f * static_cast<float>(i) / static_cast<float>(x.size());
    auto y = x;
    function(y.data(), static_cast<int>(y.size()));

    double maxUlp = 0.0, maxAbs = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double e = exact(static_cast<double>(x[i]));
        const double error = std::abs(static_cast<double>(y[i]) - e);
        maxAbs = std::max(maxAbs, error);
        maxUlp = std::max(maxUlp, error / ulpAt(e));
    }
    state.counters["max_ulp"] = maxUlp;
    state.counters["max_abs"] = maxAbs;
}

void runCurve(benchmark::State& state, InPlace function, double (*exact)(double), bool needsAvx2)
{
#if OVK_BENCH_MATH_LIBRARIES
    // Without the libraries built in, every row has needsAvx2 false, so the check is compiled out.
    if (needsAvx2 && ! ovk::bench::math::cpuHasAvx2())
    {
        state.SkipWithError("needs AVX2");
        return;
    }
#else
    (void) needsAvx2;
#endif

    std::vector<float> input(arraySize), work(arraySize);
    // A fixed seed, so every row is timed on the same arguments.
    std::uint32_t seed = 777u;
    for (auto& v : input)
        v = 12.0f * ovk::bench::nextNoise(seed);

    for (auto _ : state)
    {
        // The functions overwrite their input. Restoring it each pass keeps every pass on the same
        // arguments instead of tanh of tanh. The copy sits inside the timing for every row alike.
        std::memcpy(work.data(), input.data(), sizeof(float) * arraySize);
        function(work.data(), arraySize);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }

    // Only the rows that call the engine's routines get the name of the width they dispatched to.
    if (function == chosenTanh || function == chosenAtan)
        state.SetLabel(ovk::dsp::simd::targetName());
    // A rate of values per second, inverted, gives time per value, totalled over all iterations.
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * arraySize,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    measureError(state, function, exact);
}

double exactTanh(double x)
{
    return std::tanh(x);
}

double exactAtan(double x)
{
    return std::atan(x);
}

// Registering through a table at static initialisation lets one runCurve serve every row. The
// extra arguments are bound into each registered benchmark.
const bool registered = [] {
    struct Row
    {
        const char* name;
        InPlace function;
        double (*exact)(double);
        bool needsAvx2;
    };
    const Row rows[] = {
        { "Math/Tanh/Std", stdTanh, exactTanh, false },
        { "Math/Tanh/Chosen", chosenTanh, exactTanh, false },
        { "Math/Atan/Std", stdAtan, exactAtan, false },
        { "Math/Atan/Chosen", chosenAtan, exactAtan, false },
#if OVK_BENCH_MATH_LIBRARIES
        { "Math/Tanh/Highway", ovk::bench::math::highwayTanh, exactTanh, true },
        { "Math/Tanh/SleefU10", ovk::bench::math::sleefTanhU10, exactTanh, true },
        { "Math/Tanh/SleefU35", ovk::bench::math::sleefTanhU35, exactTanh, true },
        { "Math/Tanh/Xsimd", ovk::bench::math::xsimdTanh, exactTanh, true },
        { "Math/Atan/Highway", ovk::bench::math::highwayAtan, exactAtan, true },
        { "Math/Atan/SleefU10", ovk::bench::math::sleefAtanU10, exactAtan, true },
        { "Math/Atan/SleefU35", ovk::bench::math::sleefAtanU35, exactAtan, true },
        { "Math/Atan/Xsimd", ovk::bench::math::xsimdAtan, exactAtan, true },
#endif
    };
    for (const auto& row : rows)
        benchmark::RegisterBenchmark(row.name, runCurve, row.function, row.exact, row.needsAvx2);
    return true;
}();
} // namespace
