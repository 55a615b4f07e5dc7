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
// Each picture is also checked where its drawing is fixed: its size and a few pixels whose
// colour follows from the control's geometry and palette alone.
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

// Paints the control over the panel background, writes the picture and returns it.
juce::Image writeControl(juce::Component& control, int width, int height, const juce::String& name)
{
    const auto image = onPanelBackground(paintComponent(control, width, height));
    writeSnapshot(image, name);
    EXPECT_EQ(image.getWidth(), width) << name;
    EXPECT_EQ(image.getHeight(), height) << name;
    return image;
}

juce::Colour mix(juce::uint32 from, juce::uint32 to, float proportionOfTo)
{
    return juce::Colour(from).interpolatedWith(juce::Colour(to), proportionOfTo);
}

// Whether a pixel within one pixel of (x, y) is near the colour: thin antialiased strokes
// need not cover the pixel the exact point falls in.
testing::AssertionResult nearbyPixelNear(const juce::Image& image, float x, float y, juce::Colour expected, int tolerance)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ovk::test::pixelNear(image, static_cast<int>(x) + dx, static_cast<int>(y) + dy, expected, tolerance))
                return testing::AssertionSuccess();

    return ovk::test::pixelNear(image, static_cast<int>(x), static_cast<int>(y), expected, tolerance)
           << " (nor any of its neighbours)";
}

// The knob's dial geometry: its centre, the radius of its arcs and the half width of their
// stroke, and the cap's size.
struct KnobDial
{
    float cx, cy, arcRadius, halfStroke, cap;
};

KnobDial dialOf(double diameter, int width, int height)
{
    const bool large = diameter > 84.0;
    const float m = large ? 8.0f : 7.0f;
    const auto innerWidth = std::max(0.0f, static_cast<float>(width) - 2.0f * m);
    const auto innerHeight = std::max(0.0f, static_cast<float>(height) - 2.0f * m);
    const auto dialHeight = innerHeight - std::min(innerHeight, large ? 30.0f : 24.0f);
    const auto r = std::min(dialHeight, innerWidth) / 2.0f;
    const auto stroke = std::max(0.08f * r, 2.5f);
    return { m + innerWidth / 2.0f, m + dialHeight / 2.0f, r - 1.5f * stroke, stroke / 2.0f, large ? 18.0f : 13.0f };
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
        const auto image = writeControl(knob, c.width, c.height, c.name);
        const auto dial = dialOf(c.diameter, c.width, c.height);

        // The cap covers the dial's centre.
        EXPECT_TRUE(ovk::test::pixelNear(image, static_cast<int>(dial.cx), static_cast<int>(dial.cy),
                                         juce::Colour(0xff06090cu), 6))
            << c.name;

        // Half way along the value arc, where the cap leaves it visible, is the value colour.
        if (dial.arcRadius - dial.halfStroke > dial.cap / 2.0f + 2.0f)
        {
            const auto p = static_cast<float>((c.value - c.minimum) / (c.maximum - c.minimum));
            const auto angle = juce::MathConstants<float>::pi * (1.25f + 0.75f * p);
            const juce::Colour valueColour { c.diameter > 84.0 ? 0xff58e0d4u : 0xff33b7ffu };
            EXPECT_TRUE(nearbyPixelNear(image, dial.cx + dial.arcRadius * std::sin(angle),
                                        dial.cy - dial.arcRadius * std::cos(angle), valueColour, 24))
                << c.name;
        }
    }
}

