// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// A preset name made fit to be one file name: the nine characters that some file system
// refuses (backslash, slash, colon, asterisk, question mark, double quote, angle brackets,
// bar) become "_", white space is trimmed at both ends, and an empty result is "Untitled".
// Everything else, dots and a leading "~" included, stays as the user typed it.
juce::String makeSafeFileName(const juce::String& presetName);

// The preset file's name, as text: the safe name without everything from its last dot on,
// followed by ".vynp" ("Bass 1.2" gives "Bass 1.vynp", ".." gives "..vynp"). A name that
// would take more than maxBytes in UTF-8 is cut after its last whole character that fits
// before the extension, and white space the cut leaves at its end goes.
juce::String getPresetFileNameForName(const juce::String& presetName, size_t maxBytes);

// The file name joined to the folder as text, never resolved: the framework's child-file
// lookup reads a name starting with "~" as a path of its own. The empty file when the folder
// is the empty file, or when the result would not lie directly inside the folder.
juce::File joinFileNameToFolder(const juce::File& folder, const juce::String& fileName);

// Whether the file lies directly inside the folder (compared as paths, not resolved).
bool isDirectlyInside(const juce::File& file, const juce::File& folder);

// The file in the folder under which a preset of that display name is stored, its name no
// longer than the folder's file system allows (and 255 bytes at most); the empty file when
// the folder is the empty file. The save and the import name every file by it.
juce::File getPresetFileInFolder(const juce::File& folder, const juce::String& presetName);

// getPresetFileInFolder for the Presets folder; the empty file when there is no Presets
// folder.
juce::File getPresetFileForName(const juce::String& presetName);
} // namespace ovk::ui
