// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting on JUCE's message loop in on-screen tests; see support/WaitUntil.h for why tests
// wait for conditions instead of sleeping.

#include "support/WaitUntil.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own dispatch step of the Linux message loop. Its public loop runner is
// compiled out with modal loops, which the plug-in leaves off.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ovk::test
{
// Dispatches what is pending on this, the message thread; sleeps a millisecond when nothing
// was.
inline void dispatchPendingMessages()
{
    if (! juce::dispatchNextMessageOnSystemQueue(true))
        juce::Thread::sleep(1);
}

// Runs JUCE's message loop on this, the message thread, until the condition holds or the
// deadline passes; returns whether it held.
template <typename Condition>
bool runMessageLoopUntil(Condition&& condition, std::chrono::milliseconds deadline = defaultWaitDeadline)
{
    return waitUntil(condition, dispatchPendingMessages, deadline);
}
} // namespace ovk::test
