// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::ui
{
// The rotary control of every continuous parameter: a slider that paints itself completely,
// a dial with a track and a value arc, ticks, a pointer and a value box with the value text.
// Knobs over 84 pixels nominal diameter get the large style (thicker, accent-coloured),
// the others the small style (blue). The owner attaches the knob to its parameter.
class OrvaneKnob : public juce::Slider
{
public:
    enum class ValueFormat
    {
        plain = 0,
        percentOneDecimal = 1,
        percentWhole = 2,
        decibels = 3,
        decibelsFullScale = 4
    };

    explicit OrvaneKnob(double nominalDiameter);
    ~OrvaneKnob() override = default;

    void setValueFormat(ValueFormat format);

    // Position of the value in the slider's range, 0..100.
    float getValuePercent() const;
    juce::String getValueText() const;
    float getValueFontHeight() const;
    float getValueBoxWidth() const;

    void paint(juce::Graphics& g) override;

private:
    // The slider's value limited to its range.
    double getLimitedValue() const;
    // The value's position in the range, 0..1.
    float getProportion() const;

    bool isLarge;
    ValueFormat valueFormat = ValueFormat::plain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvaneKnob)
};
} // namespace ovk::ui
