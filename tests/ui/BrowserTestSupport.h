// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/BrowserPresetItem.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetClassification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovk::test
{
// An item as the browser's launch builds it: the browser category from the name with the
// stored category as the fallback.
inline ui::BrowserPresetItem browserItem(int bank, int index, const char* name, const char* category, int rating = 0)
{
    ui::BrowserPresetItem item;
    item.bank = bank;
    item.index = index;
    item.name = juce::String::fromUTF8(name);
    item.category = juce::String::fromUTF8(category);
    item.browserCategory = ui::getBrowserCategory(item.name, item.category);
    item.rating = rating;
    return item;
}

inline std::vector<std::string> namesOf(const std::vector<ui::BrowserPresetItem>& items)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item.name.toStdString());
    return names;
}

// The panel's parts, found among its children in the order the panel adds them.
struct BrowserParts
{
    explicit BrowserParts(ui::PresetBrowserPanel& panel)
    {
        const auto& children = panel.getChildren();
        for (int i = 0; i < 6; ++i)
            boxes[i] = dynamic_cast<juce::ComboBox*>(children[i]);
        previousButton = dynamic_cast<juce::TextButton*>(children[6]);
        nextButton = dynamic_cast<juce::TextButton*>(children[7]);
        categoryViewport = dynamic_cast<juce::Viewport*>(children[8]);
        presetViewport = dynamic_cast<juce::Viewport*>(children[9]);
        categoryList = dynamic_cast<ui::PresetBrowserPanel::CategoryList*>(categoryViewport->getViewedComponent());
        presetList = dynamic_cast<ui::PresetBrowserPanel::PresetList*>(presetViewport->getViewedComponent());
    }

    juce::ComboBox& bankBox() const { return *boxes[0]; }
    juce::ComboBox& categoryBox() const { return *boxes[1]; }
    juce::ComboBox& typeBox() const { return *boxes[2]; }
    juce::ComboBox& sortBox() const { return *boxes[3]; }
    juce::ComboBox& orderBox() const { return *boxes[4]; }
    juce::ComboBox& ratingBox() const { return *boxes[5]; }

    // Picks an entry as the user does, with the box's change reported at once, also when the
    // entry was already selected.
    static void pick(juce::ComboBox& box, int id)
    {
        box.setSelectedId(0, juce::dontSendNotification);
        box.setSelectedId(id, juce::sendNotificationSync);
    }

    static void pick(juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText(i) == text)
                return pick(box, box.getItemId(i));
        ADD_FAILURE() << "no entry " << text;
    }

    juce::ComboBox* boxes[6] {};
    juce::TextButton* previousButton = nullptr;
    juce::TextButton* nextButton = nullptr;
    juce::Viewport* categoryViewport = nullptr;
    juce::Viewport* presetViewport = nullptr;
    ui::PresetBrowserPanel::CategoryList* categoryList = nullptr;
    ui::PresetBrowserPanel::PresetList* presetList = nullptr;
};
} // namespace ovk::test
