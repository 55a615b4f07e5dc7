// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileNames.h"

#include "ui/presets/PresetFolders.h"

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

juce::String getPresetFileNameForName(const juce::String& presetName)
{
    const auto safe = makeSafeFileName(presetName);
    const auto lastDot = safe.lastIndexOfChar('.');
    return (lastDot >= 0 ? safe.substring(0, lastDot) : safe) + ".vynp";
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

juce::File getPresetFileForName(const juce::String& presetName)
{
    return joinFileNameToFolder(getPresetsFolder(), getPresetFileNameForName(presetName));
}
} // namespace ovk::ui
