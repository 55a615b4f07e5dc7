// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Expansion files (".vynb"): one XML document that bundles the presets of the User Bank.
// These are the file operations behind the header menu's expansion commands; the header
// adds the choosers, questions and warnings around them. All of them run on the message
// thread.
namespace ovk::ui
{
// The most presets one expansion carries, far beyond any real bank. The import writes each
// preset as a file of its own while the editor waits; a crafted bank of hundreds of
// thousands would hold it for minutes and bury the User Bank. An export never writes a bank
// the import refuses, so the User Bank exports no more either.
inline constexpr int maxPresetsPerExpansion = 10000;

// What became of an export or an import.
struct ExpansionOutcome
{
    enum class Refusal
    {
        none,
        // The import's file is missing, not a regular file, beyond the byte cap, not XML, not
        // a bank, or beyond the parser's limits: it reads as no bank at all.
        notABank,
        // More presets than maxPresetsPerExpansion.
        tooManyPresets,
        // An export's text would be more than the import reads.
        tooLarge,
        // An export holds a preset that the import would not bring back, named by presetName
        // when that preset alone is the cause.
        presetNotCarried,
        // The export's file or the import's presets could not be written; nothing was.
        notWritten
    };

    Refusal refusal = Refusal::none;
    juce::String presetName;
    // The import's preset files written, in document order.
    juce::Array<juce::File> written;

    bool succeeded() const noexcept { return refusal == Refusal::none; }
};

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
// the "name" attribute being the target's name without its extension. The text is first put
// through the import's own acceptance: a bank the import would refuse, or one of whose
// presets it would not bring back, is not written (tooManyPresets, tooLarge,
// presetNotCarried). Whenever the outcome is a refusal, `target` is as it was and nothing
// else is left behind.
ExpansionOutcome exportUserBankTo(const juce::File& target);

// Writes every preset element of the expansion file into the User Bank as a preset file of
// its own, named as a save of its "name" attribute would name it ("Imported Preset" when it
// has none) and replacing a file of that name without a question; of presets named alike,
// the later one stands. Name, category and type longer than a preset's texts may be are
// shortened to that length; everything else of the element stays as it stood. The file is
// read and checked whole before anything is written: a file that is no readable bank
// (notABank) or holds more than maxPresetsPerExpansion presets (tooManyPresets) writes
// nothing, and neither does a failure to write (notWritten), which leaves the User Bank as it
// was as far as the file system allows (FileReplacementBatch). Children that are no presets
// are skipped, and so are presets whose own file the preset reader would refuse (too large or
// with too many elements on their own), which would only list as presets that never load.
// Temporary files that interrupted writes left in the Presets folder are removed first.
ExpansionOutcome importExpansionFrom(const juce::File& expansionFile);

// Deletes every preset file of the User Bank: the ".vynp" files directly in the Presets
// folder. Sub-folders, other files and the files that symbolic links point to stay.
void deleteUserBankFiles();
} // namespace ovk::ui
