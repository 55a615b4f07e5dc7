// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerProbe.h"

namespace ovk::test
{
namespace
{
// The few Xlib calls needed, looked up at run time as the framework does, so that the tests
// need no X headers or link of their own.
class XlibCalls
{
public:
    using XWindow = unsigned long;

    XlibCalls()
    {
        if (! library.open("libX11.so.6"))
            return;

        openDisplay = reinterpret_cast<OpenDisplay>(library.getFunction("XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay>(library.getFunction("XCloseDisplay"));
        queryTree = reinterpret_cast<QueryTree>(library.getFunction("XQueryTree"));
        freeData = reinterpret_cast<FreeData>(library.getFunction("XFree"));
    }

    // The window's parent and root, through a connection of our own.
    bool getParentAndRoot(XWindow window, XWindow& parent, XWindow& root) const
    {
        if (openDisplay == nullptr || closeDisplay == nullptr || queryTree == nullptr || freeData == nullptr)
            return false;

        void* display = openDisplay(nullptr);
        if (display == nullptr)
            return false;

        XWindow* children = nullptr;
        unsigned int numChildren = 0;
        const bool ok = queryTree(display, window, &root, &parent, &children, &numChildren) != 0;
        if (children != nullptr)
            freeData(children);
        closeDisplay(display);
        return ok;
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*)(void*);
    using QueryTree = int (*)(void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned int*);
    using FreeData = int (*)(void*);

    juce::DynamicLibrary library;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    QueryTree queryTree = nullptr;
    FreeData freeData = nullptr;
};
} // namespace

bool isManagedByWindowManager(juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return false;

    static const XlibCalls xlib;
    XlibCalls::XWindow parent = 0, root = 0;
    const auto handle = static_cast<XlibCalls::XWindow>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    return xlib.getParentAndRoot(handle, parent, root) && parent != 0 && parent != root;
}
} // namespace ovk::test
