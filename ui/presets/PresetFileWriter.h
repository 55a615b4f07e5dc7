// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ovk::ui
{
// Writes the element in the framework's default XML text format to a temporary file beside
// the target, syncs it to the disk and renames it over the target, then syncs the folder:
// an existing file is replaced whole or not at all, also across a power cut. The temporary
// file has a short name of its own that starts with a dot and does not end in an extension
// we list, so a write cut short by a crash never shows up as a preset or bank. False when
// any step before the rename fails; the target is then unchanged and the temporary file
// removed.
bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target);

// The same for text already made.
bool writeFileReplacing(const juce::MemoryBlock& text, const juce::File& target);

// A file's whole new text and the file it replaces.
struct FileReplacement
{
    juce::File target;
    juce::MemoryBlock text;
};

// Replaces many files of one folder as one operation, at the cost of one sync instead of two
// per file: every text goes to a temporary file of its own, one sync of the folder's file
// system makes them all durable, then each is renamed over its target in the given order (a
// later text for the same target replaces an earlier one) and the folder is synced once.
// When any step before the renames fails, every temporary file is removed and no target
// changes. A rename that fails (the target is a folder, or a name too long for the file
// system) leaves that target as it was and removes its temporary file; the others go on.
// Returns the targets replaced, in the given order. Every target must lie in the folder of
// the first; otherwise nothing is written.
juce::Array<juce::File> writeFilesReplacing(const std::vector<FileReplacement>& files);
} // namespace ovk::ui
