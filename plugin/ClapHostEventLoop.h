// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/ClapAbi.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ovk::clap
{
// Runs JUCE's message loop inside the host on Linux, the way JUCE's own VST3 adapter does
// with the host's run loop. One object is shared by every plug-in instance of the module
// (held through juce::SharedResourcePointer). While no instance is attached, our private
// message thread dispatches JUCE's messages, the editor's included. An instance whose host offers timer and
// file-descriptor support attaches: the private thread stops, the host's main thread
// becomes JUCE's message thread, every file descriptor JUCE listens to is registered with
// that host, and a host timer drains whatever the descriptors did not wake, then gives every
// attached instance its turn on that thread. Only one host drives at a time; when its
// instance leaves, the next attached instance takes over, and when none is left the private
// thread runs again.
//
// Everything here is called on the host's main thread, except that JUCE may report a
// change of its descriptors from whichever thread opened one.
class ClapHostEventLoop
{
public:
    struct Client
    {
        const clap_host* host = nullptr;
        const clap_host_timer_support* timers = nullptr;
        const clap_host_posix_fd_support* descriptors = nullptr;

        // Called on the host's main thread at every tick of the host's timer while the client
        // is attached, for work that may only be done there; may be empty.
        std::function<void()> onMainThreadTick;
    };

    ClapHostEventLoop();
    ~ClapHostEventLoop();

    // True when the host can drive the loop: it offers both extensions with every entry.
    static bool canDrive(const Client& client) noexcept;

    // The client must stay at the same address until it is detached.
    void attach(const Client& client);
    void detach(const Client& client);

    bool isAttached(const Client& client) const noexcept;

    // The host's timer and descriptor callbacks of an attached client's plug-in.
    void timerFired(const Client& client, clap_id timerId);
    void descriptorReady(const Client& client, int fd);

    // Sends the requests JUCE queued on its X connection (mapping, unmapping, moving a
    // window), which otherwise leave only when something else flushes the connection.
    static void flushDisplay();

    static constexpr std::uint32_t timerPeriodMs = 16;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE(ClapHostEventLoop)
};
} // namespace ovk::clap
