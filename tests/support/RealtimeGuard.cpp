// SPDX-License-Identifier: GPL-3.0-or-later
//
// The test and benchmark executables interpose the C allocator and the pthread locking calls.
// Every replacement forwards to the real function and, while a RealtimeGuard is alive on the
// calling thread, counts the call (and the bytes it hands out or takes back). Under
// AddressSanitizer and ThreadSanitizer the allocator belongs to the sanitizer, which
// allocates while it starts, before any replacement of ours could forward anywhere: its
// allocation hooks count instead.

#include "support/RealtimeGuard.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define OVK_SANITIZER_OWNS_THE_ALLOCATOR 1
#else
    #define OVK_SANITIZER_OWNS_THE_ALLOCATOR 0
#endif

#if OVK_SANITIZER_OWNS_THE_ALLOCATOR
// The sanitizer runtime's hook interface; g++ ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace
{
// Initial-exec thread locals of the executable: reading them never allocates.
thread_local bool armed = false;
thread_local std::size_t heapCalls = 0;
thread_local std::size_t heapBytesAllocated = 0;
thread_local std::size_t heapBytesReleased = 0;
thread_local std::size_t lockCalls = 0;

inline void countHeapCall(std::size_t bytesAllocated, std::size_t bytesReleased) noexcept
{
    heapBytesAllocated += bytesAllocated;
    heapBytesReleased += bytesReleased;
    ++heapCalls;
}

inline void countLockCall() noexcept
{
    if (armed)
        ++lockCalls;
}

template <typename Function>
Function nextDefinition(const char* name) noexcept
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

#if OVK_SANITIZER_OWNS_THE_ALLOCATOR
void onSanitizerMalloc(const volatile void*, std::size_t size)
{
    if (armed)
        countHeapCall(size, 0);
}

void onSanitizerFree(const volatile void* pointer)
{
    if (armed)
        countHeapCall(0, __sanitizer_get_allocated_size(pointer));
}

[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onSanitizerMalloc, onSanitizerFree);
#endif
} // namespace

#if !OVK_SANITIZER_OWNS_THE_ALLOCATOR
namespace
{
// The bytes the allocator really set aside, which is also what a release gives back.
std::size_t usableSize(void* pointer) noexcept
{
    return pointer != nullptr ? malloc_usable_size(pointer) : 0;
}

void* counted(void* allocated, std::size_t releasedBytes = 0) noexcept
{
    if (armed)
        countHeapCall(usableSize(allocated), releasedBytes);
    return allocated;
}
} // namespace

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);

    void* malloc(std::size_t size)
    {
        return counted(__libc_malloc(size));
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        return counted(__libc_calloc(count, size));
    }

    void* realloc(void* pointer, std::size_t size)
    {
        const auto releasedBytes = armed ? usableSize(pointer) : 0;
        return counted(__libc_realloc(pointer, size), releasedBytes);
    }

    void free(void* pointer)
    {
        if (armed && pointer != nullptr)
            countHeapCall(0, usableSize(pointer));
        __libc_free(pointer);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        return counted(__libc_memalign(alignment, size));
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        return counted(__libc_memalign(alignment, size));
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        {
            counted(nullptr);
            return 22; // EINVAL
        }
        void* pointer = counted(__libc_memalign(alignment, size));
        if (pointer == nullptr)
            return 12; // ENOMEM
        *result = pointer;
        return 0;
    }
}
#endif

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        static const auto next = nextDefinition<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
        countLockCall();
        return next(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        static const auto next = nextDefinition<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        countLockCall();
        return next(mutex);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
    {
        static const auto next = nextDefinition<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
        countLockCall();
        return next(lock);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
    {
        static const auto next = nextDefinition<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
        countLockCall();
        return next(lock);
    }

    int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        static const auto next =
            nextDefinition<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
        countLockCall();
        return next(condition, mutex);
    }
}

namespace ovk::test
{
RealtimeGuard::RealtimeGuard() noexcept
    : heapAtStart(::heapCalls),
      bytesAllocatedAtStart(::heapBytesAllocated),
      bytesReleasedAtStart(::heapBytesReleased),
      locksAtStart(::lockCalls),
      wasArmed(armed)
{
    armed = true;
}

RealtimeGuard::~RealtimeGuard()
{
    armed = wasArmed;
}

std::size_t RealtimeGuard::heapCalls() const noexcept
{
    return ::heapCalls - heapAtStart;
}

std::size_t RealtimeGuard::heapBytesAllocated() const noexcept
{
    return ::heapBytesAllocated - bytesAllocatedAtStart;
}

std::size_t RealtimeGuard::heapBytesReleased() const noexcept
{
    return ::heapBytesReleased - bytesReleasedAtStart;
}

std::size_t RealtimeGuard::lockCalls() const noexcept
{
    return ::lockCalls - locksAtStart;
}
} // namespace ovk::test
