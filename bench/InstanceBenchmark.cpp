// SPDX-License-Identifier: GPL-3.0-or-later
//
// What one plug-in instance costs a host besides its audio: the time to create it, prepare
// it (48 kHz, blocks of 512, stereo), prepare it again unchanged after a block of audio, and
// destroy it, each step timed on its own, and the three together as Lifetime. One instance
// exists before any is measured, as in a host that already runs one, so that what a process
// builds once is not counted against each instance.
//
// Counters, taken from one untimed run of the step on this thread:
//   heap_allocated  bytes the step allocated (as the allocator sets them aside);
//   heap_kept       bytes the instance holds on the heap once the step is done (after
//                   Destroy: what it left behind; for Lifetime: once it is prepared);
//   heap_calls      allocations and releases the step made.

#include "engine/PluginProcessor.h"
#include "support/RealtimeGuard.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>

namespace
{
using Instance = ovk::OrvaneClubQuellorAudioProcessor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct HeapUse
{
    double allocated = 0.0;
    double released = 0.0;
    double calls = 0.0;

    double kept() const noexcept { return allocated - released; }
};

HeapUse operator+(const HeapUse& a, const HeapUse& b) noexcept
{
    return { a.allocated + b.allocated, a.released + b.released, a.calls + b.calls };
}

template <typename Step>
HeapUse heapUseOf(Step&& step)
{
    const ovk::test::RealtimeGuard guard;
    step();
    return { static_cast<double>(guard.heapBytesAllocated()),
             static_cast<double>(guard.heapBytesReleased()),
             static_cast<double>(guard.heapCalls()) };
}

void prepare(Instance& instance)
{
    instance.prepareToPlay(sampleRate, blockSize);
}

// A block of audio through the instance's own settings, so that a later prepare finds
// filters and buffers that are not silent.
void processOneBlock(Instance& instance)
{
    juce::AudioBuffer<float> block(2, blockSize);
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample(c, i, 0.5f * std::sin(0.01f * static_cast<float>(i * (c + 1))));
    juce::MidiBuffer midi;
    instance.processBlock(block, midi);
}

std::unique_ptr<Instance> preparedInstance()
{
    auto instance = std::make_unique<Instance>();
    prepare(*instance);
    return instance;
}

void report(benchmark::State& state, const HeapUse& step, double keptByInstance)
{
    state.counters["heap_allocated"] = step.allocated;
    state.counters["heap_kept"] = keptByInstance;
    state.counters["heap_calls"] = step.calls;
}

void runCreate(benchmark::State& state)
{
    const Instance alreadyRunning;
    for (auto _ : state)
    {
        auto instance = std::make_unique<Instance>();
        benchmark::DoNotOptimize(instance.get());
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }

    std::unique_ptr<Instance> instance;
    const auto create = heapUseOf([&] { instance = std::make_unique<Instance>(); });
    report(state, create, create.kept());
}

void runPrepare(benchmark::State& state)
{
    const Instance alreadyRunning;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = std::make_unique<Instance>();
        state.ResumeTiming();
        prepare(*instance);
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }

    std::unique_ptr<Instance> instance;
    const auto create = heapUseOf([&] { instance = std::make_unique<Instance>(); });
    const auto first = heapUseOf([&] { prepare(*instance); });
    report(state, first, create.kept() + first.kept());
}

void runSecondPrepare(benchmark::State& state)
{
    const Instance alreadyRunning;
    std::unique_ptr<Instance> instance;
    const auto create = heapUseOf([&] { instance = preparedInstance(); });

    for (auto _ : state)
    {
        state.PauseTiming();
        processOneBlock(*instance);
        state.ResumeTiming();
        prepare(*instance);
    }

    processOneBlock(*instance);
    const auto second = heapUseOf([&] { prepare(*instance); });
    report(state, second, create.kept() + second.kept());
}

void runDestroy(benchmark::State& state)
{
    const Instance alreadyRunning;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = preparedInstance();
        processOneBlock(*instance);
        state.ResumeTiming();
        instance.reset();
    }

    std::unique_ptr<Instance> instance;
    const auto create = heapUseOf([&] { instance = preparedInstance(); });
    const auto destroy = heapUseOf([&] { instance.reset(); });
    report(state, destroy, create.kept() + destroy.kept());
}

void runLifetime(benchmark::State& state)
{
    const Instance alreadyRunning;
    for (auto _ : state)
    {
        auto instance = preparedInstance();
        benchmark::DoNotOptimize(instance.get());
    }

    std::unique_ptr<Instance> instance;
    const auto create = heapUseOf([&] { instance = preparedInstance(); });
    const auto destroy = heapUseOf([&] { instance.reset(); });
    report(state, create + destroy, create.kept());
}

BENCHMARK(runCreate)->Name("Instance/Create")->Unit(benchmark::kMicrosecond);
BENCHMARK(runPrepare)->Name("Instance/Prepare")->Unit(benchmark::kMicrosecond);
BENCHMARK(runSecondPrepare)->Name("Instance/SecondPrepare")->Unit(benchmark::kMicrosecond);
BENCHMARK(runDestroy)->Name("Instance/Destroy")->Unit(benchmark::kMicrosecond);
BENCHMARK(runLifetime)->Name("Instance/Lifetime")->Unit(benchmark::kMicrosecond);
} // namespace
