// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting in on-screen tests.
//
// A window appears, is mapped, resized, focused or closed some time after the call that asks
// for it, and how long that takes depends on the machine's load. A test that sleeps a fixed
// time and then asserts flakes on a busy machine and wastes time on an idle one. Instead,
// wait for the condition itself, with a deadline far above the usual time, and assert on the
// result:
//
//     // JUCE's message loop on this thread (support/MessageLoopWait.h):
//     ASSERT_TRUE(ovk::test::runMessageLoopUntil([&] { return selector.isPopupActive(); }));
//
//     // Anything else that must be pumped while waiting (a host's run loop; a short sleep
//     // when another thread does the work):
//     ASSERT_TRUE(ovk::test::waitUntil([&] { return childMapped(); }, [&] { serveHostLoopOnce(); }));
//
// To let queued work run when there is nothing to wait for (say, before asserting that
// something did NOT happen), wait for the last thing that must have happened first.
//
// This header needs no JUCE, so executables that load our modules without linking JUCE can
// use it too.

#include <chrono>

namespace ovk::test
{
// Far above what any condition takes on an idle machine: only a test that is about to fail
// waits this long.
inline constexpr std::chrono::milliseconds defaultWaitDeadline { 10000 };

// Tests the condition; while it does not hold and the deadline has not passed, calls pump
// and tests again. Returns whether the condition held. The pump should take a few
// milliseconds at most (dispatch what is pending, or sleep briefly).
template <typename Condition, typename Pump>
bool waitUntil(Condition&& condition, Pump&& pump, std::chrono::milliseconds deadline = defaultWaitDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    for (;;)
    {
        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;

        pump();
    }
}
} // namespace ovk::test
