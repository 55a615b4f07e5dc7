// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace ovk::test
{
// Counts, on the calling thread only, every heap allocation or release (malloc and its
// relatives, which operator new and JUCE's heap blocks both end in) and every mutex, rwlock
// or condition-variable wait, for as long as the guard lives. Audio-thread code runs inside
// one and the test then expects both counts to be 0.
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    RealtimeGuard(const RealtimeGuard&) = delete;
    RealtimeGuard& operator=(const RealtimeGuard&) = delete;

    std::size_t heapCalls() const noexcept;
    std::size_t lockCalls() const noexcept;

private:
    std::size_t heapAtStart;
    std::size_t locksAtStart;
    bool wasArmed;
};
} // namespace ovk::test
