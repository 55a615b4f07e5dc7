// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovk::test
{
// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives, so that no
// test ever reads or writes the user's own presets; restores the variable and deletes the
// folder afterwards.
class ScopedConfigHome
{
public:
    ScopedConfigHome();
    ~ScopedConfigHome();

    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const juce::File& getFolder() const noexcept { return folder; }

    // Where the product's folders lie below it.
    juce::File getPresetsPath() const;
    juce::File getBanksPath() const;

private:
    juce::File folder;
    bool hadPrevious = false;
    juce::String previous;
};

// Sets or unsets an environment variable for as long as it lives.
class ScopedEnvironment
{
public:
    // A null value unsets the variable.
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    juce::String name;
    bool hadPrevious = false;
    juce::String previous;
};

// A new, empty folder in the temporary folder with a name no other test process can pick
// at the same moment.
juce::File createUniqueTemporaryFolder(const juce::String& prefix);

// Writes the text to the file as it is (no line-break conversion); the file's folder is
// created.
void writeText(const juce::File& file, const juce::String& text);
} // namespace ovk::test
