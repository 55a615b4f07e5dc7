// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzTargets.h"

#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"
#include "ui/presets/SavePresetDialog.h"

#include <cmath>

namespace ovk::fuzz
{
namespace
{
constexpr int userBankId = 2;

// What no input may leave behind: a parameter that is not finite or lies outside its range,
// or a state that is no longer called as ours is.
juce::String checkParameters(const juce::AudioProcessorValueTreeState& apvts)
{
    if (apvts.state.getType().toString() != "PARAMETERS")
        return "the state is called " + apvts.state.getType().toString();

    for (auto* parameter : apvts.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter);
        const auto plain = apvts.getRawParameterValue(ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite(plain) || plain < range.start || plain > range.end)
            return ranged->paramID + " holds " + juce::String(plain);
    }
    return {};
}

void writeBytes(const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.replaceWithData(data, size);
}

juce::File scratchFolder()
{
    return ui::getProductDataFolder().getChildFile("Fuzz");
}
} // namespace

FuzzTargets::FuzzTargets() : factoryPresets(makeFactoryPresets())
{
    header = std::make_unique<ui::HeaderBar>(host.apvts, &factoryPresets, [](int) {}, [] {}, [] {}, [] {});
    ui::getPresetsFolder().createDirectory();
    scratchFolder().createDirectory();
}

FuzzTargets::~FuzzTargets() = default;

juce::String FuzzTargets::restoreHostState(const std::uint8_t* data, std::size_t size)
{
    processor.loadFactoryPreset(13);
    const auto before = processor.apvts.copyState().toXmlString();

    if (! processor.restoreState(data, static_cast<int>(size)) && processor.apvts.copyState().toXmlString() != before)
        return "a refused state changed the parameters";
    return checkParameters(processor.apvts);
}

juce::String FuzzTargets::readPresetFile(const std::uint8_t* data, std::size_t size)
{
    ui::deleteUserBankFiles();
    const auto file = ui::getPresetsFolder().getChildFile("Fuzzed.vynp");
    writeBytes(file, data, size);

    header->loadPresetFile(file);
    if (const auto problem = checkParameters(host.apvts); problem.isNotEmpty())
        return problem;

    // Whatever the save dialog offers from the file, saved as it stands, reads back.
    const auto fields = ui::getConfirmedSaveFields(ui::getSaveDialogPrefill(userBankId, 0, "box", nullptr, { file }));
    const auto saved = ui::createPresetTree(juce::ValueTree("PARAMETERS"), fields.name, fields.category, fields.type).createXml();
    const auto text = ui::toXmlText(*saved);
    if (! ui::isPresetRoot(ui::PresetFileReader::readDocumentElement(text.getData(), text.getSize(), ui::PresetFileReader::Kind::preset)))
        return "the save dialog offers texts whose save does not read back";
    return readUserBank();
}

juce::String FuzzTargets::importExpansionFile(const std::uint8_t* data, std::size_t size)
{
    ui::deleteUserBankFiles();
    const auto file = scratchFolder().getChildFile("Fuzzed.vynb");
    writeBytes(file, data, size);

    const auto outcome = ui::importExpansionFrom(file);
    if (! outcome.succeeded() && ! ui::listUserBankFiles().isEmpty())
        return "a refused import wrote presets";

    for (const auto& preset : outcome.written)
    {
        if (! ui::isDirectlyInside(preset, ui::getPresetsFolder()))
            return "the import wrote " + preset.getFullPathName();
        if (! ui::isPresetRoot(ui::PresetFileReader::read(preset, ui::PresetFileReader::Kind::preset)))
            return "the import wrote " + preset.getFileName() + ", which does not read as a preset";
    }

    return readUserBank();
}

// Lists, browses and exports the User Bank, and reads the export back: every file that reads
// as a preset must come out of the export again, unless the export refused to write a bank
// the import would not take whole (a preset nested to a preset file's depth, for one).
juce::String FuzzTargets::readUserBank()
{
    int expectedPresets = 0;
    for (const auto& file : ui::listUserBankFiles())
        if (ui::isPresetRoot(ui::PresetFileReader::read(file, ui::PresetFileReader::Kind::preset)))
            ++expectedPresets;

    header->bankBox.setSelectedId(1, juce::sendNotificationSync);
    header->bankBox.setSelectedId(userBankId, juce::sendNotificationSync);
    (void) ui::makeBrowserItems(&factoryPresets, ui::listUserBankFiles());

    const auto bank = scratchFolder().getChildFile("Export.vynb");
    bank.deleteFile();
    const auto outcome = ui::exportUserBankTo(bank);
    if (outcome.refusal == ui::ExpansionOutcome::Refusal::notWritten)
        return "the export failed";
    if (! outcome.succeeded())
        return bank.exists() ? "a refused export left a file" : juce::String();

    const auto exported = ui::PresetFileReader::read(bank, ui::PresetFileReader::Kind::bank);
    if (! ui::isBankRoot(exported))
        return "the export does not read back";
    if (exported.getNumChildren() != expectedPresets)
        return "the export holds " + juce::String(exported.getNumChildren()) + " presets, not "
               + juce::String(expectedPresets);
    return {};
}
} // namespace ovk::fuzz
