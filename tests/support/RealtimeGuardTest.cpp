// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RealtimeGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using ovk::test::RealtimeGuard;

// The guard is what proves the audio thread real-time safe, so it must itself see what it
// is meant to see.
TEST(RealtimeGuard, SeesOperatorNewJuceHeapBlocksAndMutexes)
{
    {
        // Each block has its own guard, whose counts start from zero when it is constructed.
        RealtimeGuard guard;
        // make_unique goes through operator new, which ends in malloc.
        auto p = std::make_unique<int>(3);
        EXPECT_GE(guard.heapCalls(), 1u);
    }
    {
        RealtimeGuard guard;
        // The buffer allocates its channel storage while it is constructed.
        juce::AudioBuffer<float> buffer(2, 64);
        EXPECT_GE(guard.heapCalls(), 1u);
    }
    {
        // The mutex and the section are built before the guard, so anything their construction
        // does is not counted. The expectations of exactly 1 and then 2 show that each lock counts
        // once and that unlocking counts nothing.
        std::mutex mutex;
        juce::CriticalSection section;
        RealtimeGuard guard;
        {
            const std::lock_guard<std::mutex> lock(mutex);
        }
        EXPECT_EQ(guard.lockCalls(), 1u);
        {
            const juce::ScopedLock lock(section);
        }
        EXPECT_EQ(guard.lockCalls(), 2u);
        EXPECT_EQ(guard.heapCalls(), 0u);
    }
}

TEST(RealtimeGuard, WeighsWhatIsAllocatedAndWhatIsGivenBack)
{
    RealtimeGuard guard;
    auto buffer = std::make_unique<juce::AudioBuffer<float>>(2, 1000);
    const auto allocated = guard.heapBytesAllocated();
    // The guard counts usable sizes, which can exceed the 8000 bytes asked for, so this is a lower
    // bound.
    EXPECT_GE(allocated, 2u * 1000u * sizeof(float));
    EXPECT_EQ(guard.heapBytesReleased(), 0u);

    buffer->setSize(2, 4000);
    // Growing the buffer to 4000 samples per channel allocates new storage of at least 32000
    // bytes.
    EXPECT_GE(guard.heapBytesAllocated(), allocated + 2u * 4000u * sizeof(float));

    buffer.reset();
    // The released total includes the storage that setSize gave back, so the two totals meet once
    // the buffer is gone.
    EXPECT_EQ(guard.heapBytesReleased(), guard.heapBytesAllocated()) << "nothing is kept once it is all released";
}

TEST(RealtimeGuard, CountsOnlyItsOwnThread)
{
    std::atomic<int> step { 0 };
    std::thread other([&step] {
        // This spin neither allocates nor locks, so the other thread waits without adding to any
        // count.
        while (step.load() != 1) {}
        auto p = std::make_unique<int[]>(100);
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        step.store(2);
    });

    {
        RealtimeGuard guard;
        // The other thread allocates and locks only after this store, while the guard is armed, so
        // the zero counts show that the other thread's calls do not reach this thread's counters.
        step.store(1);
        while (step.load() != 2) {}
        EXPECT_EQ(guard.heapCalls(), 0u);
        EXPECT_EQ(guard.heapBytesAllocated(), 0u);
        EXPECT_EQ(guard.lockCalls(), 0u);
    }
    other.join();
}
} // namespace
