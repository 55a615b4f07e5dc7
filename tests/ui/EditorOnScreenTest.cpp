// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "UiTestSupport.h"
#include "support/MessageLoopWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The editor in a window of its own on the X display, with the mode selector's real menu.
namespace
{
using ovk::test::runMessageLoop;
using ovk::test::runMessageLoopUntil;
using ovk::ui::MainPanel;

// Every drop-down list inside the component, in the order of the component tree.
void collectComboBoxes(juce::Component& parent, std::vector<juce::ComboBox*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            found.push_back(box);
        collectComboBoxes(*child, found);
    }
}

std::vector<juce::ComboBox*> findComboBoxes(juce::Component& parent)
{
    std::vector<juce::ComboBox*> found;
    collectComboBoxes(parent, found);
    return found;
}

// Time for a busy machine to deliver the timer and menu messages, on top of the interval
// the panel itself waits.
constexpr int deliverySlackMs = 250;

class EditorOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        OVK_REQUIRE_DISPLAY();
        windowsBefore = juce::Desktop::getInstance().getNumComponents();
        openEditor();
    }

    void openEditor()
    {
        fixture = std::make_unique<ovk::test::ProcessorWithEditor>();
        parts = std::make_unique<ovk::test::MainPanelParts>(fixture->panel());
        ASSERT_TRUE(parts->complete());

        auto& editor = *fixture->editor;
        editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor.setVisible(true);

        // A pop-up menu needs the keyboard focus on one of the process's windows.
        ASSERT_NE(editor.getPeer(), nullptr);
        ASSERT_TRUE(ovk::test::grabKeyboardFocus(*editor.getPeer())) << "the editor never got the keyboard focus";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        parts.reset();
        fixture.reset();
        runMessageLoopUntil([this] { return numWindows() == windowsBefore; });
    }

    MainPanel& panel() const { return fixture->panel(); }

    ovk::dsp::MeterValues& meters() const
    {
        return const_cast<ovk::dsp::MeterValues&>(fixture->processor.engine.getMeters());
    }

    void openModeMenu()
    {
        parts->modeSelector->showPopup();
        ASSERT_TRUE(runMessageLoopUntil([this] { return parts->modeSelector->isPopupActive(); }));
    }

    int numWindows() const { return juce::Desktop::getInstance().getNumComponents(); }

    std::unique_ptr<ovk::test::ProcessorWithEditor> fixture;
    std::unique_ptr<ovk::test::MainPanelParts> parts;
    int windowsBefore = 0;
};

TEST_F(EditorOnScreen, ModeMenuFreezesMetersAndCurveUntilItCloses)
{
    ASSERT_TRUE(panel().isTimerRunning());
    EXPECT_EQ(panel().getTimerInterval(), MainPanel::pollIntervalMs);

    openModeMenu();
    EXPECT_FALSE(panel().isTimerRunning());
    EXPECT_TRUE(panel().isResumeCheckPending());

    // Levels and parameters move while the menu is open, for longer than one check: nothing
    // on screen follows them.
    meters().inputPeak = 1.0f;
    meters().outputPeak = 1.0f;
    ovk::test::RepaintCounter curveRepaints(*parts->transferCurve);
    ovk::test::setPlainValue(fixture->processor.apvts, "drive", 0.9f);
    runMessageLoop(3 * MainPanel::resumeCheckIntervalMs);

    ASSERT_TRUE(parts->modeSelector->isPopupActive());
    EXPECT_FALSE(panel().isTimerRunning());
    EXPECT_TRUE(panel().isResumeCheckPending());
    EXPECT_EQ(parts->inputMeter->getDisplayLevel(), 0.0f);
    EXPECT_EQ(parts->outputMeter->getDisplayLevel(), 0.0f);
    EXPECT_EQ(curveRepaints.count(), 0);

    // Closed: the next check finds the menu gone and the polling picks everything up.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(runMessageLoopUntil([this] { return panel().isTimerRunning(); },
                                    std::chrono::milliseconds(MainPanel::resumeCheckIntervalMs + deliverySlackMs)));
    EXPECT_FALSE(panel().isResumeCheckPending());
    EXPECT_TRUE(runMessageLoopUntil([this] { return parts->inputMeter->getDisplayLevel() > 0.0f; },
                                    std::chrono::milliseconds(MainPanel::pollIntervalMs + deliverySlackMs)));
    EXPECT_TRUE(runMessageLoopUntil([&curveRepaints] { return curveRepaints.count() > 0; },
                                    std::chrono::milliseconds(MainPanel::pollIntervalMs + deliverySlackMs)));

    // Every opening pauses again.
    openModeMenu();
    EXPECT_FALSE(panel().isTimerRunning());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(runMessageLoopUntil([this] { return panel().isTimerRunning(); },
                                    std::chrono::milliseconds(MainPanel::resumeCheckIntervalMs + deliverySlackMs)));
}

TEST_F(EditorOnScreen, ClosingTheEditorWithTheMenuOpenLeavesNoTimerOrWindow)
{
    openModeMenu();
    ASSERT_TRUE(panel().isResumeCheckPending());
    EXPECT_GT(juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1); // editor and menu

    parts.reset();
    fixture.reset();

    // Past two check intervals: a check left behind would have run on the freed panel.
    runMessageLoop(2 * MainPanel::resumeCheckIntervalMs + deliverySlackMs);
    EXPECT_TRUE(runMessageLoopUntil([this] { return numWindows() == windowsBefore; })) << numWindows();
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

// Each list draws its menu with a look-and-feel of its owner, which must not go while the
// menu still uses it.
TEST_F(EditorOnScreen, ClosingTheEditorWithAnyListsMenuOpenLeavesNoMenuBehind)
{
    const auto numBoxes = findComboBoxes(*fixture->editor).size();
    ASSERT_GT(numBoxes, 0u);

    for (size_t i = 0; i < numBoxes; ++i)
    {
        if (fixture == nullptr)
            openEditor();

        auto* box = findComboBoxes(*fixture->editor)[i];
        const auto what = "list " + std::to_string(i) + " (" + box->getItemText(0).toStdString() + ")";
        box->showPopup();
        ASSERT_TRUE(runMessageLoopUntil([this] { return numWindows() > windowsBefore + 1; }))
            << what << ": the menu did not open";

        parts.reset();
        fixture.reset();

        EXPECT_TRUE(runMessageLoopUntil([this] { return numWindows() == windowsBefore; }))
            << what << ": the menu outlived the editor";
        EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << what;
    }
}
} // namespace
