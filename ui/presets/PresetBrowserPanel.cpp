// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetBrowserPanel.h"

#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/presets/PresetClassification.h"

#include <algorithm>
#include <set>

namespace ovk::ui
{
namespace
{
// The panel's initial size, applied at the end of the constructor, where the layout in resized
// first runs.
constexpr int panelWidth = 860;
constexpr int panelHeight = 630;
constexpr int categoryRowHeight = 22;
constexpr int presetRowHeight = 42;
// The extra 8 px matches the +8 in PresetList::setItems, so both ways of sizing a list agree.
constexpr int listMargin = 8;

// Code-point order, as juce::String::compare gives it.
struct CodePointLess
{
    // Used as the ordering of std::set, so equal strings are kept only once and the names come out
    // in code-point order.
    bool operator()(const juce::String& a, const juce::String& b) const { return a.compare(b) < 0; }
};

// A rectangle whose negative width or height becomes 0.
juce::Rectangle<int> box(int x, int y, int width, int height)
{
    return { x, y, juce::jmax(0, width), juce::jmax(0, height) };
}

int listHeight(size_t rows, int rowHeight)
{
    // An empty list keeps the height of one row. Three category rows give 3 × 22 + 8 = 74.
    return juce::jmax(1, static_cast<int>(rows)) * rowHeight + listMargin;
}

// ComboBox refuses an item without text; such an entry still uses up its id, so that every
// other entry keeps the id of its position.
void addItemKeepingIds(juce::ComboBox& comboBox, const juce::String& text, int id)
{
    // For example, entries "A", "" and "B" at ids 2, 3 and 4 add only "A" and "B", and "B" keeps
    // id 4.
    if (text.isNotEmpty())
        comboBox.addItem(text, id);
}
} // namespace

bool PresetItemComparator::operator()(const BrowserPresetItem& a, const BrowserPresetItem& b) const
{
    // A pin overrides the sort key and the direction. With pinnedRating 4, every rating-4 item
    // precedes all others, and each group is then sorted by the rules below.
    if (pinnedRating > 0)
    {
        const auto aPinned = a.rating == pinnedRating;
        const auto bPinned = b.rating == pinnedRating;
        if (aPinned != bPinned)
            return aPinned;
    }

    // Ties are always broken by ascending name, even when descending is set.
    const auto nameAscending = [&a, &b] { return a.name.compare(b.name) < 0; };

    // Key 2 is the sort box's "CAT" entry. It sorts by display order, then by category text, both
    // reversed when descending. Items within one category stay in ascending name order.
    if (sortKey == 2)
    {
        if (a.browserCategory == b.browserCategory)
            return nameAscending();

        const auto orderA = getCategoryOrder(a.browserCategory);
        const auto orderB = getCategoryOrder(b.browserCategory);
        if (orderA != orderB)
            return descending ? orderA > orderB : orderA < orderB;

        const auto byText = a.browserCategory.compare(b.browserCategory);
        return descending ? byText > 0 : byText < 0;
    }

    // Key 3 is the rating. Equal ratings fall back to ascending name.
    if (sortKey == 3)
    {
        if (a.rating != b.rating)
            return descending ? a.rating > b.rating : a.rating < b.rating;
        return nameAscending();
    }

    // Any other key, including 1 ("Preset Name"), sorts by name alone. Equal names then keep their
    // input order under stable_sort.
    const auto byName = a.name.compare(b.name);
    return descending ? byName > 0 : byName < 0;
}

PresetBrowserPanel::PresetBrowserPanel(std::vector<BrowserPresetItem> items,
                                       int initialBank,
                                       std::function<void(BrowserPresetItem)> onChosen)
    : currentBank(initialBank == 2 ? 2 : 1),
      allItems(std::move(items)),
      onPresetChosen(std::move(onChosen))
{
    // The two lists are not added here: each viewport shows its list as its viewed component.
    for (auto* child : std::initializer_list<juce::Component*> { &bankBox,
                                                                 &categoryBox,
                                                                 &typeBox,
                                                                 &sortBox,
                                                                 &orderBox,
                                                                 &ratingBox,
                                                                 &previousButton,
                                                                 &nextButton,
                                                                 &categoryViewport,
                                                                 &presetViewport })
        addAndMakeVisible(child);

    styleComboBox(bankBox, "Bank");
    styleComboBox(categoryBox, "Category");
    styleComboBox(typeBox, "Type");
    styleComboBox(sortBox, "Sort");
    styleComboBox(orderBox, "Order");
    styleComboBox(ratingBox, "0");

    // The ids equal the values of currentBank, so the bank can be selected by id directly.
    bankBox.addItem("factory.vyn", 1);
    bankBox.addItem("user.vyn", 2);
    bankBox.setSelectedId(currentBank, juce::dontSendNotification);

    // These ids are passed unchanged to the comparator as sortKey.
    sortBox.addItem("Preset Name", 1);
    sortBox.addItem("CAT", 2);
    sortBox.addItem("Rating", 3);
    sortBox.setSelectedId(1, juce::dontSendNotification);

    orderBox.addItem("Asc", 1);
    orderBox.addItem("Desc", 2);
    orderBox.setSelectedId(1, juce::dontSendNotification);

    // Pins from the highest rating down; id 1 pins nothing.
    ratingBox.addItem("0", 1);
    // Rating r gets id 7 - r, so 5 has id 2 and 1 has id 6. applyFilterAndSort maps an id back
    // with 7 - id.
    for (int rating = 5; rating >= 1; --rating)
        ratingBox.addItem(juce::String(rating), 7 - rating);
    ratingBox.setSelectedId(1, juce::dontSendNotification);

    for (auto* button : { &previousButton, &nextButton })
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(palette::controlBody));
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(palette::text));
    }

    for (auto* viewport : { &categoryViewport, &presetViewport })
    {
        viewport->setScrollBarsShown(true, false);
        viewport->setScrollBarThickness(8);
    }
    // false means the viewports do not delete the lists, which live as members of the panel.
    categoryViewport.setViewedComponent(&categoryList, false);
    presetViewport.setViewedComponent(&presetList, false);

    // The selections above were made without notification, and the handlers are only attached now,
    // so setup triggers none of them.
    bankBox.onChange = [this] { bankChanged(); };
    categoryBox.onChange = [this] { categoryBoxChanged(); };
    for (auto* box : { &typeBox, &sortBox, &orderBox, &ratingBox })
        box->onChange = [this] { applyFilterAndSort(); };
    previousButton.onClick = [this] { presetList.selectRelative(-1); };
    nextButton.onClick = [this] { presetList.selectRelative(+1); };
    categoryList.onCategorySelected = [this](juce::String category) { categoryClicked(category); };
    // The item is moved on to the owner's callback, which may be empty.
    presetList.onPresetSelected = [this](BrowserPresetItem item)
    {
        if (onPresetChosen)
            onPresetChosen(std::move(item));
    };

    // The boxes are filled before filtering, because applyFilterAndSort reads the selected ids of
    // the type, sort, order and rating boxes. setSize comes last and runs resized.
    rebuildCategoryLists();
    applyFilterAndSort();
    setSize(panelWidth, panelHeight);
}

