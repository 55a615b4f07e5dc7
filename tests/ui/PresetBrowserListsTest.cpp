// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using ovk::test::browserItem;
using ovk::test::mouseEventAt;
using ovk::test::namesOf;
using ovk::ui::BrowserPresetItem;
using CategoryList = ovk::ui::PresetBrowserPanel::CategoryList;
using PresetList = ovk::ui::PresetBrowserPanel::PresetList;
using Names = std::vector<std::string>;

std::vector<BrowserPresetItem> numberedRows(int count)
{
    std::vector<BrowserPresetItem> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(browserItem(1, i, ("Row " + std::to_string(i)).c_str(), "X"));
    return rows;
}

// A preset list at the width the panel gives it, recording what it reports.
struct RecordedPresetList
{
    explicit RecordedPresetList(std::vector<BrowserPresetItem> rows, int width = 570)
    {
        list.setSize(width, 10);
        list.setItems(std::move(rows));
        list.onPresetSelected = [this](BrowserPresetItem item) { reported.push_back(item.name.toStdString()); };
    }

    void pressAt(int x, int y) { list.mouseDown(mouseEventAt(list, { static_cast<float>(x), static_cast<float>(y) })); }

    PresetList list;
    Names reported;
};

// Whether the card of a row shows the highlight gradient at the given pixel, as opposed to
// the plain one.
bool showsGradientAt(const juce::Image& image, int x, int y, float cardTop, float cardHeight, juce::uint32 top, juce::uint32 bottom)
{
    const auto position = (static_cast<float>(y) + 0.5f - cardTop) / cardHeight;
    return ovk::test::pixelNear(image, x, y, juce::Colour(top).interpolatedWith(juce::Colour(bottom), position), 3);
}

