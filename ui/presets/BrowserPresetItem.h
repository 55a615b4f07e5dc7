// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// One preset as the browser shows it, factory or user; a plain record passed by value.
struct BrowserPresetItem
{
    int bank = 1;                 // 1 the factory bank, 2 the user bank
    int index = 0;                // factory: table index; user: position in the folder scan
    juce::String browserCategory; // the browser's own grouping
    juce::String category;        // the stored category
    juce::String type;            // the character text; may be empty
    juce::String name;
    juce::String file;            // full path of a user preset file; empty for a factory preset
    int rating = 0;               // 0 to 5
};
} // namespace ovk::ui
