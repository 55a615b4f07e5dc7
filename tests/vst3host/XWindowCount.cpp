// SPDX-License-Identifier: GPL-3.0-or-later
#include "XWindowCount.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace ovk::test
{
namespace
{
// Windows of other processes may go away while the tree is walked; asking about one that
// has gone is no error here.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

bool belongsTo(Display* display, Window window, Atom pidAtom, unsigned long pid)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    const auto status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                           &remaining, &data);
    const auto matches = status == Success && type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr
                         && *reinterpret_cast<unsigned long*>(data) == pid;

    if (data != nullptr)
        XFree(data);

    return matches;
}

int countBelow(Display* display, Window window, Atom pidAtom, unsigned long pid)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;

    int total = 0;
    for (unsigned int i = 0; i < count; ++i)
        total += (belongsTo(display, children[i], pidAtom, pid) ? 1 : 0) + countBelow(display, children[i], pidAtom, pid);

    if (children != nullptr)
        XFree(children);

    return total;
}
} // namespace

int countXWindowsOfThisProcess()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;

    // Xlib's handler is process-wide: the framework's is put back before anything else can
    // reach the display, as all of them are reached from this, the message thread.
    const auto previousHandler = XSetErrorHandler(ignoreError);
    XSync(display, False);
    const auto pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const auto count = countBelow(display, DefaultRootWindow(display), pidAtom, static_cast<unsigned long>(getpid()));
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return count;
}
} // namespace ovk::test
