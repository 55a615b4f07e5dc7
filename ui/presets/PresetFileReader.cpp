// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileReader.h"

#include "engine/OutsideXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ovk::ui
{
namespace
{
// Closes the descriptor on every path out.
struct FileDescriptor
{
    explicit FileDescriptor(int descriptor) noexcept : fd(descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd;
};

// The file's bytes when it is a regular file no larger than the cap; false otherwise.
bool readRegularFile(const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& contents)
{
    contents.reset();

    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    // Non-blocking, so that opening a FIFO never waits for a writer; the type is checked
    // on the open descriptor, so a file swapped after a check by name cannot slip through.
    FileDescriptor descriptor { ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    if (descriptor.fd < 0)
        return false;

    struct stat info {};
    if (::fstat(descriptor.fd, &info) != 0 || ! S_ISREG(info.st_mode) || info.st_size > maxSize)
        return false;

    // The size may change while we read: read up to one byte past the cap to notice growth.
    const auto capacity = static_cast<size_t>(maxSize) + 1;
    contents.setSize(static_cast<size_t>(info.st_size) + 1, false);
    size_t total = 0;

    for (;;)
    {
        if (total == contents.getSize())
        {
            if (contents.getSize() >= capacity)
                return false;
            contents.setSize(juce::jmin(capacity, contents.getSize() * 2 + 1), false);
        }

        const auto got = ::read(descriptor.fd, static_cast<char*>(contents.getData()) + total, contents.getSize() - total);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }

    if (total > static_cast<size_t>(maxSize))
        return false;

    contents.setSize(total, false);
    return true;
}

const OutsideXml::Limits& limitsOf(PresetFileReader::Kind kind)
{
    return kind == PresetFileReader::Kind::bank ? OutsideXml::bankFile : OutsideXml::presetFile;
}

juce::ValueTree readFile(const juce::File& file, PresetFileReader::Kind kind, OutsideXml::Content content)
{
    juce::MemoryBlock contents;
    if (! PresetFileReader::readBytes(file, kind, contents))
        return {};
    return OutsideXml::parseFileBytes(contents.getData(), contents.getSize(), limitsOf(kind), content);
}
} // namespace

juce::ValueTree PresetFileReader::read(const juce::File& file, Kind kind)
{
    return readFile(file, kind, OutsideXml::Content::wholeTree);
}

juce::ValueTree PresetFileReader::readDocumentElement(const juce::File& file)
{
    return readFile(file, Kind::preset, OutsideXml::Content::documentElement);
}

bool PresetFileReader::readBytes(const juce::File& file, Kind kind, juce::MemoryBlock& bytes)
{
    return readRegularFile(file, static_cast<juce::int64>(limitsOf(kind).maxBytes), bytes);
}

juce::ValueTree PresetFileReader::readDocumentElement(const void* data, size_t numBytes, Kind kind)
{
    return OutsideXml::parseFileBytes(data, numBytes, limitsOf(kind), OutsideXml::Content::documentElement);
}

juce::ValueTree PresetFileReader::readBank(const void* data, size_t numBytes, const OutsideXml::ChildHandler& onChild)
{
    return OutsideXml::parseFileBytes(data, numBytes, OutsideXml::bankFile, onChild);
}
} // namespace ovk::ui
