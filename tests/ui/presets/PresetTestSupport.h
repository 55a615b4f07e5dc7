// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/ExpansionFiles.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <ostream>

namespace ovk::test
{
// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives, so that no
// test ever reads or writes the user's own presets; restores the variable and deletes the
// folder afterwards.
class ScopedConfigHome
{
public:
    enum class Storage
    {
        disk,  // the temporary folder, on the disk as the user's folders are
        memory // a RAM-backed folder where there is one, for tests that write thousands of files
    };

    explicit ScopedConfigHome(Storage storage = Storage::disk);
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

// A new, empty folder in the temporary folder (or in `parent`) with a name no other test
// process can pick at the same moment.
juce::File createUniqueTemporaryFolder(const juce::String& prefix, const juce::File& parent = {});

// Writes the text to the file as it is (no line-break conversion); the file's folder is
// created.
void writeText(const juce::File& file, const juce::String& text);

// Names of everything directly in the folder, hidden entries included, sorted with case.
juce::StringArray namesIn(const juce::File& folder);

// Files in a folder as writes of ours cut short two hours ago left them, beside files that
// must stay: those of another instance's write in progress, and files that only look like
// ours. Their names, each list sorted.
struct LeftoverTemporaryFiles
{
    explicit LeftoverTemporaryFiles(const juce::File& folder);

    juce::StringArray stale;
    juce::StringArray kept;
};
} // namespace ovk::test

namespace ovk::ui
{
// A refusal by its name in a failed check's message.
inline void PrintTo(ExpansionOutcome::Refusal refusal, std::ostream* stream)
{
    using Refusal = ExpansionOutcome::Refusal;
    switch (refusal)
    {
        case Refusal::none: *stream << "none"; return;
        case Refusal::notABank: *stream << "notABank"; return;
        case Refusal::tooManyPresets: *stream << "tooManyPresets"; return;
        case Refusal::tooLarge: *stream << "tooLarge"; return;
        case Refusal::presetNotCarried: *stream << "presetNotCarried"; return;
        case Refusal::notWritten: *stream << "notWritten"; return;
    }
    *stream << static_cast<int>(refusal);
}
} // namespace ovk::ui
