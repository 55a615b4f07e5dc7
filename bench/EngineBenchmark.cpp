// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cost of the whole engine as a host sees it, in ns of this thread's CPU time per host sample
// and channel: 48 kHz stereo, blocks of 512, every mode at 1x, 2x and 4x, under the same
// flush-to-zero guard the processor's processBlock sets. Each signal is several seconds long
// and streamed block by block (never one block replayed), so the branch predictor cannot
// learn it:
//   Noise  pink noise at -12 dBFS RMS, the other settings at their defaults;
//   Loud   the same noise with the input at +12 dB and drive 1;
//   Decay  a noise burst fading away, then digital silence (filters and envelopes decay
//          towards the denormal range).
//
// Every repetition also runs, interleaved with the measured engine over the same blocks, the
// bare oversampler of the same factor, the same mode at 1x and a plain std::tanh loop over
// the same samples, so the ratios below compare numbers measured under the same load:
//   ns       the cell's cost;
//   x_os     the cell against the bare oversampler (up and down, nothing between);
//   x_1x     the cell against the same mode at 1x;
//   x_tanh   the cell against one std::tanh per sample: the machine's yardstick, which lets
//            figures from different machines be compared.
// A cell of a mode with filters also measures, in the same repetition, the least it could
// cost, part by part:
//   os_rest  the engine running the nearly trivial Steel Clip, less Steel Clip's own block
//            path over as many samples: the oversampler and the rest of the engine (DC
//            blocker, meters, dry copy, gains, mix, ceiling, smoothing);
//   curves   the mode's tanh and atan, as many per sample as the cell's settings need, in
//            pieces of the block path's size;
//   chain    the envelope step of a channel pair, sample after sample: each step needs the
//            last, so no loop over the mode's filters can run faster;
//   floor    their sum; x_floor is the cell against it.
// bench/engine_table.py turns the JSON output into the per-signal tables.

#include "BenchSignals.h"
#include "engine/dsp/FilterRules.h"
#include "engine/dsp/OversamplingSelector.h"
#include "engine/dsp/SaturationEngine.h"
#include "engine/dsp/SimdMath.h"
#include "engine/dsp/SteelClipMode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace ovk::dsp;

constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr int blocksPerIteration = 16;
constexpr int streamBlocks = 375; // 4 s at 48 kHz

enum class Signal
{
    noise,
    loud,
    decay
};

// One long stereo signal, streamed block by block and wrapping around at its end.
struct Stream
{
    std::array<std::vector<float>, numChannels> channels;

    const float* block(int channel, int index) const noexcept
    {
        return channels[static_cast<size_t>(channel)].data() + static_cast<size_t>(index % streamBlocks) * blockSize;
    }
};

const Stream& streamFor(Signal signal)
{
    static const auto streams = [] {
        constexpr size_t length = static_cast<size_t>(streamBlocks) * blockSize;
        std::array<Stream, 2> s;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto seed = 1000u + static_cast<std::uint32_t>(c);
            s[0].channels[static_cast<size_t>(c)] = ovk::bench::makePinkNoise(length, seed, -12.0f);

            // The burst falls by about 87 dB per second for one second, then silence.
            auto decay = ovk::bench::makePinkNoise(length, seed, -12.0f);
            for (size_t i = 0; i < length; ++i)
            {
                const double t = static_cast<double>(i) / sampleRate;
                decay[i] = t < 1.0 ? static_cast<float>(decay[i] * std::exp(-10.0 * t)) : 0.0f;
            }
            s[1].channels[static_cast<size_t>(c)] = std::move(decay);
        }
        return s;
    }();
    return signal == Signal::decay ? streams[1] : streams[0];
}

EngineSettings settingsFor(Signal signal, int mode, int oversampling)
{
    EngineSettings settings;
    settings.mode = mode;
    settings.oversampling = oversampling;
    if (signal == Signal::loud)
    {
        settings.inputDb = 12.0f;
        settings.drive = 1.0f;
    }
    return settings;
}

// CPU time of this thread: other work on the machine does not count against the engine.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}

void copyBlock(juce::AudioBuffer<float>& block, const Stream& stream, int index)
{
    for (int c = 0; c < numChannels; ++c)
        block.copyFrom(c, 0, stream.block(c, index), blockSize);
}

// One workload streamed over the signal, timed in groups of blocks.
struct Workload
{
    juce::AudioBuffer<float> block { numChannels, blockSize };
    int position = 0;
    double seconds = 0.0;