void PresetBrowserPanel::bankChanged()
{
    // Changing the bank clears the category filter. The category and type lists are rebuilt for
    // that bank before filtering runs.
    currentBank = bankBox.getSelectedId() == 2 ? 2 : 1;
    selectedCategory = {};
    rebuildCategoryLists();
    applyFilterAndSort();
}

void PresetBrowserPanel::categoryBoxChanged()
{
    // Id 1 is treated as "All", stored as empty. Any other id filters by the shown text.
    selectedCategory = categoryBox.getSelectedId() > 1 ? categoryBox.getText() : juce::String();
    categoryList.setSelectedCategory(selectedCategory);
    applyFilterAndSort();
    // Chooses the first filtered preset, which also reports it through onPresetSelected.
    presetList.selectFirst();
}

void PresetBrowserPanel::categoryClicked(const juce::String& category)
{
    selectedCategory = category;
    // Sets the box without notification, so categoryBoxChanged does not run again and filter
    // twice. An empty category shows as "All".
    categoryBox.setText(category.isEmpty() ? CategoryList::allCategoryName : category, juce::dontSendNotification);
    applyFilterAndSort();
    presetList.selectFirst();
}

void PresetBrowserPanel::rebuildCategoryLists()
{
    // Both sets hold only the current bank's values, once each, in code-point order.
    std::set<juce::String, CodePointLess> browserCategories;
    std::set<juce::String, CodePointLess> storedCategories;
    for (const auto& item : allItems)
    {
        if (item.bank != currentBank)
            continue;
        browserCategories.insert(item.browserCategory);
        storedCategories.insert(item.category);
    }

    std::vector<juce::String> names { CategoryList::allCategoryName };
    names.insert(names.end(), browserCategories.begin(), browserCategories.end());
    // The display order first; names outside it share one order and stay in code-point order.
    std::stable_sort(names.begin(), names.end(), [](const juce::String& a, const juce::String& b)
    {
        const auto orderA = getCategoryOrder(a);
        const auto orderB = getCategoryOrder(b);
        return orderA != orderB ? orderA < orderB : a.compare(b) < 0;
    });

    // The box is refilled without notification. Its ids follow the order of names from 1, so row k
    // of the category list matches box id k + 1.
    categoryBox.clear(juce::dontSendNotification);
    int id = 1;
    for (const auto& name : names)
        addItemKeepingIds(categoryBox, name, id++);
    categoryBox.setSelectedId(1, juce::dontSendNotification);

    categoryList.categories = names;
    categoryList.setSize(categoryList.getWidth(), listHeight(names.size(), categoryRowHeight));
    categoryList.repaint();
    // The rebuilt list starts with "All" highlighted, in line with the empty selectedCategory that
    // bankChanged sets.
    categoryList.setSelectedCategory({});

    typeBox.clear(juce::dontSendNotification);
    // "All Types" takes id 1. The stored categories follow from id 2, in code-point order.
    typeBox.addItem("All Types", 1);
    id = 2;
    for (const auto& category : storedCategories)
        addItemKeepingIds(typeBox, category, id++);
    typeBox.setSelectedId(1, juce::dontSendNotification);
}

