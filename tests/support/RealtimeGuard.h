// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace ovk::test
{
// Counts, on the calling thread only, every heap allocation or release (malloc and its
// relatives, which operator new and JUCE's heap blocks both end in) with the bytes it hands
// out or takes back, and every mutex, rwlock or condition-variable wait, for as long as the
// guard lives. Audio-thread code runs inside one and the test then expects both counts to
// be 0; the benchmarks weigh an instance's heap with one.
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    RealtimeGuard(const RealtimeGuard&) = delete;
    RealtimeGuard& operator=(const RealtimeGuard&) = delete;

    std::size_t heapCalls() const noexcept;
    // As the allocator counts them: the sizes it set aside, which may exceed those asked for.
    std::size_t heapBytesAllocated() const noexcept;
    std::size_t heapBytesReleased() const noexcept;
    std::size_t lockCalls() const noexcept;

private:
    std::size_t heapAtStart;
    std::size_t bytesAllocatedAtStart;
    std::size_t bytesReleasedAtStart;
    std::size_t locksAtStart;
    bool wasArmed;
};
} // namespace ovk::test
