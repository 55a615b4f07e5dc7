// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "UiTestSupport.h"
#include "ui/presets/BrowserItemBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ovk::test::browserItem;
using ovk::test::BrowserParts;
using ovk::test::namesOf;
using ovk::ui::BrowserPresetItem;
using ovk::ui::PresetBrowserPanel;
using ovk::ui::PresetItemComparator;
using Names = std::vector<std::string>;

// Both banks as the launch hands them over: factory items in table order, then user files.
std::vector<BrowserPresetItem> bothBanks()
{
    // Bank 1 holds seven items and bank 2 three; the expected rows, category rows and chosen names
    // in the tests below are counted from exactly these entries, so adding or moving one changes
    // many expectations.
    return {
        browserItem(1, 0, "Steel Kick", "Drums"),        // Kick
        browserItem(1, 1, "Init", "Init"),               // Init
        browserItem(1, 2, "Deep Bass", "Bass"),          // Bass
        browserItem(1, 3, "Acid Bass", "Bass"),          // Bass
        browserItem(1, 4, "Alloy Lead", "Leads"),        // Lead
        browserItem(1, 5, "Golden Hour", "Bass / 808"),  // the stored category, outside the display order
        browserItem(1, 6, "bass", "Bass"),               // lower case: the stored category, "Bass"
        browserItem(2, 0, "My Kick", "User"),            // Kick
        browserItem(2, 1, "Zed", "User"),                // User
        browserItem(2, 2, "Foo", ""),                    // empty
    };
}

// Every test builds its panel through open(); the panel's choose callback appends the chosen
// preset's name to chosen, so a test checks which presets were loaded, and in what order, by
// comparing that vector.
class PresetBrowserPanelTest : public testing::Test
{
protected:
    // Replaces any earlier panel and its parts, so a loop can open a fresh panel for each case;
    // chosen is left as it is, which is why the loop in OnlyCategoryChoicesSteppingAndRowsCallBack
    // clears it after each case.
    void open(std::vector<BrowserPresetItem> items, int initialBank)
    {
        // The callback takes the item by value and keeps only its name, converted to std::string
        // so it compares directly with Names.
        panel = std::make_unique<PresetBrowserPanel>(std::move(items), initialBank, [this](BrowserPresetItem item)
        {
            chosen.push_back(item.name.toStdString());
        });
        // BrowserParts is built from the new panel, so it is rebuilt every time the panel is.
        parts = std::make_unique<BrowserParts>(*panel);
    }

    // The names of the preset list's current items in their displayed order, after filtering and
    // sorting.
    Names rows() const { return namesOf(parts->presetList->getItems()); }

    // Renders each entry as text=id, for example "Asc=1", so one comparison checks both the texts
    // and their ids, including any gap where an id was used up.
    static std::vector<std::string> entriesOf(const juce::ComboBox& box)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < box.getNumItems(); ++i)
            entries.push_back(box.getItemText(i).toStdString() + "=" + std::to_string(box.getItemId(i)));
        return entries;
    }

    std::unique_ptr<PresetBrowserPanel> panel;
    std::unique_ptr<BrowserParts> parts;
    Names chosen;
};

