// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Whether a save reaches the disk shows only after a power cut, and a disk that fails in the
// middle of a write cannot be had on demand. This executable's own fsync, syncfs, write and
// rename take the C library's place: while a test records, they note each call by path, and
// may fail as a failing disk would.
namespace ovk::test::fileSystemCalls
{
// What fails while a test records. Counts start from 1; 0 means none.
struct Failure
{
    // The error every fsync and syncfs fails with; 0: they do their work.
    int syncError = 0;
    // Which write to a temporary file of ours fails as on a full disk.
    int failingTemporaryWrite = 0;
    // Which rename fails with an I/O error.
    int failingRename = 0;
};

// Runs the action with the calls noted and the failures made; the calls it made, in order:
// "fsync <path>", "syncfs <path>", "rename <from> <to>".
std::vector<juce::String> record(const std::function<void()>& action, Failure failure = {});
} // namespace ovk::test::fileSystemCalls
