// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ovk::ui
{
// The three texts a user preset carries beside its parameters.
struct PresetSaveFields
{
    juce::String name;
    juce::String category;
    juce::String type;
};

// What the save dialog offers at first for the header's selection: bankId is the bank box's
// id (1 factory, 2 user), presetIndex the preset box's selected id minus 1, presetBoxText the
// text the preset box shows. A factory entry offers its own name, category and character
// text; a user entry offers its file's attributes where the file has them; anything else,
// or a file that cannot be read, offers the box text ("Untitled" when blank), "User" and no
// type. Each text is limited to maxPresetTextLength characters, as the fields are. A null
// factory table counts as an empty one.
PresetSaveFields getSaveDialogPrefill(int bankId,
                                      int presetIndex,
                                      const juce::String& presetBoxText,
                                      const std::vector<FactoryPreset>* factoryPresets,
                                      const juce::Array<juce::File>& userPresetFiles);

// The fields as they are saved: each limited to maxPresetTextLength characters and trimmed;
// a blank name becomes "Untitled" and a blank category "User"; the type may stay empty.
PresetSaveFields getConfirmedSaveFields(const PresetSaveFields& entered);

// The save dialog's window with its fields filled from prefill, centred on the associated
// component when there is one; each field takes at most maxPresetTextLength characters.
// "Save" (Return) exits with 1, "Cancel" (Escape) with 0.
std::unique_ptr<juce::AlertWindow> createSavePresetDialog(const PresetSaveFields& prefill,
                                                          juce::Component* associatedComponent);

// The three text fields of a dialog made by createSavePresetDialog, exactly as entered.
PresetSaveFields readSavePresetDialog(const juce::AlertWindow& dialog);
} // namespace ovk::ui
