// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/ExpansionFiles.h"

#include "engine/OutsideXml.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"

#include <vector>

namespace ovk::ui
{
namespace
{
using Refusal = ExpansionOutcome::Refusal;

const juce::String expansionExtension { ".vynb" };
const juce::String unnamedPreset { "Imported Preset" };

juce::MemoryBlock toText(const juce::XmlElement& element)
{
    juce::MemoryOutputStream text;
    element.writeTo(text, juce::XmlElement::TextFormat());
    return text.getMemoryBlock();
}

// A preset as the import writes it: the name its file is named by, and the file's text.
struct ImportedPreset
{
    juce::String name;
    juce::MemoryBlock text;
};

struct BankReading
{
    Refusal refusal = Refusal::none;
    std::vector<ImportedPreset> presets;
};

// Takes one child of a bank as the import does; false refuses the bank.
bool takeBankChild(const juce::ValueTree& child, int& presetElements, BankReading& reading)
{
    if (! isPresetRoot(child))
        return true;

    // Stops the parse at once: a crafted bank of hundreds of thousands of presets costs no
    // more than one just over the count.
    if (++presetElements > maxPresetsPerExpansion)
    {
        reading.refusal = Refusal::tooManyPresets;
        return false;
    }

    const auto xml = child.createXml();
    if (xml == nullptr)
        return true;

    auto text = toText(*xml);
    if (isPresetRoot(PresetFileReader::readDocumentElement(text.getData(), text.getSize(), PresetFileReader::Kind::preset)))
        reading.presets.push_back({ readAttribute(child, presetAttributes::name, unnamedPreset), std::move(text) });
    return true;
}

// The import's acceptance, the same for a file's bytes and for the text an export is about to
// write. The whole document is read and checked before anything is decided, one child at a
// time, so that the memory it takes is the text and what the import will write rather than a
// tree of the whole bank. Each preset child is taken, in document order, as the text of the
// file it becomes. Children that are no presets are left out, and so are presets whose own
// file the preset reader would refuse: written, they would only list in the User Bank as
// presets that never load. A refused document takes nothing.
BankReading readBankForImport(const void* data, size_t numBytes)
{
    BankReading reading;
    if (numBytes > OutsideXml::bankFile.maxBytes)
    {
        reading.refusal = Refusal::tooLarge;
        return reading;
    }

    int presetElements = 0;
    const auto root = PresetFileReader::readBank(data,
                                                 numBytes,
                                                 [&](const juce::ValueTree& child)
                                                 { return takeBankChild(child, presetElements, reading); });

    if (reading.refusal == Refusal::tooManyPresets)
    {
        // The parse stopped at the first preset over the count. The count is told only of a
        // file that reads as a bank otherwise; any other file stays one that reads as none.
        if (! isBankRoot(PresetFileReader::readDocumentElement(data, numBytes, PresetFileReader::Kind::bank)))
            reading.refusal = Refusal::notABank;
    }
    else if (! isBankRoot(root))
    {
        reading.refusal = Refusal::notABank;
    }

    if (reading.refusal != Refusal::none)
        reading.presets.clear();
    return reading;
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
        const auto text = toText(*createBankXml(bankName, { preset }));
        const auto reading = readBankForImport(text.getData(), text.getSize());
        if (reading.refusal != Refusal::none || reading.presets.size() != 1)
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
    const auto text = toText(*createBankXml(name, presets));
    const auto reading = readBankForImport(text.getData(), text.getSize());

    if (reading.refusal == Refusal::tooLarge)
    {
        outcome.refusal = Refusal::tooLarge;
    }
    else if (reading.refusal != Refusal::none || reading.presets.size() != presets.size())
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
    ExpansionOutcome outcome;
    BankReading reading;
    {
        // The file's bytes go before the presets are written.
        juce::MemoryBlock bytes;
        if (! PresetFileReader::readBytes(expansionFile, PresetFileReader::Kind::bank, bytes))
        {
            outcome.refusal = Refusal::notABank;
            return outcome;
        }
        reading = readBankForImport(bytes.getData(), bytes.getSize());
    }

    outcome.refusal = reading.refusal;
    if (reading.refusal != Refusal::none || reading.presets.empty())
        return outcome;

    const auto folder = getPresetsFolder();
    std::vector<FileReplacement> files;
    files.reserve(reading.presets.size());
    for (auto& preset : reading.presets)
        files.push_back({ getPresetFileInFolder(folder, preset.name), std::move(preset.text) });
    reading.presets.clear();

    // All of them or none: a failure before the renames leaves the User Bank as it was.
    outcome.written = writeFilesReplacing(files);
    if (outcome.written.isEmpty())
        outcome.refusal = Refusal::notWritten;
    return outcome;
}

void deleteUserBankFiles()
{
    for (const auto& file : listUserBankFiles())
        file.deleteFile();
}
} // namespace ovk::ui
