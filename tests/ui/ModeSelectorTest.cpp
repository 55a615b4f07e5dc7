// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "support/MessageLoopWait.h"
#include "ui/ModeSelector.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = ovk::ui::palette;
using ovk::test::runMessageLoopUntil;

// The selector must list five items with ids 1 to 5 in this order, start with nothing selected and
// an empty placeholder, have no onPopup hook, and take four ComboBox colours from the palette; the
// look-and-feel check uses dynamic_cast, so any subclass of OrvaneLookAndFeel also passes.
TEST(ModeSelector, ListsTheFiveModesInParameterOrderWithItsOwnLookAndFeel)
{
    ovk::ui::ModeSelector selector;

    const char* names[] = { "Steel Clip", "Orvane Lift", "Club Heat", "Bass Forge", "Tape Alloy" };
    ASSERT_EQ(selector.getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(selector.getItemText(i), names[i]);
        // Ids start at 1 because a ComboBox keeps id 0 for "nothing selected", which is what the
        // check below reads.
        EXPECT_EQ(selector.getItemId(i), i + 1);
    }
    EXPECT_EQ(selector.getSelectedId(), 0);
    EXPECT_TRUE(selector.getTextWhenNothingSelected().isEmpty());
    EXPECT_FALSE(selector.onPopup);

    EXPECT_EQ(selector.findColour(juce::ComboBox::backgroundColourId), juce::Colour(palette::controlBody));
    EXPECT_EQ(selector.findColour(juce::ComboBox::outlineColourId), juce::Colour(palette::outline));
    EXPECT_EQ(selector.findColour(juce::ComboBox::textColourId), juce::Colour(palette::text));
    EXPECT_EQ(selector.findColour(juce::ComboBox::arrowColourId), juce::Colour(palette::accent));
    EXPECT_NE(dynamic_cast<ovk::ui::OrvaneLookAndFeel*>(&selector.getLookAndFeel()), nullptr);
}

// Opens the selector's menu in a real window on the X display.
class ModeSelectorOnScreen : public testing::Test
{
protected:
    // Each step builds on the one before: the host window is sized and holds the selector before
    // it joins the desktop, and the window count is read last.
    void SetUp() override
    {
        OVK_REQUIRE_DISPLAY();

        window.setSize(240, 120);
        selector = std::make_unique<ovk::ui::ModeSelector>();
        selector->setBounds(20, 20, 96, 30);
        // Selecting id 3 without notification gives the menu a ticked item and fires no change
        // listeners.
        selector->setSelectedId(3, juce::dontSendNotification);
        window.addAndMakeVisible(*selector);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);

        // A pop-up menu needs the keyboard focus on one of the process's windows.
        ASSERT_NE(window.getPeer(), nullptr);
        ASSERT_TRUE(ovk::test::grabKeyboardFocus(*window.getPeer())) << "the test window never got the keyboard focus";
        // Read once the host window is on the desktop and before any menu opens, so menuIsClosed
        // compares against a count that includes the host but no menu window.
        windowsBefore = juce::Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        // Dismissing and waiting before the selector and window go keeps a menu left open by a
        // failing check from reaching the next test's window count.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE(runMessageLoopUntil([this] { return menuIsClosed(); }));
        selector.reset();
        window.removeFromDesktop();
    }

    // The desktop window that is neither the host window nor there before the menu.
    juce::Component* findMenuWindow() const
    {
        // The first visible desktop component that is not the host is taken as the menu, so any
        // other visible window would be mistaken for it.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != &window && c->isVisible())
                return c;
        return nullptr;
    }

    // Whether the selector's menu is open and its window on screen.
    bool menuIsOpen() const
    {
        // Both tests are required, so the wait ends only once a menu window is visible and not
        // merely once the selector reports its popup as active.
        return selector != nullptr && selector->isPopupActive() && findMenuWindow() != nullptr;
    }

    // Whether the menu's window is gone from the desktop, and the selector (if any) knows it.
    bool menuIsClosed() const
    {
        // A menu window that is hidden but still on the desktop counts as open; after
        // selector.reset() only the desktop count is checked.
        return juce::Desktop::getInstance().getNumComponents() == windowsBefore
               && (selector == nullptr || ! selector->isPopupActive());
    }

    // Returns an AssertionResult so callers can use ASSERT_TRUE or EXPECT_TRUE and get the message
    // when the wait times out.
    testing::AssertionResult waitForMenu() const
    {
        if (runMessageLoopUntil([this] { return menuIsOpen(); }))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "the menu did not open";
    }

    void closeMenu()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE(runMessageLoopUntil([this] { return menuIsClosed(); })) << "the menu did not close";
    }

    juce::Component window;
    std::unique_ptr<ovk::ui::ModeSelector> selector;
    int windowsBefore = 0;
};

