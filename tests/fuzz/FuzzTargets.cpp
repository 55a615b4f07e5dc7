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
// or a state tree that holds anything but our parameters under our own names, which every
// later save would write back.
juce::String checkParameters(juce::AudioProcessorValueTreeState& apvts)
{
    const auto state = apvts.copyState();
    if (state.getType().toString() != "PARAMETERS")
        return "the state is called " + state.getType().toString();
    if (state.getNumProperties() != 0)
        return "the state holds attributes";
    if (state.getNumChildren() != apvts.processor.getParameters().size())
        return "the state holds " + juce::String(state.getNumChildren()) + " children";
    for (const auto& child : state)
        if (child.getType().toString() != "PARAM" || child.getNumProperties() != 2 || child.getNumChildren() != 0
            || apvts.getParameter(child.getProperty("id").toString()) == nullptr || ! child.hasProperty("value"))
            return "the state holds " + child.toXmlString(juce::XmlElement::TextFormat().singleLine());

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

// A state of ours is well under a kibibyte; a few times that is room for any parameter texts.
constexpr size_t maxSavedStateBytes = 4096;

std::vector<float> parameterValues(const juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<float> values;
    for (auto* parameter : apvts.processor.getParameters())
        values.push_back(apvts.getRawParameterValue(dynamic_cast<const juce::RangedAudioParameter*>(parameter)->paramID)->load());
    return values;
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

// An accepted state comes back from the processor's own save as a small state that it
// accepts again with the same values.
juce::String FuzzTargets::restoreHostState(const std::uint8_t* data, std::size_t size)
{
    processor.loadFactoryPreset(13);
    const auto before = processor.apvts.copyState().toXmlString();

    if (! processor.restoreState(data, static_cast<int>(size)))
        return processor.apvts.copyState().toXmlString() != before ? "a refused state changed the parameters" : juce::String();
    if (const auto problem = checkParameters(processor.apvts); problem.isNotEmpty())
        return problem;

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    if (saved.getSize() > maxSavedStateBytes)
        return "the accepted state saves as " + juce::String(saved.getSize()) + " bytes";

    const auto values = parameterValues(processor.apvts);
    processor.loadFactoryPreset(13);
    if (! processor.restoreState(saved.getData(), static_cast<int>(saved.getSize())))
        return "the saved state is refused";
    if (parameterValues(processor.apvts) != values)
        return "the saved state restores other values";
    return {};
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
