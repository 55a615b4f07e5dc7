// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

namespace ovk::ui
{
void HeaderBar::showSavePresetDialog()
{
}

void HeaderBar::savePresetDialogFinished(int, juce::AlertWindow*)
{
}

void HeaderBar::confirmOverwrite(const juce::File&, const juce::String&, const juce::String&, const juce::String&)
{
}

void HeaderBar::overwriteConfirmed(int,
                                   const juce::File&,
                                   const juce::String&,
                                   const juce::String&,
                                   const juce::String&)
{
}
} // namespace ovk::ui
