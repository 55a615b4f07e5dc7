// SPDX-License-Identifier: GPL-3.0-or-later
//
// What outside XML costs to parse, in ms, for texts crafted against the parser beside
// ordinary texts of the same shape and size:
//
// - Names/<kind>/Crafted: elements full of empty attributes whose names are all distinct and
//   come in descending order, the order in which a sorted pool of names must move every name
//   it holds for each new one. Names/<kind>/Ordinary: the same shape with the same few names
//   in every element. The kinds: a 4 MiB expansion, a 1 MiB preset file and a 1 MiB host
//   state. The parser refuses a text once it has met more distinct names that are none of
//   ours than it admits, and a preset or a host state of this shape holds more attributes
//   than it admits: the counter "accepted" says which were read.
// - OneTag/Expansion: a 16 MiB expansion whose single preset element carries two million
//   attributes in one start tag, which is refused.
// - Known/<kind>: a text made only of the elements and attributes the system knows, as many
//   as the kind's limits admit: the most tree a text can make us build. Known/Expansion reads
//   it whole, Known/ExpansionStreamed child by child.
//
// - SingleByte/<kind>/Crafted: a text that is no UTF-8, which is read as Windows-1252, whose
//   attribute values are all the byte 0x80, the euro sign, three bytes in UTF-8.
//   SingleByte/<kind>/Ordinary: the same text with an "e" for each such byte, UTF-8. The
//   kinds: a 16 MiB expansion read child by child as the import reads it, a 1 MiB preset file
//   read whole as a load reads it, and the same preset file read for its document element's
//   attributes alone, as the lists read it.
//
// Each case is meant to be measured in a fresh process as well (a filter naming one case,
// under /usr/bin/time -v for its peak memory): names stay in the process's pool between
// iterations unless the pool lets them go, which the loop asks of it outside the timing.
// The counters say how large the text is and whether it was accepted. The process holds the
// text once (in a buffer reserved for the kind's byte cap), and about 7 MB of its own.