TEST_F(ModeSelectorOnScreen, OnPopupRunsBeforeEveryOpeningOfTheMenu)
{
    std::vector<int> windowsAtCall;
    // The hook records the desktop window count at each call, so both how often it runs and when
    // it runs can be checked.
    selector->onPopup = [&] { windowsAtCall.push_back(juce::Desktop::getInstance().getNumComponents()); };

    selector->showPopup();
    ASSERT_EQ(windowsAtCall.size(), 1u);
    // A count equal to windowsBefore shows that the hook ran before the menu window was added.
    EXPECT_EQ(windowsAtCall[0], windowsBefore); // before the menu window exists
    ASSERT_TRUE(waitForMenu());

    auto* menu = findMenuWindow();
    ASSERT_NE(menu, nullptr);
    // The pop-up menu must draw with the selector's own look-and-feel.
    EXPECT_EQ(&menu->getLookAndFeel(), &selector->getLookAndFeel());
    // The snapshot is skipped when the menu window has zero width or height.
    if (menu->getWidth() > 0 && menu->getHeight() > 0)
        ovk::test::writeSnapshot(menu->createComponentSnapshot(menu->getLocalBounds()), "mode-selector-menu");

    closeMenu();
    EXPECT_FALSE(selector->isPopupActive());
    EXPECT_EQ(findMenuWindow(), nullptr);

    // Reopened at once by the keyboard, then by the mouse: the hook runs each time.
    EXPECT_TRUE(selector->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(waitForMenu());
    // A second entry shows the hook also ran when the Return key opened the menu.
    EXPECT_EQ(windowsAtCall.size(), 2u);
    closeMenu();

    selector->mouseDown(ovk::test::mouseEventAt(*selector, { 40.0f, 15.0f }));
    EXPECT_TRUE(waitForMenu());
    EXPECT_EQ(windowsAtCall.size(), 3u);
    // The mouseUp completes the click started by mouseDown; TearDown then closes the menu that is
    // still open.
    selector->mouseUp(ovk::test::mouseEventAt(*selector, { 40.0f, 15.0f }));
}

TEST_F(ModeSelectorOnScreen, WithoutAHookTheMenuOpensLikeAPlainComboBox)
{
    selector->showPopup();
    EXPECT_TRUE(waitForMenu());

    closeMenu();
    EXPECT_FALSE(selector->isPopupActive());
}

TEST_F(ModeSelectorOnScreen, DestroyingTheSelectorWithItsMenuOpenLeavesNoMenuBehind)
{
    int calls = 0;
    selector->onPopup = [&calls] { ++calls; };
    selector->showPopup();
    ASSERT_TRUE(waitForMenu());

    // The selector is destroyed while its menu is still on screen.
    selector.reset();
    EXPECT_TRUE(runMessageLoopUntil([this] { return menuIsClosed(); })) << "the menu outlived its selector";
    // JUCE returns false here when no menu was active, so nothing is left to dismiss.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    // Destroying the selector does not run the hook again.
    EXPECT_EQ(calls, 1);
}
} // namespace
