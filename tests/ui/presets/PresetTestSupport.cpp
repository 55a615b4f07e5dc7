// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace ovk::test
{
ScopedEnvironment::ScopedEnvironment(const char* variable, const char* value) : name(variable)
{
    if (const auto* old = std::getenv(variable))
    {
        hadPrevious = true;
        previous = juce::String::fromUTF8(old);
    }

    if (value != nullptr)
        ::setenv(variable, value, 1);
    else
        ::unsetenv(variable);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadPrevious)
        ::setenv(name.toRawUTF8(), previous.toRawUTF8(), 1);
    else
        ::unsetenv(name.toRawUTF8());
}

ScopedConfigHome::ScopedConfigHome(Storage storage)
{
    const juce::File sharedMemory { "/dev/shm" };
    const auto inMemory = storage == Storage::memory && sharedMemory.isDirectory() && sharedMemory.hasWriteAccess();
    folder = createUniqueTemporaryFolder("ovk-config-home", inMemory ? sharedMemory : juce::File());

    if (const auto* old = std::getenv("XDG_CONFIG_HOME"))
    {
        hadPrevious = true;
        previous = juce::String::fromUTF8(old);
    }
    ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (hadPrevious)
        ::setenv("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    folder.deleteRecursively();
}

juce::File ScopedConfigHome::getPresetsPath() const
{
    return folder.getChildFile("Brennik/Orvane Series/Orvane Quellor Vyn/Presets");
}

juce::File ScopedConfigHome::getBanksPath() const
{
    return folder.getChildFile("Brennik/Orvane Series/Orvane Quellor Vyn/Banks");
}

juce::File createUniqueTemporaryFolder(const juce::String& prefix, const juce::File& parent)
{
    // The tests run as parallel processes: a name merely free at the moment of looking could
    // be taken by another one, and its clean-up would delete this one's files.
    const auto temp = parent != juce::File() ? parent : juce::File::getSpecialLocation(juce::File::tempDirectory);
    for (;;)
    {
        const auto folder = temp.getChildFile(prefix + "-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        if (! folder.exists() && folder.createDirectory().wasOk())
            return folder;
    }
}

void writeText(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8());
}
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

namespace
{
juce::String hexDigits(juce::int64 number)
{
    return juce::String::toHexString(number).paddedLeft('0', 16);
}

// A temporary file's name as ours are made, at a time that many seconds from now.
juce::String temporaryName(juce::int64 secondsFromNow, juce::int64 random)
{
    return ".partial-" + hexDigits(juce::Time::getCurrentTime().toMilliseconds() / 1000 + secondsFromNow) + "-"
           + hexDigits(random);
}

void writeFile(const juce::File& folder, const juce::String& name, juce::int64 secondsModifiedAgo = 0)
{
    const auto file = folder.getChildFile(name);
    writeText(file, "<OrvaneQuellorVynPreset name=\"Left\"/>");
    if (secondsModifiedAgo != 0)
        file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::seconds((double) secondsModifiedAgo));
}
} // namespace

LeftoverTemporaryFiles::LeftoverTemporaryFiles(const juce::File& folder)
{
    constexpr juce::int64 twoHours = 2 * 60 * 60;
    const struct
    {
        juce::String name;
        juce::int64 secondsModifiedAgo;
        bool stale;
    } files[] = {
        // Made two hours ago by its name, whatever its own time.
        { temporaryName(-twoHours, 0x1234), 0, true },
        // Made in two hours: the clock was set back.
        { temporaryName(twoHours, 0x5678), 0, true },
        // The older name without a time, modified two hours ago.
        { ".partial-3f2a9c0d11", twoHours, true },
        // Another instance's save or import in progress: made a moment ago by its name (a
        // hard link keeps its original's older time), or of the older name, written now.
        { temporaryName(-30, 0x9abc), twoHours, false },
        { ".partial-9e8d7c6b5a", 0, false },
        // Only like ours.
        { ".partial-notes", twoHours, false },
        { temporaryName(-twoHours, 0xdef0) + ".vynp", twoHours, false },
        { temporaryName(-twoHours, 0xdef1).substring(1), twoHours, false },
        { temporaryName(-twoHours, 0xdef2).dropLastCharacters(1), twoHours, false },
        { temporaryName(-twoHours, 0xdef3).toUpperCase().replace(".PARTIAL-", ".partial-"), twoHours, false },
    };
    for (const auto& file : files)
    {
        writeFile(folder, file.name, file.secondsModifiedAgo);
        (file.stale ? stale : kept).add(file.name);
    }

    // A folder and a link of a stale file's name: never ours.
    const auto folderName = temporaryName(-twoHours, 0xdef4);
    folder.getChildFile(folderName).createDirectory();
    const auto linkName = temporaryName(-twoHours, 0xdef5);
    folder.getChildFile(kept[0]).createSymbolicLink(folder.getChildFile(linkName), true);
    kept.add(folderName);
    kept.add(linkName);

    stale.sort(false);
    kept.sort(false);
}
} // namespace ovk::test
