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
} // namespace ovk::test