TEST(PresetBrowserLists, CategoryRowsAreHitBelowTheirTopAndAllOrEmptyReportNoFilter)
{
    struct Case
    {
        int y;
        std::optional<std::string> reported;
    };
    const Case cases[] = {
        { 2, "" },        // the margin above the first row belongs to it
        { 25, "" },       // "All", last pixel row
        { 26, "Kick" },   // 4 + 22
        { 50, "" },       // the empty row
        { 70, "Bass" },   // 4 + 3 x 22
        { 91, "Bass" },
        { 92, std::nullopt }, // 4 + 4 x 22: below the last row
        { 95, std::nullopt },
        { -30, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        CategoryList list;
        list.categories = { "All", "Kick", "", "Bass" };
        list.setBounds(0, 0, 224, 4 * 22 + 8);
        list.setSelectedCategory("Kick");
        std::optional<std::string> reported;
        list.onCategorySelected = [&reported](juce::String category) { reported = category.toStdString(); };

        list.mouseDown(mouseEventAt(list, { 30.0f, static_cast<float>(c.y) }));

        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(list.getSelectedCategory().toStdString(), c.reported.value_or("Kick"));
    }
}

TEST(PresetBrowserLists, CategoryRowOfTheSelectionIsHighlightedAndAllStandsForNone)
{
    struct Case
    {
        const char* selection;
        bool highlighted[4];
    };
    // An empty selection highlights "All", and also the row whose text is empty.
    const Case cases[] = {
        { "", { true, false, true, false } },
        { "Kick", { false, true, false, false } },
        { "Bass", { false, false, false, true } },
        { "kick", { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selection);
        CategoryList list;
        list.categories = { "All", "Kick", "", "Bass" };
        list.setSelectedCategory(c.selection);
        const auto image = ovk::test::paintComponent(list, 224, 4 * 22 + 8);

        for (int row = 0; row < 4; ++row)
        {
            SCOPED_TRACE(row);
            const auto y = 4 + 22 * row + 5;
            const auto cardTop = static_cast<float>(4 + 22 * row + 2);
            if (c.highlighted[row])
                EXPECT_TRUE(showsGradientAt(image, 8, y, cardTop, 18.0f, 0xff135982, 0xff08243b));
            else
                EXPECT_TRUE(showsGradientAt(image, 8, y, cardTop, 18.0f, 0xff12283d, 0xff071827));
        }
    }
}

TEST(PresetBrowserLists, PresetRowsAreHitOutsideTheRatingZone)
{
    struct Case
    {
        int width, x, y;
        std::optional<std::string> reported;
    };
    // The rating zone starts at min(width - 8, 474) + 4 and is 54 px wide: 478..532 at 570.
    const Case cases[] = {
        { 570, 100, 2, "Row 0" },
        { 570, 100, 45, "Row 0" },
        { 570, 100, 46, "Row 1" },
        { 570, 477, 129, "Row 2" },
        { 570, 533, 88, "Row 2" },
        { 570, 100, 130, std::nullopt }, // 4 + 3 x 42: below the last row
        { 570, 477, 500, std::nullopt },
        { 300, 295, 60, "Row 1" },
        { 300, 351, 60, "Row 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.x) + " " + std::to_string(c.y));
        RecordedPresetList recorded(numberedRows(3), c.width);
        recorded.pressAt(c.x, c.y);

        EXPECT_EQ(recorded.reported, c.reported ? Names { *c.reported } : Names {});
        const auto expectedRow = c.reported ? c.reported->back() - '0' : 0;
        EXPECT_EQ(recorded.list.getSelectedRow(), expectedRow);
    }
}

TEST(PresetBrowserLists, PressingTheSelectedRowAgainReportsItAgain)
{
    RecordedPresetList recorded(numberedRows(3));
    recorded.pressAt(100, 50);
    recorded.pressAt(100, 50);
    EXPECT_EQ(recorded.reported, Names({ "Row 1", "Row 1" }));
}

TEST(PresetBrowserLists, SteppingWrapsAroundAndAlwaysReports)
{
    struct Case
    {
        int rows;
        int startRow;
        int delta;
        int expectedRow;
    };
    const Case cases[] = {
        { 3, 2, +1, 0 }, { 3, 0, -1, 2 }, { 3, 1, +1, 2 }, { 3, 1, -1, 0 }, { 1, 0, +1, 0 }, { 1, 0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + " " + std::to_string(c.startRow) + " " + std::to_string(c.delta));
        RecordedPresetList recorded(numberedRows(c.rows));
        recorded.pressAt(100, 4 + 42 * c.startRow + 20);
        recorded.reported.clear();

        recorded.list.selectRelative(c.delta);

        EXPECT_EQ(recorded.list.getSelectedRow(), c.expectedRow);
        EXPECT_EQ(recorded.reported, Names({ "Row " + std::to_string(c.expectedRow) }));
    }
}

TEST(PresetBrowserLists, SelectFirstReportsRowZeroEvenWhenSelectedAndNothingWithoutRows)
{
    RecordedPresetList recorded(numberedRows(2));
    recorded.list.selectFirst();
    recorded.list.selectFirst();
    EXPECT_EQ(recorded.reported, Names({ "Row 0", "Row 0" }));

    RecordedPresetList empty({});
    empty.list.selectFirst();
    empty.list.selectRelative(+1);
    empty.list.selectRelative(-1);
    EXPECT_TRUE(empty.reported.empty());
    EXPECT_EQ(empty.list.getSelectedRow(), -1);
}

TEST(PresetBrowserLists, SetItemsClampsTheSelectionAndSizesTheListWithoutReporting)
{
    struct Case
    {
        int oldRows;
        int oldRow; // selected by a press; -1: none
        int newRows;
        int expectedRow;
    };
    const Case cases[] = {
        { 0, -1, 0, -1 }, { 0, -1, 5, 0 }, { 10, 7, 8, 7 }, { 10, 7, 20, 7 },
        { 10, 7, 7, 6 },  { 10, 7, 1, 0 }, { 10, 7, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.oldRows) + " " + std::to_string(c.oldRow) + " " + std::to_string(c.newRows));
        RecordedPresetList recorded(numberedRows(c.oldRows));
        if (c.oldRow >= 0)
            recorded.pressAt(100, 4 + 42 * c.oldRow + 20);
        recorded.reported.clear();
        recorded.list.setTopLeftPosition(0, -40);

        recorded.list.setItems(numberedRows(c.newRows));

        EXPECT_EQ(recorded.list.getSelectedRow(), c.expectedRow);
        EXPECT_EQ(recorded.list.getBounds(), juce::Rectangle<int>(0, -40, 570, juce::jmax(c.newRows, 1) * 42 + 8));
        EXPECT_TRUE(recorded.reported.empty());
    }
}

TEST(PresetBrowserLists, LongCategoryNamesAreCutInTheCategoryColumn)
{
    struct Case
    {
        const char* category;
        const char* shown;
    };
    const Case cases[] = {
        { "Utility Clip", "Utility Cl..." },   { "Parallel Dirt", "Parallel D..." },
        { "Arp / Sequence", "Arp / Sequ..." }, { "Pre-Master", "Pre-Master" },
        { "Showcase", "Showcase" },            { "Eleven char", "Eleven char" },
        { "Twelve chars", "Twelve cha..." },   { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(PresetList::getCategoryColumnText(c.category), c.shown) << c.category;
}

TEST(PresetBrowserLists, RatingsAreShownLimitedToZeroToFive)
{
    const auto paintRated = [](int rating)
    {
        RecordedPresetList recorded({ browserItem(1, 0, "Kick", "X", rating) });
        return ovk::test::paintComponent(recorded.list, 570, 50);
    };
    const auto sameImage = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE(sameImage(paintRated(-2), paintRated(0)));
    EXPECT_TRUE(sameImage(paintRated(9), paintRated(5)));
    EXPECT_FALSE(sameImage(paintRated(3), paintRated(0)));
    EXPECT_FALSE(sameImage(paintRated(4), paintRated(5)));
}

TEST(PresetBrowserLists, SelectedPresetCardIsHighlighted)
{
    RecordedPresetList recorded(numberedRows(3));
    recorded.pressAt(100, 4 + 42 + 20);
    const auto image = ovk::test::paintComponent(recorded.list, 570, 3 * 42 + 8);

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        const auto y = 4 + 42 * row + 20;
        const auto cardTop = static_cast<float>(4 + 42 * row + 3);
        if (row == 1)
            EXPECT_TRUE(showsGradientAt(image, 6, y, cardTop, 36.0f, 0xff123d5e, 0xff071e33));
        else
            EXPECT_TRUE(showsGradientAt(image, 6, y, cardTop, 36.0f, 0xff0e2237, 0xff061422));
    }
}
} // namespace
