// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileNames.h"

#include "ui/presets/PresetFolders.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace ovk::ui
{
juce::String makeSafeFileName(const juce::String& presetName)
{
    static const juce::String refused { "\\/:*?\"<>|" };

    auto safe = presetName;
    for (const auto character : refused)
        safe = safe.replaceCharacter(character, '_');

    safe = safe.trim();
    return safe.isEmpty() ? juce::String("Untitled") : safe;
}

namespace
{
const juce::String presetExtension { ".vynp" };

// The text's longest start that takes no more than maxBytes in UTF-8, cut between characters.
juce::String startWithinBytes(const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    const auto start = text.getCharPointer();
    auto end = start;
    while (! end.isEmpty())
    {
        auto next = end;
        ++next;
        if (static_cast<size_t>(next.getAddress() - start.getAddress()) > maxBytes)
            break;
        end = next;
    }
    return juce::String(start, end);
}

// What the folder's file system takes of one name, in bytes. Some take fewer than the usual
// 255 (an encrypted home folder, some network file systems); none is asked for more, so
// that a User Bank copied elsewhere keeps its names.
size_t maxFileNameBytesIn(const juce::File& folder)
{
    const auto reported = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return reported > 0 ? std::min(static_cast<size_t>(reported), static_cast<size_t>(NAME_MAX))
                        : static_cast<size_t>(NAME_MAX);
}
} // namespace

juce::String getPresetFileNameForName(const juce::String& presetName, size_t maxBytes)
{
    const auto safe = makeSafeFileName(presetName);
    const auto lastDot = safe.lastIndexOfChar('.');
    const auto base = lastDot >= 0 ? safe.substring(0, lastDot) : safe;

    const auto extensionBytes = presetExtension.getNumBytesAsUTF8();
    const auto baseBytes = maxBytes > extensionBytes ? maxBytes - extensionBytes : 0;
    if (base.getNumBytesAsUTF8() <= baseBytes)
        return base + presetExtension;
    return startWithinBytes(base, baseBytes).trimEnd() + presetExtension;
}

bool isDirectlyInside(const juce::File& file, const juce::File& folder)
{
    return folder != juce::File() && file != juce::File() && file.getParentDirectory() == folder;
}

juce::File joinFileNameToFolder(const juce::File& folder, const juce::String& fileName)
{
    // "." and ".." would name the folder itself or its parent, which a check of the parent's
    // path cannot tell from a file inside.
    if (folder == juce::File() || fileName.isEmpty() || fileName == "." || fileName == ".." || fileName.containsChar('/'))
        return {};

    const auto folderPath = folder.getFullPathName();
    const auto separator = folderPath.endsWithChar('/') ? juce::String() : juce::String("/");
    const juce::File file(folderPath + separator + fileName);

    return isDirectlyInside(file, folder) ? file : juce::File();
}

juce::File getPresetFileInFolder(const juce::File& folder, const juce::String& presetName)
{
    if (folder == juce::File())
        return {};
    return joinFileNameToFolder(folder, getPresetFileNameForName(presetName, maxFileNameBytesIn(folder)));
}

juce::File getPresetFileForName(const juce::String& presetName)
{
    return getPresetFileInFolder(getPresetsFolder(), presetName);
}
} // namespace ovk::ui
