// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/BrowserPresetItem.h"

#include <juce_core/juce_core.h>

// How the browser and the save dialog classify a preset: factory presets store neither a
// browser category nor a character text, so both are derived from the name, with the stored
// category and type as the fallbacks. Message thread only.
namespace ovk::ui
{
// The browser category that the name's keywords give (case-sensitive substrings, the first
// matching keyword row wins), else a copy of the fallback (the stored category).
juce::String getBrowserCategory(const juce::String& name, const juce::String& fallback);

// The item's trimmed type text when it has one, else a fixed three-word descriptor chosen from
// its browser category or, failing that, from its name. Reads only type, browserCategory and
// name; browserCategory must already hold getBrowserCategory's result for the item.
juce::String getCharacterText(const BrowserPresetItem& item);

// The category's position in the display order ("All" first), or 1000 for every name outside
// it, so that unlisted categories sort after the listed ones.
int getCategoryOrder(const juce::String& category);
} // namespace ovk::ui
