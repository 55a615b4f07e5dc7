// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/OrvaneKnob.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace palette = ovk::ui::palette;
using Format = ovk::ui::OrvaneKnob::ValueFormat;
using ovk::test::paintComponent;
using ovk::test::pixelNear;

// The two diameters stand for the large and small styles. The cases below show that 84 still
// formats as small and 84.5 as large, so the split lies between those two values.
constexpr double large = 86.0;
constexpr double small = 82.0;

struct KnobSetup
{
    double diameter;
    Format format;
    double minimum;
    double maximum;
    double value;
};

// The range is set before the value, so setValue limits the value to this range and not to the
// slider's default one. The format is applied last and changes only the text.
std::unique_ptr<ovk::ui::OrvaneKnob> makeKnob(const KnobSetup& setup)
{
    auto knob = std::make_unique<ovk::ui::OrvaneKnob>(setup.diameter);
    knob->setRange(setup.minimum, setup.maximum);
    knob->setValue(setup.value, juce::dontSendNotification);
    knob->setValueFormat(setup.format);
    return knob;
}

// Percent formats show the value's position in the range. For example, 0 in -1..1 gives (0 + 1) /
// 2 = 50. percentWhole rounds halves to the even neighbour: 12.5 gives 12 and 37.5 gives 38. Plain
// shows three decimals on large knobs and two on small ones. Decibels shows one decimal and dBFS
// two, at both sizes.
TEST(OrvaneKnob, ValueTextsForEveryFormatAndStyle)
{
    struct Case
    {
        KnobSetup setup;
        const char* text;
    };
    const Case cases[] = {
        { { large, Format::plain, 0.0, 1.0, 0.25 }, "0.250" },
        { { small, Format::plain, 0.0, 1.0, 0.25 }, "0.25" },
        { { small, Format::plain, -24.0, 24.0, -3.5 }, "-3.50" },  // the input knob
        { { 84.0, Format::plain, 0.0, 1.0, 0.25 }, "0.25" },       // 84 is still small
        { { 84.5, Format::plain, 0.0, 1.0, 0.25 }, "0.250" },
        { { large, Format::percentOneDecimal, 0.0, 1.0, 0.25 }, "25.0" },
        { { large, Format::percentOneDecimal, -1.0, 1.0, 0.0 }, "50.0" },
        { { small, Format::percentOneDecimal, 0.0, 1.0, 0.123 }, "12.3" },
        { { small, Format::percentWhole, -1.0, 1.0, -1.0 }, "0" },
        { { small, Format::percentWhole, -1.0, 1.0, 0.0 }, "50" },
        { { small, Format::percentWhole, -1.0, 1.0, 1.0 }, "100" },
        { { small, Format::percentWhole, 0.0, 1.0, 0.125 }, "12" }, // halves go to the even neighbour
        { { small, Format::percentWhole, 0.0, 1.0, 0.375 }, "38" },
        { { small, Format::decibels, -24.0, 12.0, -3.5 }, "-3.5 dB" },
        { { large, Format::decibels, -24.0, 12.0, 0.0 }, "0.0 dB" },
        { { small, Format::decibelsFullScale, -12.0, 0.0, -0.3 }, "-0.30 dBFS" },
        { { large, Format::decibelsFullScale, -12.0, 0.0, -12.0 }, "-12.00 dBFS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(makeKnob(c.setup)->getValueText(), c.text);
    }
}

// In every row the small knob's font is 2 smaller than the large knob's. The decibel formats keep
// the same box width at both sizes, 94 and 104, while the others narrow from 96 to 82.
TEST(OrvaneKnob, ValueFontHeightAndBoxWidthFollowFormatAndStyle)
{
    struct Case
    {
        Format format;
        float largeHeight, smallHeight, largeWidth, smallWidth;
    };
    const Case cases[] = {
        { Format::plain, 14.0f, 12.0f, 96.0f, 82.0f },
        { Format::percentOneDecimal, 14.0f, 12.0f, 96.0f, 82.0f },
        { Format::percentWhole, 14.0f, 12.0f, 96.0f, 82.0f },
        { Format::decibels, 13.0f, 11.0f, 94.0f, 94.0f },
        { Format::decibelsFullScale, 12.5f, 10.5f, 104.0f, 104.0f },
    };

    for (const auto& c : cases)
    {
        // The format is printed as its integer value.
        SCOPED_TRACE(static_cast<int>(c.format));
        const auto largeKnob = makeKnob({ large, c.format, 0.0, 1.0, 0.5 });
        const auto smallKnob = makeKnob({ small, c.format, 0.0, 1.0, 0.5 });
        EXPECT_EQ(largeKnob->getValueFontHeight(), c.largeHeight);
        EXPECT_EQ(smallKnob->getValueFontHeight(), c.smallHeight);
        EXPECT_EQ(largeKnob->getValueBoxWidth(), c.largeWidth);
        EXPECT_EQ(smallKnob->getValueBoxWidth(), c.smallWidth);
    }
}

// Zero children means the value box is painted by the knob itself and is not a framework text box
// or label.
TEST(OrvaneKnob, IsARotarySliderWithoutTheFrameworkTextBox)
{
    ovk::ui::OrvaneKnob knob(large);
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ(knob.getNumChildComponents(), 0);
}

// Pixels on the arc at 9 o'clock, inside the stroke and clear of the halo and the ticks:
// the large knob at its nominal 264 x 228 has its centre at (132, 99) and an arc radius
// of 80.08, the small one at 96 x 78 its centre at (48, 27) and a radius of 16.25.
TEST(OrvaneKnob, ValueArcIsAccentOnLargeKnobsAndBlueOnSmallOnesOverADarkTrack)
{
    struct Case
    {
        double diameter;
        int width, height, x, y;
        juce::uint32 valueColour;
    };
    const Case cases[] = {
        { large, 264, 228, 49, 99, palette::accent },
        { small, 96, 78, 31, 27, palette::blue },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.diameter);
        auto knob = makeKnob({ c.diameter, Format::plain, 0.0, 1.0, 1.0 });
        // At value 1.0 the arc covers its whole sweep, including 9 o'clock. A tolerance of 0
        // requires the exact palette colour.
        EXPECT_TRUE(pixelNear(paintComponent(*knob, c.width, c.height), c.x, c.y, juce::Colour(c.valueColour), 0));

        knob->setValue(0.0, juce::dontSendNotification);
        // At value 0.0 no value arc covers the probe, so only the dark track shows there.
        EXPECT_TRUE(pixelNear(paintComponent(*knob, c.width, c.height), c.x, c.y, juce::Colour(palette::knobTrack), 0));
    }
}

