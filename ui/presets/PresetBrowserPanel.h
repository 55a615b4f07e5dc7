// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/BrowserPresetItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ovk::ui
{
// The browser's sort order. Rows rated pinnedRating (1..5; 0 pins nothing) lead in either
// direction; then sortKey decides: 1 the name, 2 the browser category in display order,
// 3 the rating. Ties between categories or ratings go by name, ascending also when
// descending; rows equal under every rule are left in place by a stable sort.
struct PresetItemComparator
{
    int pinnedRating = 0;
    int sortKey = 1;
    bool descending = false;

    bool operator()(const BrowserPresetItem& a, const BrowserPresetItem& b) const;
};

// The preset browser: one bank at a time, filtered by browser category and by stored
// category, sorted, with a rating that can be pinned to the top. Every preset the user picks
// (a category, "<", ">" or a row) goes at once to onPresetChosen and the panel stays open,
// so the user can audition presets one after another.
//
// Its owner shows it in a call-out box. Message thread only.
class PresetBrowserPanel : public juce::Component
{
public:
    // "All" and the bank's browser categories as rows; reports the category clicked.
    class CategoryList : public juce::Component
    {
    public:
        // The row that stands for no category filter.
        static const juce::String allCategoryName;

        // Highlights the row of that text (empty: the "All" row) and scrolls it into view.
        // Calls nothing back.
        void setSelectedCategory(const juce::String& category);
        const juce::String& getSelectedCategory() const noexcept { return selectedCategory; }

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;

        // Called with the new selection after a click: empty for the "All" row.
        std::function<void(juce::String)> onCategorySelected;
        // Row texts, top to bottom; the panel writes them and then sizes the list.
        std::vector<juce::String> categories;

    private:
        juce::String selectedCategory;
    };

    // The filtered, sorted presets as cards: category, name, character text and rating.
    class PresetList : public juce::Component
    {
    public:
        PresetList() = default;
        ~PresetList() override;

        // Replaces the rows and keeps the selected row index, clamped into them (-1 with no
        // rows); sizes the list to its rows. Calls nothing back.
        //
        // Whatever moves the selection (this, a click, selectFirst, selectRelative) scrolls
        // the selected row into view.
        void setItems(std::vector<BrowserPresetItem> newItems);
        // Selects row 0 and reports it; nothing without rows.
        void selectFirst();
        // Moves the selection by delta with wrap-around (from no selection to row 0) and
        // reports the new row; nothing without rows.
        void selectRelative(int delta);
        // The pop-up of ratings 0..5 for the row. A choice changes only that row on screen,
        // until the panel filters again.
        void showRatingMenu(int row);

        // The category column's text: a name of 12 or more characters is cut to its first 10
        // and "...", so that the narrow column shows where the name goes on.
        static juce::String getCategoryColumnText(const juce::String& browserCategory);

        const std::vector<BrowserPresetItem>& getItems() const noexcept { return items; }
        int getSelectedRow() const noexcept { return selectedRow; }

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;

        // Called with a copy of the row chosen by a click, selectFirst or selectRelative,
        // also when that row was already selected.
        std::function<void(BrowserPresetItem)> onPresetSelected;

    private:
        void chooseRow(int row);
        void repaintRow(int row);
        // Scrolls the viewport showing the list, when there is one, so that the selected row
        // is seen wherever the selection moved to.
        void keepSelectedRowInView();

        std::vector<BrowserPresetItem> items;
        int selectedRow = -1;
        bool ratingMenuShowing = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetList)
    };

    // initialBank 2 shows the user bank, any other value the factory bank. The panel is ready
    // on return: lists filled, first row highlighted but not chosen, size 860 x 630.
    PresetBrowserPanel(std::vector<BrowserPresetItem> items,
                       int initialBank,
                       std::function<void(BrowserPresetItem)> onPresetChosen);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The category box, the category list and the type box from the items of the current
    // bank; both category filters back to "All".
    void rebuildCategoryLists();
    // The preset list from the items of the current bank that pass both filters, sorted.
    // The selected row index stays (clamped); nothing is chosen.
    void applyFilterAndSort();

private:
    void bankChanged();
    void categoryBoxChanged();
    void categoryClicked(const juce::String& category);

    juce::Rectangle<int> headingArea;
    juce::String selectedCategory;
    int currentBank = 1;
    juce::ComboBox bankBox;
    juce::ComboBox categoryBox;
    juce::ComboBox typeBox;
    juce::ComboBox sortBox;
    juce::ComboBox orderBox;
    juce::ComboBox ratingBox;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::Viewport categoryViewport;
    juce::Viewport presetViewport;
    CategoryList categoryList;
    PresetList presetList;
    std::vector<BrowserPresetItem> allItems;
    std::function<void(BrowserPresetItem)> onPresetChosen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowserPanel)
};
} // namespace ovk::ui
