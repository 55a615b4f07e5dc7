// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

// The text without the characters XML cannot hold (control characters other than tab, line
// feed and carriage return, lone surrogates, U+FFFE, U+FFFF and values above U+10FFFF, which
// a file name that is no UTF-8 decodes to). The framework writes them as character
// references that no conforming reader takes, so a name pasted with one would make a file
// that never loads again.
juce::String withoutCharactersXmlCannotHold(const juce::String& text);

// A preset: root "OrvaneQuellorVynPreset" with "name", "category", "type" and "version" (in
// that order, each without the characters XML cannot hold) around a deep copy of the
// parameter state tree.
juce::ValueTree createPresetTree(const juce::ValueTree& state,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type);
} // namespace ovk::ui
