// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapHostEventLoop.h"

// The X11 declarations are needed to flush JUCE's display; they stay confined to this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <utility>

namespace juce
{
// JUCE's own Linux message dispatch (juce_linux_Messaging.cpp): runs the callbacks of every
// descriptor that is ready, without waiting when returnIfNoPendingMessages is true.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ovk::clap
{
namespace
{
// Dispatches JUCE's messages while no host drives the loop. Unlike JUCE's plug-in message
// thread it posts no quit message when it ends, which would stop message delivery for good
// in a process whose JUCE outlives the plug-in (our tests).
class PrivateMessageThread final : public juce::Thread
{
public:
    PrivateMessageThread()
        : juce::Thread("CLAP plug-in message thread")
    {
        start();
    }

    ~PrivateMessageThread() override
    {
        stop();
    }

    void start()
    {
        if (isThreadRunning())
            return;

        startThread(Priority::high);

        // JUCE's message thread is this one once start() returns.
        started.wait(10000);
    }

    void stop()
    {
        signalThreadShouldExit();
        stopThread(-1);
    }

    bool isRunning() const noexcept
    {
        return isThreadRunning();
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();

        bool dispatchedSinceFlush = false;

        while (! threadShouldExit())
        {
            if (juce::dispatchNextMessageOnSystemQueue(true))
            {
                dispatchedSinceFlush = true;
                continue;
            }

            // What the messages asked of the X server leaves once they are all handled.
            if (std::exchange(dispatchedSinceFlush, false))
                ClapHostEventLoop::flushDisplay();

            juce::Thread::sleep(1);
        }
    }

private:
    juce::WaitableEvent started;
};
} // namespace

class ClapHostEventLoop::Impl final : private juce::LinuxEventLoopInternal::Listener
{
public:
    Impl()
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    }

    ~Impl() override
    {
        jassert(clients.empty());
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);

        // The thread that ends the module's loop (the host's main thread) is JUCE's message
        // thread again, not the private thread that is gone.
        messageThread.stop();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void attach(const Client& client)
    {
        if (std::find(clients.begin(), clients.end(), &client) != clients.end())
            return;

        clients.push_back(&client);

        if (driver == nullptr)
            startDriving(client);
    }

    void detach(const Client& client)
    {
        const auto found = std::find(clients.begin(), clients.end(), &client);

        if (found == clients.end())
            return;

        clients.erase(found);

        if (driver != &client)
            return;

        stopDriving();

        if (! clients.empty())
            startDriving(*clients.front());
        else
            messageThread.start();
    }

    bool isAttached(const Client& client) const noexcept
    {
        return std::find(clients.begin(), clients.end(), &client) != clients.end();
    }

    void timerFired(const Client& client, clap_id id)
    {
        if (driver != &client || id != timerId)
            return;

        if (descriptorsChanged.exchange(false))
            synchroniseDescriptors();

        // Bounded, so that a component that keeps posting messages cannot hold the host's
        // main thread for ever; what is left waits for the next tick.
        for (int i = 0; i < maxDispatchesPerTick; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue(true))
                break;

        ClapHostEventLoop::flushDisplay();

        // Every attached instance's host runs on this same main thread. By index: a client
        // may leave during its turn.
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (const auto& tick = clients[i]->onMainThreadTick)
                tick();
    }

    void descriptorReady(const Client& client, int fd)
    {
        if (driver != &client)
            return;

        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    }

private:
    static constexpr int maxDispatchesPerTick = 256;

    void startDriving(const Client& client)
    {
        messageThread.stop();

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        driver = &client;
        timerId = CLAP_INVALID_ID;

        if (! client.timers->register_timer(client.host, timerPeriodMs, &timerId))
            timerId = CLAP_INVALID_ID;

        descriptorsChanged = false;
        synchroniseDescriptors();
    }

    void stopDriving()
    {
        if (driver == nullptr)
            return;

        for (const auto fd : hostDescriptors)
            driver->descriptors->unregister_fd(driver->host, fd);

        hostDescriptors.clear();

        if (timerId != CLAP_INVALID_ID)
            driver->timers->unregister_timer(driver->host, timerId);

        timerId = CLAP_INVALID_ID;
        driver = nullptr;
    }

    // Makes the host watch exactly the descriptors JUCE has callbacks for.
    void synchroniseDescriptors()
    {
        if (driver == nullptr)
            return;

        auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort(wanted.begin(), wanted.end());

        for (auto it = hostDescriptors.begin(); it != hostDescriptors.end();)
        {
            if (std::binary_search(wanted.begin(), wanted.end(), *it))
            {
                ++it;
                continue;
            }

            driver->descriptors->unregister_fd(driver->host, *it);
            it = hostDescriptors.erase(it);
        }

        for (const auto fd : wanted)
        {
            if (std::find(hostDescriptors.begin(), hostDescriptors.end(), fd) != hostDescriptors.end())
                continue;

            // A descriptor the host refuses is still served by the timer.
            if (driver->descriptors->register_fd(driver->host, fd, CLAP_POSIX_FD_READ))
                hostDescriptors.push_back(fd);
        }
    }

    void fdCallbacksChanged() override
    {
        // The host may only be called on its main thread, which is JUCE's message thread
        // while a host drives; from any other thread the next timer tick catches up.
        if (juce::MessageManager::existsAndIsCurrentThread() && driver != nullptr)
            synchroniseDescriptors();
        else
            descriptorsChanged = true;
    }

    PrivateMessageThread messageThread;
    std::vector<const Client*> clients;
    const Client* driver = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> hostDescriptors;
    std::atomic<bool> descriptorsChanged { false };
};

ClapHostEventLoop::ClapHostEventLoop()
    : impl(std::make_unique<Impl>())
{
}

ClapHostEventLoop::~ClapHostEventLoop() = default;

void ClapHostEventLoop::flushDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush(windowSystem->getDisplay());
}

bool ClapHostEventLoop::canDrive(const Client& client) noexcept
{
    return client.host != nullptr && client.timers != nullptr && client.descriptors != nullptr
           && client.timers->register_timer != nullptr && client.timers->unregister_timer != nullptr
           && client.descriptors->register_fd != nullptr && client.descriptors->unregister_fd != nullptr;
}

void ClapHostEventLoop::attach(const Client& client)
{
    if (canDrive(client))
        impl->attach(client);
}

void ClapHostEventLoop::detach(const Client& client)
{
    impl->detach(client);
}

bool ClapHostEventLoop::isAttached(const Client& client) const noexcept
{
    return impl->isAttached(client);
}

void ClapHostEventLoop::timerFired(const Client& client, clap_id timerId)
{
    impl->timerFired(client, timerId);
}

void ClapHostEventLoop::descriptorReady(const Client& client, int fd)
{
    impl->descriptorReady(client, fd);
}
} // namespace ovk::clap
