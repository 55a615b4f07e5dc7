// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WithoutDisplay.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The inherited environment, walked below to build the child's; POSIX defines it but no standard
// header need declare it.
extern char** environ;

namespace
{
// The child gets this variable set to 1; isRunningWithoutDisplay() checks that it is present and
// DISPLAY is absent.
constexpr const char* childMarker = "OVK_TEST_WITHOUT_DISPLAY";

// Atomic because connect() may be called from any thread of the process, including threads of a
// loaded module.
std::atomic<int> xServerAttempts { 0 };

bool isXServerAddress(const sockaddr* address, socklen_t length) noexcept
{
    // The length check keeps the read of sa_family inside the caller's buffer; a null or truncated
    // address never counts as an X server.
    if (address == nullptr || length < sizeof(sa_family_t))
        return false;

    if (address->sa_family == AF_UNIX)
    {
        const auto* local = reinterpret_cast<const sockaddr_un*>(address);
        // The name need not end in a zero byte, so its extent comes from the given length, capped
        // at the array size.
        const auto pathLength = static_cast<std::size_t>(length) - offsetof(sockaddr_un, sun_path);
        // An abstract name starts with a zero byte; both forms hold the same path.
        const std::string_view path(local->sun_path, std::min(pathLength, sizeof(local->sun_path)));
        // A substring match finds both "/tmp/.X11-unix/X0" and the same text after an abstract
        // name's leading zero byte.
        return path.find("/.X11-unix/X") != std::string_view::npos;
    }

    // Ports arrive in network byte order, so ntohs converts them first; this accepts 6000 through
    // 6063.
    const auto isXPort = [](in_port_t port) { return ntohs(port) >= 6000 && ntohs(port) < 6064; };

    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in))
        return isXPort(reinterpret_cast<const sockaddr_in*>(address)->sin_port);

    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6))
        return isXPort(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);

    return false;
}
} // namespace

extern "C" int connect(int socket, const sockaddr* address, socklen_t length)
{
    // Each X attempt is counted, refused or not, so a test in either process can see that one was
    // made.
    if (isXServerAddress(address, length))
    {
        xServerAttempts.fetch_add(1);

        // Whatever listens at ":0" here belongs to someone else.
        static const bool withoutDisplay = ovk::test::isRunningWithoutDisplay();
        if (withoutDisplay)
        {
            // This is the error a caller sees when nothing listens at the address, as on a machine
            // without an X server.
            errno = ECONNREFUSED;
            return -1;
        }
    }

    // RTLD_NEXT finds the next definition after this one, normally the C library's. It is looked
    // up once and kept.
    static const auto next = reinterpret_cast<int (*)(int, const sockaddr*, socklen_t)>(dlsym(RTLD_NEXT, "connect"));
    return next(socket, address, length);
}

namespace ovk::test
{
int xServerConnectionAttempts() noexcept
{
    return xServerAttempts.load();
}

bool isRunningWithoutDisplay()
{
    return std::getenv(childMarker) != nullptr && std::getenv("DISPLAY") == nullptr;
}

testing::AssertionResult runCurrentTestWithoutDisplay()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // With this filter the child runs only the calling test.
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string marker = std::string(childMarker) + "=1";

    std::vector<char*> environment;
    // Pointers into the existing environment are copied, but DISPLAY and any entry starting with
    // the marker are dropped, so the child ends up with exactly one marker.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0 && std::strncmp(*variable, childMarker, std::strlen(childMarker)) != 0)
            environment.push_back(*variable);
    // marker lives until this function returns, which is after posix_spawn has copied the
    // environment.
    environment.push_back(const_cast<char*>(marker.c_str()));
    environment.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0)
        return testing::AssertionFailure() << "pipe: " << std::strerror(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout and stderr both go to the pipe's write end, and neither original pipe
    // descriptor stays open.
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    // On Linux this path names the running executable, so the child is this same test binary.
    char executable[] = "/proc/self/exe";
    char* arguments[] = { executable, const_cast<char*>(filter.c_str()), nullptr };
    pid_t child = 0;
    const auto spawned = posix_spawn(&child, executable, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end here; without this, read would never return 0, because a
    // writer would stay open after the child exits.
    close(output[1]);

    std::string text;
    if (spawned == 0)
    {
        char buffer[4096];
        // Reads until end of file, retrying reads interrupted by a signal and stopping on any
        // other error.
        for (ssize_t got; (got = read(output[0], buffer, sizeof(buffer))) != 0;)
            if (got > 0)
                text.append(buffer, static_cast<std::size_t>(got));
            else if (errno != EINTR)
                break;
    }
    close(output[0]);

    if (spawned != 0)
        return testing::AssertionFailure() << "posix_spawn: " << std::strerror(spawned);

    int status = 0;
    // Retries when a signal interrupts the wait, so status always belongs to the child.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    // A filter that matched nothing would pass as well: the one test must have run.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find("[  PASSED  ] 1 test.") != std::string::npos)
        return testing::AssertionSuccess();

    // The message shows the child's signal or exit code, followed by everything it printed.
    return testing::AssertionFailure() << "the test without DISPLAY "
                                       << (WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                                               : "exited with " + std::to_string(WEXITSTATUS(status)))
                                       << ":\n"
                                       << text;
}
} // namespace ovk::test
