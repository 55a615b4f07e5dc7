// SPDX-License-Identifier: GPL-3.0-or-later
//
// Importing an expansion of 2,000 presets into an empty User Bank, in ms of wall-clock time:
// reading the bank and writing every preset as a file of its own that survives a power cut.
// The message thread is held for all of it, and the syncs that make the files durable wait
// for the disk without using the processor, so the time is the wall clock's.
//
// The presets hold all fourteen parameters, as saved presets do. The bank and the User Bank
// live in a temporary folder on the temporary folder's own file system, not on a RAM disk:
// what the disk's syncs cost is the point. XDG_CONFIG_HOME points there while the benchmark
// runs and is restored afterwards, so that the browser's benchmarks keep their own folder.

#include "engine/ParameterIds.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
constexpr int importedPresetCount = 2000;

juce::String makeBankText()
{
    juce::XmlElement bank("OrvaneQuellorVynBank");
    bank.setAttribute("name", "Benchmark Expansion");
    bank.setAttribute("version", "1.0.0");
    for (int index = 0; index < importedPresetCount; ++index)
    {
        auto* preset = bank.createNewChildElement("OrvaneQuellorVynPreset");
        preset->setAttribute("name", "Imported " + juce::String(index).paddedLeft('0', 4));
        preset->setAttribute("category", index % 3 == 0 ? "User" : "Club");
        preset->setAttribute("type", index % 2 == 0 ? "" : "dark / wide");
        preset->setAttribute("version", "1.0.0");
        auto* parameters = preset->createNewChildElement("PARAMETERS");
        for (const auto* id : ovk::ParameterIds::all)
        {
            auto* parameter = parameters->createNewChildElement("PARAM");
            parameter->setAttribute("id", id);
            parameter->setAttribute("value", 0.25 + 0.001 * index);
        }
    }
    return bank.toString();
}

// XDG_CONFIG_HOME on a new temporary folder for as long as it lives; the folder goes with it.
class ScopedBenchmarkHome
{
public:
    ScopedBenchmarkHome()
    {
        if (const auto* old = std::getenv("XDG_CONFIG_HOME"))
            previous = old;
        folder.createDirectory();
        ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedBenchmarkHome()
    {
        if (previous)
            ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

    ScopedBenchmarkHome(const ScopedBenchmarkHome&) = delete;
    ScopedBenchmarkHome& operator=(const ScopedBenchmarkHome&) = delete;

    const juce::File folder { juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("ovk-expansion-bench", "", false) };

private:
    std::optional<std::string> previous;
};

void BM_ExpansionImport(benchmark::State& state)
{
    const ScopedBenchmarkHome home;
    const auto bank = home.folder.getChildFile("Benchmark Expansion.vynb");
    if (! bank.replaceWithText(makeBankText()) || ovk::ui::getPresetsFolder() == juce::File())
    {
        state.SkipWithError("the bank could not be written");
        return;
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        ovk::ui::deleteUserBankFiles();
        state.ResumeTiming();

        ovk::ui::importExpansionFrom(bank);

        state.PauseTiming();
        const auto imported = ovk::ui::listUserBankFiles().size();
        state.ResumeTiming();
        if (imported != importedPresetCount)
        {
            state.SkipWithError("the import did not write every preset");
            break;
        }
    }
}
} // namespace

BENCHMARK(BM_ExpansionImport)->Unit(benchmark::kMillisecond)->UseRealTime();
