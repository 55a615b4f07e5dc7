// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace ovk::ui
{
// The most files a batch makes durable one fsync at a time; more take one syncfs of the
// folder's file system. A syncfs also waits for every other program's unwritten data there
// (a host recording to the same disk), which an fsync of our own file does not. Measured on
// an ext4 disk: an fsync about 4 ms, a syncfs 10 to 70 ms, but 0.8 s behind 1.5 GB of
// another program's. 64 fsyncs (0.27 s) stay well below that; beyond them the syncfs, which
// does not grow with the count, is the cheaper.
inline constexpr size_t maxFilesSyncedOneByOne = 64;

// Replaces many files of one folder as one operation. Each text goes to a temporary file of
// its own (ui/presets/TemporaryFiles.h) as it is added; nothing the user sees changes until
// commit, which makes them all durable, renames each over its target and syncs the folder
// once. When anything fails, the folder is left as it was: a batch that is not committed, or
// whose commit fails before the renames, removes its temporary files; a rename that fails (an
// I/O error, a disk removed) takes back the renames made before it (see commit).
class FileReplacementBatch
{
public:
    explicit FileReplacementBatch(const juce::File& folder);
    ~FileReplacementBatch();

    FileReplacementBatch(const FileReplacementBatch&) = delete;
    FileReplacementBatch& operator=(const FileReplacementBatch&) = delete;

    // Writes the text to a temporary file for the target, which must lie directly in the
    // folder and be no folder itself. A later text for the same target replaces the earlier
    // one now, so that the renames never meet it. False when the text cannot be written; the
    // batch has then failed whole and its temporary files are gone.
    bool add(const juce::File& target, const juce::MemoryBlock& text);

    // Makes every text durable, then renames each over its target in the order added. True
    // when every target was replaced; false when none was, as far as the file system allows:
    // a target that did not exist is removed again, and one that did is given back its
    // earlier file, which a hard link kept under a temporary name until the renames were done.
    // A file system without hard links keeps no such copy: a target it had replaced keeps the
    // new file.
    bool commit();

    // The targets, each once, in the order of the texts that stand for them.
    juce::Array<juce::File> getTargets() const;

private:
    struct Entry
    {
        juce::File target;
        juce::File temporary;
        juce::File backup;
        bool targetExisted = false;
        bool renamed = false;
        // A later text for the same target stands for it instead.
        bool superseded = false;
    };

    bool makeDurable() const;
    bool keepEarlierFiles();
    void takeBackRenames();
    void removeTemporaryFiles();

    juce::File folder;
    std::vector<Entry> entries;
    std::map<juce::String, size_t> entryOfTarget;
    bool failed = false;
    bool committed = false;
};
} // namespace ovk::ui
