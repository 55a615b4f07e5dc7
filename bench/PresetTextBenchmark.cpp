// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cleaning a preset's text of the characters XML cannot hold, in ms, for a text of 400,000
// characters: what a crafted file's attribute or a pasted text may bring before the save
// dialog limits it. Letters, characters beyond the Basic Multilingual Plane and, every
// hundredth character, a control character that the cleaning leaves out.

#include "ui/presets/PresetFormat.h"

#include <benchmark/benchmark.h>

namespace
{
juce::String makeMixedText(int length)
{
    juce::String text;
    text.preallocateBytes(static_cast<size_t>(length) * 4);
    for (int i = 0; i < length; ++i)
        text += static_cast<juce::juce_wchar>(i % 100 == 99 ? 0x01 : (i % 3 == 0 ? 0x1f600 : 'a' + i % 26));
    return text;
}

void BM_PresetTextCleaning(benchmark::State& state)
{
    const auto text = makeMixedText(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto cleaned = ovk::ui::withoutCharactersXmlCannotHold(text);
        benchmark::DoNotOptimize(cleaned);
    }
    state.counters["characters"] = static_cast<double>(text.length());
}
} // namespace

BENCHMARK(BM_PresetTextCleaning)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
