// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>

namespace ovk::test
{
// The prefix JUCE's logAssertion gives the line it logs for a failed assertion.
inline constexpr const char* juceAssertionPrefix = "JUCE Assertion failure in ";

// Fails the running test for a failed assertion inside JUCE of this executable. JUCE's
// assertions are compiled in only where JUCE_LOG_ASSERTIONS is set (the sanitizer build),
// and they log one line through the current juce::Logger, from whichever thread failed.
// Other log lines go to standard error as without a logger.
class JuceAssertionFailures final : public juce::Logger
{
public:
    JuceAssertionFailures() { juce::Logger::setCurrentLogger(this); }
    ~JuceAssertionFailures() override { juce::Logger::setCurrentLogger(nullptr); }

    static void report(const char* line)
    {
        ADD_FAILURE() << line << " (an assertion inside JUCE failed while this test ran)";
    }

private:
    void logMessage(const juce::String& message) override
    {
        if (message.startsWith(juceAssertionPrefix))
            report(message.toRawUTF8());
        else
            std::cerr << message << std::endl;
    }

    JUCE_DECLARE_NON_COPYABLE(JuceAssertionFailures)
};
} // namespace ovk::test
