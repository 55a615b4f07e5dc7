// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OutsideXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstddef>

namespace ovk::ui
{
// The tags of the preset and expansion files, current and older. Tags are compared as the
// framework compares them, ignoring case.
namespace presetTags
{
inline constexpr const char* preset = "OrvaneQuellorVynPreset";
inline constexpr const char* olderPreset = "OrvaneClubQuellorPreset";
inline constexpr const char* bank = "OrvaneQuellorVynBank";
inline constexpr const char* olderBank = "OrvaneClubQuellorBank";
inline constexpr const char* parameters = "PARAMETERS";
} // namespace presetTags

// The preset file's root attributes.
namespace presetAttributes
{
inline constexpr const char* name = "name";
inline constexpr const char* category = "category";
inline constexpr const char* type = "type";
inline constexpr const char* version = "version";
} // namespace presetAttributes

// Tags in preset and bank files match whatever their letter case. Elements come as the value
// trees the reader builds; an invalid tree has no tag.
bool hasTagIgnoringCase(const juce::ValueTree& element, const char* tag);
bool isPresetRoot(const juce::ValueTree& element);
bool isBankRoot(const juce::ValueTree& element);

// The attribute's value when the element has the attribute, even an empty one; the default
// only when it is missing.
juce::String readAttribute(const juce::ValueTree& element, const char* attribute, const juce::String& defaultValue);

// The version text this deliverable writes into its files.
juce::String getFileVersionText();

// The most bytes one character of a text takes in a file we write: the framework's writer
// makes a reference of every character beyond ASCII, and U+10FFFF's is the longest.
inline constexpr size_t maxEscapedCharacterBytes = sizeof("&#1114111;") - 1;

// What a preset's start tag holds besides its name, category and type, with room to spare:
// the tag, the attribute names and quotes, the indentation of wrapped lines and our version.
inline constexpr size_t presetStartTagAllowance = 1024;

// The most characters a preset's name, category and type may each have: far beyond any real
// name, and few enough that the three, each character escaped at its longest, keep the start
// tag within what the reader takes of one piece of markup, in a preset file and in an
// expansion alike. Every way in limits them: the save dialog's fields and what it prefills
// from a file, and the import's write-back.
inline constexpr int maxPresetTextLength = static_cast<int>(
    (std::min(OutsideXml::presetFile.maxMarkupBytes, OutsideXml::bankFile.maxMarkupBytes) - presetStartTagAllowance)
    / (3 * maxEscapedCharacterBytes));

// The text's first maxPresetTextLength characters.
juce::String limitPresetText(const juce::String& text);

// The text without the characters XML cannot hold (control characters other than tab, line
// feed and carriage return, lone surrogates, U+FFFE, U+FFFF and values above U+10FFFF, which
// a file name that is no UTF-8 decodes to). The framework writes them as character
// references that no conforming reader takes, so a name pasted with one would make a file
// that never loads again.
juce::String withoutCharactersXmlCannotHold(const juce::String& text);

// A preset: root "OrvaneQuellorVynPreset" with "name", "category", "type" and "version" (in
// that order, each without the characters XML cannot hold, the first three limited to
// maxPresetTextLength) around a deep copy of the parameter state tree.
juce::ValueTree createPresetTree(const juce::ValueTree& state,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type);
} // namespace ovk::ui
