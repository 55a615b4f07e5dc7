// SPDX-License-Identifier: GPL-3.0-or-later
//
// Opening the preset browser with the seventy factory presets and a large user bank of 2,000
// preset files, in ms: the fresh scan of the Presets folder, building the items (every file
// read and classified), and the panel's construction with its first filter and sort; then the
// three together, as a click on "Browser" pays for them before the call-out box shows.
//
// The files live in a temporary folder that XDG_CONFIG_HOME points at for the run; they hold
// all fourteen parameters, as saved presets do. The first pass reads them from disk, later
// passes from the page cache.

#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int userPresetCount = 2000;

juce::String makePresetText(int index)
{
    // Names spread over the keywords, so the classification takes its different paths.
    static const char* const words[] = { "Kick", "Bass", "Lead", "Heat", "Pad", "Snare", "Glow", "Mix" };
    const auto name = juce::String(words[index % 8]) + " " + juce::String(words[(index / 8) % 8]) + " "
                      + juce::String(index).paddedLeft('0', 4);

    juce::XmlElement root("OrvaneQuellorVynPreset");
    root.setAttribute("name", name);
    root.setAttribute("category", index % 3 == 0 ? "User" : "Club");
    root.setAttribute("type", index % 2 == 0 ? "" : "dark / wide");
    root.setAttribute("version", "1.0.0");
    auto* parameters = root.createNewChildElement("PARAMETERS");
    for (const auto* id : ovk::ParameterIds::all)
    {
        auto* parameter = parameters->createNewChildElement("PARAM");
        parameter->setAttribute("id", id);
        parameter->setAttribute("value", 0.25 + 0.001 * index);
    }
    return root.toString();
}

// A temporary user folder with the user bank, and the factory table, made once for the
// whole run and removed at its end. The GUI runtime is main's (BenchMain.cpp).
class BrowserBenchEnvironment
{
public:
    BrowserBenchEnvironment()
    {
        home.createDirectory();
        setenv("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto presets = ovk::ui::getPresetsFolder();
        for (int i = 0; i < userPresetCount; ++i)
            presets.getChildFile("User Preset " + juce::String(i).paddedLeft('0', 4) + ".vynp")
                .replaceWithText(makePresetText(i));
    }

    ~BrowserBenchEnvironment() { home.deleteRecursively(); }

    static BrowserBenchEnvironment& get()
    {
        static BrowserBenchEnvironment environment;
        return environment;
    }

    const juce::File home { juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("ovk-browser-bench", "", false) };
    const std::vector<ovk::FactoryPreset> factoryPresets = ovk::makeFactoryPresets();
};

void BM_BrowserScan(benchmark::State& state)
{
    BrowserBenchEnvironment::get();
    for (auto _ : state)
    {
        auto files = ovk::ui::listUserBankFiles();
        if (files.size() != userPresetCount)
            state.SkipWithError("the user bank is incomplete");
        benchmark::DoNotOptimize(files);
    }
}

void BM_BrowserItems(benchmark::State& state)
{
    auto& environment = BrowserBenchEnvironment::get();
    const auto files = ovk::ui::listUserBankFiles();
    for (auto _ : state)
    {
        auto items = ovk::ui::makeBrowserItems(&environment.factoryPresets, files);
        benchmark::DoNotOptimize(items);
    }
}

void BM_BrowserPanel(benchmark::State& state)
{
    auto& environment = BrowserBenchEnvironment::get();
    const auto items = ovk::ui::makeBrowserItems(&environment.factoryPresets, ovk::ui::listUserBankFiles());
    const auto initialBank = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ovk::ui::PresetBrowserPanel panel(items, initialBank, nullptr);
        benchmark::DoNotOptimize(panel);
    }
}

void BM_BrowserOpen(benchmark::State& state)
{
    auto& environment = BrowserBenchEnvironment::get();
    const auto initialBank = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ovk::ui::PresetBrowserPanel panel(ovk::ui::makeBrowserItems(&environment.factoryPresets,
                                                                    ovk::ui::listUserBankFiles()),
                                          initialBank,
                                          nullptr);
        benchmark::DoNotOptimize(panel);
    }
}
} // namespace

BENCHMARK(BM_BrowserScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserItems)->Unit(benchmark::kMillisecond);
// 1: opened on the factory bank, 2: on the user bank (2,000 rows to sort).
BENCHMARK(BM_BrowserPanel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOpen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
