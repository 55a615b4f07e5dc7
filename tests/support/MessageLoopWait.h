// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting on JUCE's message loop in on-screen tests; see support/WaitUntil.h for why tests
// wait for conditions instead of sleeping.

#include "support/WaitUntil.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
// The framework's own dispatch step of the Linux message loop. Its public loop runner is
// compiled out with modal loops, which the plug-in leaves off.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ovk::test
{
// Dispatches what is pending on this, the message thread, and what that posts in turn;
// sleeps a millisecond when nothing was. Bounded, so that a message that keeps posting
// itself cannot hang the test.
inline void dispatchPendingMessages()
{
    int dispatched = 0;

    while (dispatched < 10000 && juce::dispatchNextMessageOnSystemQueue(true))
        ++dispatched;

    if (dispatched == 0)
        juce::Thread::sleep(1);
}

// Runs JUCE's message loop on this, the message thread, until the condition holds or the
// deadline passes; returns whether it held.
template <typename Condition>
bool runMessageLoopUntil(Condition&& condition, std::chrono::milliseconds deadline = defaultWaitDeadline)
{
    return waitUntil(condition, dispatchPendingMessages, deadline);
}

// Gives the window (its juce::ComponentPeer) the keyboard focus and waits until it has it. A
// pop-up menu closes itself at once while none of the process's windows has the focus and no
// pointer is there to give it. The focus can be given only once the window is mapped, so the
// grab is repeated while waiting.
template <typename Peer>
bool grabKeyboardFocus(Peer& peer, std::chrono::milliseconds deadline = defaultWaitDeadline)
{
    return waitUntil([&peer] { return peer.isFocused(); },
                     [&peer]
                     {
                         peer.grabFocus();
                         dispatchPendingMessages();
                     },
                     deadline);
}

// Runs JUCE's message loop until every message posted before this call has been handled:
// what to wait for before asserting that queued work did NOT do something. The queue is
// first in, first out, so a message of our own posted now runs after all of them.
inline bool runQueuedMessages(std::chrono::milliseconds deadline = defaultWaitDeadline)
{
    auto ran = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([ran] { *ran = true; });
    return runMessageLoopUntil([ran] { return *ran; }, deadline);
}
} // namespace ovk::test
