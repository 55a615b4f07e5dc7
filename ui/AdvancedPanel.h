// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/OrvaneKnob.h"
#include "ui/OrvaneLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovk::ui
{
// The raised panel of the less frequent controls: the low-guard frequency, bias, dynamics
// and the auto-gain switch, stacked top to bottom and attached to their parameters.
class AdvancedPanel : public juce::Component
{
public:
    // The parameter state serves the attachments only and is not kept.
    explicit AdvancedPanel(juce::AudioProcessorValueTreeState& apvts);
    ~AdvancedPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    static void setupSectionLabel(juce::Label& label, const juce::String& text);

    OrvaneKnob biasKnob { 86.0 };
    OrvaneKnob dynamicsKnob { 86.0 };
    juce::ComboBox lowGuardBox { juce::String() };
    juce::ToggleButton autoGainButton { "Auto Gain" };
    OrvaneLookAndFeel lookAndFeel;
    juce::Label biasLabel;
    juce::Label dynamicsLabel;
    juce::Label lowGuardLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> biasAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> dynamicsAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> lowGuardAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoGainAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdvancedPanel)
};
} // namespace ovk::ui
