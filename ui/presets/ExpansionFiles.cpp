// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/ExpansionFiles.h"

#include "plugin/PluginIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovk::ui
{
namespace
{
const juce::Identifier bankTag { "OrvaneQuellorVynBank" };
const juce::String olderBankTag { "OrvaneClubQuellorBank" };
const juce::String presetTag { "OrvaneQuellorVynPreset" };
const juce::String olderPresetTag { "OrvaneClubQuellorPreset" };
const juce::String presetExtension { ".vynp" };
const juce::String expansionExtension { ".vynb" };
const juce::String unnamedPreset { "Imported Preset" };

constexpr juce::int64 presetSizeCap = 1 << 20;
constexpr juce::int64 bankSizeCap = 16 << 20;
constexpr int nestingCap = 32;

juce::String versionText()
{
    return PluginIdentity::deliverable() == PluginIdentity::Deliverable::clap ? "1.0.0"
                                                                              : "0.9.0 Public-Preview";
}

bool isPresetRoot(const juce::XmlElement& e)
{
    return e.hasTagName(presetTag) || e.hasTagName(olderPresetTag);
}

bool isBankRoot(const juce::XmlElement& e)
{
    return e.hasTagName(bankTag.toString()) || e.hasTagName(olderBankTag);
}

juce::File presetsFolder()
{
    auto base = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    if (base.isEmpty() || ! juce::File::isAbsolutePath(base))
        base = juce::SystemStats::getEnvironmentVariable("HOME", {}) + "/.config";
    const juce::File folder { base + "/Brennik/Orvane Series/Orvane Quellor Vyn/Presets" };
    folder.createDirectory();
    return folder;
}

juce::Array<juce::File> listUserBank()
{
    auto files = presetsFolder().findChildFiles(juce::File::findFiles, false, "*" + presetExtension);
    files.sort();
    return files;
}

juce::File presetFileForName(const juce::String& name)
{
    auto safe = name.replaceCharacters("\\/:*?\"<>|", "_________").trim();
    if (safe.isEmpty())
        safe = "Untitled";
    if (const auto dot = safe.lastIndexOfChar('.'); dot >= 0)
        safe = safe.substring(0, dot);
    return juce::File { presetsFolder().getFullPathName() + "/" + safe + presetExtension };
}

bool nestsTooDeep(const juce::String& text)
{
    int depth = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;
        auto next = p + 1;
        if (*next == '/')
            --depth;
        else if (*next != '?' && *next != '!' && ++depth > nestingCap)
            return true;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file, juce::int64 cap)
{
    if (! file.existsAsFile() || file.getSize() > cap)
        return {};
    const auto text = file.loadFileAsString();
    if (text.containsIgnoreCase("<!DOCTYPE") || text.containsIgnoreCase("<!ENTITY") || nestsTooDeep(text))
        return {};
    return juce::XmlDocument(text).getDocumentElement();
}

bool writeXml(const juce::XmlElement& xml, const juce::File& target)
{
    const juce::File temp { target.getParentDirectory().getFullPathName() + "/.writing-"
                            + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) };
    bool ok = false;
    {
        juce::FileOutputStream out { temp };
        if (out.openedOk())
        {
            xml.writeTo(out);
            out.flush();
            ok = out.getStatus().wasOk();
        }
    }
    ok = ok && temp.replaceFileIn(target);
    if (! ok)
        temp.deleteFile();
    return ok;
}

// A value tree keeps elements and attributes only; text between elements has no place in it.
juce::ValueTree treeWithoutText(const juce::XmlElement& xml)
{
    juce::ValueTree tree { xml.getTagName() };
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty(xml.getAttributeName(i), xml.getAttributeValue(i), nullptr);
    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild(treeWithoutText(*child), nullptr);
    return tree;
}
} // namespace

juce::File getExpansionFileForChoice(const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension(expansionExtension))
        return chosen;

    auto name = chosen.getFileName();
    if (const auto dot = name.lastIndexOfChar('.'); dot >= 0)
        name = name.substring(0, dot);

    return juce::File { chosen.getParentDirectory().getFullPathName() + "/" + name + expansionExtension };
}

std::unique_ptr<juce::XmlElement> createExpansionXml(const juce::String& name,
                                                     const juce::Array<juce::File>& presetFiles)
{
    juce::ValueTree bank { bankTag };
    bank.setProperty("name", name, nullptr);
    bank.setProperty("version", versionText(), nullptr);

    for (const auto& file : presetFiles)
        if (auto root = readXmlFile(file, presetSizeCap); root != nullptr && isPresetRoot(*root))
            bank.appendChild(treeWithoutText(*root), nullptr);

    return bank.createXml();
}

bool exportUserBankTo(const juce::File& target)
{
    const auto xml = createExpansionXml(target.getFileNameWithoutExtension(), listUserBank());
    return xml != nullptr && writeXml(*xml, target);
}

juce::Array<juce::File> importExpansionFrom(const juce::File& expansionFile)
{
    juce::Array<juce::File> written;
    const auto root = readXmlFile(expansionFile, bankSizeCap);
    if (root == nullptr || ! isBankRoot(*root))
        return written;

    for (auto* child : root->getChildIterator())
    {
        if (child->isTextElement() || ! isPresetRoot(*child))
            continue;

        const auto name = child->getStringAttribute("name", unnamedPreset);
        if (const auto xml = treeWithoutText(*child).createXml())
        {
            const auto file = presetFileForName(name);
            if (writeXml(*xml, file))
                written.add(file);
        }
    }
    return written;
}

void deleteUserBankFiles()
{
    for (const auto& file : listUserBank())
        file.deleteFile();
}
} // namespace ovk::ui
