// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

// Rows are named "Row 0", "Row 1" and so on, with "X" as the category. Tests below recover the row
// index from the last character, which only works for fewer than 10 rows.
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
    // The default width of 570 matches what the panel gives the list. The height set here is
    // replaced, because setItems sizes the list. The callback captures this, so a recorder must
    // stay where it was constructed.
    explicit RecordedPresetList(std::vector<BrowserPresetItem> rows, int width = 570)
    {
        list.setSize(width, 10);
        list.setItems(std::move(rows));
        list.onPresetSelected = [this](BrowserPresetItem item) { reported.push_back(item.name.toStdString()); };
    }

    // Calls mouseDown directly, bypassing the framework's mouse dispatch, with the point given in
    // the list's own coordinates.
    void pressAt(int x, int y) { list.mouseDown(mouseEventAt(list, { static_cast<float>(x), static_cast<float>(y) })); }

    PresetList list;
    Names reported;
};

// Whether the card of a row shows the highlight gradient at the given pixel, as opposed to
// the plain one.
bool showsGradientAt(const juce::Image& image, int x, int y, float cardTop, float cardHeight, juce::uint32 top, juce::uint32 bottom)
{
    // Position is the pixel centre's offset from the card top as a fraction of the card height.
    // For example, y 31 on a card at 28 that is 18 high gives 3.5 / 18, about 0.19. A tolerance of
    // 3 allows for rounding.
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
    // Rows are 22 high and start 4 down. The top margin counts as part of row 0, y 92 is the first
    // pixel past the last row, and the "All" row and the empty row both report an empty string.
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
        // The height of 4 * 22 + 8 = 96 leaves y 92 to 95 as the bottom margin.
        list.setBounds(0, 0, 224, 4 * 22 + 8);
        list.setSelectedCategory("Kick");
        std::optional<std::string> reported;
        list.onCategorySelected = [&reported](juce::String category) { reported = category.toStdString(); };

        list.mouseDown(mouseEventAt(list, { 30.0f, static_cast<float>(c.y) }));

        EXPECT_EQ(reported, c.reported);
        // A hit row's text becomes the selection, so "All" and the empty row both select "". A
        // miss leaves "Kick" selected.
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
            // Samples 5 pixels below the row top at x 8. The card begins 2 below the row top and
            // is 18 high, and the two colour pairs are the selected and plain gradients.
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
        // The last digit of the reported name is the row index. When nothing is hit, the row 0
        // that setItems selected stays selected.
        const auto expectedRow = c.reported ? c.reported->back() - '0' : 0;
        EXPECT_EQ(recorded.list.getSelectedRow(), expectedRow);
    }
}

TEST(PresetBrowserLists, PressingTheSelectedRowAgainReportsItAgain)
{
    RecordedPresetList recorded(numberedRows(3));
    // y 50 is inside row 1. The second press on the already-selected row still fires the callback.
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
    // From the last row +1 wraps to row 0, and from row 0 -1 wraps to the last row. A single row
    // stays at 0 yet still reports.
    const Case cases[] = {
        { 3, 2, +1, 0 }, { 3, 0, -1, 2 }, { 3, 1, +1, 2 }, { 3, 1, -1, 0 }, { 1, 0, +1, 0 }, { 1, 0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + " " + std::to_string(c.startRow) + " " + std::to_string(c.delta));
        RecordedPresetList recorded(numberedRows(c.rows));
        // Presses the vertical middle of the start row, 4 + 42 * row + 20.
        recorded.pressAt(100, 4 + 42 * c.startRow + 20);
        // Clears the press's own report so that only the step's report remains.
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
    // The repeated selectFirst on the already-selected row 0 reports again.
    recorded.list.selectFirst();
    EXPECT_EQ(recorded.reported, Names({ "Row 0", "Row 0" }));

    RecordedPresetList empty({});
    // With no rows, neither selectFirst nor a step reports anything, and the selection stays at
    // -1.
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
    // An empty list selects -1. The first items after an empty list select 0. A kept index stays
    // as long as it fits, and otherwise it clamps to the new last row (7 to 6, 7 to 0) or to -1
    // when no rows remain.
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
        // Moving to y -40 checks that setItems keeps the position and changes only the size.
        recorded.list.setTopLeftPosition(0, -40);

        recorded.list.setItems(numberedRows(c.newRows));

        EXPECT_EQ(recorded.list.getSelectedRow(), c.expectedRow);
        // The height is max(rows, 1) * 42 + 8, so 0 rows give 50 and 20 rows give 848. The width
        // stays at 570.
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
    // In these cases, names of up to 11 characters stay whole. Longer ones keep their first 10
    // characters followed by "...", so "Twelve chars" becomes "Twelve cha...".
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
    // There is no bounds check, because both images always come from paintRated at 570 x 50.
    const auto sameImage = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };

    // Out-of-range ratings draw the same as the nearest limit, while distinct in-range ratings
    // draw differently.
    EXPECT_TRUE(sameImage(paintRated(-2), paintRated(0)));
    EXPECT_TRUE(sameImage(paintRated(9), paintRated(5)));
    EXPECT_FALSE(sameImage(paintRated(3), paintRated(0)));
    EXPECT_FALSE(sameImage(paintRated(4), paintRated(5)));
}