    template <typename Process>
    void run(const Stream& stream, Process&& process)
    {
        const double start = threadSeconds();
        for (int b = 0; b < blocksPerIteration; ++b, ++position)
        {
            copyBlock(block, stream, position);
            process(block);
        }
        seconds += threadSeconds() - start;
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
};

// tanh and atan per oversampled sample of each mode with the benchmark's settings (no bias).
struct CurveCounts
{
    int tanh;
    int atan;
};
constexpr CurveCounts curvesPerSample[] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 2, 1 }, { 3, 1 } };

// The envelope of a channel pair over count samples (the block's, repeated), one step after
// the other; with AVX2 where the CPU has it, as the block paths run on such a CPU.
template <typename Unused = void>
inline __attribute__((always_inline)) float envelopeChainOf(const float* left, const float* right, int count) noexcept
{
    LaneFloats envelope {};
    for (int i = 0; i < count; ++i)
    {
        const int j = i % blockSize;
        envelopeStep(envelope, LaneFloats { left[j], right[j], 0.0f, 0.0f }, 0.1f, 0.998f);
    }
    return envelope[0];
}

__attribute__((target("avx2"))) float envelopeChainAvx2(const float* left, const float* right, int count) noexcept
{
    return envelopeChainOf(left, right, count);
}

float envelopeChain(const float* left, const float* right, int count) noexcept
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? envelopeChainAvx2(left, right, count) : envelopeChainOf(left, right, count);
}

// The parts of a cell's floor, each run over the same blocks as the cell.
class Floor
{
public:
    Floor(Signal signal, int mode, int oversampling)
        : settings(settingsFor(signal, 0, oversampling)),
          oversampled(oversamplingFactorFor(oversampling) * blockSize),
          oversampledBlock(numChannels, oversampled),
          tanhValues(piece * static_cast<size_t>(curvesPerSample[mode].tanh)),
          atanValues(piece * static_cast<size_t>(curvesPerSample[mode].atan))
    {
        engine.prepare(sampleRate, blockSize, numChannels);
        steelClip.setParameters(makeModeParameters(settings, oversamplingFactorFor(oversampling) * sampleRate, numChannels));
        const auto& stream = streamFor(signal);
        for (size_t i = 0; i < arguments.size(); ++i)
            arguments[i] = 4.0f * stream.block(static_cast<int>(i % 2), 0)[i / 2];
    }

    void run(const Stream& stream)
    {
        engineWithSteelClip.run(stream, [&](auto& block) { engine.process(block, settings); });

        steelClipAlone.run(stream, [&](auto& block) {
            for (int c = 0; c < numChannels; ++c)
                for (int start = 0; start < oversampled; start += blockSize)
                    oversampledBlock.copyFrom(c, start, block, c, 0, blockSize);
            processBlockWith(steelClip, oversampledBlock);
            sink += oversampledBlock.getSample(0, oversampled - 1);
        });

        curves.run(stream, [&](auto&) {
            for (int start = 0; start < oversampled; start += blockPieceSize)
            {
                std::copy(arguments.begin(), arguments.begin() + static_cast<long>(tanhValues.size()), tanhValues.begin());
                std::copy(arguments.begin(), arguments.begin() + static_cast<long>(atanValues.size()), atanValues.begin());
                simd::tanhInPlace(tanhValues.data(), static_cast<int>(tanhValues.size()));
                simd::atanInPlace(atanValues.data(), static_cast<int>(atanValues.size()));
                sink += tanhValues.empty() ? 0.0f : tanhValues.back();
            }
        });

        chain.run(stream, [&](auto& block) {
            sink += envelopeChain(block.getReadPointer(0), block.getReadPointer(1), oversampled);
        });
    }

    void report(benchmark::State& state, double samples, double cellSeconds) const
    {
        benchmark::DoNotOptimize(sink);
        const double osRest = (engineWithSteelClip.seconds - steelClipAlone.seconds) / samples * 1.0e9;
        const double curveCost = curves.seconds / samples * 1.0e9;
        const double chainCost = chain.seconds / samples * 1.0e9;
        const double floor = osRest + curveCost + chainCost;
        state.counters["os_rest"] = osRest;
        state.counters["curves"] = curveCost;
        state.counters["chain"] = chainCost;
        state.counters["floor"] = floor;
        state.counters["x_floor"] = cellSeconds / samples * 1.0e9 / floor;
    }

private:
    // A piece of the block path: 64 samples of a channel pair; the arguments of each curve
    // of one piece go together.
    static constexpr auto piece = static_cast<size_t>(2 * blockPieceSize);

