// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JuceAssertionFailures.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The JUCE runtime and the guard that turns JUCE assertion failures into test failures live
    // until every test has run.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const ovk::test::JuceAssertionFailures assertionsFailTests;
    return RUN_ALL_TESTS();
}
