// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "engine/FactoryPresets.h"
#include "support/MessageLoopWait.h"
#include "support/ParameterHost.h"
#include "ui/UiTestSupport.h"
#include "ui/presets/HeaderBar.h"
#include "ui/presets/PresetFileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
using ovk::test::runMessageLoopUntil;
using ovk::test::runQueuedMessages;
using Window = juce::Component::SafePointer<juce::Component>;

// One plug-in instance as far as its windows go: a processor's parameter state and a header
// in an editor window of its own. Two instances share the library, and so the framework's
// one modal stack.
struct Instance
{
    Instance(const std::vector<ovk::FactoryPreset>& factoryPresets, int y)
        : header(std::make_unique<ovk::ui::HeaderBar>(host.apvts, &factoryPresets, nullptr, nullptr, nullptr, nullptr))
    {
        window.setBounds(0, y, 1100, 68);
        header->setBounds(window.getLocalBounds());
        window.addAndMakeVisible(*header);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
    }

    ~Instance()
    {
        header.reset();
        window.removeFromDesktop();
    }

    ovk::test::ParameterHost host;
    std::unique_ptr<ovk::ui::HeaderBar> header;
    juce::Component window;
};

juce::TextButton* findButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* inner = findButton(*child, text))
            return inner;
    }
    return nullptr;
}

// Two editors open at once, whose windows end up stacked among each other's.
class TwoInstancesOnScreen : public testing::Test
{
protected:
    void SetUp() override { OVK_REQUIRE_DISPLAY(); }

    void TearDown() override
    {
        a.reset();
        b.reset();
        runMessageLoopUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; });
    }

    Instance& instance(char name) { return name == 'A' ? *a : *b; }

    static juce::File overwriteTarget(char name) { return ovk::ui::getPresetFileForName(juce::String("From ") + name); }

    // The window that an action opened: the new top of the modal stack, once it shows.
    static Window waitForNewTopWindow(juce::Component* previousTop)
    {
        Window opened;
        runMessageLoopUntil([&]
        {
            auto* top = juce::Component::getCurrentlyModalComponent();
            if (top != nullptr && top != previousTop && top->isShowing())
                opened = top;
            return opened != nullptr;
        });
        return opened;
    }

    ovk::test::ScopedConfigHome configHome;
    std::vector<ovk::FactoryPreset> factoryPresets = ovk::makeFactoryPresets();
    std::unique_ptr<Instance> a;
    std::unique_ptr<Instance> b;
};

TEST_F(TwoInstancesOnScreen, ClosingOneEditorClosesOnlyItsWindowsAndWhatTheyOpened)
{
    // Each step opens one window on top of the stack, and names it for the checks.
    // "question": the instance's overwrite question, whose Yes writes the preset "From A" or
    // "From B". "dialog": the instance's export chooser. "browser": its preset browser. "new
    // folder": the framework's own box, opened from the dialog on top.
    struct Step
    {
        char instance;
        const char* window;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        char closing;
    };
    const Case cases[] = {
        { "A's question, B's above it", { { 'A', "question" }, { 'B', "question" } }, 'A' },
        { "B's question, A's above it", { { 'B', "question" }, { 'A', "question" } }, 'A' },
        { "A's dialog and its New Folder box, B's question above them",
          { { 'A', "dialog" }, { 'A', "new folder" }, { 'B', "question" } },
          'A' },
        { "A's question, B's dialog and its New Folder box above it",
          { { 'A', "question" }, { 'B', "dialog" }, { 'B', "new folder" } },
          'A' },
        { "the same, B closing", { { 'A', "question" }, { 'B', "dialog" }, { 'B', "new folder" } }, 'B' },
        { "B's question, A's preset browser above it; B closing", { { 'B', "question" }, { 'A', "browser" } }, 'B' },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        a = std::make_unique<Instance>(factoryPresets, 40);
        b = std::make_unique<Instance>(factoryPresets, 140);
        ASSERT_TRUE(runMessageLoopUntil([this] { return a->window.isShowing() && b->window.isShowing(); }));

        std::vector<std::pair<Step, Window>> opened;
        for (const auto& step : c.steps)
        {
            auto& header = *instance(step.instance).header;
            auto* top = juce::Component::getCurrentlyModalComponent();
            const std::string window = step.window;
            if (window == "question")
                header.confirmOverwrite(overwriteTarget(step.instance), juce::String("From ") + step.instance, "User", "");
            else if (window == "dialog")
                header.showExportExpansionChooser();
            else if (window == "browser")
                header.openPresetBrowser();
            else
            {
                ASSERT_NE(top, nullptr);
                auto* newFolder = findButton(*top, "New Folder");
                ASSERT_NE(newFolder, nullptr);
                newFolder->triggerClick();
            }

            const auto shown = waitForNewTopWindow(top);
            ASSERT_NE(shown.getComponent(), nullptr) << step.instance << "'s " << step.window;
            opened.emplace_back(step, shown);
        }

        const auto closing = c.closing;
        (closing == 'A' ? a : b).reset();

        // The closed editor's windows have gone at once, with no message in between, and stay
        // gone; every window of the other stays open and modal, taking its answer.
        const auto other = closing == 'A' ? 'B' : 'A';
        const auto checkWindows = [&opened, closing](const char* when)
        {
            for (const auto& [step, window] : opened)
            {
                const auto label = std::string(1, step.instance) + "'s " + step.window + when;
                if (step.instance == closing)
                    EXPECT_TRUE(window == nullptr || ! window->isVisible()) << label;
                else
                    EXPECT_TRUE(window != nullptr && window->isShowing() && window->isCurrentlyModal(false)) << label;
            }
        };
        checkWindows(", at once");
        ASSERT_TRUE(runQueuedMessages());
        checkWindows(", after the framework's later messages");

        // The other's question answers to its own editor; the closed one's never acts.
        const auto question = std::find_if(opened.begin(),
                                           opened.end(),
                                           [other](const auto& entry)
                                           { return entry.first.instance == other && std::string(entry.first.window) == "question"; });
        if (question != opened.end() && question->second != nullptr)
        {
            auto* yes = findButton(*question->second, "Yes");
            ASSERT_NE(yes, nullptr);
            yes->triggerClick();
            EXPECT_TRUE(runMessageLoopUntil([other] { return overwriteTarget(other).existsAsFile(); })) << "the answer reached its editor";
        }
        EXPECT_FALSE(overwriteTarget(closing).exists());

        a.reset();
        b.reset();
        ASSERT_TRUE(runMessageLoopUntil([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
        overwriteTarget('A').deleteFile();
        overwriteTarget('B').deleteFile();
    }
}
} // namespace
