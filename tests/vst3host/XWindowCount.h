// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ovk::test
{
// The number of windows on the X display named by DISPLAY, counted down from the root
// through every level of children; -1 when the display cannot be opened. Kept apart from
// the JUCE code because Xlib's macros clash with its headers.
int countXWindows();
} // namespace ovk::test
