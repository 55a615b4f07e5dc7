// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// One preset as the browser shows it, factory or user. A plain record: copied field by field
// and passed by value to the browser's callbacks.
struct BrowserPresetItem
{
    int bank = 1;  // 1: the factory table, 2: a preset file of the user bank
    int index = 0; // factory: index in the table; user: position of the file in its folder scan
    juce::String browserCategory; // getBrowserCategory of the name, the stored category as fallback
    juce::String category;        // the stored category ("User" for a file without one)
    juce::String type;            // character text: a factory descriptor or a file's own type text
    juce::String name;
    juce::String file; // full path of the user preset file; empty for a factory preset
    int rating = 0;    // 0..5
};
} // namespace ovk::ui
