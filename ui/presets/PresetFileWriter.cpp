// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileWriter.h"

#include "ui/presets/PresetFileNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ovk::ui
{
namespace
{
bool writeAll(int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write(descriptor, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Creates a new file of a short name of its own in the folder: the target's name may take
// nearly all of the 255 bytes a name may have, so no name made from it would fit.
int createTemporaryFile(const juce::File& folder, juce::File& temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporary = joinFileNameToFolder(folder, ".partial-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        if (temporary == juce::File())
            return -1;

        // The permissions the framework's file streams give a new file.
        const auto descriptor = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// The result of a sync. A file system that offers no sync at all refuses it with EINVAL or
// ENOTSUP (some FUSE, network and special file systems): nothing we could do would make the
// data more durable there, so that counts as done, for a file as for a folder. Any other
// failure (EIO, ENOSPC) means the data may never reach the disk.
bool syncSucceeded(int result) noexcept
{
    return result == 0 || errno == EINVAL || errno == ENOTSUP;
}

int openFolder(const juce::File& folder)
{
    return ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Makes the renames durable. They have already replaced their targets, so a folder that
// cannot be synced does not make the write a failure: there is nothing left to undo.
void syncFolder(const juce::File& folder)
{
    const auto descriptor = openFolder(folder);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Writes the text to a new temporary file in the folder, synced when asked, and closes it.
// The empty file when any of that fails; nothing is left behind then.
juce::File writeTemporaryFile(const juce::File& folder, const juce::MemoryBlock& text, bool sync)
{
    juce::File temporary;
    const auto descriptor = createTemporaryFile(folder, temporary);
    if (descriptor < 0)
        return {};

    const auto written = writeAll(descriptor, static_cast<const char*>(text.getData()), text.getSize())
                         && (! sync || syncSucceeded(::fsync(descriptor)));
    const auto closed = ::close(descriptor) == 0;
    if (written && closed)
        return temporary;

    ::unlink(temporary.getFullPathName().toRawUTF8());
    return {};
}

// rename replaces the target in one step; the target as a folder makes it fail, and the
// temporary file then goes.
bool renameOver(const juce::File& temporary, const juce::File& target)
{
    if (std::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink(temporary.getFullPathName().toRawUTF8());
    return false;
}

// Writes every file's data and metadata on the folder's file system to the disk in one call,
// whatever the number of files. A sync per file costs a journal commit each, which is what
// made an import of thousands of presets take minutes; sync() would flush every other file
// system as well.
bool syncFileSystemOf(const juce::File& folder)
{
    const auto descriptor = openFolder(folder);
    if (descriptor < 0)
        return false;
    const auto synced = syncSucceeded(::syncfs(descriptor));
    ::close(descriptor);
    return synced;
}
} // namespace

bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target)
{
    juce::MemoryOutputStream text;
    element.writeTo(text, juce::XmlElement::TextFormat());
    return writeFileReplacing(text.getMemoryBlock(), target);
}

bool writeFileReplacing(const juce::MemoryBlock& text, const juce::File& target)
{
    if (target == juce::File())
        return false;

    // The text reaches the disk before the rename makes it the target, so that after a power
    // cut the target holds the old text or the new one, never an empty file.
    const auto folder = target.getParentDirectory();
    const auto temporary = writeTemporaryFile(folder, text, true);
    if (temporary == juce::File() || ! renameOver(temporary, target))
        return false;

    syncFolder(folder);
    return true;
}

juce::Array<juce::File> writeFilesReplacing(const std::vector<FileReplacement>& files)
{
    if (files.empty())
        return {};

    const auto folder = files.front().target.getParentDirectory();
    std::vector<juce::File> temporaries;
    temporaries.reserve(files.size());
    const auto removeTemporaries = [&temporaries]
    {
        for (const auto& temporary : temporaries)
            ::unlink(temporary.getFullPathName().toRawUTF8());
    };

    for (const auto& file : files)
    {
        const auto temporary = file.target != juce::File() && file.target.getParentDirectory() == folder
                                   ? writeTemporaryFile(folder, file.text, false)
                                   : juce::File();
        if (temporary == juce::File())
        {
            removeTemporaries();
            return {};
        }
        temporaries.push_back(temporary);
    }

    // As for one file: every text is on the disk before any rename makes it a target.
    if (! syncFileSystemOf(folder))
    {
        removeTemporaries();
        return {};
    }

    juce::Array<juce::File> replaced;
    for (size_t i = 0; i < files.size(); ++i)
        if (renameOver(temporaries[i], files[i].target))
            replaced.add(files[i].target);

    syncFolder(folder);
    return replaced;
}
} // namespace ovk::ui
