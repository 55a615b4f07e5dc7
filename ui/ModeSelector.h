// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/OrvaneLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovk::ui
{
// The drop-down list of the five saturation modes, item position i being mode index i.
// onPopup runs just before every opening of the menu, however it is opened; the owner uses
// it to pause its polling while the menu is up.
class ModeSelector : public juce::ComboBox
{
public:
    ModeSelector();
    ~ModeSelector() override;

    void showPopup() override;

    std::function<void()> onPopup;

private:
    OrvaneLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModeSelector)
};
} // namespace ovk::ui
