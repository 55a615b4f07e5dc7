// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"
#include "ui/presets/BrowserPresetItem.h"

#include <juce_core/juce_core.h>

#include <vector>

// The items the preset browser opens with: every factory preset, then every user preset file.
// Message thread only.
namespace ovk::ui
{
// Factory preset `index` as the browser lists it: its character text is the fixed descriptor
// for its browser category or name, its rating limited to 0..5.
BrowserPresetItem makeFactoryBrowserItem(const FactoryPreset& preset, int index);

// The user file at position `index` of a folder scan, read through the one guarded reader.
// A file that is refused, does not parse or is no preset is still listed, under its file name
// with category "User" and no type; present attributes count even when empty.
BrowserPresetItem makeUserBrowserItem(const juce::File& file, int index);

// One item per factory preset in table order (none for a missing table), then one per user
// file in the given order.
std::vector<BrowserPresetItem> makeBrowserItems(const std::vector<FactoryPreset>* factoryPresets,
                                                const juce::Array<juce::File>& userFiles);
} // namespace ovk::ui
