// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/TemporaryFiles.h"

#include "ui/presets/PresetFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

namespace ovk::ui
{
namespace
{
// The prefix, then the second the file was made and a random number, each as sixteen
// hexadecimal digits. Older writes named theirs by the prefix and the random number alone.
const juce::String temporaryPrefix { ".partial-" };
// Sixteen hexadecimal digits hold any 64-bit value, so with padding every time and random field
// has the same width and the parser below can demand exactly sixteen.
constexpr int hexDigitsOfNumber = 16;

// For example, 0x1a becomes "000000000000001a"; paddedLeft leaves text of sixteen digits or more
// unchanged.
juce::String toHexDigits(juce::int64 number)
{
    return juce::String::toHexString(number).paddedLeft('0', hexDigitsOfNumber);
}

juce::int64 secondsNow()
{
    return static_cast<juce::int64>(std::time(nullptr));
}

// Only lower-case digits pass, the case toHexDigits writes.
bool isHexNumber(const juce::String& text, int minDigits, int maxDigits)
{
    return text.length() >= minDigits && text.length() <= maxDigits && text.containsOnly("0123456789abcdef");
}

// What a name tells of a temporary file of ours: nothing when it is none of ours; the
// second it was made when it carries one; 0 for the older name.
std::optional<juce::int64> temporaryFileTime(const juce::String& name)
{
    if (! name.startsWith(temporaryPrefix))
        return std::nullopt;

    const auto rest = name.substring(temporaryPrefix.length());
    // An older name is the prefix and one to sixteen digits with no dash, such as ".partial-3f"; 0
    // tells the caller to judge it by its modification time.
    if (isHexNumber(rest, 1, hexDigitsOfNumber))
        return juce::int64 { 0 };

    // A current name splits at its first dash into two fields of exactly sixteen digits each; a
    // name without a dash leaves the random field empty and is refused.
    const auto time = rest.upToFirstOccurrenceOf("-", false, false);
    const auto random = rest.fromFirstOccurrenceOf("-", false, false);
    if (! isHexNumber(time, hexDigitsOfNumber, hexDigitsOfNumber) || ! isHexNumber(random, hexDigitsOfNumber, hexDigitsOfNumber))
        return std::nullopt;
    return time.getHexValue64();
}

// Both directions count, so a clock set back also frees files. With the hour limit, madeAt 10000
// and now 13601 differ by 3601 and the file is stale, while a difference of exactly 3600 is not.
bool isStale(juce::int64 madeAt, juce::int64 now)
{
    return now - madeAt > staleTemporaryFileSeconds || madeAt - now > staleTemporaryFileSeconds;
}

// write may take fewer bytes than asked, so the loop advances by what it wrote until nothing is
// left; a signal interruption (EINTR) retries, and any other error stops it.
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

// Creates a new file of a temporary name in the folder, open for writing.
int createTemporaryFile(const juce::File& folder, juce::File& temporary)
{
    // O_EXCL makes open fail with EEXIST when the name already exists, so a fresh name is drawn;
    // any other error returns at once, and sixteen collisions in a row give up with -1.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporary = makeTemporaryFileName(folder);
        if (temporary == juce::File())
            return -1;

        // The permissions the framework's file streams give a new file.
        const auto descriptor = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Any other failure (EIO, ENOSPC) means the data may never reach the disk.
bool syncSucceeded(int result) noexcept
{
    // errno is read only when the call failed, because the comparison before it short-circuits.
    return result == 0 || errno == EINVAL || errno == ENOTSUP;
}

int openFolder(const juce::File& folder)
{
    return ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

juce::File makeTemporaryFileName(const juce::File& folder)
{
    return joinFileNameToFolder(folder,
                                temporaryPrefix + toHexDigits(secondsNow()) + "-"
                                    + toHexDigits(juce::Random::getSystemRandom().nextInt64()));
}

juce::File writeTemporaryFile(const juce::File& folder, const juce::MemoryBlock& text, bool sync)
{
    juce::File temporary;
    const auto descriptor = createTemporaryFile(folder, temporary);
    if (descriptor < 0)
        return {};

    // fsync runs only after a complete write, and close runs whatever happened, so the descriptor
    // is never left open.
    const auto written = writeAll(descriptor, static_cast<const char*>(text.getData()), text.getSize())
                         && (! sync || syncSucceeded(::fsync(descriptor)));
    const auto closed = ::close(descriptor) == 0;
    if (written && closed)
        return temporary;

    // A failed write or close removes the partial file, so no temporary is left behind.
    removeFile(temporary);
    return {};
}

void removeStaleTemporaryFiles(const juce::File& folder)
{
    if (folder == juce::File())
        return;

    auto* const listing = ::opendir(folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return;

    // Statting and unlinking relative to the open listing keeps each name resolved in the very
    // folder being read.
    const auto descriptor = ::dirfd(listing);
    const auto now = secondsNow();
    while (const auto* entry = ::readdir(listing))
    {
        const auto madeAt = temporaryFileTime(juce::String::fromUTF8(entry->d_name));
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW stats a link itself, so links, folders and other non-regular entries
        // are skipped even when their name matches.
        if (! madeAt || ::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG(info.st_mode))
            continue;

        // A time of 0 marks the older name, which falls back to the file's own modification time.
        if (isStale(*madeAt != 0 ? *madeAt : static_cast<juce::int64>(info.st_mtime), now))
            ::unlinkat(descriptor, entry->d_name, 0);
    }
    ::closedir(listing);
}

bool syncFile(const juce::File& file)
{
    const auto descriptor = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const auto synced = syncSucceeded(::fsync(descriptor));
    ::close(descriptor);
    return synced;
}

bool syncFileSystemOf(const juce::File& folder)
{
    const auto descriptor = openFolder(folder);
    if (descriptor < 0)
        return false;
    const auto synced = syncSucceeded(::syncfs(descriptor));
    ::close(descriptor);
    return synced;
}

void syncFolder(const juce::File& folder)
{
    const auto descriptor = openFolder(folder);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

bool renameFile(const juce::File& from, const juce::File& to)
{
    return std::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

void removeFile(const juce::File& file)
{
    if (file != juce::File())
        ::unlink(file.getFullPathName().toRawUTF8());
}
} // namespace ovk::ui
