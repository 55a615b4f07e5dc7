// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

namespace ovk::test
{
// Attempts so far, by any code in this process, to connect to an X server: a local socket
// named after /tmp/.X11-unix (the file or the abstract name) or a TCP port from 6000 on.
// The executable interposes connect() and exports it, so a plug-in module's calls (through
// libxcb) are seen too. In the child process below they are refused, as on a machine
// without an X server.
int xServerConnectionAttempts() noexcept;

// True in the child process that runCurrentTestWithoutDisplay() starts.
bool isRunningWithoutDisplay();

// Runs the test that calls it once more, alone, in a fresh child process of this executable
// whose environment lacks DISPLAY (a process that had a display once keeps its connection,
// so the test cannot run in its own). Fails with the child's output unless that one test ran
// and passed there.
testing::AssertionResult runCurrentTestWithoutDisplay();
} // namespace ovk::test
