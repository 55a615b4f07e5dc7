// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/Palette.h"

namespace ovk
{
// The panel is a member built in the initialiser list, so it exists with its state, meters,
// presets and actions before the body sizes the window.
OrvaneClubQuellorAudioProcessorEditor::OrvaneClubQuellorAudioProcessorEditor(OrvaneClubQuellorAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner),
      processorRef(owner),
      // The actions capture the processor's address only: it outlives every editor it creates.
      mainPanel(owner.apvts,
                &owner.engine.getMeters(),
                &owner.factoryPresets,
                [p = &owner](int index) { p->loadFactoryPreset(index); },
                [p = &owner] { p->undo(); },
                [p = &owner] { p->redo(); },
                [p = &owner] { p->resetToInit(); })
{
    addAndMakeVisible(mainPanel);
    setWantsKeyboardFocus(false);
    setResizable(true, true);
    setResizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // The ratio is fixed only when a constrainer exists; 1100 / 560 matches the panel's plane, so
    // a window that keeps the ratio needs no margins.
    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio(aspectRatio);

    setMouseCursor(juce::MouseCursor::NormalCursor);
    // The window opens at the plane's own size, so the first resized() computes a scale of 1 and
    // no offset.
    setSize(ui::MainPanel::planeWidth, ui::MainPanel::planeHeight);
}

OrvaneClubQuellorAudioProcessorEditor::~OrvaneClubQuellorAudioProcessorEditor() = default;

float OrvaneClubQuellorAudioProcessorEditor::scaleForSize(float width, float height)
{
    // Example: 825 x 420 gives min(0.75, 0.75) = 0.75; 1100 x 280 gives min(1.0, 0.5) = 0.5, and a
    // 50 x 20 window still gets 0.1.
    return juce::jmax(minimumScale, juce::jmin(width / static_cast<float>(ui::MainPanel::planeWidth),
                                               height / static_cast<float>(ui::MainPanel::planeHeight)));
}

void OrvaneClubQuellorAudioProcessorEditor::resized()
{
    constexpr auto planeWidth = static_cast<float>(ui::MainPanel::planeWidth);
    constexpr auto planeHeight = static_cast<float>(ui::MainPanel::planeHeight);

    // The panel always keeps its plane size; only the transform follows the window.
    mainPanel.setTransform({});
    mainPanel.setBounds(0, 0, ui::MainPanel::planeWidth, ui::MainPanel::planeHeight);

    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const auto scale = scaleForSize(width, height);
    // Example: a 1650 x 600 window gives scale min(1.5, 1.0714) = 1.0714, a panel 1178.6 wide, so
    // it shifts right by (1650 - 1178.6) / 2 = 235.7 and down by 0.
    mainPanel.setTransform(juce::AffineTransform::scale(scale).translated((width - planeWidth * scale) * 0.5f,
                                                                          (height - planeHeight * scale) * 0.5f));
}

void OrvaneClubQuellorAudioProcessorEditor::paint(juce::Graphics& g)
{
    // This colour shows only in the margins left around the centred, scaled panel.
    g.fillAll(juce::Colour(ui::palette::window));
}

void OrvaneClubQuellorAudioProcessorEditor::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}
} // namespace ovk
