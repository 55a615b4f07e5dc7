// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetClassification.h"

#include <utility>

namespace ovk::ui
{
namespace
{
// Each row height must agree with the panel file's sizing, where a list is rows × height + 8 tall:
// 4 px above row 0 and 4 px below the last row.
constexpr int categoryRowHeight = 22;
constexpr int presetRowHeight = 42;
constexpr int listTop = 4;

// A press's row: integer division truncating toward zero, so the 4 px above row 0 belong to
// it; -1 when the press lies outside the rows.
int rowAt(int y, int rowHeight, size_t rowCount)
{
    // Worked example with 22 px rows and 3 rows: y = 30 gives 26 / 22 = 1; y = 2 gives -2 / 22 =
    // 0; y = 70 gives 3, which is past the last row, so -1.
    const auto row = (y - listTop) / rowHeight;
    return row >= 0 && row < static_cast<int>(rowCount) ? row : -1;
}

// The colour runs from `top` at the area's top edge to `bottom` at its bottom edge, at constant x,
// so every card shades vertically.
void fillVerticalGradient(juce::Graphics& g,
                          juce::Rectangle<float> area,
                          juce::uint32 top,
                          juce::uint32 bottom,
                          float cornerSize)
{
    g.setGradientFill(juce::ColourGradient(juce::Colour(top), area.getX(), area.getY(), juce::Colour(bottom),
                                           area.getX(), area.getBottom(), false));
    fillRounded(g, area, cornerSize);
}

// Negative sizes from a very narrow or short component are clamped to 0, so no rectangle with a
// negative size reaches the graphics context. The corner radius is fixed at 4 to match the cards'
// fills.
void drawOutline(juce::Graphics& g, float x, float y, float width, float height, juce::uint32 colour, float thickness)
{
    g.setColour(juce::Colour(colour));
    g.drawRoundedRectangle({ x, y, juce::jmax(width, 0.0f), juce::jmax(height, 0.0f) }, 4.0f, thickness);
}

// The strip a row paints into, the full width of the list; nothing of a row is drawn outside it.
juce::Rectangle<int> rowBounds(const juce::Component& list, int row, int rowHeight)
{
    // Example for the preset list: row 2 spans y = 4 + 2 × 42 = 88 to 130.
    return { 0, listTop + row * rowHeight, list.getWidth(), rowHeight };
}

// The rows that meet the area being painted, as [start, end). A bank of thousands of presets
// would otherwise be painted whole for every row that changes or scrolls into view.
juce::Range<int> rowsMeeting(juce::Rectangle<int> area, int rowHeight, size_t rowCount)
{
    const auto count = static_cast<int>(rowCount);
    // Worked example with 42 px rows and 10 rows, for a clip from y = 50 to 140: first = 46 / 42 =
    // 1. The end rounds up to (136 + 41) / 42 = 4, giving rows [1, 4). A clip lying wholly in the
    // top margin gets end 0, so it paints no rows.
    const auto first = juce::jmax(area.getY() - listTop, 0) / rowHeight;
    const auto end = area.getBottom() <= listTop ? 0 : (area.getBottom() - listTop + rowHeight - 1) / rowHeight;
    const auto start = juce::jmin(first, count);
    // jlimit keeps the end between start and the row count, so an area below the last row yields
    // an empty range instead of indexes past the end.
    return { start, juce::jlimit(start, count, end) };
}

// Scrolls the viewport that shows the list by as little as brings the row into view, with
// the list's margin above the first row and below the last.
void scrollIntoView(juce::Component& list, juce::Rectangle<int> row)
{
    // A list that is not inside a viewport has nothing to scroll.
    auto* viewport = list.findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;

    // The row is widened by the margin on both sides, so a scrolled-to first or last row shows its
    // 4 px gap as well.
    const auto wanted = row.expanded(0, listTop);
    const auto view = viewport->getViewArea();
    // A row above the view is aligned to the view's top. A row below is aligned to its bottom, but
    // jmin never scrolls past the row's top, so a row taller than the view shows its start.
    if (wanted.getY() < view.getY())
        viewport->setViewPosition(view.getX(), wanted.getY());
    else if (wanted.getBottom() > view.getBottom())
        viewport->setViewPosition(view.getX(), juce::jmin(wanted.getY(), wanted.getBottom() - view.getHeight()));
}

// An empty selection stands for "All": that row lights up, and the filter treats empty as no
// category.
bool isHighlightedCategory(const juce::String& text, const juce::String& selection)
{
    return text == selection || (selection.isEmpty() && text == PresetBrowserPanel::CategoryList::allCategoryName);
}
} // namespace

const juce::String PresetBrowserPanel::CategoryList::allCategoryName { "All" };

//==============================================================================
void PresetBrowserPanel::CategoryList::setSelectedCategory(const juce::String& category)
{
    // std::exchange returns the old selection, so that only rows whose highlight actually changes
    // are repainted.
    const auto previous = std::exchange(selectedCategory, category);

    auto firstHighlighted = -1;
    // More than one row can carry the selected text. Each is repainted, but only the first is
    // scrolled to.
    for (size_t k = 0; k < categories.size(); ++k)
    {
        const auto row = static_cast<int>(k);
        const auto highlighted = isHighlightedCategory(categories[k], selectedCategory);
        if (highlighted != isHighlightedCategory(categories[k], previous))
            repaint(rowBounds(*this, row, categoryRowHeight));
        if (highlighted && firstHighlighted < 0)
            firstHighlighted = row;
    }

    // A category absent from the list leaves the scroll position where it was.
    if (firstHighlighted >= 0)
        scrollIntoView(*this, rowBounds(*this, firstHighlighted, categoryRowHeight));
}

void PresetBrowserPanel::CategoryList::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x4c071827));

    // Cards are inset 4 px on each side. rowH shrinks below 22 only when the whole list is shorter
    // than one row plus its margins, and each card leaves 2 px above and below within its row.
    const auto cw = juce::jmax(getWidth() - 8, 0);
    const auto rowH = juce::jmin(juce::jmax(getHeight() - 8, 0), categoryRowHeight);
    const auto cardH = juce::jmax(rowH - 4, 0);
    const auto cwf = static_cast<float>(cw);
    const auto cardHf = static_cast<float>(cardH);

    g.setFont(makeFont(11.0f, true));

    // Only rows meeting the clip are drawn, so repainting one row through rowBounds paints just
    // that row.
    const auto rows = rowsMeeting(g.getClipBounds(), categoryRowHeight, categories.size());
    for (auto k = rows.getStart(); k < rows.getEnd(); ++k)
    {
        const auto& text = categories[static_cast<size_t>(k)];
        const auto y = listTop + categoryRowHeight * k;
        const auto yf = static_cast<float>(y);
        const auto highlighted = isHighlightedCategory(text, selectedCategory);

        fillVerticalGradient(g, { 4.0f, yf + 2.0f, cwf, cardHf }, highlighted ? 0xff135982 : 0xff12283d,
                             highlighted ? 0xff08243b : palette::well, 4.0f);
        if (highlighted)
            drawOutline(g, 4.5f, yf + 2.5f, cwf - 1.0f, cardHf - 1.0f, palette::blue, 1.4f);
        else
            drawOutline(g, 4.5f, yf + 2.5f, cwf - 1.0f, cardHf - 1.0f, palette::deepOutline, 1.0f);

        g.setColour(juce::Colour(palette::text));
        // The text box is the full row height and card width. The final true shortens overlong
        // names with an ellipsis instead of spilling past the card.
        g.drawText(text, juce::Rectangle<int>(4, y, cw, rowH), juce::Justification::centred, true);
    }
}

