// SPDX-License-Identifier: GPL-3.0-or-later
#include "XWindowCount.h"

#include <X11/Xlib.h>

namespace ovk::test
{
namespace
{
int countBelow(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;

    int total = static_cast<int>(count);
    for (unsigned int i = 0; i < count; ++i)
        total += countBelow(display, children[i]);

    if (children != nullptr)
        XFree(children);

    return total;
}
} // namespace

int countXWindows()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;

    XSync(display, False);
    const auto count = countBelow(display, DefaultRootWindow(display));
    XCloseDisplay(display);
    return count;
}
} // namespace ovk::test
