// SPDX-License-Identifier: GPL-3.0-or-later
//
// The libFuzzer executable for the VST3 bundle's component state (Vst3StateFuzzTarget). The
// bundle it loads is built with the same instrumentation, so its coverage counts too.
#include "Vst3StateFuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void abortOnJuceAssertion(const juce::String& message)
{
    std::fprintf(stderr, "%s\n", message.toRawUTF8());
    if (message.startsWith("JUCE Assertion failure"))
        std::abort();
}

// A failed assertion inside this executable's framework, which the sanitizer build logs,
// becomes a crash that the fuzzer reports and keeps the input of.
class AbortOnJuceAssertion final : public juce::Logger
{
    void logMessage(const juce::String& message) override { abortOnJuceAssertion(message); }
};

struct Runtime
{
    Runtime() { juce::Logger::setCurrentLogger(&logger); }
    ~Runtime() { juce::Logger::setCurrentLogger(nullptr); }

    AbortOnJuceAssertion logger;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ovk::fuzz::Vst3StateFuzzTarget target;
};

Runtime* runtime = nullptr;
} // namespace

// The bundle's own failed assertions arrive here (plugin/JuceAssertionForwarding.cpp).
extern "C" __attribute__((visibility("default"), used)) void ovk_test_report_juce_assertion(const char* line)
{
    abortOnJuceAssertion(line != nullptr ? line : "JUCE Assertion failure in the bundle");
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    runtime = new Runtime;
    if (const auto error = runtime->target.loadError(); error.isNotEmpty())
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        std::exit(1);
    }
    // The fuzzer ends with exit(): the plug-in and the framework go first, before the static
    // objects they made while starting, as they do at the end of a main().
    std::atexit([] { delete runtime; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto problem = runtime->target.restoreComponentState(data, size);
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
