// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/ExpansionFiles.h"

#include "engine/OutsideXml.h"
#include "ui/presets/FileReplacementBatch.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"
#include "ui/presets/TemporaryFiles.h"

#include <functional>
#include <vector>

namespace ovk::ui
{
namespace
{
using Refusal = ExpansionOutcome::Refusal;

const juce::String expansionExtension { ".vynb" };
const juce::String unnamedPreset { "Imported Preset" };

// Takes each preset of a bank as the import writes it, in document order: the name its file
// is named by, and the file's text. False stops the reading: nothing is written then.
using PresetHandler = std::function<bool(const juce::String& name, const juce::MemoryBlock& text)>;

struct BankReading
{
    Refusal refusal = Refusal::none;
    // Preset elements met, and those handed on.
    int presetElements = 0;
    int presets = 0;
};

// The preset's texts as a save of them would write them: no longer than a preset's texts may
// be, so that the framework's escaping never takes the file's start tag past what the reader
// takes. Every other attribute stays as it stood.
void limitPresetTexts(juce::XmlElement& preset)
{
    for (const auto* attribute : { presetAttributes::name, presetAttributes::category, presetAttributes::type })
    {
        if (! preset.hasAttribute(attribute))
            continue;
        const auto text = preset.getStringAttribute(attribute);
        if (const auto limited = limitPresetText(text); limited.length() < text.length())
            preset.setAttribute(attribute, limited);
    }
}

// Takes one child of a bank as the import does; false refuses the bank.
bool takeBankChild(const juce::ValueTree& child, const PresetHandler& onPreset, BankReading& reading)
{
    if (! isPresetRoot(child))
        return true;

    // Stops the parse at once: a crafted bank of hundreds of thousands of presets costs no
    // more than one just over the count.
    if (++reading.presetElements > maxPresetsPerExpansion)
    {
        reading.refusal = Refusal::tooManyPresets;
        return false;
    }

    const auto xml = child.createXml();
    if (xml == nullptr)
        return true;
    limitPresetTexts(*xml);

    const auto text = toXmlText(*xml);
    if (! isPresetRoot(PresetFileReader::readDocumentElement(text.getData(), text.getSize(), PresetFileReader::Kind::preset)))
        return true;

    ++reading.presets;
    if (onPreset(xml->getStringAttribute(presetAttributes::name, unnamedPreset), text))
        return true;
    reading.refusal = Refusal::notWritten;
    return false;
}

// The import's acceptance, the same for a file's bytes and for the text an export is about to
// write. The whole document is read and checked before anything is decided, one child at a
// time, and each preset child is handed on as the text of the file it becomes, in document
// order, so that the memory it takes is the text and one preset rather than a tree or the
// texts of the whole bank. Children that are no presets are left out, and so are presets
// whose own file the preset reader would refuse: written, they would only list in the User
// Bank as presets that never load. What was handed on counts only when the document is
// accepted.
BankReading readBankForImport(const void* data, size_t numBytes, const PresetHandler& onPreset)
{
    BankReading reading;
    if (numBytes > OutsideXml::bankFile.maxBytes)
    {
        reading.refusal = Refusal::tooLarge;
        return reading;
    }

    const auto root = PresetFileReader::readBank(data,
                                                 numBytes,
                                                 [&](const juce::ValueTree& child)
                                                 { return takeBankChild(child, onPreset, reading); });

    if (reading.refusal == Refusal::tooManyPresets)
    {
        // The parse stopped at the first preset over the count. The count is told only of a
        // file that reads as a bank otherwise; any other file stays one that reads as none.
        if (! isBankRoot(PresetFileReader::readDocumentElement(data, numBytes, PresetFileReader::Kind::bank)))
            reading.refusal = Refusal::notABank;
    }
    else if (reading.refusal == Refusal::none && ! isBankRoot(root))
    {
        reading.refusal = Refusal::notABank;
    }
    return reading;
}

// The number of presets the import would take from the text, or a refusal.
BankReading countPresetsForImport(const juce::MemoryBlock& text)
{
    return readBankForImport(text.getData(), text.getSize(), [](const juce::String&, const juce::MemoryBlock&) { return true; });
}

// A preset of the User Bank as the export carries it, and the name the header's list shows
// it by, for a warning to name it.
struct ExportedPreset
{
    juce::ValueTree tree;
    juce::String shownName;
};

std::unique_ptr<juce::XmlElement> createBankXml(const juce::String& name, const std::vector<ExportedPreset>& presets)
{
    auto bank = std::make_unique<juce::XmlElement>(presetTags::bank);
    // The name comes from a file's name, which may hold what XML cannot.
    bank->setAttribute(presetAttributes::name, withoutCharactersXmlCannotHold(name));
    bank->setAttribute(presetAttributes::version, getFileVersionText());

    // Preset elements travel as the reader built them: their attributes in order and their
    // child elements; text between elements never made it into the tree.
    for (const auto& preset : presets)
        if (auto xml = preset.tree.createXml())
            bank->addChildElement(xml.release());

    return bank;
}

// The presets among the files, in their order; false as soon as there are more than one
// expansion carries (the rest are not read then).
bool readPresets(const juce::Array<juce::File>& files, std::vector<ExportedPreset>& presets)
{
    for (const auto& file : files)
    {
        const auto root = PresetFileReader::read(file, PresetFileReader::Kind::preset);
        if (! isPresetRoot(root))
            continue;
        if (presets.size() == static_cast<size_t>(maxPresetsPerExpansion))
            return false;

        const auto name = readAttribute(root, presetAttributes::name, {});
        presets.push_back({ root, name.isNotEmpty() ? name : file.getFileNameWithoutExtension() });
    }
    return true;
}

// The first preset that the import would not bring back even from a bank of its own; empty
// when each would travel alone and only all of them together are refused.
juce::String findPresetNotCarried(const juce::String& bankName, const std::vector<ExportedPreset>& presets)
{
    for (const auto& preset : presets)
    {
        const auto reading = countPresetsForImport(toXmlText(*createBankXml(bankName, { preset })));
        if (reading.refusal != Refusal::none || reading.presets != 1)
            return preset.shownName;
    }
    return {};
}
} // namespace

juce::File getExpansionFileForChoice(const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension(expansionExtension))
        return chosen;

