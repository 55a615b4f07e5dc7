// SPDX-License-Identifier: GPL-3.0-or-later
//
// The hook through which a deliverable built with JUCE's assertions armed reports a failed
// one to the test executable that loaded it (plugin/JuceAssertionForwarding.cpp finds it by
// name): the running test fails.

#include <gtest/gtest.h>

extern "C" __attribute__((visibility("default"), used)) void ovk_test_report_juce_assertion(const char* line)
{
    ADD_FAILURE() << (line != nullptr ? line : "a JUCE assertion")
                  << " (an assertion inside JUCE of the module under test failed while this test ran)";
}