void PresetBrowserPanel::applyFilterAndSort()
{
    // No type filter applies while id 1 ("All Types") is selected, or nothing is selected (id 0).
    const auto typeFilter = typeBox.getSelectedId() < 2 ? juce::String() : typeBox.getText();

    std::vector<BrowserPresetItem> rows;
    // An item is kept when it is in the current bank, its browser category matches any selected
    // one, and its stored category matches any selected type.
    for (const auto& item : allItems)
        if (item.bank == currentBank && (selectedCategory.isEmpty() || selectedCategory == item.browserCategory)
            && (typeFilter.isEmpty() || typeFilter == item.category))
            rows.push_back(item);

    PresetItemComparator comparator;
    // Ids 2 to 6 pin ratings 5 to 1; id 1 pins nothing.
    comparator.pinnedRating = ratingBox.getSelectedId() >= 2 ? 7 - ratingBox.getSelectedId() : 0;
    comparator.sortKey = sortBox.getSelectedId();
    comparator.descending = orderBox.getSelectedId() == 2;
    // stable_sort keeps the order of allItems among items the comparator treats as equal.
    std::stable_sort(rows.begin(), rows.end(), comparator);

    // The selected index carries over, clamped, to the new rows, so it may now point at a
    // different preset.
    presetList.setItems(std::move(rows));

    // Before the panel is shown, the constructor's setSize does the layout. Once shown, resized
    // re-fits the lists' widths to their viewports.
    if (isShowing())
        resized();
}

