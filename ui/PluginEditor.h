// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/MainPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovk
{
class OrvaneClubQuellorAudioProcessor;

// The plug-in's window content. It hands the main panel the processor's parameter state,
// meters, factory presets and four actions, fixes the window's size rules and scales the
// panel, always laid out at 1100 x 560, uniformly into the window, centred.
class OrvaneClubQuellorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minimumWidth = 825;
    static constexpr int minimumHeight = 420;
    static constexpr int maximumWidth = 2200;
    static constexpr int maximumHeight = 1120;
    static constexpr double aspectRatio = 1100.0 / 560.0;
    static constexpr float minimumScale = 0.1f;

    explicit OrvaneClubQuellorAudioProcessorEditor(OrvaneClubQuellorAudioProcessor& owner);
    ~OrvaneClubQuellorAudioProcessorEditor() override;

    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The scale of the panel for a window of the given size: it fits the tighter dimension,
    // and never goes below 0.1 however small a host makes the window.
    static float scaleForSize(float width, float height);

private:
    OrvaneClubQuellorAudioProcessor& processorRef;
    ui::MainPanel mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvaneClubQuellorAudioProcessorEditor)
};
} // namespace ovk
