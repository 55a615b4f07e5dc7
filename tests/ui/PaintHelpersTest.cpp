// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = ovk::ui::palette;
using ovk::test::paintImage;
using ovk::test::pixelNear;

// The raised body's gradient at the centre of pixel row y of a box from y 0 to height.
juce::Colour raisedBodyAt(int y, int height)
{
    // The 0.5 samples each row at its pixel centre. For example, row 60 of a 100-high box gives
    // 60.5 / 100 = 0.605 of the way from top to bottom.
    const auto position = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    return juce::Colour(palette::raisedBodyTop).interpolatedWith(juce::Colour(palette::raisedBodyBottom), position);
}

TEST(PaintHelpers, RaisedPanelBodyIsAVerticalGradientUnderACappedTopHighlight)
{
    struct Case
    {
        int height;
        int rowInBand;
        int rowBelowBand;
    };
    // The band is a quarter of the inner height, at most 34: 24 for 100, 34 for 304.
    const Case cases[] = { { 100, 14, 30 }, { 304, 24, 40 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        // The image is 4 rows taller than the panel so that the shadow below the body is captured.
        const auto image = paintImage(200, c.height + 4, [&c](juce::Graphics& g)
        {
            ovk::ui::drawRaisedPanel(g, { 0.0f, 0.0f, 200.0f, static_cast<float>(c.height) }, 7.0f);
        });

        // Row 3/5 of the height (60 of 100, 182 of 304) lies far below the band, so it must show
        // the bare gradient.
        EXPECT_TRUE(pixelNear(image, 100, c.height * 3 / 5, raisedBodyAt(c.height * 3 / 5, c.height), 2));
        EXPECT_TRUE(pixelNear(image, 100, c.rowBelowBand, raisedBodyAt(c.rowBelowBand, c.height), 1));

        const auto lit = image.getPixelAt(100, c.rowInBand);
        const auto body = raisedBodyAt(c.rowInBand, c.height);
        // Inside the band the highlight must lift both red and blue by at least 1 above the bare
        // gradient at that row.
        EXPECT_GE(lit.getRed() - body.getRed(), 1) << lit.toDisplayString(true);
        EXPECT_GE(lit.getBlue() - body.getBlue(), 1) << lit.toDisplayString(true);

        // The shadow shows below the body, moved down by 2.
        const auto shadow = image.getPixelAt(100, c.height + 1);
        EXPECT_NEAR(shadow.getAlpha(), 0x4c, 1);
        // Row height + 2 is already clear, so the shadow is visible in the single row just under
        // the body.
        EXPECT_EQ(image.getPixelAt(100, c.height + 2).getAlpha(), 0);
    }
}

TEST(PaintHelpers, InsetWellHasAnOpaqueFloorInsideItsOutline)
{
    // The well is 38 high inside a 40-high image, leaving two rows below it.
    const auto image = paintImage(60, 40, [](juce::Graphics& g) { ovk::ui::drawInsetWell(g, { 0.0f, 0.0f, 60.0f, 38.0f }, 5.0f); });

    // Both the centre and a point near the lower-left inner edge are exactly the floor colour,
    // with a tolerance of 0.
    EXPECT_TRUE(pixelNear(image, 30, 20, juce::Colour(palette::well), 0));
    EXPECT_TRUE(pixelNear(image, 5, 30, juce::Colour(palette::well), 0));
    // The outline is a translucent outline colour over the floor, not the floor itself.
    EXPECT_NE(image.getPixelAt(30, 0), juce::Colour(palette::well));
}

TEST(PaintHelpers, SectionCaptionIsDrawnInTheSecondaryTextColourInsideItsArea)
{
    const auto image = paintImage(120, 40, [](juce::Graphics& g)
    {
        ovk::ui::drawSectionCaption(g, "DRIVE CORE", { 10, 10, 100, 18 });
    });

    // Every pixel with any alpha must fall inside the caption's area. More than 10 of them must be
    // exactly the secondary text colour.
    int exact = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() == 0)
                continue;
            EXPECT_TRUE(juce::Rectangle<int>(10, 10, 100, 18).contains(x, y)) << x << ", " << y;
            exact += pixel == juce::Colour(palette::secondaryText) ? 1 : 0;
        }
    }
    EXPECT_GT(exact, 10);
}

TEST(PaintHelpers, StyleComboBoxSetsThePlaceholderAndTheFourColours)
{
    juce::ComboBox box;
    // The placeholder text and all four combo box colours are set on the box itself, not on a
    // look-and-feel.
    ovk::ui::styleComboBox(box, "Choose");

    EXPECT_EQ(box.getTextWhenNothingSelected(), "Choose");
    EXPECT_EQ(box.findColour(juce::ComboBox::backgroundColourId), juce::Colour(palette::controlBody));
    EXPECT_EQ(box.findColour(juce::ComboBox::outlineColourId), juce::Colour(palette::outline));
    EXPECT_EQ(box.findColour(juce::ComboBox::textColourId), juce::Colour(palette::text));
    EXPECT_EQ(box.findColour(juce::ComboBox::arrowColourId), juce::Colour(palette::accent));
}
} // namespace
