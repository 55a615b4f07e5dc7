// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "support/ParameterHost.h"
#include "ui/AdvancedPanel.h"
#include "ui/MeterView.h"
#include "ui/ModeSelector.h"
#include "ui/OrvaneKnob.h"
#include "ui/OrvaneLookAndFeel.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/TransferCurveView.h"

#include <gtest/gtest.h>

// Pictures of every control at the size the main panel gives it, for people to look at.
// They assert nothing about the drawing beyond its being written.
namespace
{
using Format = ovk::ui::OrvaneKnob::ValueFormat;
using ovk::test::paintComponent;
using ovk::test::writeSnapshot;

// Controls are drawn over the main panel's background, as in the editor.
juce::Image onPanelBackground(const juce::Image& control)
{
    return ovk::test::paintImage(control.getWidth(), control.getHeight(), [&control](juce::Graphics& g)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(ovk::ui::palette::panelTop), 0.0f, 0.0f,
                                               juce::Colour(ovk::ui::palette::panelBottom), 0.0f,
                                               static_cast<float>(control.getHeight()), false));
        g.fillAll();
        g.drawImageAt(control, 0, 0);
    });
}

void writeControl(juce::Component& control, int width, int height, const juce::String& name)
{
    writeSnapshot(onPanelBackground(paintComponent(control, width, height)), name);
}

TEST(UiSnapshots, KnobsAtTheirNominalSizes)
{
    struct Case
    {
        const char* name;
        double diameter;
        Format format;
        double minimum, maximum, value;
        int width, height;
    };
    const Case cases[] = {
        { "knob-drive", 86.0, Format::percentOneDecimal, 0.0, 1.0, 0.25, 264, 228 },
        { "knob-input", 82.0, Format::plain, -24.0, 24.0, -3.5, 96, 78 },
        { "knob-tone", 82.0, Format::percentWhole, -1.0, 1.0, 0.3, 96, 78 },
        { "knob-ceiling", 82.0, Format::decibelsFullScale, -12.0, 0.0, -0.3, 96, 78 },
        { "knob-output", 82.0, Format::decibels, -24.0, 12.0, -3.5, 96, 78 },
        { "knob-bias", 86.0, Format::percentOneDecimal, -1.0, 1.0, 0.0, 112, 73 },
    };

    for (const auto& c : cases)
    {
        ovk::ui::OrvaneKnob knob(c.diameter);
        knob.setRange(c.minimum, c.maximum);
        knob.setValue(c.value, juce::dontSendNotification);
        knob.setValueFormat(c.format);
        writeControl(knob, c.width, c.height, c.name);
    }
}

TEST(UiSnapshots, MeterTransferCurveAndModeSelector)
{
    ovk::ui::MeterView meter("In");
    for (int i = 0; i < 20; ++i)
        meter.setLevel(0.68f);
    writeControl(meter, 102, 384, "meter");

    for (int mode = 0; mode < 5; ++mode)
    {
        ovk::ui::TransferCurveView view;
        view.setState(mode, 0.45f, 0.6f, 0.2f, 0.3f, -1.0f);
        view.setSize(304, 232);
        if (mode == 0)
        {
            // Show the hovered and the dragged chip looks.
            paintComponent(view, 304, 232);
            view.mouseDown(ovk::test::mouseEventAt(view, { 40.0f, 200.0f }));
            view.mouseMove(ovk::test::mouseEventAt(view, { 100.0f, 200.0f }));
        }
        writeControl(view, 304, 232, "transfer-curve-mode-" + juce::String(mode));
    }

    ovk::ui::ModeSelector selector;
    selector.setSelectedId(3, juce::dontSendNotification);
    writeControl(selector, 96, 30, "mode-selector");
}

TEST(UiSnapshots, AdvancedPanel)
{
    ovk::test::ParameterHost host;
    ovk::ui::AdvancedPanel panel(host.apvts);
    writeControl(panel, 132, 304, "advanced-panel");
}

TEST(UiSnapshots, LookAndFeelSheet)
{
    ovk::ui::OrvaneLookAndFeel lookAndFeel;
    juce::TextButton offButton("Undo");
    juce::TextButton onButton("Bypass");
    onButton.setToggleState(true, juce::dontSendNotification);
    juce::ToggleButton offToggle("Auto Gain");
    juce::ToggleButton onToggle("Auto Gain");
    onToggle.setToggleState(true, juce::dontSendNotification);
    juce::ComboBox box;
    box.addItem("60 Hz", 1);
    box.setSelectedId(1, juce::dontSendNotification);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &offButton, &onButton, &offToggle, &onToggle, &box })
        c->setLookAndFeel(&lookAndFeel);

    const auto at = [](juce::Graphics& g, int x, int y, const std::function<void(juce::Graphics&)>& draw)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(x, y);
        draw(g);
    };

    const auto sheet = ovk::test::paintImage(360, 260, [&](juce::Graphics& g)
    {
        offButton.setSize(80, 28);
        onButton.setSize(80, 28);
        at(g, 10, 10, [&](juce::Graphics& gg)
        {
            lookAndFeel.drawButtonBackground(gg, offButton, {}, false, false);
            lookAndFeel.drawButtonText(gg, offButton, false, false);
        });
        at(g, 100, 10, [&](juce::Graphics& gg)
        {
            lookAndFeel.drawButtonBackground(gg, offButton, {}, true, false);
            lookAndFeel.drawButtonText(gg, offButton, true, false);
        });
        at(g, 190, 10, [&](juce::Graphics& gg)
        {
            lookAndFeel.drawButtonBackground(gg, onButton, {}, false, false);
            lookAndFeel.drawButtonText(gg, onButton, false, false);
        });

        offToggle.setSize(104, 26);
        onToggle.setSize(104, 26);
        at(g, 10, 50, [&](juce::Graphics& gg) { lookAndFeel.drawToggleButton(gg, offToggle, false, false); });
        at(g, 130, 50, [&](juce::Graphics& gg) { lookAndFeel.drawToggleButton(gg, onToggle, true, false); });

        box.setSize(120, 28);
        at(g, 10, 90, [&](juce::Graphics& gg) { box.paintEntireComponent(gg, true); });

        at(g, 150, 90, [&](juce::Graphics& gg)
        {
            lookAndFeel.drawPopupMenuBackground(gg, 200, 160);
            const juce::Colour orange { ovk::ui::palette::orange };
            lookAndFeel.drawPopupMenuItem(gg, { 4, 6, 192, 24 }, false, true, false, false, false, "Steel Clip", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem(gg, { 4, 30, 192, 24 }, false, true, true, false, false, "Orvane Lift", "Ctrl+L", nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem(gg, { 4, 54, 192, 24 }, false, true, false, true, false, "Club Heat", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem(gg, { 4, 78, 192, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem(gg, { 4, 87, 192, 24 }, false, false, true, false, false, "Bass Forge", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem(gg, { 4, 111, 192, 24 }, false, true, false, false, false, "Tape Alloy", {}, nullptr, &orange);
        });

        ovk::ui::drawSectionCaption(g, "CAPTION", { 10, 140, 120, 18 });
        ovk::ui::drawInsetWell(g, { 10.0f, 170.0f, 120.0f, 40.0f }, 5.0f);
    });

    for (juce::Component* c : std::initializer_list<juce::Component*> { &offButton, &onButton, &offToggle, &onToggle, &box })
        c->setLookAndFeel(nullptr);

    writeSnapshot(onPanelBackground(sheet), "look-and-feel");
}
} // namespace
