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

// Makes the rename itself durable. It has already replaced the target, so a folder that
// cannot be synced (some file systems refuse) does not make the save a failure.
void syncFolder(const juce::File& folder)
{
    const auto descriptor = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}
} // namespace

bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target)
{
    if (target == juce::File())
        return false;

    juce::MemoryOutputStream text;
    element.writeTo(text, juce::XmlElement::TextFormat());

    const auto folder = target.getParentDirectory();
    juce::File temporary;
    const auto descriptor = createTemporaryFile(folder, temporary);
    if (descriptor < 0)
        return false;

    // The text reaches the disk before the rename makes it the target, so that after a power
    // cut the target holds the old text or the new one, never an empty file.
    const auto written = writeAll(descriptor, static_cast<const char*>(text.getData()), text.getDataSize())
                         && ::fsync(descriptor) == 0;
    const auto closed = ::close(descriptor) == 0;

    // rename replaces the target in one step; the target as a folder makes it fail.
    if (written && closed && std::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
    {
        syncFolder(folder);
        return true;
    }

    ::unlink(temporary.getFullPathName().toRawUTF8());
    return false;
}
} // namespace ovk::ui