TEST_F(PresetBrowserPanelTest, OpensOnTheGivenBankWithStartSelectionsAndNothingChosen)
{
    struct Case
    {
        int initialBank;
        int shownBank;
        Names rows;
    };
    // Banks 0 and 3 do not exist, and the panel falls back to bank 1. Rows are by name in code
    // point order, so "bass" comes after every capitalised name.
    const Case cases[] = {
        { 1, 1, { "Acid Bass", "Alloy Lead", "Deep Bass", "Golden Hour", "Init", "Steel Kick", "bass" } },
        { 2, 2, { "Foo", "My Kick", "Zed" } },
        { 0, 1, { "Acid Bass", "Alloy Lead", "Deep Bass", "Golden Hour", "Init", "Steel Kick", "bass" } },
        { 3, 1, { "Acid Bass", "Alloy Lead", "Deep Bass", "Golden Hour", "Init", "Steel Kick", "bass" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.initialBank);
        open(bothBanks(), c.initialBank);

        // With no setSize call, the panel opens at 860 by 630.
        EXPECT_EQ(panel->getWidth(), 860);
        EXPECT_EQ(panel->getHeight(), 630);
        EXPECT_EQ(parts->bankBox().getSelectedId(), c.shownBank);
        EXPECT_EQ(parts->categoryBox().getSelectedId(), 1);
        EXPECT_EQ(parts->categoryBox().getText(), "All");
        EXPECT_EQ(parts->typeBox().getText(), "All Types");
        EXPECT_EQ(parts->sortBox().getText(), "Preset Name");
        EXPECT_EQ(parts->orderBox().getText(), "Asc");
        // The rating box opens on its first entry, "0", which pins no rating.
        EXPECT_EQ(parts->ratingBox().getText(), "0");
        EXPECT_EQ(parts->categoryList->getSelectedCategory(), "");
        EXPECT_EQ(rows(), c.rows);
        // Row 0 is selected on opening, yet chosen stays empty: selecting on open does not load a
        // preset.
        EXPECT_EQ(parts->presetList->getSelectedRow(), 0);
        EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(PresetBrowserPanelTest, FixedBoxesHoldTheirEntriesAndPlaceholders)
{
    open(bothBanks(), 1);

    // Ids start at 1 in each box. The rating box lists "0" first and then 5 down to 1, so id 4
    // stands for rating 3, as the sort test below uses.
    EXPECT_EQ(entriesOf(parts->bankBox()), Names({ "factory.vyn=1", "user.vyn=2" }));
    EXPECT_EQ(entriesOf(parts->sortBox()), Names({ "Preset Name=1", "CAT=2", "Rating=3" }));
    EXPECT_EQ(entriesOf(parts->orderBox()), Names({ "Asc=1", "Desc=2" }));
    EXPECT_EQ(entriesOf(parts->ratingBox()), Names({ "0=1", "5=2", "4=3", "3=4", "2=5", "1=6" }));

    // The placeholders follow the order of parts->boxes: bank, category, type, sort, order and
    // rating.
    const char* const placeholders[] = { "Bank", "Category", "Type", "Sort", "Order", "0" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(parts->boxes[i]->getTextWhenNothingSelected(), placeholders[i]);

    // Both stepping buttons carry their arrow as text and as component name.
    EXPECT_EQ(parts->previousButton->getButtonText(), "<");
    EXPECT_EQ(parts->nextButton->getButtonText(), ">");
    EXPECT_EQ(parts->previousButton->getName(), "<");
    EXPECT_EQ(parts->nextButton->getName(), ">");
}

TEST_F(PresetBrowserPanelTest, CategoriesFollowTheDisplayOrderThenOtherNamesByCodePoint)
{
    struct Case
    {
        int bank;
        Names categoryList;
        Names categoryBox;
        Names typeBox;
    };
    // Bank 1: the category list puts "All" first, then Init (1), Lead (3), Kick (8) and Bass (11)
    // by display position, and "Bass / 808", which has none, last. The item "bass" adds no row,
    // since its category is the stored "Bass". The type box lists the stored categories by code
    // point instead. Bank 2: "Kick", then "" and "User", both without a position, with "" first by
    // code point.
    const Case cases[] = {
        { 1,
          { "All", "Init", "Lead", "Kick", "Bass", "Bass / 808" },
          { "All=1", "Init=2", "Lead=3", "Kick=4", "Bass=5", "Bass / 808=6" },
          { "All Types=1", "Bass=2", "Bass / 808=3", "Drums=4", "Init=5", "Leads=6" } },
        // An empty category is listed as a row but has no entry in the boxes, and uses up its id.
        { 2, { "All", "Kick", "", "User" }, { "All=1", "Kick=2", "User=4" }, { "All Types=1", "User=3" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bank);
        open(bothBanks(), c.bank);

        Names listed;
        for (const auto& name : parts->categoryList->categories)
            listed.push_back(name.toStdString());
        EXPECT_EQ(listed, c.categoryList);
        EXPECT_EQ(entriesOf(parts->categoryBox()), c.categoryBox);
        EXPECT_EQ(entriesOf(parts->typeBox()), c.typeBox);
        // Each category row is 22 high, plus 8 in all: six rows in bank 1 give 6 * 22 + 8 = 140.
        EXPECT_EQ(parts->categoryList->getHeight(), static_cast<int>(c.categoryList.size()) * 22 + 8);
    }
}

TEST_F(PresetBrowserPanelTest, AnEmptyBankListsOnlyAllAndChoosesNothing)
{
    std::vector<BrowserPresetItem> factoryOnly { browserItem(1, 0, "Init", "Init"), browserItem(1, 1, "Sub Bass", "Bass") };
    // Bank 2 has no items here, so the panel opens on an empty list.
    open(factoryOnly, 2);

    EXPECT_TRUE(rows().empty());
    // With no rows, no row is selected, reported as -1.
    EXPECT_EQ(parts->presetList->getSelectedRow(), -1);
    EXPECT_EQ(parts->categoryList->categories, std::vector<juce::String> { "All" });
    EXPECT_EQ(entriesOf(parts->typeBox()), Names({ "All Types=1" }));
    // An empty preset list is 50 high, not the 0 * 42 + 8 = 8 the row formula would give.
    EXPECT_EQ(parts->presetList->getHeight(), 50);

    // Choosing "All", stepping back and stepping forward on an empty list must not call back.
    BrowserParts::pick(parts->categoryBox(), 1);
    parts->previousButton->onClick();
    parts->nextButton->onClick();
    EXPECT_TRUE(chosen.empty());

    // Switching to the factory bank lists it and still loads nothing.
    BrowserParts::pick(parts->bankBox(), 1);
    EXPECT_EQ(rows(), Names({ "Init", "Sub Bass" }));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PresetBrowserPanelTest, FiltersByBankCategoryAndType)
{
    open(bothBanks(), 1);
    auto& p = *parts;

    // A category from the box: filtered, and its first row chosen at once.
    BrowserParts::pick(p.categoryBox(), "Bass");
    // The name "bass" matches no keyword in that case, so it keeps its stored "Bass" and passes
    // the filter; rows still sort by code point, putting it last.
    EXPECT_EQ(rows(), Names({ "Acid Bass", "Deep Bass", "bass" }));
    EXPECT_EQ(p.categoryList->getSelectedCategory(), "Bass");
    EXPECT_EQ(chosen, Names({ "Acid Bass" }));

    // The type filter combines with it.
    BrowserParts::pick(p.typeBox(), "Bass");
    EXPECT_EQ(rows(), Names({ "Acid Bass", "Deep Bass", "bass" }));
    BrowserParts::pick(p.typeBox(), "Leads");
    EXPECT_TRUE(rows().empty());
    // The Bass category with the Leads type leaves no rows, and an emptied list chooses nothing,
    // so chosen keeps its single entry.
    EXPECT_EQ(chosen.size(), 1u);

    // "All" drops the category filter, keeps the type filter and chooses the first row.
    BrowserParts::pick(p.categoryBox(), 1);
    EXPECT_EQ(rows(), Names({ "Alloy Lead" }));
    EXPECT_EQ(p.typeBox().getText(), "Leads");
    EXPECT_EQ(chosen, Names({ "Acid Bass", "Alloy Lead" }));

    // A row of the category list: the box follows without a change of its own.
    p.typeBox().setSelectedId(1, juce::dontSendNotification);
    // y = 4 + 22 * 3 + 10 = 80 lies in row 3 of the category list, "Kick", after All, Init and
    // Lead.
    p.categoryList->mouseDown(ovk::test::mouseEventAt(*p.categoryList, { 20.0f, 4.0f + 22.0f * 3 + 10.0f }));
    EXPECT_EQ(rows(), Names({ "Steel Kick" }));
    EXPECT_EQ(p.categoryBox().getText(), "Kick");
    // Kick is the fourth entry of the category box, id 4, matching its list row.
    EXPECT_EQ(p.categoryBox().getSelectedId(), 4);
    EXPECT_EQ(chosen, Names({ "Acid Bass", "Alloy Lead", "Steel Kick" }));

    // A bank switch resets both category filters and chooses nothing.
    p.typeBox().setText("Drums", juce::dontSendNotification);
    BrowserParts::pick(p.bankBox(), 2);
    EXPECT_EQ(rows(), Names({ "Foo", "My Kick", "Zed" }));
    EXPECT_EQ(p.categoryBox().getSelectedId(), 1);
    EXPECT_EQ(p.typeBox().getSelectedId(), 1);
    EXPECT_EQ(p.categoryList->getSelectedCategory(), "");
    // Switching banks chose nothing, so chosen still holds the three earlier names.
    EXPECT_EQ(chosen.size(), 3u);

    // The empty category's row filters nothing.
    p.categoryList->mouseDown(ovk::test::mouseEventAt(*p.categoryList, { 20.0f, 4.0f + 22.0f * 2 + 10.0f }));
    EXPECT_EQ(rows(), Names({ "Foo", "My Kick", "Zed" }));
    EXPECT_EQ(p.categoryBox().getText(), "All");
    EXPECT_EQ(chosen.back(), "Foo");

    // The user's own category filters its presets.
    p.categoryList->mouseDown(ovk::test::mouseEventAt(*p.categoryList, { 20.0f, 4.0f + 22.0f * 3 + 10.0f }));
    EXPECT_EQ(rows(), Names({ "Zed" }));
    EXPECT_EQ(p.categoryBox().getSelectedId(), 4);
}

TEST_F(PresetBrowserPanelTest, ComparatorOrdersByEachKeyAndDirectionWithPinAndTieBreaks)
{
    struct Case
    {
        const char* what;
        // The braces give the pinned rating, the sort key and whether the order is descending, as
        // the case names bear out: key 1 is name, 2 category, 3 rating, and any other key sorts by
        // name.
        PresetItemComparator comparator;
        BrowserPresetItem a, b;
        bool aFirst, bFirst;
    };
    // Every item shares bank 1 and index 0, so only name, category and rating can tell two apart.
    const auto item = [](const char* name, const char* category, int rating)
    { return browserItem(1, 0, name, category, rating); };
    // In "name asc", "Zed" precedes "bass" because 'Z' (0x5A) is below 'b' (0x62). In "cat asc"
    // the category comes from the name's keyword, so "Z Lead" ranks as Lead (3) ahead of "A Kick"
    // as Kick (8). Under pin 3 the item rated 3 leads even where the key would put it last.
    const Case cases[] = {
        // Names by code point: capitals before lower case before letters beyond ASCII.
        { "name asc", { 0, 1, false }, item("Zed", "X", 0), item("bass", "X", 0), true, false },
        { "name asc, beyond ASCII", { 0, 1, false }, item("bass", "X", 0), item("\xc3\x84ther", "X", 0), true, false },
        { "name desc", { 0, 1, true }, item("Zed", "X", 0), item("bass", "X", 0), false, true },
        { "name, equal names", { 0, 1, true }, item("Same", "X", 1), item("Same", "Y", 5), false, false },
        { "name, any other key", { 0, 9, false }, item("A", "X", 0), item("B", "X", 0), true, false },
        // Categories in display order, reversed when descending.
        { "cat asc", { 0, 2, false }, item("Z Lead", "X", 0), item("A Kick", "X", 0), true, false },
        { "cat desc", { 0, 2, true }, item("Z Lead", "X", 0), item("A Kick", "X", 0), false, true },
        { "cat asc, listed before unlisted", { 0, 2, false }, item("Z FX", "X", 0), item("A", "Bass / 808", 0), true, false },
        { "cat desc, unlisted first", { 0, 2, true }, item("Z FX", "X", 0), item("A", "Bass / 808", 0), false, true },
        { "cat asc, unlisted by code point", { 0, 2, false }, item("A", "User", 0), item("B", "Bass / 808", 0), false, true },
        { "cat desc, unlisted by code point", { 0, 2, true }, item("A", "User", 0), item("B", "Bass / 808", 0), true, false },
        { "cat, same category by name asc", { 0, 2, true }, item("A Kick", "X", 0), item("B Kick", "X", 0), true, false },
        { "cat, same category and name", { 0, 2, false }, item("Kick", "X", 0), item("Kick", "X", 3), false, false },
        // Ratings.
        { "rating asc", { 0, 3, false }, item("Z", "X", 1), item("A", "X", 4), true, false },
        { "rating desc", { 0, 3, true }, item("Z", "X", 1), item("A", "X", 4), false, true },
        { "rating, equal by name asc", { 0, 3, true }, item("A", "X", 2), item("B", "X", 2), true, false },
        { "rating, equal rating and name", { 0, 3, true }, item("A", "X", 2), item("A", "Y", 2), false, false },
        // The pinned rating leads in either direction and under every key.
        { "pin, name asc", { 3, 1, false }, item("Z", "X", 3), item("A", "X", 0), true, false },
        { "pin, name desc", { 3, 1, true }, item("A", "X", 3), item("Z", "X", 0), true, false },
        { "pin, rating asc", { 3, 3, false }, item("A", "X", 5), item("B", "X", 3), false, true },
        { "pin, cat", { 3, 2, false }, item("Z Bass", "X", 3), item("Init", "X", 0), true, false },
        { "pin, both pinned go by key", { 3, 1, false }, item("Z", "X", 3), item("A", "X", 3), false, true },
        { "pin, neither pinned go by key", { 5, 1, false }, item("Z", "X", 3), item("A", "X", 0), false, true },
        { "no pin at 0", { 0, 1, false }, item("Z", "X", 0), item("A", "X", 3), false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both directions are checked, and equal items give false both ways, as a strict weak
        // ordering used for sorting requires.
        EXPECT_EQ(c.comparator(c.a, c.b), c.aFirst);
        EXPECT_EQ(c.comparator(c.b, c.a), c.bFirst);
    }
}

TEST_F(PresetBrowserPanelTest, SortBoxesReorderTheRowsKeepingTheSelectedIndexAndChoosingNothing)
{
    std::vector<BrowserPresetItem> items {
        browserItem(1, 0, "Steel Kick", "Drums", 3), browserItem(1, 1, "Init", "Init", 0),
        browserItem(1, 2, "Deep Bass", "Bass", 5),   browserItem(1, 3, "Acid Bass", "Bass", 3),
        browserItem(1, 4, "Golden Hour", "Bass / 808", 1), browserItem(1, 5, "Twin", "User", 2),
        browserItem(1, 6, "Twin", "Other", 4),
    };
    open(items, 1);
    // Two steps forward select row 2; chosen is then cleared so the final check sees only what the
    // sort picks add.
    parts->presetList->selectRelative(+1);
    parts->presetList->selectRelative(+1);
    chosen.clear();

    struct Case
    {
        int sortId, orderId, ratingId;
        Names rows;
    };
    // Sort ids: 1 name, 2 category, 3 rating; order ids 1 Asc, 2 Desc; rating id 1 is "0", no pin,
    // and id 4 pins 3. For 3, 2, 1: Deep Bass (5), the "Other" Twin (4), Acid Bass and Steel Kick
    // (both 3, by name), the "User" Twin (2), Golden Hour (1), Init (0).
    const Case cases[] = {
        { 1, 2, 1, { "Twin", "Twin", "Steel Kick", "Init", "Golden Hour", "Deep Bass", "Acid Bass" } },
        { 3, 2, 1, { "Deep Bass", "Twin", "Acid Bass", "Steel Kick", "Twin", "Golden Hour", "Init" } },
        { 3, 1, 1, { "Init", "Golden Hour", "Twin", "Acid Bass", "Steel Kick", "Twin", "Deep Bass" } },
        { 2, 1, 1, { "Init", "Steel Kick", "Acid Bass", "Deep Bass", "Golden Hour", "Twin", "Twin" } },
        { 2, 2, 1, { "Twin", "Twin", "Golden Hour", "Acid Bass", "Deep Bass", "Steel Kick", "Init" } },
        // Pinned "3": the rows rated 3 first, each group by the key.
        { 1, 1, 4, { "Acid Bass", "Steel Kick", "Deep Bass", "Golden Hour", "Init", "Twin", "Twin" } },
        { 3, 2, 4, { "Acid Bass", "Steel Kick", "Deep Bass", "Twin", "Twin", "Golden Hour", "Init" } },
    };

    int caseIndex = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sortId) + " " + std::to_string(c.orderId) + " " + std::to_string(c.ratingId));
        // Each of the three boxes in turn is the one whose pick must apply the new order.
        juce::ComboBox* boxes[] = { &parts->sortBox(), &parts->orderBox(), &parts->ratingBox() };
        const int ids[] = { c.sortId, c.orderId, c.ratingId };
        // Cases rotate which box gets the notifying pick: sort, order, rating, then sort again;
        // the other two are set silently beforehand.
        const auto last = caseIndex++ % 3;
        for (int i = 0; i < 3; ++i)
            if (i != last)
                boxes[i]->setSelectedId(ids[i], juce::dontSendNotification);
        BrowserParts::pick(*boxes[last], ids[last]);

        EXPECT_EQ(rows(), c.rows);
        // The selected index stays 2 after every reorder, even though a different preset now sits
        // there.
        EXPECT_EQ(parts->presetList->getSelectedRow(), 2);
    }

    // Equal names keep their order from the item list in either direction.
    for (const auto orderId : { 1, 2 })
    {
        parts->sortBox().setSelectedId(1, juce::dontSendNotification);
        parts->ratingBox().setSelectedId(1, juce::dontSendNotification);
        BrowserParts::pick(parts->orderBox(), orderId);
        const auto& sorted = parts->presetList->getItems();
        // Both Twins share a name; ascending puts them last at indices 5 and 6, descending first
        // at 0 and 1, and in both the "User" one, earlier in the item list, stays ahead.
        const auto firstTwin = orderId == 1 ? 5u : 0u;
        EXPECT_EQ(sorted[firstTwin].category, "User");
        EXPECT_EQ(sorted[firstTwin + 1].category, "Other");
    }
    // No pick of the sort, order or rating box loaded a preset.
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PresetBrowserPanelTest, OnlyCategoryChoicesSteppingAndRowsCallBack)
{
    struct Case
    {
        const char* what;
        std::function<void(BrowserParts&)> act;
        Names chosen;
    };
    // Each case opens bank 1 afresh with row 0 selected. "previous" wraps from row 0 to the last
    // row, "bass"; each press of "next" chooses, giving rows 1 and 2. The preset click at y = 4 +
    // 42 * 3 + 20 = 150 hits row 3, "Golden Hour"; the category click at y = 4 + 22 + 1 = 27 hits
    // row 1, "Init". A category choice loads the first row it lists.
    const Case cases[] = {
        { "bank", [](BrowserParts& p) { BrowserParts::pick(p.bankBox(), 2); }, {} },
        { "type", [](BrowserParts& p) { BrowserParts::pick(p.typeBox(), 2); }, {} },
        { "sort", [](BrowserParts& p) { BrowserParts::pick(p.sortBox(), 3); }, {} },
        { "order", [](BrowserParts& p) { BrowserParts::pick(p.orderBox(), 2); }, {} },
        { "rating", [](BrowserParts& p) { BrowserParts::pick(p.ratingBox(), 2); }, {} },
        { "category box", [](BrowserParts& p) { BrowserParts::pick(p.categoryBox(), "Kick"); }, { "Steel Kick" } },
        { "category box, All", [](BrowserParts& p) { BrowserParts::pick(p.categoryBox(), 1); }, { "Acid Bass" } },
        { "category row",
          [](BrowserParts& p)
          { p.categoryList->mouseDown(ovk::test::mouseEventAt(*p.categoryList, { 10.0f, 4.0f + 22.0f + 1.0f })); },
          { "Init" } },
        { "previous", [](BrowserParts& p) { p.previousButton->onClick(); }, { "bass" } },
        { "next, twice", [](BrowserParts& p) { p.nextButton->onClick(); p.nextButton->onClick(); },
          { "Alloy Lead", "Deep Bass" } },
        { "row", [](BrowserParts& p)
          { p.presetList->mouseDown(ovk::test::mouseEventAt(*p.presetList, { 100.0f, 4.0f + 42.0f * 3 + 20.0f })); },
          { "Golden Hour" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(bothBanks(), 1);
        c.act(*parts);
        EXPECT_EQ(chosen, c.chosen);
        chosen.clear();
    }
}

TEST_F(PresetBrowserPanelTest, LaysOutItsControlsAt860By630)
{
    open(bothBanks(), 1);
    panel->setSize(860, 630);
    auto& p = *parts;

    struct Case
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // The two viewports sit side by side: categories from x 14 to 248, presets from 266 to 846,
    // both ending at y 616.
    const Case cases[] = {
        { "bank", &p.bankBox(), { 18, 22, 109, 32 } },
        { "category", &p.categoryBox(), { 135, 22, 109, 32 } },
        { "category viewport", p.categoryViewport, { 14, 84, 234, 532 } },
        { "type", &p.typeBox(), { 270, 22, 108, 34 } },
        { "sort", &p.sortBox(), { 386, 22, 118, 34 } },
        { "previous", p.previousButton, { 514, 23, 23, 32 } },
        { "next", p.nextButton, { 541, 23, 23, 32 } },
        { "order", &p.orderBox(), { 648, 22, 86, 34 } },
        { "rating", &p.ratingBox(), { 742, 22, 58, 34 } },
        { "preset viewport", p.presetViewport, { 266, 92, 580, 524 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component->getBounds(), c.bounds) << c.what;

    // The lists are as high as their rows need: six category rows give 6 * 22 + 8 = 140 and seven
    // presets 7 * 42 + 8 = 302; the preset list is 570 wide inside its 580-wide viewport, which
    // shows no horizontal scroll bar.
    EXPECT_EQ(p.categoryList->getWidth(), 224);
    EXPECT_EQ(p.categoryList->getHeight(), 6 * 22 + 8);
    EXPECT_EQ(p.presetList->getWidth(), 570);
    EXPECT_EQ(p.presetList->getHeight(), 7 * 42 + 8);
    EXPECT_FALSE(p.presetViewport->isHorizontalScrollBarShown());
    EXPECT_EQ(p.presetViewport->getScrollBarThickness(), 8);
}

TEST_F(PresetBrowserPanelTest, ShrinksWithoutNegativeSizes)
{
    open(bothBanks(), 1);
    // Sizes down to 0 by 0 must leave every child with a width and height of at least 0.
    for (const auto& size : { juce::Point<int>(0, 0), juce::Point<int>(100, 40), juce::Point<int>(300, 80) })
    {
        panel->setSize(size.x, size.y);
        for (auto* child : panel->getChildren())
        {
            EXPECT_GE(child->getWidth(), 0);
            EXPECT_GE(child->getHeight(), 0);
        }
        // Painting at any size draws without failing.
        ovk::test::paintComponent(*panel, juce::jmax(size.x, 1), juce::jmax(size.y, 1));
    }
}

std::string twoDigits(int i)
{
    // Pads to two digits, so 5 becomes "05" and the names "Row 00" to "Row 39" sort by code point
    // in numeric order.
    return juce::String(i).paddedLeft('0', 2).toStdString();
}

// Forty rows in each bank, "Row 00" to "Row 39" in name order, stored alternately as "Even"
// and "Odd": about twelve rows show at a time.
std::vector<BrowserPresetItem> fortyRowsInEachBank()
{
    std::vector<BrowserPresetItem> items;
    for (const auto bank : { 1, 2 })
        for (int i = 0; i < 40; ++i)
            items.push_back(browserItem(bank, i, ("Row " + twoDigits(i)).c_str(), i % 2 == 0 ? "Even" : "Odd"));
    return items;
}

// Whether the strip of the list from top to top + height lies wholly in the part of the list
// that the viewport shows.
testing::AssertionResult shownBy(const juce::Viewport& viewport, int top, int height)
{
    // getViewArea gives the visible rectangle in the list's own coordinates, the same coordinates
    // as the row tops 4 + 42 * row.
    const auto view = viewport.getViewArea();
    if (view.getY() <= top && top + height <= view.getBottom())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the strip " << top << " to " << top + height << " lies outside the view "
                                       << view.getY() << " to " << view.getBottom();
}

TEST_F(PresetBrowserPanelTest, TheSelectedRowIsScrolledIntoViewWhereverTheSelectionMoves)
{
    // Each press calls the button's click handler directly.
    const auto press = [](juce::Button* button, int times)
    {
        for (int i = 0; i < times; ++i)
            button->onClick();
    };
    // Selects row 2 and scrolls the list to its end, as the scroll bar would.
    const auto selectRowTwoAndScrollAway = [&press](BrowserParts& p)
    {
        press(p.nextButton, 2);
        // Scrolling by the list's full height moves the view to the end, leaving row 2 (top 4 + 2
        // * 42 = 88) off screen, which the assertion confirms so each case really tests scrolling
        // back.
        p.presetViewport->setViewPosition(0, p.presetList->getHeight());
        ASSERT_FALSE(shownBy(*p.presetViewport, 4 + 2 * 42, 42));
    };

    struct Case
    {
        const char* what;
        std::function<void(BrowserParts&)> act;
        int row;
    };
    // With forty rows, 40 presses from row 0 wrap back to row 0; one press back from row 0 wraps
    // to 39; 31 presses back reach 39 after one and 9 after thirty more. A filter, sort or bank
    // change keeps index 2, and the last case reaches row 39, then keeps only twenty Even rows, so
    // the index ends on the last of them, 19.
    const Case cases[] = {
        { "twenty steps forward", [&](BrowserParts& p) { press(p.nextButton, 20); }, 20 },
        { "forward from the last row to the first", [&](BrowserParts& p) { press(p.nextButton, 40); }, 0 },
        { "back from the first row to the last", [&](BrowserParts& p) { press(p.previousButton, 1); }, 39 },
        { "back past the top of the view", [&](BrowserParts& p) { press(p.previousButton, 31); }, 9 },
        { "a category chosen", [&](BrowserParts& p)
          {
              press(p.nextButton, 20);
              BrowserParts::pick(p.categoryBox(), "All");
          }, 0 },
        { "a type filter", [&](BrowserParts& p)
          {
              selectRowTwoAndScrollAway(p);
              BrowserParts::pick(p.typeBox(), "Odd");
          }, 2 },
        { "another sort", [&](BrowserParts& p)
          {
              selectRowTwoAndScrollAway(p);
              BrowserParts::pick(p.orderBox(), 2);
          }, 2 },
        { "the other bank", [&](BrowserParts& p)
          {
              selectRowTwoAndScrollAway(p);
              BrowserParts::pick(p.bankBox(), 2);
          }, 2 },
        { "a filter that leaves fewer rows", [&](BrowserParts& p)
          {
              press(p.nextButton, 2);
              press(p.previousButton, 3);
              BrowserParts::pick(p.typeBox(), "Even");
          }, 19 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reopened per case so each starts from row 0 of bank 1.
        open(fortyRowsInEachBank(), 1);
        c.act(*parts);
        EXPECT_EQ(parts->presetList->getSelectedRow(), c.row);
        // The check uses the selected row's strip: top 4 + 42 * row, height 42.
        EXPECT_TRUE(shownBy(*parts->presetViewport, 4 + 42 * c.row, 42));
    }
}

TEST_F(PresetBrowserPanelTest, ACategoryChosenInTheBoxIsScrolledIntoTheCategoryList)
{
    std::vector<BrowserPresetItem> items;
    // Every item gets its own category, forty in all, none with a display position, so they follow
    // "All" by code point and "Group nn" sits in row nn + 1.
    for (int i = 0; i < 40; ++i)
        items.push_back(browserItem(1, i, "Plain", ("Group " + twoDigits(i)).c_str()));
    open(items, 1);

    // Row 0 is "All"; "Group 00" follows it.
    const std::pair<const char*, int> picks[] = { { "Group 35", 36 }, { "All", 0 }, { "Group 39", 40 }, { "Group 05", 6 } };
    for (const auto& [category, row] : picks)
    {
        SCOPED_TRACE(category);
        BrowserParts::pick(parts->categoryBox(), category);
        // Choosing "All" reads back as the empty category.
        EXPECT_EQ(parts->categoryList->getSelectedCategory(), row == 0 ? "" : category);
        // Category rows are 22 high below a top margin of 4, so "Group 35" in row 36 spans 796 to
        // 818.
        EXPECT_TRUE(shownBy(*parts->categoryViewport, 4 + 22 * row, 22));
    }
}

// A picture of the browser as it opens on the factory bank, for people to look at.
TEST(UiSnapshots, PresetBrowserWithTheFactoryBank)
{
    const auto table = ovk::makeFactoryPresets();
    // A null callback: opening chooses nothing, so none is called here.
    PresetBrowserPanel panel(ovk::ui::makeBrowserItems(&table, {}), 1, nullptr);
    // Every factory preset appears as a row of the opening bank.
    ASSERT_EQ(BrowserParts(panel).presetList->getItems().size(), table.size());

    const auto image = ovk::test::paintComponent(panel, 860, 630);
    // The rectangle lies inside the preset viewport; more than 1000 pixels differing from the
    // corner colour means something was painted over the background there.
    EXPECT_GT(ovk::test::countPixelsDifferingFromCorner(image, { 280, 100, 560, 400 }), 1000);
    // Saves the image under the name "preset-browser" for viewing.
    ovk::test::writeSnapshot(image, "preset-browser");
}
} // namespace
