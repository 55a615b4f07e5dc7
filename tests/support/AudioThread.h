// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A host's audio thread for tests that run other work beside it: it processes blocks back to
// back until it is destroyed, which stops and joins it however the test ends (a failed
// assertion returns early). Needs no JUCE.

#include <atomic>
#include <functional>
#include <thread>

namespace ovk::test
{
class AudioThread
{
public:
    // processBlock runs once per block; finish once on the thread after the last block.
    explicit AudioThread(std::function<void()> processBlock, std::function<void()> finish = [] {})
        : thread([this, processBlock = std::move(processBlock), finish = std::move(finish)]
                 {
                     while (! stopping.load())
                     {
                         processBlock();
                         blocks.fetch_add(1);
                     }
                     finish();
                 })
    {
    }

    ~AudioThread()
    {
        stopping.store(true);
        thread.join();
    }

    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace ovk::test