void PresetBrowserPanel::CategoryList::mouseDown(const juce::MouseEvent& e)
{
    // A press in the margins or below the last row changes nothing.
    const auto row = rowAt(e.y, categoryRowHeight, categories.size());
    if (row < 0)
        return;

    const auto& text = categories[static_cast<size_t>(row)];
    // The "All" row is stored as an empty string, so the selection and the callback agree with how
    // the panel filters.
    setSelectedCategory(text == allCategoryName ? juce::String() : text);

    // The callback always gets selectedCategory as stored, which is empty when "All" was pressed.
    if (onCategorySelected)
        onCategorySelected(selectedCategory);
}

//==============================================================================
PresetBrowserPanel::PresetList::~PresetList()
{
    // The rating menu is aimed at this list: it must not stay on screen once the list has gone.
    if (ratingMenuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

juce::String PresetBrowserPanel::PresetList::getCategoryColumnText(const juce::String& browserCategory)
{
    // Names of 11 characters stay whole. Any name of 12 or more becomes its first 10 characters
    // plus "...", 13 in all.
    return browserCategory.length() >= 12 ? browserCategory.substring(0, 10) + "..." : browserCategory;
}

void PresetBrowserPanel::PresetList::setItems(std::vector<BrowserPresetItem> newItems)
{
    items = std::move(newItems);
    const auto n = static_cast<int>(items.size());
    // The index is kept, but clamped into the new range: 7 with 5 new items becomes 4, and -1
    // becomes 0 whenever items exist. onPresetSelected is not called here.
    selectedRow = n == 0 ? -1 : juce::jmin(juce::jmax(selectedRow, 0), n - 1);
    // An empty list still keeps the height of one row: 1 × 42 + 8 = 50.
    setSize(getWidth(), juce::jmax(n, 1) * presetRowHeight + 8);
    repaint();
    keepSelectedRowInView();
}

void PresetBrowserPanel::PresetList::selectFirst()
{
    if (! items.empty())
        chooseRow(0);
}

void PresetBrowserPanel::PresetList::selectRelative(int delta)
{
    if (items.empty())
        return;

    const auto n = static_cast<int>(items.size());
    // Wraps at both ends: with 5 items, 4 + 1 gives 0 and 0 - 1 gives 4. The outer + n keeps the
    // result non-negative for a large negative delta. With no selection, the first row is chosen
    // whatever the delta.
    chooseRow(selectedRow < 0 ? 0 : ((n + selectedRow + delta) % n + n) % n);
}

void PresetBrowserPanel::PresetList::chooseRow(int row)
{
    // The old row is repainted, or nothing if it was -1, and then the new one. The row must be a
    // valid index, since items is read with it below.
    repaintRow(std::exchange(selectedRow, row));
    repaintRow(row);
    keepSelectedRowInView();

    // This fires even when the row was already selected, so choosing the same row again re-sends
    // its preset.
    if (onPresetSelected)
        onPresetSelected(items[static_cast<size_t>(row)]);
}

void PresetBrowserPanel::PresetList::showRatingMenu(int row)
{
    // Rows out of range are ignored, because the handler indexes items with this row.
    if (row < 0 || row >= static_cast<int>(items.size()))
        return;

    juce::PopupMenu menu;
    const auto current = items[static_cast<size_t>(row)].rating;
    // Item ids are rating + 1, because showMenuAsync reports a dismissed menu as 0. The current
    // rating is ticked.
    for (int rating = 0; rating <= 5; ++rating)
        menu.addItem(rating + 1, juce::String(rating), true, rating == current);

    // The flag tells the destructor that a menu aimed at this list may still be on screen.
    ratingMenuShowing = true;
    // The menu answers after this call returns. The safe pointer lets the handler see that the
    // list was deleted meanwhile and do nothing.
    juce::Component::SafePointer<PresetList> list { this };
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [list, row](int result)
    {
        if (list == nullptr)
            return;

        list->ratingMenuShowing = false;
        // Result 0 is a dismissal. The row is checked again because setItems may have shrunk the
        // list while the menu was open.
        if (result <= 0 || row >= static_cast<int>(list->items.size()))
            return;

        // The id maps back to a rating, so 6 becomes 5. jmin caps the value at 5.
        list->items[static_cast<size_t>(row)].rating = juce::jmin(result - 1, 5);
        list->repaintRow(row);
    });
}

void PresetBrowserPanel::PresetList::repaintRow(int row)
{
    // -1 means no selection; there is nothing to repaint.
    if (row >= 0)
        repaint(rowBounds(*this, row, presetRowHeight));
}

void PresetBrowserPanel::PresetList::keepSelectedRowInView()
{
    if (selectedRow >= 0)
        scrollIntoView(*this, rowBounds(*this, selectedRow, presetRowHeight));
}

void PresetBrowserPanel::PresetList::mouseDown(const juce::MouseEvent& e)
{
    const auto row = rowAt(e.y, presetRowHeight, items.size());
    if (row < 0)
        return;

    // 474 is the sum of paint's three text column widths, 70 + 238 + 166. With a width of 600,
    // presses at x 478 to 532 open the rating menu instead of choosing the row.
    const auto ratingZone = juce::jmin(juce::jmax(getWidth() - 8, 0), 474) + 4;
    if (ratingZone <= e.x && e.x <= ratingZone + 54)
    {
        showRatingMenu(row);
        return;
    }

    chooseRow(row);
}

void PresetBrowserPanel::PresetList::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x40071827));
    // An empty list shows only its background.
    if (items.empty())
        return;

    const auto cw = juce::jmax(getWidth() - 8, 0);
    const auto rowH = juce::jmin(juce::jmax(getHeight() - 8, 0), presetRowHeight);
    const auto cardH = juce::jmax(rowH - 6, 0);
    // Each column takes up to its width from what the previous ones left. For a 600 px list: cw
    // 592, colsW 584, columns 70, 238 and 166, rX = 484. The rating box gets min(110, 54) - 4 =
    // 50, and for full rows textH is 34 and rH 30.
    const auto colsW = juce::jmax(cw - 8, 0);
    const auto textH = juce::jmax(rowH - 8, 0);
    const auto c1 = juce::jmin(colsW, 70);
    const auto c2 = juce::jmin(colsW - c1, 238);
    const auto c3 = juce::jmin(colsW - c1 - c2, 166);
    const auto rX = c1 + 8 + c2 + c3 + 2;
    const auto rW = juce::jmax(juce::jmin(colsW - c1 - c2 - c3, 54) - 4, 0);
    const auto rH = juce::jmax(textH - 4, 0);

    const auto cwf = static_cast<float>(cw);
    const auto cardHf = static_cast<float>(cardH);
    const auto rXf = static_cast<float>(rX);
    const auto rWf = static_cast<float>(rW);
    const auto rHf = static_cast<float>(rH);
    // The stroke type is built once, outside the row loop.
    const juce::PathStrokeType chevronStroke(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    const auto rows = rowsMeeting(g.getClipBounds(), presetRowHeight, items.size());
    for (auto i = rows.getStart(); i < rows.getEnd(); ++i)
    {
        const auto& item = items[static_cast<size_t>(i)];
        const auto y = listTop + presetRowHeight * i;
        const auto yf = static_cast<float>(y);
        const auto selected = i == selectedRow;

        // Preset cards sit 3 px into their row, one more than category cards, and use their own
        // pair of colours.
        fillVerticalGradient(g, { 4.0f, yf + 3.0f, cwf, cardHf }, selected ? 0xff123d5e : 0xff0e2237,
                             selected ? 0xff071e33 : 0xff061422, 4.0f);
        if (selected)
            drawOutline(g, 4.5f, yf + 3.5f, cwf - 1.0f, cardHf - 1.0f, palette::blue, 1.4f);
        else
            drawOutline(g, 4.5f, yf + 3.5f, cwf - 1.0f, cardHf - 1.0f, 0xcc07111d, 1.0f);

        g.setColour(juce::Colour(palette::secondaryText));
        g.setFont(makeFont(9.0f));
        // Columns start at x = 8: the card's 4 px inset plus 4 px of padding.
        g.drawText(getCategoryColumnText(item.browserCategory), juce::Rectangle<int>(8, y + 4, c1, textH),
                   juce::Justification::centred, true);

        g.setColour(juce::Colour(palette::text));
        g.setFont(makeFont(11.0f, true));
        g.drawText(item.name, juce::Rectangle<int>(c1 + 8, y + 4, c2, textH), juce::Justification::centred, true);

        g.setColour(juce::Colour(palette::secondaryText));
        g.setFont(makeFont(9.0f));
        g.drawText(getCharacterText(item), juce::Rectangle<int>(c1 + 8 + c2, y + 4, c3, textH),
                   juce::Justification::centred, true);

        fillVerticalGradient(g, { rXf, yf + 6.0f, rWf, rHf }, 0xff12314a, 0xff061422, 4.0f);
        drawOutline(g, rXf + 0.5f, yf + 6.5f, rWf - 1.0f, rHf - 1.0f, 0xe63a5268, 1.0f);

        g.setColour(juce::Colour(palette::text));
        g.setFont(makeFont(12.0f, true));
        // Ratings outside 0 to 5 are shown clamped to that range; the stored value is left
        // unchanged.
        g.drawText(juce::String(juce::jlimit(0, 5, item.rating)),
                   juce::Rectangle<int>(rX + 7, y + 6, juce::jmax(rW - 14, 0), rH),
                   juce::Justification::centredLeft, true);

        const auto cx = rXf + rWf - 13.0f;
        // The chevron is centred 13 px left of the rating box's right edge. With rH 30 its arms
        // meet at y + 19, and its tip is 4.5 px lower.
        const auto t = static_cast<float>(y + 4 + rH / 2);
        juce::Path chevron;
        chevron.startNewSubPath(cx - 4.0f, t);
        chevron.lineTo(cx, t + 4.5f);
        chevron.lineTo(cx + 4.0f, t);
        g.setColour(juce::Colour(palette::accent));
        g.strokePath(chevron, chevronStroke);
    }
}
} // namespace ovk::ui