void PresetBrowserPanel::resized()
{
    // There is a 14 px inner margin on every side. For 860 × 630: W = 832, left column 234, gap
    // 18, right column at x 266, 580 wide.
    const auto W = juce::jmax(getWidth() - 28, 0);
    const auto H = juce::jmax(getHeight() - 28, 0);

    const auto leftW = juce::jmin(W, 234);
    const auto gap = juce::jmin(W - leftW, 18);
    const auto rightX = 14 + leftW + gap;
    const auto rightW = W - leftW - gap;

    const auto topH = juce::jmin(H, 48);
    const auto half = leftW / 2;
    // The bank and category boxes split the left column in half, each losing 8 px of spacing.
    bankBox.setBounds(box(18, 22, half - 8, topH - 16));
    categoryBox.setBounds(box(half + 18, 22, leftW - half - 8, topH - 16));

    // A band of up to 22 px separates the top boxes from the category list.
    const auto band = juce::jmin(H - topH, 22);
    categoryViewport.setBounds(box(14, 14 + topH + band, leftW, H - topH - band));

    const auto topR = juce::jmin(H, 50);
    const auto typeW = juce::jmin(rightW, 116);
    typeBox.setBounds(box(rightX + 4, 22, typeW - 8, topR - 16));
    const auto sortW = juce::jmin(rightW - typeW, 126);
    sortBox.setBounds(box(rightX + typeW + 4, 22, sortW - 8, topR - 16));

    // The previous and next buttons follow the sort box's actual bounds, at 10 and 37 px past its
    // right edge and 23 px wide, so they move with it.
    const auto sortBounds = sortBox.getBounds();
    previousButton.setBounds(box(sortBounds.getRight() + 10, sortBounds.getY() + 1, 23, sortBounds.getHeight() - 2));
    nextButton.setBounds(box(sortBounds.getRight() + 37, sortBounds.getY() + 1, 23, sortBounds.getHeight() - 2));

    // Order and rating boxes sit at fixed offsets from the right column, whatever its width.
    orderBox.setBounds(box(rightX + 382, 22, 86, topR - 16));
    ratingBox.setBounds(box(rightX + 476, 22, 58, topR - 16));

    const auto headH = juce::jmin(H - topR, 28);
    // headingArea is kept for paint, which draws the column headings into it.
    headingArea = box(rightX, topR + 16, rightW, headH - 4);
    presetViewport.setBounds(box(rightX, 14 + topR + headH, rightW, H - topR - headH));

    // Each list is 10 px narrower than its viewport, which leaves room for the 8 px scroll bar set
    // in the constructor.
    categoryList.setSize(juce::jmax(0, categoryViewport.getWidth() - 10),
                         listHeight(categoryList.categories.size(), categoryRowHeight));
    presetList.setSize(juce::jmax(0, presetViewport.getWidth() - 10),
                       listHeight(presetList.getItems().size(), presetRowHeight));
}

void PresetBrowserPanel::paint(juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = static_cast<float>(w);
    const auto hf = static_cast<float>(h);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff152a40), 0.0f, 0.0f, juce::Colour(0xff06111f), 0.0f, hf, false));
    fillRounded(g, { 0.0f, 0.0f, wf, hf }, 8.0f);

    g.setColour(juce::Colour(palette::deepOutline));
    g.drawRoundedRectangle({ 0.5f, 0.5f, juce::jmax(wf - 1.0f, 0.0f), juce::jmax(hf - 1.0f, 0.0f) }, 8.0f, 1.0f);

    g.setColour(juce::Colour(0x5933b7ff));
    // The divider at x = 252 is drawn only when the panel is more than 20 px tall.
    if (h - 10 > 10)
        g.fillRect(252, 10, 1, h - 20);
    g.drawRoundedRectangle({ 6.0f, 6.0f, juce::jmax(wf - 12.0f, 0.0f), juce::jmax(hf - 12.0f, 0.0f) }, 6.0f, 1.0f);

    // Each caption in the strip between the inner frame and the top of its box: lower down, the
    // box would cover it.
    const auto captionAbove = [](const juce::Component& box)
    { return juce::Rectangle<int>(box.getX(), 7, box.getWidth(), juce::jmax(0, box.getY() - 7)); };
    drawSectionCaption(g, "SORT", captionAbove(sortBox));
    drawSectionCaption(g, "ORDER", captionAbove(orderBox));

    g.setColour(juce::Colour(0xbf94a5b3));
    g.setFont(makeFont(10.0f, true));
    struct Heading
    {
        const char* text;
        int limit;
    };
    // The limits follow the preset list's column widths, 70, 238 and 166. Each heading gets at
    // most what is left, so on a narrow panel the later headings shrink first. With 580 px,
    // "Rating" gets 80.
    const Heading headings[] = { { "Type", 70 }, { "Preset Name", 238 }, { "Character", 166 }, { "Rating", 80 } };
    auto x = headingArea.getX();
    auto widthLeft = headingArea.getWidth();
    for (const auto& heading : headings)
    {
        const auto cellWidth = juce::jmin(heading.limit, widthLeft);
        g.drawText(heading.text, juce::Rectangle<int>(x, headingArea.getY(), cellWidth, headingArea.getHeight()),
                   juce::Justification::centred, true);
        x += cellWidth;
        widthLeft -= cellWidth;
    }
}
} // namespace ovk::ui