    auto name = chosen.getFileName();
    if (const auto dot = name.lastIndexOfChar('.'); dot >= 0)
        name = name.substring(0, dot);

    return joinFileNameToFolder(chosen.getParentDirectory(), name + expansionExtension);
}

std::unique_ptr<juce::XmlElement> createExpansionXml(const juce::String& name,
                                                     const juce::Array<juce::File>& presetFiles)
{
    std::vector<ExportedPreset> presets;
    for (const auto& file : presetFiles)
        if (const auto root = PresetFileReader::read(file, PresetFileReader::Kind::preset); isPresetRoot(root))
            presets.push_back({ root, {} });
    return createBankXml(name, presets);
}

ExpansionOutcome exportUserBankTo(const juce::File& target)
{
    ExpansionOutcome outcome;
    std::vector<ExportedPreset> presets;
    if (! readPresets(listUserBankFiles(), presets))
    {
        outcome.refusal = Refusal::tooManyPresets;
        return outcome;
    }

    // The text is checked by the import's own acceptance, so that a file the export reports
    // written is one whose every preset comes back.
    const auto name = target.getFileNameWithoutExtension();
    const auto text = toXmlText(*createBankXml(name, presets));
    const auto reading = countPresetsForImport(text);

    if (reading.refusal == Refusal::tooLarge)
    {
        outcome.refusal = Refusal::tooLarge;
    }
    else if (reading.refusal != Refusal::none || static_cast<size_t>(reading.presets) != presets.size())
    {
        outcome.refusal = Refusal::presetNotCarried;
        outcome.presetName = findPresetNotCarried(name, presets);
    }
    else if (! writeFileReplacing(text, target))
    {
        outcome.refusal = Refusal::notWritten;
    }
    return outcome;
}

ExpansionOutcome importExpansionFrom(const juce::File& expansionFile)
{
    const auto folder = getPresetsFolder();
    removeStaleTemporaryFiles(folder);

    ExpansionOutcome outcome;
    juce::MemoryBlock bytes;
    if (! PresetFileReader::readBytes(expansionFile, PresetFileReader::Kind::bank, bytes))
    {
        outcome.refusal = Refusal::notABank;
        return outcome;
    }

    // Each preset goes to a temporary file as soon as it is read, named as a save of its name
    // would name it; the User Bank changes only once the whole bank is accepted, all of it or
    // nothing. A later preset of the same file name replaces an earlier one.
    FileReplacementBatch batch { folder };
    const auto reading = readBankForImport(bytes.getData(),
                                           bytes.getSize(),
                                           [&](const juce::String& name, const juce::MemoryBlock& text)
                                           { return batch.add(getPresetFileInFolder(folder, name), text); });

    outcome.refusal = reading.refusal;
    if (reading.refusal != Refusal::none || reading.presets == 0)
        return outcome;

    if (! batch.commit())
        outcome.refusal = Refusal::notWritten;
    else
        outcome.written = batch.getTargets();
    return outcome;
}

void deleteUserBankFiles()
{
    for (const auto& file : listUserBankFiles())
        file.deleteFile();
}
} // namespace ovk::ui
