// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cost of each saturation mode in ns per sample (each channel's sample counted once), at
// 48 kHz in stereo with blocks of 512, as the engine drives it: new parameters once per
// block, then the block. "Direct" runs processBlockWith, the loop the engine uses when it
// dispatches on the mode index; "Virtual" runs the interface's process, one virtual call
// per sample.

#include "BenchSignals.h"
#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace ovk::dsp;

constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// A sine near 0 dBFS with some noise, slightly different per channel.
const juce::AudioBuffer<float>& source()
{
    static const auto buffer = [] {
        juce::AudioBuffer<float> b(numChannels, blockSize);
        uint32_t seed = 4242u;
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float noise = ovk::bench::nextNoise(seed);
                const float phase = static_cast<float>(i) * (0.05f + 0.01f * static_cast<float>(c));
                b.setSample(c, i, 0.9f * std::sin(phase) + 0.2f * noise);
            }
        }
        return b;
    }();
    return buffer;
}

ModeParameters benchParameters()
{
    ModeParameters p;
    p.drive = 0.6f;
    p.character = 0.5f;
    p.tone = 0.2f;
    p.bias = 0.1f;
    p.dynamics = 0.4f;
    p.sampleRate = sampleRate;
    p.numChannels = numChannels;
    return p;
}

template <typename Mode, bool direct>
void runMode(benchmark::State& state)
{
    Mode mode;
    mode.prepare({ sampleRate, static_cast<juce::uint32>(blockSize), static_cast<juce::uint32>(numChannels) });
    mode.reset();
    const auto p = benchParameters();
    juce::AudioBuffer<float> buffer(numChannels, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom(c, 0, source(), c, 0, blockSize);

        mode.setParameters(p);
        if constexpr (direct)
            processBlockWith(mode, buffer);
        else
            static_cast<SaturationMode&>(mode).process(buffer);

        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double>(state.iterations()) * numChannels * blockSize;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["ns_per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_TEMPLATE(runMode, SteelClipMode, true)->Name("SteelClip/Direct");
BENCHMARK_TEMPLATE(runMode, SteelClipMode, false)->Name("SteelClip/Virtual");
BENCHMARK_TEMPLATE(runMode, OrvaneLiftMode, true)->Name("OrvaneLift/Direct");
BENCHMARK_TEMPLATE(runMode, OrvaneLiftMode, false)->Name("OrvaneLift/Virtual");
BENCHMARK_TEMPLATE(runMode, ClubHeatMode, true)->Name("ClubHeat/Direct");
BENCHMARK_TEMPLATE(runMode, ClubHeatMode, false)->Name("ClubHeat/Virtual");
BENCHMARK_TEMPLATE(runMode, BassForgeMode, true)->Name("BassForge/Direct");
BENCHMARK_TEMPLATE(runMode, BassForgeMode, false)->Name("BassForge/Virtual");
BENCHMARK_TEMPLATE(runMode, TapeAlloyMode, true)->Name("TapeAlloy/Direct");
BENCHMARK_TEMPLATE(runMode, TapeAlloyMode, false)->Name("TapeAlloy/Virtual");
