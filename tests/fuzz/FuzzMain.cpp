// SPDX-License-Identifier: GPL-3.0-or-later
//
// A libFuzzer executable for one of the entry points of FuzzTargets, chosen by the build
// through OVK_FUZZ_ENTRY.
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Every input writes files and syncs them: the scratch configuration folder lies in memory
// where the machine has such a folder.
struct ScratchConfigHome
{
    ScratchConfigHome()
    {
        const juce::File memory { "/dev/shm" };
        const auto base = memory.isDirectory() ? memory : juce::File::getSpecialLocation(juce::File::tempDirectory);
        folder = base.getChildFile("ovk-fuzz-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchConfigHome() { folder.deleteRecursively(); }

    juce::File folder;
};

// A failed assertion inside the framework, which the sanitizer build logs, becomes a crash
// that the fuzzer reports and keeps the input of.
class AbortOnJuceAssertion final : public juce::Logger
{
    void logMessage(const juce::String& message) override
    {
        std::fprintf(stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith("JUCE Assertion failure in "))
            std::abort();
    }
};

struct Runtime
{
    Runtime() { juce::Logger::setCurrentLogger(&logger); }
    ~Runtime() { juce::Logger::setCurrentLogger(nullptr); }

    AbortOnJuceAssertion logger;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ovk::fuzz::FuzzTargets targets;
};

Runtime* runtime = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static ScratchConfigHome home;
    runtime = new Runtime;
    // The fuzzer ends with exit(): the framework goes first, before the static objects it
    // made while starting, as it does at the end of a main().
    std::atexit([] { delete runtime; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto problem = (runtime->targets.*(&ovk::fuzz::FuzzTargets::OVK_FUZZ_ENTRY))(data, size);
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
