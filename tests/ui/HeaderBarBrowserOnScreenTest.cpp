// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "support/MessageLoopWait.h"
#include "ui/presets/HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "UiTestSupport.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

namespace
{
using ovk::test::BrowserParts;
using ovk::test::mouseEventAt;
using ovk::test::runMessageLoopUntil;
using ovk::ui::PresetBrowserPanel;
namespace id = ovk::ParameterIds;

struct MenuEntry
{
    std::string text;
    bool ticked;
    juce::AccessibilityHandler* handler;
};

// The entries of an open pop-up menu, as its items describe themselves to accessibility.
void collectMenuEntries(juce::Component& component, std::vector<MenuEntry>& entries)
{
    if (auto* handler = component.getAccessibilityHandler())
        if (handler->getRole() == juce::AccessibilityRole::menuItem)
            entries.push_back({ handler->getTitle().toStdString(), handler->getCurrentState().isChecked(), handler });

    for (auto* child : component.getChildren())
        collectMenuEntries(*child, entries);
}

// The header alone at the top of a window of its own, as the editor shows it.
class HeaderBarBrowserOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        OVK_REQUIRE_DISPLAY();

        window.setBounds(100, 40, 1100, 200);
        showHeader();
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        ASSERT_TRUE(runMessageLoopUntil([this] { return window.isShowing() && window.getPeer() != nullptr; }));
        // A pop-up menu closes at once while none of the process's windows has the focus.
        ASSERT_TRUE(ovk::test::grabKeyboardFocus(*window.getPeer())) << "the test window never got the keyboard focus";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        f.header.reset();
        runMessageLoopUntil([] { return ! juce::PopupMenu::dismissAllActiveMenus() && juce::Desktop::getInstance().getNumComponents() <= 1; });
        window.removeFromDesktop();
        ovk::test::dispatchPendingMessages();
    }

    void showHeader()
    {
        header->setBounds(0, 0, 1100, 68);
        window.addAndMakeVisible(*header);
    }

    // A header like the fixture's, in place of one destroyed.
    void makeNewHeader()
    {
        header = std::make_unique<ovk::ui::HeaderBar>(
            f.host.apvts, &f.factoryPresets, [this](int index) { applied.push_back(index); }, nullptr, nullptr, nullptr);
        showHeader();
    }

    // A press and release of the left button at a point of the window, as X delivers them:
    // the pointer moves there first, since a modal box asks where the pointer is.
    void clickWindowAt(juce::Point<int> position)
    {
        juce::Desktop::setMousePosition(window.localPointToGlobal(position));
        auto* peer = window.getPeer();
        const auto at = position.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 20);
    }

    // The windows on the desktop that are showing, the test's own window aside.
    int countOtherVisibleWindows() const
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != &window && c->isVisible())
                ++count;
        return count;
    }

    PresetBrowserPanel* openBrowser()
    {
        header->browserButton.triggerClick();
        if (! runMessageLoopUntil([this] { return header->browserBox != nullptr && header->browserBox->isShowing(); }))
            return nullptr;
        for (auto* child : header->browserBox->getChildren())
            if (auto* panel = dynamic_cast<PresetBrowserPanel*>(child))
                return panel;
        return nullptr;
    }

    static juce::Component* findRatingMenu()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->getName() == "menu" && modal->isShowing() ? modal : nullptr;
    }

    std::vector<MenuEntry> openRatingMenu(PresetBrowserPanel::PresetList& list, int x, int row)
    {
        list.mouseDown(mouseEventAt(list, { static_cast<float>(x), static_cast<float>(4 + 42 * row + 20) }));
        std::vector<MenuEntry> entries;
        runMessageLoopUntil([&entries]
        {
            entries.clear();
            if (auto* menu = findRatingMenu())
                collectMenuEntries(*menu, entries);
            return entries.size() == 6;
        });
        return entries;
    }

    ovk::test::HeaderBarFixture f;
    std::unique_ptr<ovk::ui::HeaderBar>& header = f.header;
    std::vector<int>& applied = f.factoryPresetsSelected;
    juce::Component window;
};

