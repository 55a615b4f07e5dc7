// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"
#include "engine/PluginProcessor.h"
#include "support/ParameterHost.h"
#include "ui/presets/HeaderBar.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovk::fuzz
{
// One entry point per kind of outside input, each running the code the plug-in runs on it:
// the processor's restore for a host state; the header's load and listing, the browser's
// item, the Save dialog's prefill and an export for a preset file; the import, and the
// listing and export of what it wrote, for an expansion file. Each returns what went wrong,
// or an empty text; a crash or a sanitizer report shows on its own.
//
// Needs the framework's message manager and XDG_CONFIG_HOME set to a scratch folder of its
// own for as long as it lives; message thread only.
class FuzzTargets
{
public:
    FuzzTargets();
    ~FuzzTargets();

    FuzzTargets(const FuzzTargets&) = delete;
    FuzzTargets& operator=(const FuzzTargets&) = delete;

    juce::String restoreHostState(const std::uint8_t* data, std::size_t size);
    juce::String readPresetFile(const std::uint8_t* data, std::size_t size);
    juce::String importExpansionFile(const std::uint8_t* data, std::size_t size);

private:
    juce::String readUserBank();

    OrvaneClubQuellorAudioProcessor processor;
    test::ParameterHost host;
    std::vector<FactoryPreset> factoryPresets;
    std::unique_ptr<ui::HeaderBar> header;
};
} // namespace ovk::fuzz