    SaturationEngine engine;
    EngineSettings settings;
    SteelClipMode steelClip;
    int oversampled;
    juce::AudioBuffer<float> oversampledBlock;
    std::array<float, piece * 3> arguments {};
    std::vector<float> tanhValues, atanValues;
    Workload engineWithSteelClip, steelClipAlone, curves, chain;
    float sink = 0.0f;
};

void runCell(benchmark::State& state, Signal signal, int mode, int oversampling)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& stream = streamFor(signal);

    SaturationEngine engine;
    engine.prepare(sampleRate, blockSize, numChannels);
    const auto settings = settingsFor(signal, mode, oversampling);

    SaturationEngine engineAt1x;
    engineAt1x.prepare(sampleRate, blockSize, numChannels);
    const auto settingsAt1x = settingsFor(signal, mode, 0);

    auto oversampler = createOversampler(numChannels, std::max(oversampling, 1), blockSize);

    Workload cell, at1x, bare, yardstick;
    float tanhSink = 0.0f;
    std::optional<Floor> floor;
    if (mode >= 1 && mode <= 4)
        floor.emplace(signal, mode, oversampling);

    for (auto _ : state)
    {
        cell.run(stream, [&](auto& block) { engine.process(block, settings); });

        if (floor)
            floor->run(stream);

        if (oversampling != 0)
        {
            at1x.run(stream, [&](auto& block) { engineAt1x.process(block, settingsAt1x); });
            bare.run(stream, [&](auto& block) {
                juce::dsp::AudioBlock<float> audioBlock(block);
                oversampler->processSamplesUp(audioBlock);
                oversampler->processSamplesDown(audioBlock);
            });
        }

        yardstick.run(stream, [&](auto& block) {
            for (int c = 0; c < numChannels; ++c)
            {
                float* samples = block.getWritePointer(c);
                for (int i = 0; i < blockSize; ++i)
                    samples[i] = std::tanh(samples[i]);
            }
            tanhSink += block.getSample(1, blockSize - 1);
        });
    }
    benchmark::DoNotOptimize(tanhSink);

    const double samples = static_cast<double>(state.iterations()) * blocksPerIteration * blockSize * numChannels;
    if (samples <= 0.0)
        return;

    state.counters["ns"] = cell.seconds / samples * 1.0e9;
    state.counters["tanh_ns"] = yardstick.seconds / samples * 1.0e9;
    state.counters["x_tanh"] = cell.seconds / yardstick.seconds;
    if (oversampling != 0)
    {
        state.counters["x_os"] = cell.seconds / bare.seconds;
        state.counters["x_1x"] = cell.seconds / at1x.seconds;
    }
    if (floor)
        floor->report(state, samples, cell.seconds);
}

void runBypass(benchmark::State& state)
{
    const auto& stream = streamFor(Signal::noise);
    SaturationEngine engine;
    engine.prepare(sampleRate, blockSize, numChannels);
    EngineSettings settings;
    settings.bypass = true;
    Workload workload;

    for (auto _ : state)
        workload.run(stream, [&](auto& block) { engine.process(block, settings); });

    const double samples = static_cast<double>(state.iterations()) * blocksPerIteration * blockSize * numChannels;
    if (samples > 0.0)
        state.counters["ns"] = workload.seconds / samples * 1.0e9;
}

const bool registered = [] {
    const char* const signalNames[] = { "Noise", "Loud", "Decay" };
    const char* const modeNames[] = { "SteelClip", "OrvaneLift", "ClubHeat", "BassForge", "TapeAlloy" };
    const char* const factorNames[] = { "1x", "2x", "4x" };

    benchmark::RegisterBenchmark("Bypass", runBypass)->MeasureProcessCPUTime();

    for (int signal = 0; signal < 3; ++signal)
        for (int mode = 0; mode < 5; ++mode)
            for (int oversampling = 0; oversampling < 3; ++oversampling)
                benchmark::RegisterBenchmark((std::string("Engine/") + signalNames[signal] + "/" + modeNames[mode] + "/"
                                              + factorNames[oversampling])
                                                 .c_str(),
                                             runCell, static_cast<Signal>(signal), mode, oversampling)
                    ->MeasureProcessCPUTime()
                    ->MinTime(0.3);

    return true;
}();
} // namespace