TEST(UiSnapshots, MeterTransferCurveAndModeSelector)
{
    ovk::ui::MeterView meter("In");
    for (int i = 0; i < 20; ++i)
        meter.setLevel(0.68f);
    const auto meterImage = writeControl(meter, 102, 384, "meter");

    // The bar is x 16..54 and y 12..348; the level fills 0.68 of its inner height from the
    // bottom (up to y 120), green at the bottom of the bar's gradient; above the fill (and
    // below the -6 dB mark at y 121 and above the 0 dB mark at y 96) the bar's background.
    EXPECT_TRUE(ovk::test::pixelNear(meterImage, 35, 343, juce::Colour(0xff7ce7a3u), 10));
    EXPECT_TRUE(ovk::test::pixelNear(meterImage, 35, 110, juce::Colour(0xff071827u), 4));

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
        const auto image = writeControl(view, 304, 232, "transfer-curve-mode-" + juce::String(mode));

        // The plot is (13, 37, 278, 146). Its top rows stay the well's floor: the curve keeps
        // within 0.44 of the plot's height from its middle.
        EXPECT_TRUE(ovk::test::pixelNear(image, 20, 39, juce::Colour(0xff071827u), 4)) << mode;

        // The curve crosses the middle columns of the plot in its green.
        bool curveFound = false;
        for (int y = 37; y < 37 + 146 && ! curveFound; ++y)
            for (int x = 145; x <= 150 && ! curveFound; ++x)
                curveFound = ovk::test::pixelNear(image, x, y, juce::Colour(0xff7ce7a3u), 24);
        EXPECT_TRUE(curveFound) << "no curve in the middle of the plot in mode " << mode;
    }

    ovk::ui::ModeSelector selector;
    selector.setSelectedId(3, juce::dontSendNotification);
    const auto selectorImage = writeControl(selector, 96, 30, "mode-selector");

    // The accent strip at the right end stands in for the arrow: x 89.5..93.5, y 9.5..20.5,
    // the accent at alpha 0x7a over the body's gradient (0xff1a3046 at the top edge to
    // 0xff091727 at the bottom edge, 29 high).
    const auto body = mix(0xff1a3046u, 0xff091727u, 15.0f / 29.0f);
    EXPECT_TRUE(ovk::test::pixelNear(selectorImage, 91, 15,
                                     body.overlaidWith(juce::Colour(0xff58e0d4u).withAlpha(juce::uint8 { 0x7a })),
                                     8));
    // Left of the text, the body alone.
    EXPECT_TRUE(ovk::test::pixelNear(selectorImage, 5, 15, body, 8));
}

TEST(UiSnapshots, AdvancedPanel)
{
    ovk::test::ParameterHost host;
    ovk::ui::AdvancedPanel panel(host.apvts);
    const auto image = writeControl(panel, 132, 304, "advanced-panel");

    // Below the toggle (which ends at y 276) only the raised panel's body shows: its
    // gradient runs from 0xff1d344b at the top to 0xff0b1a2b at the bottom.
    EXPECT_TRUE(ovk::test::pixelNear(image, 66, 285, mix(0xff1d344bu, 0xff0b1a2bu, 285.5f / 304.0f), 6));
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

    const auto image = onPanelBackground(sheet);
    writeSnapshot(image, "look-and-feel");
    EXPECT_EQ(image.getWidth(), 360);
    EXPECT_EQ(image.getHeight(), 260);

    // The off button's body left of its text: the gradient from 0xff102338 (top, y 0.5) to
    // 0xff0b1a2b (bottom, y 27.5); the on button's adds the accent glow at alpha 0x2e.
    const auto offBody = mix(0xff102338u, 0xff0b1a2bu, 13.0f / 27.0f);
    EXPECT_TRUE(ovk::test::pixelNear(image, 10 + 5, 10 + 14, offBody, 6));
    const auto onBody = mix(0xff2b81acu, 0xff14516eu, 13.0f / 27.0f).overlaidWith(juce::Colour(0x2e58e0d4u));
    EXPECT_TRUE(ovk::test::pixelNear(image, 190 + 5, 10 + 14, onBody, 6));

    // The inset well's floor fills its middle.
    EXPECT_TRUE(ovk::test::pixelNear(image, 70, 190, juce::Colour(0xff071827u), 4));
}
} // namespace
