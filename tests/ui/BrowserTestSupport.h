// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/BrowserPresetItem.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetClassification.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ovk::test
{
// Dispatches messages until the condition holds or the time is up; whether it holds.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        runMessageLoop(5);
    }
    return true;
}

// Points XDG_CONFIG_HOME at a fresh temporary folder for the object's life, so that the
// user's own folders are never touched, and puts the old value back afterwards.
class TemporaryConfigHome
{
public:
    TemporaryConfigHome()
    {
        if (const auto* old = std::getenv("XDG_CONFIG_HOME"))
            previous = std::string(old);
        folder.createDirectory();
        setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryConfigHome()
    {
        if (previous)
            setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

    TemporaryConfigHome(const TemporaryConfigHome&) = delete;
    TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

    juce::File presetsFolder() const
    {
        return folder.getChildFile("Brennik/Orvane Series/Orvane Quellor Vyn/Presets");
    }

    // Writes the text as a file of the Presets folder, creating the folder.
    juce::File writePresetText(const juce::String& fileName, const juce::String& text) const
    {
        const auto file = presetsFolder().getChildFile(fileName);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }

private:
    juce::File folder { juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ovk-browser-test", "", false) };
    std::optional<std::string> previous;
};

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
