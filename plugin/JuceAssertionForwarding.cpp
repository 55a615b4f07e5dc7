// SPDX-License-Identifier: GPL-3.0-or-later
//
// Builds with JUCE's assertions armed (the sanitizer build) log each failed one through
// juce::Logger. A deliverable has its own copy of JUCE, so a test executable that loads it
// cannot see those lines; when the loading process offers the hook
// ovk_test_report_juce_assertion (our test executables do), each line goes there and fails
// the running test. Without the hook it goes to standard error. Release builds compile
// nothing here.

#if OVK_FORWARD_JUCE_ASSERTIONS

    #include <juce_core/juce_core.h>

    #include <dlfcn.h>

    #include <iostream>

namespace
{
class AssertionForwarding final : public juce::Logger
{
public:
    AssertionForwarding() { juce::Logger::setCurrentLogger(this); }
    ~AssertionForwarding() override { juce::Logger::setCurrentLogger(nullptr); }

private:
    using Hook = void (*)(const char*);

    void logMessage(const juce::String& message) override
    {
        static const auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "ovk_test_report_juce_assertion"));

        if (hook != nullptr && message.startsWith("JUCE Assertion failure"))
            hook(message.toRawUTF8());
        else
            std::cerr << message << std::endl;
    }
};

// For the life of the loaded module.
AssertionForwarding forwarding;
} // namespace

#endif
