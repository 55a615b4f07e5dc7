// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::test
{
// Whether the window manager has taken the desktop window in (reparented it into a frame of
// its own). A window closed before that can leave twm waiting, with the server grabbed, for
// a mouse click that places it, which on Xvfb never comes: tests wait for this before they
// close a window they have just opened. False for a component that is not on the desktop.
bool isManagedByWindowManager(juce::Component& window);
} // namespace ovk::test
