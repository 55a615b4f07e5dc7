// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PresetTestSupport.h"
#include "engine/FactoryPresets.h"
#include "support/ParameterHost.h"
#include "ui/presets/HeaderBar.h"

#include <memory>
#include <vector>

namespace ovk::test
{
// A header on a parameter state of our layout and the real factory table, with its
// callbacks recorded, and its preset folders in a temporary XDG_CONFIG_HOME.
class HeaderBarFixture
{
public:
    HeaderBarFixture();
    ~HeaderBarFixture();

    HeaderBarFixture(const HeaderBarFixture&) = delete;
    HeaderBarFixture& operator=(const HeaderBarFixture&) = delete;

    // A parameter's plain value.
    float plain(const char* id) const;
    // Sets the parameter as the editor does, as one change in the undo history.
    void set(const char* id, float plainValue);
    // Every parameter's plain value, in host order.
    std::vector<float> allValues() const;
    // Whether every parameter holds a finite value within its range.
    bool allFiniteAndInRange() const;

    juce::File presetsFolder() const;

    // The texts of presetBox's entries, joined by "|".
    juce::String presetEntries() const;

    ScopedConfigHome configHome;
    ParameterHost host;
    std::vector<FactoryPreset> factoryPresets;
    std::vector<int> factoryPresetsSelected;
    int undoCalls = 0;
    int redoCalls = 0;
    int initCalls = 0;
    std::unique_ptr<ui::HeaderBar> header;
};
} // namespace ovk::test
