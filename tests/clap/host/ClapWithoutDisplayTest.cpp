// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP module as a headless host drives it: without its editor it never reaches for an
// X display. And with its editor open, audio on a thread of its own, as hosts run it.

#include "clap/ClapTestHost.h"
#include "support/AudioThread.h"
#include "support/WaitUntil.h"
#include "support/WithoutDisplay.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that would clash with the headers above.
#include <X11/Xlib.h>

namespace
{
using namespace ovk::test::clap;

// The module, loaded and its entry initialised, as a host holds it.
class LoadedModule
{
public:
    LoadedModule()
        : handle(dlopen(OVK_CLAP_MODULE_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;

        entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
        if (entry != nullptr && entry->init(OVK_CLAP_MODULE_PATH))
            factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }

    ~LoadedModule()
    {
        if (factory != nullptr)
            entry->deinit();
        // Left loaded: JUCE's threads and atexit handlers may still refer to its code.
    }

    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // A new, initialised plug-in; destroyed with the returned pointer.
    std::shared_ptr<const clap_plugin> create(const TestHost& host) const
    {
        const auto* p = factory->create_plugin(factory, host.get(), "com.brennik.orvanequellorvyn");
        if (p == nullptr || ! p->init(p))
        {
            ADD_FAILURE() << "the plug-in could not be created";
            return nullptr;
        }
        return { p, [](const clap_plugin* q) { q->destroy(q); } };
    }

    void* handle;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
};

template <typename Extension>
const Extension* extension(const clap_plugin* p, const char* id)
{
    return static_cast<const Extension*>(p->get_extension(p, id));
}

void fillSine(AudioBlock& block, double& phase)
{
    for (std::uint32_t i = 0; i < block.frames; ++i, phase += 0.05)
    {
        block.input[0][i] = 0.8f * static_cast<float>(std::sin(phase));
        block.input[1][i] = 0.5f * static_cast<float>(std::cos(phase));
    }
}

TEST(ClapWithoutDisplay, LoadingProcessingSavingAndRestoringConnectToNoXServer)
{
    if (! ovk::test::isRunningWithoutDisplay())
    {
        EXPECT_TRUE(ovk::test::runCurrentTestWithoutDisplay());
        return;
    }

    {
        const LoadedModule module;
        ASSERT_NE(module.factory, nullptr) << dlerror();

        // A host that serves a run loop and one that does not (the adapter then runs JUCE's
        // message loop on a thread of its own).
        for (const bool runLoop : { true, false })
        {
            SCOPED_TRACE(runLoop ? "a host with a run loop" : "a host without a run loop");
            TestHost host({ true, true, runLoop });
            const auto first = module.create(host);
            const auto second = module.create(host);
            ASSERT_TRUE(first != nullptr && second != nullptr);

            ASSERT_TRUE(first->activate(first.get(), 48000.0, 1, 256));
            ASSERT_TRUE(first->start_processing(first.get()));
            AudioBlock block(2, 256);
            double phase = 0.0;
            OutputEvents out;
            for (const auto& [id, value] : { std::pair { "mode", 3.0 }, { "drive", 0.9 }, { "oversampling", 2.0 } })
            {
                InputEvents change;
                change.addParameterValue(clapIdOf(id), value);
                fillSine(block, phase);
                EXPECT_EQ(first->process(first.get(), &block.with(change, out)), CLAP_PROCESS_CONTINUE);
            }

            OutputStream saved;
            ASSERT_TRUE(extension<clap_plugin_state>(first.get(), CLAP_EXT_STATE)->save(first.get(), saved.get()));
            InputStream source(saved.data);
            ASSERT_TRUE(extension<clap_plugin_state>(second.get(), CLAP_EXT_STATE)->load(second.get(), source.get()));

            double mode = 0.0;
            extension<clap_plugin_params>(second.get(), CLAP_EXT_PARAMS)->get_value(second.get(), clapIdOf("mode"), &mode);
            EXPECT_EQ(mode, 3.0);

            ASSERT_TRUE(second->activate(second.get(), 44100.0, 1, 256));
            ASSERT_TRUE(second->start_processing(second.get()));
            InputEvents none;
            fillSine(block, phase);
            EXPECT_EQ(second->process(second.get(), &block.with(none, out)), CLAP_PROCESS_CONTINUE);

            for (const auto* p : { first.get(), second.get() })
            {
                p->stop_processing(p);
                p->deactivate(p);
            }
        }
    }

    EXPECT_EQ(ovk::test::xServerConnectionAttempts(), 0);
}

//==============================================================================
// Opens the editor on the run's one display, so CTest runs it apart from other such tests.
TEST(ClapAudioThreadOnScreen, AudioRunsOnAThreadOfItsOwnWhileTheEditorRunsInAHostWithoutARunLoop)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "This test needs an X display; run it through scripts/with-display.sh.";
    const std::unique_ptr<Display, int (*)(Display*)> closeDisplay(display, XCloseDisplay);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const auto parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1400, 800, 0, CopyFromParent,
                                      InputOutput, nullptr, CWOverrideRedirect, &attributes);
    XMapWindow(display, parent);
    XSync(display, False);
    const auto editorWindowIsMapped = [display, parent]
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        bool mapped = false;
        if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) != 0 && count == 1)
        {
            XWindowAttributes child;
            mapped = XGetWindowAttributes(display, children[0], &child) != 0 && child.map_state == IsViewable;
        }
        if (children != nullptr)
            XFree(children);
        return mapped;
    };

    {
        const LoadedModule module;
        ASSERT_NE(module.factory, nullptr) << dlerror();
        TestHost host({ true, true, false });
        const auto plugin = module.create(host);
        ASSERT_NE(plugin, nullptr);
        const auto* p = plugin.get();
        ASSERT_TRUE(p->activate(p, 48000.0, 1, 256));

        {
            // The audio thread: blocks back to back, each with a change the editor shows.
            AudioBlock block(2, 256);
            OutputEvents out;
            out.received.reserve(16);
            double phase = 0.0;
            int n = 0;
            const ovk::test::AudioThread audio(
                [&]
                {
                    if (n == 0)
                    {
                        EXPECT_TRUE(p->start_processing(p));
                    }
                    InputEvents change;
                    change.addParameterValue(clapIdOf("drive"), (n % 100) / 100.0);
                    change.addParameterValue(clapIdOf("mode"), n / 50 % 5);
                    fillSine(block, phase);
                    EXPECT_EQ(p->process(p, &block.with(change, out)), CLAP_PROCESS_CONTINUE);
                    out.received.clear();
                    ++n;
                },
                [p] { p->stop_processing(p); });

            // The main thread: the editor's whole life, state saves and value reads, as a host's
            // user interface does them while it plays.
            const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
            const auto* state = extension<clap_plugin_state>(p, CLAP_EXT_STATE);
            const auto* params = extension<clap_plugin_params>(p, CLAP_EXT_PARAMS);
            const auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
            for (int round = 0; round < 2; ++round)
            {
                SCOPED_TRACE(round);
                ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
                ASSERT_TRUE(embedAndShowEditor(*gui, p, parent));
                EXPECT_TRUE(ovk::test::waitUntil(editorWindowIsMapped, idle));
                EXPECT_TRUE(gui->set_size(p, 1650, 840));

                const auto target = audio.blocksProcessed() + 100;
                EXPECT_TRUE(ovk::test::waitUntil(
                    [&]
                    {
                        OutputStream saved;
                        EXPECT_TRUE(state->save(p, saved.get()));
                        double drive = -1.0;
                        EXPECT_TRUE(params->get_value(p, clapIdOf("drive"), &drive));
                        return audio.blocksProcessed() >= target;
                    },
                    idle));
                gui->destroy(p);
            }
        }
        p->deactivate(p);
    }

    XDestroyWindow(display, parent);
}
} // namespace
