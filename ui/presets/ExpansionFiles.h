// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Expansion files (".vynb"): one XML document that bundles the presets of the User Bank.
// These are the file operations behind the header menu's expansion commands; the header
// adds the choosers and questions around them. All of them run on the message thread.
namespace ovk::ui
{
// The file an export writes when the user chose `chosen`: the chosen file itself when its
// extension is already ".vynb" in any letter case, else the same name in the same folder
// with everything from its last dot on replaced by ".vynb" (a name without a dot gets
// ".vynb" appended). The name is joined to the folder as text, so a name such as "~x" stays
// in the chosen folder. The empty file gives the empty file.
juce::File getExpansionFileForChoice(const juce::File& chosen);

// The expansion document: a root "OrvaneQuellorVynBank" with "name" and the deliverable's
// version text, and as its children the root element of every given file that is a preset
// (current or older tag), with its own tag, attributes and children, in the given order.
// Files that cannot be read or hold something else are left out.
std::unique_ptr<juce::XmlElement> createExpansionXml(const juce::String& name,
                                                     const juce::Array<juce::File>& presetFiles);

// Writes the whole User Bank into `target` (taken as it is; see getExpansionFileForChoice),
// the "name" attribute being the target's name without its extension. Returns false when
// the file could not be written; `target` is then as it was and nothing else is left behind.
bool exportUserBankTo(const juce::File& target);

// Writes every preset element of the expansion file into the User Bank as a preset file of
// its own, named by the element's "name" attribute ("Imported Preset" when it has none) and
// replacing a file of that name without a question. A file that is not a readable bank
// writes nothing. Returns the preset files written, in document order.
juce::Array<juce::File> importExpansionFrom(const juce::File& expansionFile);

// Deletes every preset file of the User Bank: the ".vynp" files directly in the Presets
// folder. Sub-folders, other files and the files that symbolic links point to stay.
void deleteUserBankFiles();
} // namespace ovk::ui
