// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using ovk::ui::makeFont;

TEST(Fonts, UseTheInstalledDejaVuSansFaceInPlainAndBold)
{
    // scripts/setup.sh installs fonts-dejavu-core; without it the text would fall back to
    // whatever face the machine happens to have.
    ASSERT_EQ(ovk::ui::getFontFaceName(), "DejaVu Sans");

    const auto plain = makeFont(12.0f);
    const auto bold = makeFont(12.0f, true);
    EXPECT_FALSE(plain.isBold());
    EXPECT_TRUE(bold.isBold());

    ASSERT_NE(plain.getTypefacePtr(), nullptr);
    ASSERT_NE(bold.getTypefacePtr(), nullptr);
    EXPECT_EQ(plain.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(bold.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_NE(plain.getTypefacePtr()->getStyle(), "Bold");
}

TEST(Fonts, CondensedBoldIsDejaVuSansCondensedBoldAtTheSameHeightAndNarrower)
{
    // scripts/setup.sh installs fonts-dejavu-extra; without it the bold face would stand in
    // and the texts laid out for a narrow face would all be squeezed.
    const auto condensed = ovk::ui::makeCondensedBoldFont(12.0f);
    ASSERT_NE(condensed.getTypefacePtr(), nullptr);
    EXPECT_EQ(condensed.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(condensed.getTypefacePtr()->getStyle(), "Condensed Bold");
    EXPECT_FLOAT_EQ(condensed.getHeight(), 12.0f);

    const auto bold = makeFont(12.0f, true);
    EXPECT_LT(condensed.getStringWidthFloat("Browser"), 0.92f * bold.getStringWidthFloat("Browser"));
}

TEST(Fonts, HeightIsAscentPlusDescentFromTheHheaMetrics)
{
    // DejaVu Sans: hhea ascender 1901, descender -483 font units.
    for (const auto height : { 9.5f, 12.0f, 15.0f })
    {
        const auto font = makeFont(height);
        EXPECT_FLOAT_EQ(font.getHeight(), height);
        EXPECT_NEAR(font.getAscent(), height * 1901.0f / 2384.0f, 1.0e-3f);
        EXPECT_NEAR(font.getAscent() + font.getDescent(), height, 1.0e-3f);
    }
}

TEST(Fonts, RenderedGlyphsPutInkIntoAnImage)
{
    const auto inkOf = [](bool bold)
    {
        const auto image = ovk::test::paintImage(80, 24, [bold](juce::Graphics& g)
        {
            g.setColour(juce::Colours::white);
            g.setFont(makeFont(14.0f, bold));
            g.drawText("Hgx 0.25", juce::Rectangle<int>(0, 0, 80, 24), juce::Justification::centred, false);
        });

        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt(x, y).getAlpha();
        return ink / 255;
    };

    const auto plainInk = inkOf(false);
    EXPECT_GT(plainInk, 40);
    EXPECT_GT(inkOf(true), plainInk);
}
} // namespace
