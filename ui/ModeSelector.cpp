// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ModeSelector.h"

#include "ui/PaintHelpers.h"

namespace ovk::ui
{
ModeSelector::ModeSelector()
    : juce::ComboBox(juce::String())
{
    // The order of the "mode" parameter's choices.
    addItem("Steel Clip", 1);
    addItem("Orvane Lift", 2);
    addItem("Club Heat", 3);
    addItem("Bass Forge", 4);
    addItem("Tape Alloy", 5);

    styleComboBox(*this, {});
    setLookAndFeel(&lookAndFeel);
}

ModeSelector::~ModeSelector()
{
    // An open menu draws with our look-and-feel, which goes before the base class would
    // close the menu: close it first.
    hidePopup();
    setLookAndFeel(nullptr);
}

void ModeSelector::showPopup()
{
    if (onPopup)
        onPopup();

    juce::ComboBox::showPopup();
}
} // namespace ovk::ui