TEST(OrvaneKnob, DialStaysCircularAndCentredInAnyShape)
{
    auto knob = makeKnob({ large, Format::plain, 0.0, 1.0, 0.5 });

    // Taller than wide: a dial of the width's size, centred in the dial area at (50, 135).
    const auto tall = paintComponent(*knob, 100, 300);
    EXPECT_TRUE(pixelNear(tall, 50, 135, juce::Colour(palette::knobCap), 0));
    // This transparent pixel and the opaque one below it bracket the dial's top edge on the
    // vertical line through its centre.
    EXPECT_EQ(tall.getPixelAt(50, 90).getAlpha(), 0);
    EXPECT_EQ(tall.getPixelAt(50, 96).getAlpha(), 255);

    // Wider than tall: a dial of the dial area's height, centred at (200, 60).
    const auto wide = paintComponent(*knob, 400, 150);
    EXPECT_TRUE(pixelNear(wide, 200, 60, juce::Colour(palette::knobCap), 0));
    // These two probes bracket the dial's left edge on the horizontal line through its centre.
    EXPECT_EQ(wide.getPixelAt(145, 60).getAlpha(), 0);
    EXPECT_EQ(wide.getPixelAt(151, 60).getAlpha(), 255);
}

TEST(OrvaneKnob, WithoutRoomForADialOnlyTheCapAndTheValueBoxAreDrawn)
{
    auto knob = makeKnob({ large, Format::plain, 0.0, 1.0, 1.0 });

    // 100 x 40 leaves an inner height of 24, less than the 30 kept for the value.
    const auto image = paintComponent(*knob, 100, 40);
    // With no room for a dial, the cap is still drawn near the top centre.
    EXPECT_TRUE(pixelNear(image, 50, 3, juce::Colour(palette::knobCap), 0));
    // The top-left 38 x 9 area matches the transparent corner, so no arc, track or tick reaches
    // it.
    EXPECT_EQ(ovk::test::countPixelsDifferingFromCorner(image, { 0, 0, 38, 9 }), 0);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    // This well-coloured pixel lies in the value box that is drawn below the cap.
    EXPECT_TRUE(pixelNear(image, 16, 20, juce::Colour(palette::well), 0));
}

// The expected results show that NaN and minus infinity behave like the minimum: "0", "0.000" and
// "0.0 dB" with the track at 9 o'clock. Plus infinity behaves like the maximum: "100" with the
// accent arc.
TEST(OrvaneKnob, NonFiniteValuesAreLimitedToTheRangeBeforeTextAndAngle)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        double value;
        Format format;
        const char* text;
        juce::uint32 arcColour; // at 9 o'clock
    };
    const Case cases[] = {
        { nan, Format::percentWhole, "0", palette::knobTrack },
        { nan, Format::plain, "0.000", palette::knobTrack },
        { infinity, Format::percentWhole, "100", palette::accent },
        { -infinity, Format::decibels, "0.0 dB", palette::knobTrack },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto knob = makeKnob({ large, c.format, 0.0, 1.0, c.value });
        EXPECT_EQ(knob->getValueText(), c.text);
        // Whatever the input, the percentage stays within 0 to 100.
        EXPECT_GE(knob->getValuePercent(), 0.0f);
        EXPECT_LE(knob->getValuePercent(), 100.0f);
        EXPECT_TRUE(pixelNear(paintComponent(*knob, 264, 228), 49, 99, juce::Colour(c.arcColour), 0));
    }
}
} // namespace
