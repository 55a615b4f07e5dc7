// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cost of the whole engine in ns per host sample per channel, for every mode at 1x, 2x and 4x,
// 48 kHz stereo, blocks of 64 and 512 samples; beside it the bare cost of the oversamplers
// (up and down with nothing between) and of bypass. "per_sample" is the cost, "x_oversampling"
// the engine's cost divided by the bare oversampling cost at the same factor and block size.
//
// The engine runs with auto gain on and a mix of 0.8, so every stage works. Every iteration
// first copies the same input into the block (a memcpy, small beside the engine), so the
// engine always sees a signal of the same level.

#include "BenchSignals.h"
#include "engine/dsp/OversamplingSelector.h"
#include "engine/dsp/SaturationEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <utility>

namespace
{
using namespace ovk::dsp;

constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

juce::AudioBuffer<float> makeInput(int blockSize)
{
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    uint32_t seed = 12345u;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const float noise = ovk::bench::nextNoise(seed);
            buffer.setSample(c, i, 0.5f * noise + 0.4f * std::sin(0.01f * static_cast<float>(i)));
        }
    return buffer;
}

void copyInto(juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input)
{
    for (int c = 0; c < numChannels; ++c)
        block.copyFrom(c, 0, input, c, 0, input.getNumSamples());
}

// CPU time of this thread, the time base of the benchmark library's own rate counters.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}

void countPerSample(benchmark::State& state, int blockSize)
{
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSize * numChannels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Seconds per host sample per channel of one up and down pass, measured once per factor and
// block size so that the engine's ratio does not depend on which benchmarks were selected.
double bareOversamplingCost(int stages, int blockSize)
{
    static std::map<std::pair<int, int>, double> measured;
    const auto key = std::make_pair(stages, blockSize);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;

    auto oversampler = createOversampler(numChannels, stages, blockSize);
    const auto input = makeInput(blockSize);
    auto block = input;
    juce::dsp::AudioBlock<float> audioBlock(block);
    long passes = 0;
    const double start = threadSeconds();
    double seconds = 0.0;
    while (seconds < 0.2)
    {
        for (int i = 0; i < 64; ++i, ++passes)
        {
            copyInto(block, input);
            oversampler->processSamplesUp(audioBlock);
            oversampler->processSamplesDown(audioBlock);
        }
        seconds = threadSeconds() - start;
    }
    benchmark::DoNotOptimize(block.getReadPointer(0));
    return measured[key] = seconds / (static_cast<double>(passes) * blockSize * numChannels);
}

void runEngine(benchmark::State& state, int mode, int oversampling, int blockSize)
{
    SaturationEngine engine;
    engine.prepare(sampleRate, blockSize, numChannels);
    EngineSettings settings;
    settings.mode = mode;
    settings.oversampling = oversampling;
    settings.drive = 0.6f;
    settings.mix = 0.8f;
    settings.autoGain = true;
    const auto input = makeInput(blockSize);
    auto block = input;

    const double start = threadSeconds();
    for (auto _ : state)
    {
        copyInto(block, input);
        engine.process(block, settings);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    const double seconds = threadSeconds() - start;

    countPerSample(state, blockSize);
    if (oversampling != 0 && state.iterations() > 0)
    {
        const double perSample = seconds / (static_cast<double>(state.iterations()) * blockSize * numChannels);
        state.counters["x_oversampling"] = perSample / bareOversamplingCost(oversampling, blockSize);
    }
}

void runOversampling(benchmark::State& state, int stages, int blockSize)
{
    auto oversampler = createOversampler(numChannels, stages, blockSize);
    const auto input = makeInput(blockSize);
    auto block = input;
    juce::dsp::AudioBlock<float> audioBlock(block);

    for (auto _ : state)
    {
        copyInto(block, input);
        oversampler->processSamplesUp(audioBlock);
        oversampler->processSamplesDown(audioBlock);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    countPerSample(state, blockSize);
}

void runBypass(benchmark::State& state, int blockSize)
{
    SaturationEngine engine;
    engine.prepare(sampleRate, blockSize, numChannels);
    EngineSettings settings;
    settings.bypass = true;
    const auto input = makeInput(blockSize);
    auto block = input;

    for (auto _ : state)
    {
        copyInto(block, input);
        engine.process(block, settings);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    countPerSample(state, blockSize);
}

const bool registered = [] {
    const char* const modeNames[] = { "SteelClip", "OrvaneLift", "ClubHeat", "BassForge", "TapeAlloy" };
    const char* const factorNames[] = { "1x", "2x", "4x" };

    for (int blockSize : { 64, 512 })
    {
        const auto size = std::to_string(blockSize);
        for (int oversampling : { 1, 2 })
            benchmark::RegisterBenchmark(("Oversampling/" + std::string(factorNames[oversampling]) + "/" + size).c_str(),
                                         runOversampling, oversampling, blockSize);
        benchmark::RegisterBenchmark(("Bypass/" + size).c_str(), runBypass, blockSize);

        for (int mode = 0; mode < 5; ++mode)
            for (int oversampling = 0; oversampling < 3; ++oversampling)
                benchmark::RegisterBenchmark(
                    ("Engine/" + std::string(modeNames[mode]) + "/" + factorNames[oversampling] + "/" + size).c_str(),
                    runEngine, mode, oversampling, blockSize);
    }
    return true;
}();
} // namespace
