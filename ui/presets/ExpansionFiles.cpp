// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/ExpansionFiles.h"

#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovk::ui
{
namespace
{
const juce::String expansionExtension { ".vynb" };
const juce::String unnamedPreset { "Imported Preset" };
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
    juce::ValueTree bank { presetTags::bank };
    // The name comes from a file's name, which may hold what XML cannot.
    bank.setProperty(presetAttributes::name, withoutCharactersXmlCannotHold(name), nullptr);
    bank.setProperty(presetAttributes::version, getFileVersionText(), nullptr);

    // Preset elements travel as the reader built them: their attributes in order and their
    // child elements; text between elements never made it into the tree.
    for (const auto& file : presetFiles)
        if (const auto root = PresetFileReader::read(file, PresetFileReader::Kind::preset); isPresetRoot(root))
            bank.appendChild(root, nullptr);

    return bank.createXml();
}

bool exportUserBankTo(const juce::File& target)
{
    const auto xml = createExpansionXml(target.getFileNameWithoutExtension(), listUserBankFiles());
    return xml != nullptr && writeXmlFileReplacing(*xml, target);
}

juce::Array<juce::File> importExpansionFrom(const juce::File& expansionFile)
{
    juce::Array<juce::File> written;
    const auto root = PresetFileReader::read(expansionFile, PresetFileReader::Kind::bank);
    if (! isBankRoot(root))
        return written;

    for (const auto& child : root)
    {
        if (! isPresetRoot(child))
            continue;

        const auto name = readAttribute(child, presetAttributes::name, unnamedPreset);
        if (const auto xml = child.createXml())
        {
            const auto file = getPresetFileForName(name);
            if (writeXmlFileReplacing(*xml, file))
                written.add(file);
        }
    }
    return written;
}

void deleteUserBankFiles()
{
    for (const auto& file : listUserBankFiles())
        file.deleteFile();
}
} // namespace ovk::ui
