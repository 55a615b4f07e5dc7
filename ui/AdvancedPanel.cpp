// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AdvancedPanel.h"

#include "engine/ParameterIds.h"
#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"

namespace ovk::ui
{
namespace
{
// The knob keeps this width and is centred in the inner width by resized. When the inner width is
// under 112, the offset goes negative and the knob overhangs both sides equally; for example, an
// inner width of 100 gives knob x 4.
constexpr int knobWidth = 112;
// The auto-gain button always gets this size, whatever height is left for its row, and is centred
// in the inner width.
constexpr int toggleWidth = 104;
constexpr int toggleHeight = 26;
} // namespace

AdvancedPanel::AdvancedPanel(juce::AudioProcessorValueTreeState& apvts)
{
    setupSectionLabel(biasLabel, "Bias");
    setupSectionLabel(dynamicsLabel, "Dynamics");
    setupSectionLabel(lowGuardLabel, "Low Guard");
    addAndMakeVisible(biasLabel);
    addAndMakeVisible(dynamicsLabel);
    addAndMakeVisible(lowGuardLabel);

    // Both knobs show their value as a percentage with one decimal.
    for (auto* knob : { &biasKnob, &dynamicsKnob })
    {
        addAndMakeVisible(*knob);
        knob->setValueFormat(OrvaneKnob::ValueFormat::percentOneDecimal);
    }

    // The order of the "lowGuard" parameter's choices.
    lowGuardBox.addItem("Off", 1);
    // The parameter's choice index i maps to item id i + 1, so "Off" (id 1) is choice 0 and "120
    // Hz" (id 5) is choice 4. The items must stay in the parameter's order.
    lowGuardBox.addItem("40 Hz", 2);
    lowGuardBox.addItem("60 Hz", 3);
    lowGuardBox.addItem("80 Hz", 4);
    lowGuardBox.addItem("120 Hz", 5);
    styleComboBox(lowGuardBox, {});
    addAndMakeVisible(lowGuardBox);

    autoGainButton.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(autoGainButton);

    using Attachments = juce::AudioProcessorValueTreeState;
    // The box's items are added above, before its attachment, which selects the parameter's
    // current choice as soon as it is built.
    biasAttachment = std::make_unique<Attachments::SliderAttachment>(apvts, ParameterIds::bias, biasKnob);
    dynamicsAttachment = std::make_unique<Attachments::SliderAttachment>(apvts, ParameterIds::dynamics, dynamicsKnob);
    lowGuardAttachment = std::make_unique<Attachments::ComboBoxAttachment>(apvts, ParameterIds::lowGuard, lowGuardBox);
    autoGainAttachment = std::make_unique<Attachments::ButtonAttachment>(apvts, ParameterIds::autoGain, autoGainButton);

    lowGuardBox.setLookAndFeel(&lookAndFeel);
}

AdvancedPanel::~AdvancedPanel()
{
    // An open menu of the box draws with our look-and-feel, which goes before the box would
    // close its menu.
    lowGuardBox.hidePopup();
    // The lookAndFeel member is declared after the box and the button, so it is destroyed before
    // them. Both must drop their pointer to it here, in the destructor body.
    lowGuardBox.setLookAndFeel(nullptr);
    autoGainButton.setLookAndFeel(nullptr);
}

void AdvancedPanel::setupSectionLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colour(palette::secondaryText));
    label.setFont(makeFont(9.5f, true));
}

void AdvancedPanel::paint(juce::Graphics& g)
{
    drawRaisedPanel(g, getLocalBounds().toFloat(), 7.0f);
}

void AdvancedPanel::resized()
{
    // A fixed stack from the top; each section takes what is left of the height, so a
    // short panel shrinks its lowest sections first.
    const auto innerWidth = juce::jmax(0, getWidth() - 20);
    auto heightLeft = juce::jmax(0, getHeight() - 20);
    // Hands out up to wanted pixels of what is left and never more. Once the height is spent,
    // every later section gets 0. For example, a panel 120 high leaves 100: low guard 48, gap 6,
    // bias 46, then 0 for the rest. The full stack needs 266, so the panel needs 286.
    const auto take = [&heightLeft](int wanted)
    {
        const auto taken = juce::jmin(heightLeft, wanted);
        heightLeft -= taken;
        return taken;
    };

    const auto lowGuardSection = take(48);
    // The caption gets at most 14 pixels; the box gets up to 25 below it and is inset 5 more on
    // each side.
    const auto lowGuardLabelHeight = juce::jmin(lowGuardSection, 14);
    lowGuardLabel.setBounds(10, 10, innerWidth, lowGuardLabelHeight);
    lowGuardBox.setBounds(15,
                          10 + lowGuardLabelHeight,
                          juce::jmax(0, innerWidth - 10),
                          juce::jmax(0, juce::jmin(lowGuardSection - lowGuardLabelHeight, 25)));

    const auto knobX = 10 + (innerWidth - knobWidth) / 2;
    const auto placeKnobSection = [&](int top, juce::Label& label, OrvaneKnob& knob)
    {
        const auto section = take(88);
        const auto labelHeight = juce::jmin(section, 15);
        label.setBounds(10, top, innerWidth, labelHeight);
        // labelHeight never exceeds section, so the knob's height is never negative.
        knob.setBounds(knobX, top + labelHeight, knobWidth, section - labelHeight);
        return section;
    };

    const auto biasTop = 10 + lowGuardSection + take(6);
    const auto biasSection = placeKnobSection(biasTop, biasLabel, biasKnob);

    const auto dynamicsTop = biasTop + biasSection + take(6);
    const auto dynamicsSection = placeKnobSection(dynamicsTop, dynamicsLabel, dynamicsKnob);

    const auto toggleTop = dynamicsTop + dynamicsSection + take(4);
    const auto toggleRow = take(toggleHeight);
    // A row shorter than 26 makes the offset negative, so the button keeps its full height and
    // rises by half the shortfall. A row of 10 gives an offset of -8.
    autoGainButton.setBounds(10 + (innerWidth - toggleWidth) / 2,
                             toggleTop + (toggleRow - toggleHeight) / 2,
                             toggleWidth,
                             toggleHeight);
}
} // namespace ovk::ui
