// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/FileReplacementBatch.h"

#include "ui/presets/PresetFileNames.h"
#include "ui/presets/TemporaryFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace ovk::ui
{
namespace
{
// The kind of what the path names, without following a symbolic link; nothing when there is
// nothing there. False when the file system cannot tell.
bool lookUp(const juce::File& file, std::optional<mode_t>& kind)
{
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        kind = info.st_mode & S_IFMT;
        return true;
    }
    kind.reset();
    return errno == ENOENT;
}

// Errors of link() that say the file system keeps no second name for this file: it has no
// hard links (FAT), refuses them for a file of another owner, or the file has as many as it
// takes.
bool hardLinksUnavailable(int error) noexcept
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}
} // namespace

FileReplacementBatch::FileReplacementBatch(const juce::File& folderToWrite) : folder(folderToWrite) {}

FileReplacementBatch::~FileReplacementBatch()
{
    if (! committed)
        removeTemporaryFiles();
}

bool FileReplacementBatch::add(const juce::File& target, const juce::MemoryBlock& text)
{
    if (failed || committed)
        return false;

    std::optional<mode_t> kind;
    const auto temporary = isDirectlyInside(target, folder) && lookUp(target, kind) && kind != S_IFDIR
                               ? writeTemporaryFile(folder, text, false)
                               : juce::File();
    if (temporary == juce::File())
    {
        failed = true;
        removeTemporaryFiles();
        return false;
    }

    const auto key = target.getFullPathName();
    if (const auto earlier = entryOfTarget.find(key); earlier != entryOfTarget.end())
    {
        auto& replaced = entries[earlier->second];
        removeFile(replaced.temporary);
        replaced.superseded = true;
    }
    entryOfTarget[key] = entries.size();
    entries.push_back({ target, temporary, {}, false, false, false });
    return true;
}

bool FileReplacementBatch::makeDurable() const
{
    if (entryOfTarget.size() > maxFilesSyncedOneByOne)
        return syncFileSystemOf(folder);

    for (const auto& entry : entries)
        if (! entry.superseded && ! syncFile(entry.temporary))
            return false;
    return true;
}

bool FileReplacementBatch::keepEarlierFiles()
{
    for (auto& entry : entries)
    {
        if (entry.superseded)
            continue;

        std::optional<mode_t> kind;
        if (! lookUp(entry.target, kind))
            return false;
        entry.targetExisted = kind.has_value();
        if (! entry.targetExisted)
            continue;

        for (int attempt = 0; attempt < 16; ++attempt)
        {
            const auto backup = makeTemporaryFileName(folder);
            if (backup == juce::File())
                return false;
            if (::link(entry.target.getFullPathName().toRawUTF8(), backup.getFullPathName().toRawUTF8()) == 0)
            {
                entry.backup = backup;
                break;
            }
            if (hardLinksUnavailable(errno))
                break;
            if (errno != EEXIST)
                return false;
        }
    }
    return true;
}

bool FileReplacementBatch::commit()
{
    if (failed || committed)
        return false;

    // Every text is on the disk before any rename makes it a target, and every earlier file
    // has a second name before any rename replaces it.
    if (! makeDurable() || ! keepEarlierFiles())
    {
        failed = true;
        removeTemporaryFiles();
        return false;
    }

    for (auto& entry : entries)
    {
        if (entry.superseded)
            continue;
        if (! renameFile(entry.temporary, entry.target))
        {
            failed = true;
            takeBackRenames();
            removeTemporaryFiles();
            syncFolder(folder);
            return false;
        }
        entry.renamed = true;
    }

    committed = true;
    for (const auto& entry : entries)
        removeFile(entry.backup);
    syncFolder(folder);
    return true;
}

void FileReplacementBatch::takeBackRenames()
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (! entry->renamed)
            continue;

        if (entry->backup != juce::File())
        {
            if (renameFile(entry->backup, entry->target))
                entry->backup = juce::File();
        }
        else if (! entry->targetExisted)
        {
            removeFile(entry->target);
        }
    }
}

void FileReplacementBatch::removeTemporaryFiles()
{
    for (auto& entry : entries)
    {
        // A backup still there after its target was renamed over holds the only copy of the
        // earlier file, which the rename back could not restore; it goes once it is stale.
        if (entry.renamed || entry.superseded)
            continue;
        removeFile(entry.temporary);
        removeFile(entry.backup);
        entry.backup = juce::File();
    }
}

juce::Array<juce::File> FileReplacementBatch::getTargets() const
{
    juce::Array<juce::File> targets;
    for (const auto& entry : entries)
        if (! entry.superseded)
            targets.add(entry.target);
    return targets;
}
} // namespace ovk::ui
