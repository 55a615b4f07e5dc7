// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::ui
{
// A vertical peak meter with a dB scale and a caption. The owner hands it a level already
// mapped to a fraction of the meter's height (-60 dB at 0, +20 dB at 1) on every tick of
// its timer; the meter rises fast and falls slowly towards it.
class MeterView : public juce::Component
{
public:
    explicit MeterView(juce::String caption);
    ~MeterView() override = default;

    void setLevel(float fraction);
    float getDisplayLevel() const noexcept { return displayLevel; }

    void paint(juce::Graphics& g) override;

private:
    juce::String caption;
    float displayLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MeterView)
};
} // namespace ovk::ui
