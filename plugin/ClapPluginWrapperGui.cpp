// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "plugin/ClapEditorHost.h"

#include <cstring>

// The gui extension: the processor's editor embedded in the host's window; and the timer
// and posix-fd extensions through which a host drives JUCE's message loop.

namespace ovk::clap
{
namespace
{
// The host calls the gui from its main thread. While the host drives JUCE's message loop
// (timer and posix-fd support) that thread is JUCE's message thread. Otherwise the adapter's
// own thread runs the loop, as JUCE's VST3 adapter does for hosts without a run loop, and the
// host's thread holds JUCE's message lock while it touches the editor, then sends what it
// asked of the X server on its way, since no input may arrive to flush it.
class EditorThreadScope
{
public:
    EditorThreadScope() = default;
    ~EditorThreadScope() { ClapHostEventLoop::flushDisplay(); }

private:
    const juce::MessageManagerLock lock;

    JUCE_DECLARE_NON_COPYABLE(EditorThreadScope)
};
} // namespace

//==============================================================================
// The C entry points of the gui, timer-support and posix-fd-support extensions.
struct ClapGuiCallbacks
{
    // gui
    static bool guiIsApiSupported(const clap_plugin* p, const char* api, bool isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->isGuiApiSupported(api, isFloating);
    }

    static bool guiGetPreferredApi(const clap_plugin* p, const char** api, bool* isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);

        if (self == nullptr || api == nullptr || isFloating == nullptr || ! self->isGuiAvailable())
            return false;

        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    }

    static bool guiCreate(const clap_plugin* p, const char* api, bool isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->createGui(api, isFloating);
    }

    static void guiDestroy(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->destroyGui();
    }

    // Runs a call on the instance's editor, on JUCE's message thread or holding its lock.
    // False when there is no editor.
    template <typename Call>
    static bool onEditor(const clap_plugin* p, Call&& call)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);

        if (self == nullptr)
            return false;

        const EditorThreadScope scope;
        return self->editor != nullptr && call(*self->editor);
    }

    static bool guiSetScale(const clap_plugin* p, double scale)
    {
        return onEditor(p, [scale](ClapEditorHost& e) { return e.setScale(scale); });
    }

    static bool guiGetSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        return width != nullptr && height != nullptr
               && onEditor(p, [width, height](ClapEditorHost& e) { return e.getSize(*width, *height); });
    }

    static bool guiCanResize(const clap_plugin* p)
    {
        return onEditor(p, [](ClapEditorHost& e) { return e.canResize(); });
    }

    static bool guiGetResizeHints(const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        return hints != nullptr && onEditor(p, [hints](ClapEditorHost& e) { return e.getResizeHints(*hints); });
    }

    static bool guiAdjustSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        return width != nullptr && height != nullptr
               && onEditor(p, [width, height](ClapEditorHost& e) { return e.adjustSize(*width, *height); });
    }

    static bool guiSetSize(const clap_plugin* p, std::uint32_t width, std::uint32_t height)
    {
        return onEditor(p, [width, height](ClapEditorHost& e) { return e.setSize(width, height); });
    }

    static bool guiSetParent(const clap_plugin* p, const clap_window* window)
    {
        return window != nullptr && onEditor(p, [window](ClapEditorHost& e) { return e.setParent(*window); });
    }

    // Only embedded windows are offered.
    static bool guiSetTransient(const clap_plugin*, const clap_window*) { return false; }
    static void guiSuggestTitle(const clap_plugin*, const char*) {}

    static bool guiShow(const clap_plugin* p)
    {
        return onEditor(p, [](ClapEditorHost& e) { return e.show(); });
    }

    static bool guiHide(const clap_plugin* p)
    {
        return onEditor(p, [](ClapEditorHost& e) { return e.hide(); });
    }

    // the host's run loop
    static void onTimer(const clap_plugin* p, clap_id timerId)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->eventLoop->timerFired(self->loopClient, timerId);
    }

    static void onFd(const clap_plugin* p, int fd, std::uint32_t)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->eventLoop->descriptorReady(self->loopClient, fd);
    }
};

const clap_plugin_gui ClapPluginWrapper::guiExtension {
    ClapGuiCallbacks::guiIsApiSupported, ClapGuiCallbacks::guiGetPreferredApi,
    ClapGuiCallbacks::guiCreate,         ClapGuiCallbacks::guiDestroy,
    ClapGuiCallbacks::guiSetScale,       ClapGuiCallbacks::guiGetSize,
    ClapGuiCallbacks::guiCanResize,      ClapGuiCallbacks::guiGetResizeHints,
    ClapGuiCallbacks::guiAdjustSize,     ClapGuiCallbacks::guiSetSize,
    ClapGuiCallbacks::guiSetParent,      ClapGuiCallbacks::guiSetTransient,
    ClapGuiCallbacks::guiSuggestTitle,   ClapGuiCallbacks::guiShow,
    ClapGuiCallbacks::guiHide,
};

const clap_plugin_timer_support ClapPluginWrapper::timerExtension { ClapGuiCallbacks::onTimer };

const clap_plugin_posix_fd_support ClapPluginWrapper::descriptorExtension { ClapGuiCallbacks::onFd };

//==============================================================================
// Offered whether or not the host drives the loop: some hosts ask for the gui from a host
// context without timer or posix-fd support.
bool ClapPluginWrapper::isGuiAvailable() const
{
    return processor->hasEditor();
}

bool ClapPluginWrapper::isGuiApiSupported(const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && isGuiAvailable();
}

bool ClapPluginWrapper::createGui(const char* api, bool isFloating)
{
    if (! isGuiApiSupported(api, isFloating))
        return false;

    const EditorThreadScope scope;

    if (editor != nullptr)
        return false;

    auto created = std::make_unique<ClapEditorHost>(*processor, host, hostGui);

    if (! created->hasEditor())
        return false;

    editor = std::move(created);
    return true;
}

void ClapPluginWrapper::destroyGui()
{
    const EditorThreadScope scope;
    editor.reset();
}
} // namespace ovk::clap
