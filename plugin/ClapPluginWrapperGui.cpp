// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "plugin/ClapEditorHost.h"

#include <cstring>

// The gui extension: the processor's editor embedded in the host's window; and the timer
// and posix-fd extensions through which a host drives JUCE's message loop.

namespace ovk::clap
{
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

    static ClapEditorHost* editorOf(const clap_plugin* p) noexcept
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->editor.get() : nullptr;
    }

    static bool guiSetScale(const clap_plugin* p, double scale)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->setScale(scale);
    }

    static bool guiGetSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* e = editorOf(p);
        return e != nullptr && width != nullptr && height != nullptr && e->getSize(*width, *height);
    }

    static bool guiCanResize(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->canResize();
    }

    static bool guiGetResizeHints(const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        auto* e = editorOf(p);
        return e != nullptr && hints != nullptr && e->getResizeHints(*hints);
    }

    static bool guiAdjustSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* e = editorOf(p);
        return e != nullptr && width != nullptr && height != nullptr && e->adjustSize(*width, *height);
    }

    static bool guiSetSize(const clap_plugin* p, std::uint32_t width, std::uint32_t height)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->setSize(width, height);
    }

    static bool guiSetParent(const clap_plugin* p, const clap_window* window)
    {
        auto* e = editorOf(p);
        return e != nullptr && window != nullptr && e->setParent(*window);
    }

    // Only embedded windows are offered.
    static bool guiSetTransient(const clap_plugin*, const clap_window*) { return false; }
    static void guiSuggestTitle(const clap_plugin*, const char*) {}

    static bool guiShow(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->show();
    }

    static bool guiHide(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->hide();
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
bool ClapPluginWrapper::isGuiAvailable() const
{
    return processor->hasEditor() && eventLoop->isAttached(loopClient);
}

bool ClapPluginWrapper::isGuiApiSupported(const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && isGuiAvailable();
}

bool ClapPluginWrapper::createGui(const char* api, bool isFloating)
{
    if (editor != nullptr || ! isGuiApiSupported(api, isFloating))
        return false;

    auto created = std::make_unique<ClapEditorHost>(*processor, host, hostGui);

    if (! created->hasEditor())
        return false;

    editor = std::move(created);
    return true;
}

void ClapPluginWrapper::destroyGui()
{
    editor.reset();
}
} // namespace ovk::clap
