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
//
// ExpansionImport16MiB/<kind>: banks just under the 16 MiB an expansion may hold.
// - Ordinary: as many presets as an expansion carries, each with its fourteen parameters and
//   plain letters in its name, category and type, as long as it takes to fill the size.
// - Crafted: presets whose category and type are each as long as a preset's texts may be and
//   all double quotes, written inside single-quoted attributes where a quote takes one byte:
//   the framework's writer makes six of each. Their names are quotes too, as long as a file
//   name may be (as the ordinary ones are). As many as fill the same size.
// The counters say how many presets the bank holds and how many MiB the import wrote. Peak
// memory is measured in a fresh process (a filter naming one case, under /usr/bin/time -v).

#include "engine/ParameterIds.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"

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

constexpr size_t expansionBytes = (16u << 20) - (4u << 10);
constexpr auto presetTextLength = static_cast<size_t>(ovk::ui::maxPresetTextLength);

enum class BankKind
{
    ordinary,
    crafted
};

// One preset as an export lays it out, its three texts in single quotes.
std::string presetElementText(const std::string& name, const std::string& category, const std::string& type)
{
    std::string text = "  <OrvaneQuellorVynPreset name='" + name + "' category='" + category + "' type='" + type
                       + "' version=\"1.0.0\">\r\n    <PARAMETERS>\r\n";
    for (const auto* id : ovk::ParameterIds::all)
        text += std::string("      <PARAM id=\"") + id + "\" value=\"0.25\"/>\r\n";
    return text + "    </PARAMETERS>\r\n  </OrvaneQuellorVynPreset>\r\n";
}

// The preset's number, so that every name is one of its own, followed by the filler up to
// 250 characters: with ".vynp", the most bytes a file name may have.
std::string numberedName(int index, char filler)
{
    auto text = "P" + juce::String(index).paddedLeft('0', 5).toStdString();
    text.resize(250, filler);
    return text;
}

// Writes the bank a preset at a time, so that the peak memory a run measures is the import's.
// The number of presets it holds, or 0 when it could not be written.
int writeSizedBank(BankKind kind, const juce::File& file)
{
    const std::string opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OrvaneQuellorVynBank name=\"Sized\" version=\"1.0.0\">\r\n";
    const std::string closing = "</OrvaneQuellorVynBank>\r\n";
    const auto room = expansionBytes - opening.size() - closing.size();
    const auto namedPreset = presetElementText(numberedName(0, 'a'), {}, {}).size();

    int presets = ovk::ui::maxPresetsPerExpansion;
    size_t textLength = (room / static_cast<size_t>(presets) - namedPreset) / 2;
    char filler = 'a';
    if (kind == BankKind::crafted)
    {
        textLength = presetTextLength;
        presets = static_cast<int>(room / (namedPreset + 2 * textLength));
        filler = '"';
    }

    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (! stream.openedOk())
        return 0;

    const std::string texts(textLength, filler);
    stream.write(opening.data(), opening.size());
    for (int index = 0; index < presets; ++index)
    {
        const auto preset = presetElementText(numberedName(index, filler), texts, texts);
        stream.write(preset.data(), preset.size());
    }
    stream.write(closing.data(), closing.size());
    stream.flush();
    return stream.getStatus().wasOk() ? presets : 0;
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

juce::int64 bytesInUserBank()
{
    juce::int64 bytes = 0;
    for (const auto& file : ovk::ui::listUserBankFiles())
        bytes += file.getSize();
    return bytes;
}

// Imports the bank into an emptied User Bank in every iteration, timing the import alone.
// The bytes the last import wrote; the benchmark reports an error when an import did not
// write every preset.
juce::int64 importIntoAnEmptyUserBank(benchmark::State& state, const juce::File& bank, int presets)
{
    juce::int64 written = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ovk::ui::deleteUserBankFiles();
        state.ResumeTiming();

        ovk::ui::importExpansionFrom(bank);

        state.PauseTiming();
        const auto imported = ovk::ui::listUserBankFiles().size();
        written = bytesInUserBank();
        state.ResumeTiming();
        if (imported != presets)
        {
            state.SkipWithError("the import did not write every preset");
            break;
        }
    }
    return written;
}

void BM_ExpansionImport(benchmark::State& state)
{
    const ScopedBenchmarkHome home;
    const auto bank = home.folder.getChildFile("Benchmark Expansion.vynb");
    if (! bank.replaceWithText(makeBankText()) || ovk::ui::getPresetsFolder() == juce::File())
    {
        state.SkipWithError("the bank could not be written");
        return;
    }

    importIntoAnEmptyUserBank(state, bank, importedPresetCount);
}

void BM_ExpansionImport16MiB(benchmark::State& state, BankKind kind)
{
    const ScopedBenchmarkHome home;
    const auto bank = home.folder.getChildFile("Sized.vynb");
    const auto presets = writeSizedBank(kind, bank);
    if (presets == 0 || ovk::ui::getPresetsFolder() == juce::File())
    {
        state.SkipWithError("the bank could not be written");
        return;
    }

    const auto written = importIntoAnEmptyUserBank(state, bank, presets);
    state.counters["presets"] = presets;
    state.counters["bankMiB"] = static_cast<double>(bank.getSize()) / static_cast<double>(1u << 20);
    state.counters["writtenMiB"] = static_cast<double>(written) / static_cast<double>(1u << 20);
}
} // namespace

BENCHMARK(BM_ExpansionImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExpansionImport16MiB, Ordinary, BankKind::ordinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExpansionImport16MiB, Crafted, BankKind::crafted)->Unit(benchmark::kMillisecond)->UseRealTime();
