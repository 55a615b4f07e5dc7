// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace ovk::clap
{
// A bounded queue whose capacity is fixed at construction: any number of threads may push
// and pop at once, and neither side ever allocates, locks or waits (Vyukov's bounded
// multi-producer multi-consumer ring). Each cell carries a sequence number that tells a
// producer whether the cell is free and a consumer whether it holds a value.
template <typename T>
class LockFreeQueue
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // The capacity is rounded up to a power of two.
    explicit LockFreeQueue(std::size_t minimumCapacity)
        : capacity(roundUpToPowerOfTwo(minimumCapacity)), mask(capacity - 1),
          cells(std::make_unique<Cell[]>(capacity))
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    std::size_t getCapacity() const noexcept { return capacity; }

    // Returns false, leaving the queue unchanged, when it is full.
    bool push(const T& value) noexcept
    {
        auto position = enqueuePosition.load(std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load(std::memory_order_relaxed);
            }
        }
    }

    // Returns false when the queue is empty.
    bool pop(T& value) noexcept
    {
        auto position = dequeuePosition.load(std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load(std::memory_order_acquire);
            const auto difference =
                static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position + 1);

            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    cell.sequence.store(position + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = dequeuePosition.load(std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        T value {};
    };

    static std::size_t roundUpToPowerOfTwo(std::size_t n) noexcept
    {
        std::size_t result = 2;
        while (result < n)
            result <<= 1;
        return result;
    }

    static_assert(std::atomic<std::size_t>::is_always_lock_free);

    const std::size_t capacity;
    const std::size_t mask;
    std::unique_ptr<Cell[]> cells;
    alignas(64) std::atomic<std::size_t> enqueuePosition { 0 };
    alignas(64) std::atomic<std::size_t> dequeuePosition { 0 };
};
} // namespace ovk::clap
