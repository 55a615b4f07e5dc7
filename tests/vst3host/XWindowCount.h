// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ovk::test
{
// The number of windows on the X display named by DISPLAY, at any depth below the root,
// that carry this process's id in _NET_WM_PID (the framework marks every window of a
// component that way, in the host and in the plug-in alike); -1 when the display cannot be
// opened. Other processes on the display, such as tests running beside this one, do not
// count. Kept apart from the JUCE code because Xlib's macros clash with its headers.
int countXWindowsOfThisProcess();
} // namespace ovk::test