TEST(PresetBrowserLists, SelectedPresetCardIsHighlighted)
{
    RecordedPresetList recorded(numberedRows(3));
    // y 66 lies in row 1. The preset card starts 3 below the row top, is 36 high, and is sampled
    // at x 6.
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

// Passes everything to a software renderer on an image and counts the drawing operations that
// reach it, those that the renderer then clips away included.
class CountingContext final : public juce::LowLevelGraphicsContext
{
public:
    // Every call is forwarded to a software renderer drawing into the image. Only the fill, line,
    // image and glyph calls add to the count, while state, clip and font calls pass through
    // uncounted.
    explicit CountingContext(const juce::Image& image)
        : renderer(image)
    {
    }

    int drawingOperations = 0;

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> origin) override { renderer.setOrigin(origin); }
    void addTransform(const juce::AffineTransform& t) override { renderer.addTransform(t); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle(const juce::Rectangle<int>& r) override { return renderer.clipToRectangle(r); }
    bool clipToRectangleList(const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList(r); }
    void excludeClipRectangle(const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle(r); }
    void clipToPath(const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath(p, t); }
    void clipToImageAlpha(const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha(i, t); }
    bool clipRegionIntersects(const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects(r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer(float opacity) override { renderer.beginTransparencyLayer(opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill(const juce::FillType& f) override { renderer.setFill(f); }
    void setOpacity(float opacity) override { renderer.setOpacity(opacity); }
    void setInterpolationQuality(juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality(q); }
    // The count goes up before forwarding, so an operation that the clip then discards is still
    // counted.
    void fillRect(const juce::Rectangle<int>& r, bool replace) override { ++drawingOperations; renderer.fillRect(r, replace); }
    void fillRect(const juce::Rectangle<float>& r) override { ++drawingOperations; renderer.fillRect(r); }
    void fillRectList(const juce::RectangleList<float>& r) override { ++drawingOperations; renderer.fillRectList(r); }
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override { ++drawingOperations; renderer.fillPath(p, t); }
    void drawImage(const juce::Image& i, const juce::AffineTransform& t) override { ++drawingOperations; renderer.drawImage(i, t); }
    void drawLine(const juce::Line<float>& l) override { ++drawingOperations; renderer.drawLine(l); }
    void setFont(const juce::Font& f) override { renderer.setFont(f); }
    const juce::Font& getFont() override { return renderer.getFont(); }
    void drawGlyph(int glyph, const juce::AffineTransform& t) override { ++drawingOperations; renderer.drawGlyph(glyph, t); }

private:
    juce::LowLevelGraphicsSoftwareRenderer renderer;
};

// The two lists, each with `rows` rows and its second row selected, at the width the panel
// gives it.
struct ListCase
{
    const char* name;
    int rowHeight;
    // Builds the list with the given number of rows, already selected on row 1 and sized for
    // painting.
    std::function<std::unique_ptr<juce::Component>(int rows)> make;
};

// The preset list selects row 0 in setItems, and the step moves it to row 1 with no callback
// attached. The category list puts "All" first, so "Category 1" is row 1, and its height is rows *
// 22 + 8.
const ListCase listCases[] = {
    { "preset list", 42,
      [](int rows)
      {
          auto list = std::make_unique<PresetList>();
          list->setSize(570, 10);
          list->setItems(numberedRows(rows)); // row 0 highlighted
          list->selectRelative(+1);
          return std::unique_ptr<juce::Component>(std::move(list));
      } },
    { "category list", 22,
      [](int rows)
      {
          auto list = std::make_unique<CategoryList>();
          list->categories.push_back(CategoryList::allCategoryName);
          for (int i = 1; i < rows; ++i)
              list->categories.push_back("Category " + juce::String(i));
          list->setSize(224, rows * 22 + 8);
          list->setSelectedCategory("Category 1");
          return std::unique_ptr<juce::Component>(std::move(list));
      } },
};

// The list painted into an image of its size, with only the area given being repainted.
juce::Image paintArea(juce::Component& list, juce::Rectangle<int> area, int* drawingOperations = nullptr)
{
    // The image starts cleared to transparent, so any pixel that stays untouched reads as alpha 0.
    juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    CountingContext context(image);
    {
        juce::Graphics g(context);
        // Clipping to the area mimics a repaint of only that part of the list. Paint is called
        // directly rather than through the framework.
        g.reduceClipRegion(area);
        list.paint(g);
    }
    if (drawingOperations != nullptr)
        *drawingOperations = context.drawingOperations;
    return image;
}

TEST(PresetBrowserLists, APaintOfPartOfTheListDrawsAllThatPartShows)
{
    for (const auto& list : listCases)
    {
        SCOPED_TRACE(list.name);
        const auto h = list.rowHeight;
        auto component = list.make(6);
        const auto whole = paintArea(*component, component->getLocalBounds());

        // Strips of the list, as (first pixel row, number of pixel rows).
        const std::pair<int, int> areas[] = {
            { 4 + 2 * h, h },          // exactly row 2
            { 4 + h - 3, 6 },          // the last pixel rows of row 0 and the first of row 1
            { 0, 6 },                  // the margin above row 0 and its top
            { 4 + 6 * h - 2, 6 },      // the bottom of the last row and the margin below it
            { 4 + 4 * h + 1, 1 },      // one pixel row
        };
        for (const auto& [top, height] : areas)
        {
            SCOPED_TRACE(std::to_string(top) + " + " + std::to_string(height));
            const juce::Rectangle<int> area { 0, top, component->getWidth(), height };
            const auto part = paintArea(*component, area);

            // Only pixels inside the area are compared, because outside it the partial paint
            // leaves the image untouched.
            int differing = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = 0; x < area.getRight(); ++x)
                    differing += part.getPixelAt(x, y) != whole.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(PresetBrowserLists, APaintOfOneRowCostsAsMuchWhateverTheLengthOfTheList)
{
    for (const auto& list : listCases)
    {
        SCOPED_TRACE(list.name);
        // The 570 width extends beyond the 224-wide category list, and the clip still stops at the
        // image.
        const juce::Rectangle<int> rowTwo { 0, 4 + 2 * list.rowHeight, 570, list.rowHeight };

        int shortList = 0;
        int longList = 0;
        paintArea(*list.make(6), rowTwo, &shortList);
        paintArea(*list.make(600), rowTwo, &longList);

        // The short list must draw something, and the long list, with 100 times as many rows, must
        // issue exactly as many operations. Rows outside the clip therefore cost nothing.
        EXPECT_GT(shortList, 0);
        EXPECT_EQ(longList, shortList);
    }
}

// Sits where the framework keeps a component's cached image, which is told of every area the
// component asks to repaint.
class RepaintedAreas final : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A full invalidation is recorded as a square of 1 << 20, far larger than any list, so it
        // always shows up as beyond the two rows.
        areas.add({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
};

TEST(PresetBrowserLists, AMovedSelectionRepaintsTheRowsItLeavesAndReaches)
{
    const auto& presetList = listCases[0];
    const auto& categoryList = listCases[1];
    struct Case
    {
        const char* what;
        const ListCase& list;
        std::function<void(juce::Component&)> act;
        int from, to;
    };
    // The preset press lands in row 20 and the step goes from 1 to 0. The category cases select
    // row 9 by name and row 12 by pressing. Every list starts with row 1 selected.
    const Case cases[] = {
        { "preset row pressed", presetList,
          [](juce::Component& c) { c.mouseDown(mouseEventAt(c, { 100.0f, 4.0f + 42.0f * 20 + 10.0f })); }, 1, 20 },
        { "preset step", presetList, [](juce::Component& c) { dynamic_cast<PresetList&>(c).selectRelative(-1); }, 1, 0 },
        { "category set", categoryList,
          [](juce::Component& c) { dynamic_cast<CategoryList&>(c).setSelectedCategory("Category 9"); }, 1, 9 },
        { "category pressed", categoryList,
          [](juce::Component& c) { c.mouseDown(mouseEventAt(c, { 30.0f, 4.0f + 22.0f * 12 + 10.0f })); }, 1, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto rowHeight = c.list.rowHeight;
        auto component = c.list.make(30);
        // The component is made visible so that its repaint requests reach the cached image.
        component->setVisible(true);
        auto* repainted = new RepaintedAreas();
        component->setCachedComponentImage(repainted); // the component owns it from here
        // Discards anything recorded when the image was attached, so only the action's requests
        // remain.
        repainted->areas.clear();

        c.act(*component);

        juce::RectangleList<int> expected;
        // Each expected area is a full-width strip over one row, starting at 4 + row * rowHeight.
        for (const auto row : { c.from, c.to })
            expected.add({ 0, 4 + row * rowHeight, component->getWidth(), rowHeight });
        // Subtracting in both directions catches repaints outside the two rows as well as any part
        // of either row that was never repainted.
        auto beyond = repainted->areas;
        beyond.subtract(expected);
        auto missed = expected;
        missed.subtract(repainted->areas);
        EXPECT_TRUE(beyond.isEmpty()) << "repainted beyond the two rows: " << beyond.getBounds().toString();
        EXPECT_TRUE(missed.isEmpty()) << "not repainted: " << missed.getBounds().toString();
    }
}
} // namespace
