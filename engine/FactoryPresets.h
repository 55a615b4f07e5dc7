// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ParameterValues.h"

#include <vector>

namespace ovk
{
struct FactoryPreset
{
    const char* name = nullptr;     // static text
    const char* category = nullptr; // static text
    ParameterValueList values;      // all fourteen parameters, output already balanced
    int rating = 0;                 // 0..5
};

// Index clamped to the table; sets every pair of the preset, in list order, through
// setParameterValue. Recording the index as the current program is the caller's business.
void applyFactoryPreset(const std::vector<FactoryPreset>& presets,
                        juce::AudioProcessorValueTreeState& apvts,
                        int index);

// A negative index gives the first preset, an index past the end the last. The table is
// never empty.
const FactoryPreset& getFactoryPreset(const std::vector<FactoryPreset>& presets, int index);

int getNumFactoryPresets(const std::vector<FactoryPreset>& presets);

// The seventy built-in presets, "Init" first, with balanced output levels.
std::vector<FactoryPreset> makeFactoryPresets();

// The one table of factory presets that every instance reads: made by makeFactoryPresets the
// first time it is asked for, whichever thread asks first, never changed, and gone only with
// the library, after every instance.
const std::vector<FactoryPreset>& sharedFactoryPresets();

// Raises each preset's output to make up for the level a lowered input, a low mix, a low
// drive and a high ceiling take away, with a floor that depends on the input alone.
void balanceFactoryOutputLevels(std::vector<FactoryPreset>& presets);
} // namespace ovk
