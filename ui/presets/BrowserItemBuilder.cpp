// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/BrowserItemBuilder.h"

#include "ui/presets/PresetClassification.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFormat.h"

namespace ovk::ui
{
namespace
{
// These match the bank field of BrowserPresetItem: 1 for the factory bank, 2 for the user bank.
constexpr int factoryBank = 1;
constexpr int userBank = 2;
} // namespace

BrowserPresetItem makeFactoryBrowserItem(const FactoryPreset& preset, int index)
{
    BrowserPresetItem item;
    item.bank = factoryBank;
    item.index = index;
    item.name = juce::String::fromUTF8(preset.name);
    item.category = juce::String::fromUTF8(preset.category);
    // The grouping is taken from the name and stored category before the type is filled in.
    item.browserCategory = getBrowserCategory(item.name, item.category);
    // Factory presets store no character text: the descriptor stands in, computed while the
    // item's type is still empty.
    item.type = getCharacterText(item);
    // A rating outside the range is limited to it, so 7 becomes 5 and -1 becomes 0.
    item.rating = juce::jlimit(0, 5, preset.rating);
    return item;
}

BrowserPresetItem makeUserBrowserItem(const juce::File& file, int index)
{
    BrowserPresetItem item;
    item.bank = userBank;
    item.index = index;
    item.name = file.getFileNameWithoutExtension();
    // These defaults stay in place when the file cannot be read or its root is no preset.
    item.category = "User";

    if (const auto root = PresetFileReader::readDocumentElement(file); isPresetRoot(root))
    {
        item.name = readAttribute(root, presetAttributes::name, item.name);
        item.category = readAttribute(root, presetAttributes::category, item.category);
        // Unlike name and category, a missing type falls back to an empty string rather than a
        // default.
        item.type = readAttribute(root, presetAttributes::type, {});
    }

    item.browserCategory = getBrowserCategory(item.name, item.category);
    item.file = file.getFullPathName();
    // User presets always list with rating 0, whatever the file holds.
    item.rating = 0;
    return item;
}

std::vector<BrowserPresetItem> makeBrowserItems(const std::vector<FactoryPreset>* factoryPresets,
                                                const juce::Array<juce::File>& userFiles)
{
    std::vector<BrowserPresetItem> items;
    // A null table yields no factory items, and the user files are still listed.
    const auto factoryCount = factoryPresets != nullptr ? static_cast<int>(factoryPresets->size()) : 0;
    items.reserve(static_cast<size_t>(factoryCount + userFiles.size()));

    for (int i = 0; i < factoryCount; ++i)
        items.push_back(makeFactoryBrowserItem(getFactoryPreset(*factoryPresets, i), i));

    // User indices restart at 0, so bank and index together, not the index alone, tell items
    // apart.
    for (int k = 0; k < userFiles.size(); ++k)
        items.push_back(makeUserBrowserItem(userFiles.getReference(k), k));

    return items;
}
} // namespace ovk::ui
