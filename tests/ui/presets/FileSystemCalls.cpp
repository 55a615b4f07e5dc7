// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystemCalls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace
{
// Read by every intercepted call before it notes anything or fails; while false, each one goes
// straight to the next definition, and atomic because those calls may come from any thread.
std::atomic<bool> recording { false };
std::mutex recordLock;
// The calls noted so far, in order; guarded by recordLock, since note and record can run on
// different threads.
std::vector<juce::String> calls;

std::atomic<int> syncError { 0 };
// The failing... settings below count matching calls from 1, and their counters are reset by
// record before each recording.
std::atomic<int> failingTemporaryWrite { 0 };
std::atomic<int> temporaryWrites { 0 };
std::atomic<int> failingRename { 0 };
std::atomic<int> renames { 0 };

void note(const juce::String& call)
{
    if (! recording.load())
        return;
    const std::lock_guard<std::mutex> lock { recordLock };
    calls.push_back(call);
}

juce::String pathOf(int descriptor)
{
    // readlink does not end the text with a zero byte, so the length it returns is passed on
    // explicitly; one byte is held back from the buffer. A failed lookup gives "?".
    char path[4096] = {};
    const auto length = ::readlink(("/proc/self/fd/" + juce::String(descriptor)).toRawUTF8(), path, sizeof(path) - 1);
    return length > 0 ? juce::String::fromUTF8(path, static_cast<int>(length)) : juce::String("?");
}

template <typename Function>
Function* next(const char* name)
{
    // RTLD_NEXT finds the next definition after this executable in lookup order, the C library's,
    // so the replacements below can still do the real work.
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// -1 with errno set to the error a test gave the syncs while it records, else 0.
int injectedSyncFailure()
{
    const auto error = recording.load() ? syncError.load() : 0;
    errno = error;
    return error != 0 ? -1 : 0;
}
} // namespace

extern "C" int fsync(int descriptor)
{
    note("fsync " + pathOf(descriptor));
    if (injectedSyncFailure() != 0)
        return -1;
    // Looked up once, on the first call; an injected failure returns before this point and never
    // reaches the real fsync.
    static auto* const real = next<int(int)>("fsync");
    return real(descriptor);
}

extern "C" int syncfs(int descriptor)
{
    note("syncfs " + pathOf(descriptor));
    if (injectedSyncFailure() != 0)
        return -1;
    static auto* const real = next<int(int)>("syncfs");
    return real(descriptor);
}

extern "C" ssize_t write(int descriptor, const void* data, size_t size)
{
    // Writes are not noted. Only writes to a path containing "/.partial-" advance the counter, and
    // only while a failure is set, because && stops early. With failingTemporaryWrite 2, the
    // second such write fails with ENOSPC; later ones pass, since the counter has gone past 2.
    if (recording.load() && failingTemporaryWrite.load() > 0 && pathOf(descriptor).contains("/.partial-")
        && ++temporaryWrites == failingTemporaryWrite.load())
    {
        errno = ENOSPC;
        return -1;
    }
    static auto* const real = next<ssize_t(int, const void*, size_t)>("write");
    return real(descriptor, data, size);
}

extern "C" int rename(const char* from, const char* to)
{
    note("rename " + juce::String::fromUTF8(from) + " " + juce::String::fromUTF8(to));
    // With failingRename 2, the first rename passes, the second fails with EIO without being done,
    // and the third passes again because the counter is then 3. The failed rename is still noted.
    if (recording.load() && failingRename.load() > 0 && ++renames == failingRename.load())
    {
        errno = EIO;
        return -1;
    }
    static auto* const real = next<int(const char*, const char*)>("rename");
    return real(from, to);
}

namespace ovk::test::fileSystemCalls
{
std::vector<juce::String> record(const std::function<void()>& action, Failure failure)
{
    {
        // Earlier calls are dropped first, so the result holds only what this action did.
        const std::lock_guard<std::mutex> lock { recordLock };
        calls.clear();
    }
    syncError = failure.syncError;
    failingTemporaryWrite = failure.failingTemporaryWrite;
    temporaryWrites = 0;
    failingRename = failure.failingRename;
    renames = 0;
    // Settings and counters are in place before recording turns on, and recording turns off before
    // they are cleared. This order keeps any intercepted call from pairing the flag with stale or
    // half-set failures.
    recording = true;
    action();
    recording = false;
    syncError = 0;
    failingTemporaryWrite = 0;
    failingRename = 0;
    // Returns a copy of the list taken under the lock.
    const std::lock_guard<std::mutex> lock { recordLock };
    return calls;
}
} // namespace ovk::test::fileSystemCalls