TEST_F(HeaderBarBrowserOnScreen, BrowserOpensUnderTheHeaderAndARowLoadsWhileItStaysOpen)
{
    auto* panel = openBrowser();
    ASSERT_NE(panel, nullptr);
    BrowserParts parts(*panel);

    EXPECT_EQ(panel->getWidth(), 860);
    EXPECT_EQ(panel->getHeight(), 630);
    // Below the header, its arrow pointing up at it.
    EXPECT_GE(panel->getScreenY(), header->getScreenBounds().getBottom());
    EXPECT_LT(header->browserBox->getScreenY(), panel->getScreenY());
    EXPECT_EQ(parts.bankBox().getSelectedId(), 1);
    EXPECT_EQ(parts.presetList->getItems().size(), 70u);
    EXPECT_TRUE(applied.empty());

    // A click on the fourth row applies that factory preset and leaves the browser open.
    const auto expected = parts.presetList->getItems()[3];
    parts.presetList->mouseDown(mouseEventAt(*parts.presetList, { 200.0f, 4.0f + 42.0f * 3 + 20.0f }));
    EXPECT_EQ(applied, std::vector<int>({ expected.index }));
    EXPECT_EQ(header->presetBox.getSelectedId(), expected.index + 1);

    ovk::test::dispatchPendingMessages();
    EXPECT_TRUE(header->browserBox != nullptr && header->browserBox->isShowing());
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(HeaderBarBrowserOnScreen, BrowserOpensOnTheUserBankWhenTheHeaderShowsIt)
{
    f.set(id::drive, 0.65f);
    const auto xml = ovk::ui::createPresetTree(f.host.apvts.copyState(), "Mine", "User", "").createXml();
    ovk::test::writeText(f.presetsFolder().getChildFile("Mine.vynp"), xml->toString());
    f.set(id::drive, 0.1f);

    header->bankBox.setSelectedId(2, juce::sendNotificationSync);
    auto* panel = openBrowser();
    ASSERT_NE(panel, nullptr);
    BrowserParts parts(*panel);
    EXPECT_EQ(parts.bankBox().getSelectedId(), 2);
    ASSERT_EQ(parts.presetList->getItems().size(), 1u);

    parts.nextButton->onClick();
    EXPECT_NEAR(f.plain(id::drive), 0.65f, 1e-6f);
    EXPECT_EQ(header->presetBox.getText(), "Mine");
    EXPECT_TRUE(applied.empty());
}

TEST_F(HeaderBarBrowserOnScreen, RatingMenuTicksTheRatingAndItsChoiceUpdatesOnlyTheRow)
{
    auto* panel = openBrowser();
    ASSERT_NE(panel, nullptr);
    BrowserParts parts(*panel);
    auto& list = *parts.presetList;

    // The zone's edges at 570 px open the menu, with the row's rating ticked.
    for (const auto x : { 478, 532 })
    {
        SCOPED_TRACE(x);
        const auto entries = openRatingMenu(list, x, 1);
        ASSERT_EQ(entries.size(), 6u);
        for (int rating = 0; rating <= 5; ++rating)
        {
            EXPECT_EQ(entries[static_cast<size_t>(rating)].text, std::to_string(rating));
            EXPECT_EQ(entries[static_cast<size_t>(rating)].ticked, rating == 0);
        }
        // Dismissed: nothing changes.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(runMessageLoopUntil([] { return findRatingMenu() == nullptr; }));
        ovk::test::dispatchPendingMessages();
        EXPECT_EQ(list.getItems()[1].rating, 0);
    }
    EXPECT_TRUE(applied.empty());

    auto entries = openRatingMenu(list, 500, 1);
    ASSERT_EQ(entries.size(), 6u);
    entries[4].handler->getActions().invoke(juce::AccessibilityActionType::press);
    ASSERT_TRUE(runMessageLoopUntil([&list] { return list.getItems()[1].rating == 4; }));
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(list.getSelectedRow(), 0);

    entries = openRatingMenu(list, 500, 1);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_TRUE(entries[4].ticked);
    EXPECT_FALSE(entries[0].ticked);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(runMessageLoopUntil([] { return findRatingMenu() == nullptr; }));

    // Just outside the zone a press chooses the row.
    for (const auto x : { 477, 533 })
        list.mouseDown(mouseEventAt(list, { static_cast<float>(x), 4.0f + 42.0f + 20.0f }));
    EXPECT_EQ(applied, std::vector<int>({ list.getItems()[1].index, list.getItems()[1].index }));
    EXPECT_EQ(findRatingMenu(), nullptr);

    // The rating lives on the row only: the next filtering rebuilds it from the items.
    BrowserParts::pick(parts.orderBox(), 1);
    EXPECT_EQ(list.getItems()[1].rating, 0);
}

TEST_F(HeaderBarBrowserOnScreen, RatingMenuTicksOnlyARatingItCanShow)
{
    struct Case
    {
        int rating;
        int tickedEntry; // -1: none
    };
    const Case cases[] = { { 3, 3 }, { 9, -1 }, { -2, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rating);
        PresetBrowserPanel::PresetList list;
        list.setBounds(0, 70, 570, 50);
        list.setItems({ ovk::test::browserItem(2, 0, "Odd", "User", c.rating) });
        window.addAndMakeVisible(list);

        const auto entries = openRatingMenu(list, 500, 0);
        ASSERT_EQ(entries.size(), 6u);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(entries[static_cast<size_t>(i)].ticked, i == c.tickedEntry) << i;

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(runMessageLoopUntil([] { return findRatingMenu() == nullptr; }));
        EXPECT_EQ(list.getItems()[0].rating, c.rating);
    }
}

TEST_F(HeaderBarBrowserOnScreen, ClosingTheHeaderWithTheBrowserOpenLeavesNoWindowAndNoLateChoice)
{
    auto* panel = openBrowser();
    ASSERT_NE(panel, nullptr);
    BrowserParts parts(*panel);
    ASSERT_EQ(openRatingMenu(*parts.presetList, 500, 0).size(), 6u);

    juce::Component::SafePointer<juce::Component> box { header->browserBox.getComponent() };
    juce::Component::SafePointer<PresetBrowserPanel> safePanel { panel };
    // A second launch, which no click can make while the first box is up, leaves the first
    // box unnamed by browserBox; it closes all the same.
    header->openPresetBrowser();
    juce::Component::SafePointer<juce::Component> secondBox { header->browserBox.getComponent() };
    ASSERT_NE(secondBox.getComponent(), box.getComponent());
    // The launch replaces the first box: it has gone already, with its panel.
    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(safePanel.getComponent(), nullptr);
    ASSERT_NE(secondBox.getComponent(), nullptr);
    EXPECT_TRUE(secondBox->isShowing());
    header.reset();

    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(secondBox.getComponent(), nullptr);
    // A choice that reaches the panel after the header has gone applies nothing.
    if (safePanel != nullptr)
        BrowserParts(*safePanel).presetList->selectFirst();
    EXPECT_TRUE(applied.empty());

    EXPECT_TRUE(runMessageLoopUntil([&] { return box == nullptr && secondBox == nullptr && safePanel == nullptr && findRatingMenu() == nullptr; }));
    EXPECT_TRUE(runMessageLoopUntil([] { return juce::Desktop::getInstance().getNumComponents() == 1; }))
        << juce::Desktop::getInstance().getNumComponents();
}

TEST_F(HeaderBarBrowserOnScreen, ClosingTheHeaderDeletesTheOpenBrowserAtOnce)
{
    for (const bool ratingMenuOpen : { false, true })
    {
        SCOPED_TRACE(ratingMenuOpen ? "rating menu open" : "browser alone");
        if (header == nullptr)
            makeNewHeader();

        auto* panel = openBrowser();
        ASSERT_NE(panel, nullptr);
        if (ratingMenuOpen)
        {
            ASSERT_EQ(openRatingMenu(*BrowserParts(*panel).presetList, 500, 0).size(), 6u);
        }

        juce::Component::SafePointer<juce::Component> box { header->browserBox.getComponent() };
        juce::Component::SafePointer<PresetBrowserPanel> safePanel { panel };
        header.reset();

        // No message in between: nothing of ours may be left for a later one.
        EXPECT_EQ(box.getComponent(), nullptr);
        EXPECT_EQ(safePanel.getComponent(), nullptr);
        EXPECT_EQ(countOtherVisibleWindows(), 0);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

        // The menu's hidden window is the framework's, which deletes it on a later message.
        EXPECT_TRUE(runMessageLoopUntil([] { return juce::Desktop::getInstance().getNumComponents() == 1; }))
            << juce::Desktop::getInstance().getNumComponents();
        EXPECT_TRUE(applied.empty());
    }
}

TEST_F(HeaderBarBrowserOnScreen, AClickOutsideDismissesTheBrowserAndTheButtonOpensAFreshOne)
{
    auto* panel = openBrowser();
    ASSERT_NE(panel, nullptr);
    juce::Component::SafePointer<juce::Component> box { header->browserBox.getComponent() };
    juce::Component::SafePointer<PresetBrowserPanel> safePanel { panel };
    const auto firstBounds = box->getScreenBounds();

    // Below the header and beside the box: outside both.
    const juce::Point<int> outside { 20, 150 };
    ASSERT_FALSE(firstBounds.contains(window.localPointToGlobal(outside)));
    ASSERT_FALSE(header->getBounds().contains(outside));
    clickWindowAt(outside);

    ASSERT_TRUE(runMessageLoopUntil([this] { return header->browserBox == nullptr || ! header->browserBox->isVisible(); }));
    EXPECT_EQ(countOtherVisibleWindows(), 0);
    EXPECT_FALSE(box != nullptr && box->isCurrentlyModal(false));
    EXPECT_TRUE(applied.empty());

    // The header takes clicks again: its button opens a new box at the same place.
    clickWindowAt(header->browserButton.getBounds().getCentre());
    ASSERT_TRUE(runMessageLoopUntil([this] { return header->browserBox != nullptr && header->browserBox->isShowing(); }));
    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(safePanel.getComponent(), nullptr);
    EXPECT_EQ(header->browserBox->getScreenBounds(), firstBounds);
    EXPECT_TRUE(header->browserBox->isCurrentlyModal());
    EXPECT_EQ(countOtherVisibleWindows(), 1);
}
} // namespace