#include "engine/OutsideXml.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace
{
using ovk::OutsideXml;

enum class Kind
{
    expansion,
    preset,
    hostState
};

constexpr size_t attributesPerElement = 16;
constexpr size_t nameLength = 16;

// The name of that index, all of one length so that names sort as their indices do.
std::string nameFor(size_t index)
{
    std::string name(nameLength, 'a');
    for (auto position = nameLength; position-- > 0 && index > 0; index /= 26)
        name[position] = static_cast<char>('a' + index % 26);
    return name;
}

std::string openingFor(Kind kind)
{
    switch (kind)
    {
        case Kind::expansion: return "<OrvaneQuellorVynBank name=\"B\"><OrvaneQuellorVynPreset name=\"P\"><PARAMETERS>";
        case Kind::preset: return "<OrvaneQuellorVynPreset name=\"P\"><PARAMETERS>";
        case Kind::hostState: return "<PARAMETERS>";
    }
    return {};
}

std::string closingFor(Kind kind)
{
    switch (kind)
    {
        case Kind::expansion: return "</PARAMETERS></OrvaneQuellorVynPreset></OrvaneQuellorVynBank>";
        case Kind::preset: return "</PARAMETERS></OrvaneQuellorVynPreset>";
        case Kind::hostState: return "</PARAMETERS>";
    }
    return {};
}

// "PARAM" elements of empty attributes filling the text to about its size; an expansion
// holds them in presets of sixty-four.
std::string makeNamesText(Kind kind, size_t bytes, bool distinctNames)
{
    const auto elementBytes = 8 + attributesPerElement * (nameLength + 4);
    const auto elements = (bytes - 200) / elementBytes * 31 / 32;
    const auto attributes = elements * attributesPerElement;
    constexpr size_t elementsPerPreset = 64;

    std::string text = openingFor(kind);
    text.reserve(bytes);
    for (size_t element = 0; element < elements; ++element)
    {
        if (kind == Kind::expansion && element > 0 && element % elementsPerPreset == 0)
            text += "</PARAMETERS></OrvaneQuellorVynPreset><OrvaneQuellorVynPreset name=\"P\"><PARAMETERS>";
        text += "<PARAM";
        for (size_t i = 0; i < attributesPerElement; ++i)
        {
            const auto index = distinctNames ? attributes - 1 - (element * attributesPerElement + i) : i;
            text += ' ';
            text += nameFor(index);
            text += "=\"\"";
        }
        text += "/>";
    }
    text += closingFor(kind);
    return text;
}

const OutsideXml::Limits& limitsFor(Kind kind)
{
    return kind == Kind::expansion ? OutsideXml::bankFile : (kind == Kind::preset ? OutsideXml::presetFile : OutsideXml::hostState);
}

// As many "PARAM" elements with an "id" and a "value" as the kind admits, within its byte cap;
// an expansion spreads them over presets of sixteen.
std::string makeKnownText(Kind kind)
{
    const auto& limits = limitsFor(kind);
    const std::string param = "<PARAM id=\"drive\" value=\"0.5\"/>";
    const std::string presetOpening = "<OrvaneQuellorVynPreset name=\"P\"><PARAMETERS>";
    const std::string presetClosing = "</PARAMETERS></OrvaneQuellorVynPreset>";
    const size_t paramsPerPreset = 16;

    // Two elements of each preset are not parameters; a few are left for the document's own.
    const auto elementsPerPreset = kind == Kind::expansion ? paramsPerPreset + 2 : 1;
    const auto bytesPerPreset = kind == Kind::expansion
                                    ? presetOpening.size() + presetClosing.size() + paramsPerPreset * param.size()
                                    : param.size();
    const auto groupsByElements = (limits.maxElements - 4) / elementsPerPreset;
    const auto groupsByBytes = (limits.maxBytes - 200) / bytesPerPreset;
    const auto groups = std::min(groupsByElements, groupsByBytes);

    std::string text = kind == Kind::expansion ? "<OrvaneQuellorVynBank name=\"B\">" : openingFor(kind);
    text.reserve(limits.maxBytes);
    for (size_t group = 0; group < groups; ++group)
    {
        if (kind != Kind::expansion)
        {
            text += param;
            continue;
        }
        text += presetOpening;
        for (size_t i = 0; i < paramsPerPreset; ++i)
            text += param;
        text += presetClosing;
    }
    text += kind == Kind::expansion ? "</OrvaneQuellorVynBank>" : closingFor(kind);
    return text;
}

// A 16 MiB expansion whose one preset element has distinct four-letter attributes.
std::string makeOneTagText()
{
    constexpr size_t bytes = 16u << 20;
    std::string text = "<OrvaneQuellorVynBank name=\"B\"><OrvaneQuellorVynPreset";
    text.reserve(bytes + 1);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string closing = "/></OrvaneQuellorVynBank>";
    for (size_t index = 0; text.size() + 8 + closing.size() <= bytes; ++index)
    {
        text += ' ';
        for (size_t i = 0, rest = index; i < 4; ++i, rest /= 52)
            text += letters[rest % 52];
        text += "=\"\"";
    }
    text += closing;
    return text;
}

// A text of presets whose attribute values are made of the filler byte, of about the kind's
// byte cap: an expansion of presets of fourteen parameters, or one preset of as many
// parameters as a preset admits.
std::string makeSingleByteText(Kind kind, char filler)
{
    const auto& limits = limitsFor(kind);
    const auto fill = [filler](size_t count) { return std::string(count, filler); };
    const auto param = [&](size_t idBytes) { return "<PARAM id=\"" + fill(idBytes) + "\" value=\"0.5\"/>"; };
    const auto presetOpening = "<OrvaneQuellorVynPreset name=\"" + fill(64) + "\" category=\"" + fill(16) + "\" type=\""
                               + fill(16) + "\" version=\"1.0.0\"><PARAMETERS>";
    const std::string presetClosing = "</PARAMETERS></OrvaneQuellorVynPreset>";

    std::string text;
    text.reserve(limits.maxBytes);
    if (kind == Kind::expansion)
    {
        std::string preset = presetOpening;
        for (int i = 0; i < 14; ++i)
            preset += param(40);
        preset += presetClosing;

        text = "<OrvaneQuellorVynBank name=\"" + fill(64) + "\" version=\"1.0.0\">";
        const std::string closing = "</OrvaneQuellorVynBank>";
        while (text.size() + preset.size() + closing.size() <= limits.maxBytes)
            text += preset;
        text += closing;
        return text;
    }

    text = presetOpening;
    const auto element = param(220);
    for (size_t elements = 2; elements < limits.maxElements && text.size() + element.size() + 200 <= limits.maxBytes; ++elements)
        text += element;
    text += presetClosing;
    return text;
}

juce::ValueTree parseAs(Kind kind, const std::string& text, bool streamed)
{
    if (kind == Kind::hostState)
        return OutsideXml::parseUtf8(text.data(), text.size(), OutsideXml::hostState);
    if (streamed)
        return OutsideXml::parseFileBytes(text.data(), text.size(), OutsideXml::bankFile,
                                          [](const juce::ValueTree& child)
                                          {
                                              benchmark::DoNotOptimize(child);
                                              return true;
                                          });
    return OutsideXml::parseFileBytes(text.data(), text.size(), limitsFor(kind));
}

void runParse(benchmark::State& state, Kind kind, const std::string& text, bool streamed = false)
{
    bool accepted = false;
    for (auto _ : state)
    {
        {
            const auto tree = parseAs(kind, text, streamed);
            accepted = tree.isValid();
            benchmark::DoNotOptimize(tree);
        }

        // The pool keeps names that nothing holds any longer until it next collects them, and
        // a name it holds costs nothing to make again: each parse starts from the same pool.
        state.PauseTiming();
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(text.size()) / static_cast<double>(1u << 20);
    state.counters["accepted"] = accepted ? 1.0 : 0.0;
}

size_t bytesOf(Kind kind)
{
    return kind == Kind::expansion ? 4u << 20 : 1u << 20;
}

void BM_Names(benchmark::State& state, Kind kind, bool distinctNames)
{
    const auto text = makeNamesText(kind, bytesOf(kind), distinctNames);
    runParse(state, kind, text);
}

void BM_OneTag(benchmark::State& state)
{
    const auto text = makeOneTagText();
    runParse(state, Kind::expansion, text);
}

// The expansion is read child by child, the preset whole or for its document element.
void BM_SingleByte(benchmark::State& state, Kind kind, bool documentElementOnly, bool crafted)
{
    const auto text = makeSingleByteText(kind, crafted ? '\x80' : 'e');
    if (! documentElementOnly)
    {
        runParse(state, kind, text, kind == Kind::expansion);
        return;
    }

    bool accepted = false;
    for (auto _ : state)
    {
        const auto tree = OutsideXml::parseFileBytes(text.data(), text.size(), limitsFor(kind), OutsideXml::Content::documentElement);
        accepted = tree.isValid();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["MiB"] = static_cast<double>(text.size()) / static_cast<double>(1u << 20);
    state.counters["accepted"] = accepted ? 1.0 : 0.0;
}

void BM_Known(benchmark::State& state, Kind kind, bool streamed)
{
    const auto text = makeKnownText(kind);
    runParse(state, kind, text, streamed);
}
} // namespace

BENCHMARK_CAPTURE(BM_Names, Expansion/Crafted, Kind::expansion, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Names, Expansion/Ordinary, Kind::expansion, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Names, Preset/Crafted, Kind::preset, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Names, Preset/Ordinary, Kind::preset, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Names, HostState/Crafted, Kind::hostState, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Names, HostState/Ordinary, Kind::hostState, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneTag)->Name("OneTag/Expansion")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Known, Expansion, Kind::expansion, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Known, ExpansionStreamed, Kind::expansion, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Known, Preset, Kind::preset, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Known, HostState, Kind::hostState, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, Expansion/Crafted, Kind::expansion, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, Expansion/Ordinary, Kind::expansion, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, Preset/Crafted, Kind::preset, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, Preset/Ordinary, Kind::preset, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, PresetList/Crafted, Kind::preset, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SingleByte, PresetList/Ordinary, Kind::preset, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
