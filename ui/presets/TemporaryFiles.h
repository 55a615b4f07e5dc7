// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

// The temporary files our writes go through before a rename makes them a target, and the
// calls that make files durable. A temporary file's name is short, so that it fits where the
// target's own name takes nearly all of the 255 bytes a name may have, hidden, without an
// extension we list, so that a write cut short never shows up as a preset or bank, and
// carries the time it was made.
namespace ovk::ui
{
// A new temporary file's name in the folder, not yet taken when it was made; the empty file
// when the folder is the empty file.
juce::File makeTemporaryFileName(const juce::File& folder);

// Writes the text to a new temporary file in the folder, synced to the disk when asked, and
// closes it. The empty file when any of that fails; nothing is left behind then.
juce::File writeTemporaryFile(const juce::File& folder, const juce::MemoryBlock& text, bool sync);

// How long a temporary file of ours may live before it counts as left by a write that was
// cut short: a save takes a moment and an import of a whole bank on a slow disk minutes, so
// an hour never takes one that another instance is still writing.
inline constexpr juce::int64 staleTemporaryFileSeconds = 60 * 60;

// Removes what writes cut short by a crash or a killed host left in the folder: regular files
// named as our temporary files are, made more than staleTemporaryFileSeconds ago (or as far
// in the future: a clock set back). The time comes from the name, so that another instance's
// write in progress, which made its files moments ago, keeps them, whatever times the file
// system shows (a hard link shows its original's). Files of the older name, without the
// time, are judged by their modification time, the only one those writes gave them. Nothing
// else is touched.
void removeStaleTemporaryFiles(const juce::File& folder);

// fsync of the file. A file system that offers no sync at all (EINVAL, ENOTSUP: some FUSE,
// network and special file systems) counts as done here and below: nothing we could do would
// make the data more durable there.
bool syncFile(const juce::File& file);

// syncfs of the folder's file system: every file's data and metadata on it in one call,
// whatever their number. sync() would flush every other file system as well.
bool syncFileSystemOf(const juce::File& folder);

// Makes the renames in the folder durable. Its result is not looked at: the renames have
// already replaced their targets, and there is nothing left to undo.
void syncFolder(const juce::File& folder);

// rename(2): replaces the target in one step.
bool renameFile(const juce::File& from, const juce::File& to);

// unlink(2), for the empty file nothing.
void removeFile(const juce::File& file);
} // namespace ovk::ui
