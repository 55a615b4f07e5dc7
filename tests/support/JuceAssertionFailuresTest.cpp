// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JuceAssertionFailures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
TEST(JuceAssertionFailures, TheLineOfAFailedAssertionFailsTheRunningTest)
{
    EXPECT_NONFATAL_FAILURE(juce::Logger::writeToLog("JUCE Assertion failure in juce_File.cpp:42"),
                            "juce_File.cpp:42");

    // Other log lines are no failure.
    juce::Logger::writeToLog("A line JUCE logs for information");
    juce::Logger::writeToLog("JUCE Assertion");
}

#if JUCE_LOG_ASSERTIONS
TEST(JuceAssertionFailures, AnAssertionInsideJucesOwnCodeFailsTheRunningTest)
{
    // A relative path handed to the constructor is one of JUCE's own assertions.
    EXPECT_NONFATAL_FAILURE((void) juce::File("relative/path"), "juce_File.cpp");
}
#endif
} // namespace
