// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cost of each shaping primitive, in ns per call, over a block of varied inputs that
// covers every branch.

#include "BenchSignals.h"
#include "engine/dsp/FilterRules.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
using namespace ovk::dsp;

// Each timed iteration makes this many calls, and both counters below divide by this count to
// report single calls.
constexpr size_t blockSize = 1024;

// Built once, on the first call, from the fixed seed 12345, so every benchmark and every run times
// the same 1024 inputs.
const std::array<float, blockSize>& inputs()
{
    static const auto values = [] {
        std::array<float, blockSize> v {};
        uint32_t seed = 12345u;
        for (auto& x : v)
        {
            x = ovk::bench::nextNoise(seed) * 4.0f; // -2 .. 2
        }
        return v;
    }();
    return values;
}

template <typename Function>
void runPerSample(benchmark::State& state, Function&& function)
{
    const auto& in = inputs();
    std::array<float, blockSize> out {};

    for (auto _ : state)
    {
        for (size_t i = 0; i < blockSize; ++i)
            out[i] = function(in[i]);
        // Marking the outputs as used and memory as clobbered keeps the compiler from dropping or
        // hoisting calls whose results are otherwise never read.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

    // Counting iterations times blockSize makes the reported item rate a rate of single calls.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blockSize));
    // kIsRate divides the call count by the elapsed time, and kInvert turns calls per second into
    // seconds per call: 1,000 iterations, that is 1,024,000 calls, in 1 ms give about 0.98 ns per
    // call.
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FiniteOrZero(benchmark::State& s) { runPerSample(s, [](float x) { return finiteOrZero(x); }); }
void BM_HardClip(benchmark::State& s) { runPerSample(s, [](float x) { return hardClip(x, 0.8f); }); }
void BM_TanhClip(benchmark::State& s) { runPerSample(s, [](float x) { return tanhClip(x, 3.0f, 0.9f); }); }
void BM_AtanClip(benchmark::State& s) { runPerSample(s, [](float x) { return atanClip(x, 3.0f, 0.9f); }); }
void BM_CubicClip(benchmark::State& s) { runPerSample(s, [](float x) { return cubicClip(x); }); }
void BM_RationalClip(benchmark::State& s) { runPerSample(s, [](float x) { return rationalClip(x, 0.6f); }); }
void BM_SoftKneeClip(benchmark::State& s) { runPerSample(s, [](float x) { return softKneeClip(x, 0.9f, 0.2f); }); }
void BM_BiasedTanh(benchmark::State& s) { runPerSample(s, [](float x) { return biasedTanh(x, 3.0f, 0.2f, 0.3f); }); }
void BM_BlendTanhAtan(benchmark::State& s)
{
    runPerSample(s, [](float x) { return blendTanhAtan(x, 3.0f, 0.9f, 0.4f); });
}
void BM_OnePoleStep(benchmark::State& s)
{
    // Declared outside the lambda and captured by reference, so the same variable goes to every
    // call, across samples and iterations alike.
    float state = 0.0f;
    runPerSample(s, [&state](float x) { return onePoleStep(state, x, 0.05f); });
}
void BM_EnvelopeStep(benchmark::State& s)
{
    float env = 0.0f;
    // As with the one-pole step, the envelope variable persists across every call of the run.
    runPerSample(s, [&env](float x) { return envelopeStep(env, x, 0.2f, 0.999f); });
}
} // namespace

// Each primitive is registered with the library's default iteration and timing settings.
BENCHMARK(BM_FiniteOrZero);
BENCHMARK(BM_HardClip);
BENCHMARK(BM_TanhClip);
BENCHMARK(BM_AtanClip);
BENCHMARK(BM_CubicClip);
BENCHMARK(BM_RationalClip);
BENCHMARK(BM_SoftKneeClip);
BENCHMARK(BM_BiasedTanh);
BENCHMARK(BM_BlendTanhAtan);
BENCHMARK(BM_OnePoleStep);
BENCHMARK(BM_EnvelopeStep);
