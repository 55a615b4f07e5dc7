// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageLoopWait.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace std::chrono_literals;

// The condition is tested before each pump and again after it, so the counts 0, 1 and 2 each lead
// to one more pump and the count of 3 stops the wait with exactly three pumps.
TEST(WaitUntil, PumpsUntilTheConditionHoldsAndGivesUpAtTheDeadline)
{
    int pumps = 0;
    EXPECT_TRUE(ovk::test::waitUntil([&pumps] { return pumps == 3; }, [&pumps] { ++pumps; }));
    EXPECT_EQ(pumps, 3) << "tested again after each pump, and not pumped once it held";

    pumps = 0;
    // Even a zero deadline tests the condition once before giving up, so a condition that already
    // holds succeeds without a single pump.
    EXPECT_TRUE(ovk::test::waitUntil([] { return true; }, [&pumps] { ++pumps; }, 0ms));
    EXPECT_EQ(pumps, 0) << "a condition that holds at once needs no time";

    // pumps is still 0 from the case before, so EXPECT_GT shows that the pump ran at least once
    // before the 20 ms deadline passed.
    EXPECT_FALSE(ovk::test::waitUntil([] { return false; }, [&pumps] { ++pumps; }, 20ms));
    EXPECT_GT(pumps, 0);
}

TEST(MessageLoopWait, EveryMessagePostedBeforeRunsBeforeRunQueuedMessagesReturns)
{
    std::string order;
    juce::MessageManager::callAsync([&order] { order += "a"; });
    juce::MessageManager::callAsync([&order] { order += "b"; });
    // The marker message posted by runQueuedMessages lands behind a and b, so once it has run,
    // both of them have too.
    EXPECT_TRUE(ovk::test::runQueuedMessages());
    EXPECT_EQ(order, "ab");
}

TEST(MessageLoopWait, DispatchingPendingMessagesAlsoRunsWhatTheyPostInTurn)
{
    std::string order;
    juce::MessageManager::callAsync(
        [&order]
        {
            order += "a";
            juce::MessageManager::callAsync([&order] { order += "b"; });
        });
    // A single call is enough: b is posted while a runs, and the drain keeps dispatching until
    // nothing is pending.
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(order, "ab");
}

TEST(MessageLoopWait, RunsTheLoopUntilAMessageMakesTheConditionHold)
{
    bool done = false;
    juce::MessageManager::callAsync([&done] { done = true; });
    EXPECT_TRUE(ovk::test::runMessageLoopUntil([&done] { return done; }));

    // The short deadline keeps the failing case to about 20 ms instead of the default wait.
    EXPECT_FALSE(ovk::test::runMessageLoopUntil([] { return false; }, 20ms));
}
} // namespace
