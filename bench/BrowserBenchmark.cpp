// SPDX-License-Identifier: GPL-3.0-or-later
//
// Opening the preset browser with the seventy factory presets and a large user bank of 2,000
// preset files, in ms: the fresh scan of the Presets folder, building the items (every file
// read and classified), and the panel's construction with its first filter and sort; then the
// three together, as a click on "Browser" pays for them before the call-out box shows.
//
// Then, in µs, repainting one row's area of the open browser's preset list with N user presets
// besides the factory ones: what a click on a row, a step of "<" or ">" or a scroll by one
// row costs on screen. It must not grow with N.
//
// The files live in a temporary folder that XDG_CONFIG_HOME points at for the run; they hold
// all fourteen parameters, as saved presets do. The first pass reads them from disk, later
// passes from the page cache.

#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetClassification.h"
#include "ui/presets/PresetFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int userPresetCount = 2000;

// Names spread over the keywords, so the classification takes its different paths.
juce::String makePresetName(int index)
{
    static const char* const words[] = { "Kick", "Bass", "Lead", "Heat", "Pad", "Snare", "Glow", "Mix" };
    return juce::String(words[index % 8]) + " " + juce::String(words[(index / 8) % 8]) + " "
           + juce::String(index).paddedLeft('0', 4);
}

const char* makePresetCategory(int index)
{
    return index % 3 == 0 ? "User" : "Club";
}

const char* makePresetType(int index)
{
    return index % 2 == 0 ? "" : "dark / wide";
}

juce::String makePresetText(int index)
{
    juce::XmlElement root("OrvaneQuellorVynPreset");
    root.setAttribute("name", makePresetName(index));
    root.setAttribute("category", makePresetCategory(index));
    root.setAttribute("type", makePresetType(index));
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

// The user preset of that index as the browser's launch would list it, without a file.
ovk::ui::BrowserPresetItem makeUserItem(int index)
{
    ovk::ui::BrowserPresetItem item;
    item.bank = 2;
    item.index = index;
    item.name = makePresetName(index);
    item.category = makePresetCategory(index);
    item.type = makePresetType(index);
    item.browserCategory = ovk::ui::getBrowserCategory(item.name, item.category);
    return item;
}

ovk::ui::PresetBrowserPanel::PresetList* findPresetList(juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*>(child))
            if (auto* list = dynamic_cast<ovk::ui::PresetBrowserPanel::PresetList*>(viewport->getViewedComponent()))
                return list;
    return nullptr;
}

// The browser shows the user bank, or the factory bank's seventy rows when there are no user
// presets, so that every size repaints a full list.
void BM_BrowserRowRepaint(benchmark::State& state)
{
    const auto factoryPresets = ovk::makeFactoryPresets();
    const auto userPresets = static_cast<int>(state.range(0));
    auto items = ovk::ui::makeBrowserItems(&factoryPresets, {});
    for (int i = 0; i < userPresets; ++i)
        items.push_back(makeUserItem(i));

    ovk::ui::PresetBrowserPanel panel(std::move(items), userPresets > 0 ? 2 : 1, nullptr);
    auto* list = findPresetList(panel);
    if (list == nullptr)
    {
        state.SkipWithError("the browser has no preset list");
        return;
    }

    // The fourth row of the list, as a click on it or a step onto it repaints it.
    constexpr int rowTop = 4 + 3 * 42;
    const auto rowArea = panel.getLocalArea(list, juce::Rectangle<int>(0, rowTop, list->getWidth(), 42));
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.reduceClipRegion(rowArea);
        panel.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(rowArea.getCentreX(), rowArea.getCentreY()));
    }
}
} // namespace

BENCHMARK(BM_BrowserScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserItems)->Unit(benchmark::kMillisecond);
// 1: opened on the factory bank, 2: on the user bank (2,000 rows to sort).
BENCHMARK(BM_BrowserPanel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOpen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// The number of user presets besides the factory ones.
BENCHMARK(BM_BrowserRowRepaint)->Arg(0)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
