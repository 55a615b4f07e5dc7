// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/OrvaneLookAndFeel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = ovk::ui::palette;
using ovk::test::paintImage;
using ovk::test::pixelNear;

// Pixels of text in that colour: over a transparent background the colour survives
// anti-aliasing in all but alpha, over an opaque one only where a glyph covers the pixel.
int countPixelsOf(const juce::Image& image, juce::Colour colour)
{
    // A pixel matches when each colour channel is within 2 of the wanted value, which absorbs
    // rounding in the renderer's blending. Requiring alpha of at least 128 keeps only pixels that
    // are at least half covered.
    const auto near = [](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) <= 2; };
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            count += pixel.getAlpha() >= 128 && near(pixel.getRed(), colour.getRed())
                             && near(pixel.getGreen(), colour.getGreen()) && near(pixel.getBlue(), colour.getBlue())
                         ? 1
                         : 0;
        }
    }
    return count;
}

// Bounds are compared first so the pixel loop never reads past the smaller image. Any single
// differing pixel, alpha included, makes the images unequal.
bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Each test gets a fresh look-and-feel, so a colour that one test registers or reads cannot carry
// over into another.
class OrvaneLookAndFeelTest : public testing::Test
{
protected:
    ovk::ui::OrvaneLookAndFeel lookAndFeel;

    // Sizes the button before painting so the look-and-feel draws at the given dimensions. A
    // TextButton gets its background and then its text, a ToggleButton goes through the toggle
    // drawer, and any other button type gets no drawing call at all.
    juce::Image paintButton(juce::Button& button, int width, int height, bool highlighted = false, bool down = false)
    {
        button.setSize(width, height);
        return paintImage(width, height, [&](juce::Graphics& g)
        {
            if (auto* textButton = dynamic_cast<juce::TextButton*>(&button))
            {
                lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, highlighted, down);
                lookAndFeel.drawButtonText(g, *textButton, highlighted, down);
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&button))
            {
                lookAndFeel.drawToggleButton(g, *toggle, highlighted, down);
            }
        });
    }

    // The image is area.getRight() by area.getBottom(), so an area offset from the origin still
    // fits inside it. The item is never a submenu, always reads "Club Heat", and has no shortcut
    // text and no icon. A null textColour leaves the colour choice to the look-and-feel.
    juce::Image paintItem(juce::Rectangle<int> area,
                          bool separator,
                          bool active,
                          bool highlighted,
                          bool ticked,
                          const juce::Colour* textColour = nullptr)
    {
        return paintImage(area.getRight(), area.getBottom(), [&](juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem(g, area, separator, active, highlighted, ticked, false, "Club Heat", {}, nullptr, textColour);
        });
    }
};

TEST_F(OrvaneLookAndFeelTest, RegistersTheColoursThatFrameworkCodeLooksUp)
{
    // Each pair is a framework colour id and the palette value the look-and-feel must return for
    // it. The id is streamed in hex so that a failure names the entry.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::PopupMenu::backgroundColourId, palette::controlBody },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::menuHighlight },
        { juce::PopupMenu::textColourId, palette::text },
        { juce::PopupMenu::highlightedTextColourId, palette::text },
        { juce::ComboBox::backgroundColourId, palette::controlBody },
        { juce::ComboBox::textColourId, palette::text },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::ComboBox::arrowColourId, palette::accent },
    };

    for (const auto& [id, argb] : expected)
        EXPECT_EQ(lookAndFeel.findColour(id), juce::Colour(argb)) << std::hex << id;
}

// The two buttons have the same text, and only one of them carries custom colours. They must
// render pixel-identical both highlighted and toggled on, so no colour set on a button reaches the
// drawing.
TEST_F(OrvaneLookAndFeelTest, ButtonDrawingIgnoresEveryColourSetOnTheButton)
{
    juce::TextButton plain("Init");
    juce::TextButton coloured("Init");
    coloured.setColour(juce::TextButton::buttonColourId, juce::Colours::yellow);
    coloured.setColour(juce::TextButton::buttonOnColourId, juce::Colours::magenta);
    coloured.setColour(juce::TextButton::textColourOffId, juce::Colours::red);

    // Highlighted and off, which would pick up buttonColourId and textColourOffId if either were
    // read.
    EXPECT_TRUE(sameImage(paintButton(plain, 80, 28, true), paintButton(coloured, 80, 28, true)));

    // Toggled on, which would pick up buttonOnColourId if it were read.
    plain.setToggleState(true, juce::dontSendNotification);
    coloured.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(sameImage(paintButton(plain, 80, 28), paintButton(coloured, 80, 28)));
}

TEST_F(OrvaneLookAndFeelTest, OnlyTheToggleStateBrightensButtonText)
{
    juce::TextButton button("MENU");

    // Highlighted but off, the text stays in the secondary colour with none in the full text
    // colour. More than 5 matches rules out a few stray anti-aliased pixels passing by chance.
    const auto highlightedOff = paintButton(button, 90, 28, true);
    EXPECT_GT(countPixelsOf(highlightedOff, juce::Colour(palette::secondaryText)), 5);
    EXPECT_EQ(countPixelsOf(highlightedOff, juce::Colour(palette::text)), 0);

    // Toggling on swaps the text colour completely: text-colour pixels appear and no
    // secondary-colour pixels remain.
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = paintButton(button, 90, 28);
    EXPECT_GT(countPixelsOf(on, juce::Colour(palette::text)), 5);
    EXPECT_EQ(countPixelsOf(on, juce::Colour(palette::secondaryText)), 0);

    // When on, pressing does not change the body; only the outline follows the highlight.
    EXPECT_TRUE(sameImage(on, paintButton(button, 90, 28, false, true)));
    // Highlighted without pressing must change the on image, unlike pressing without highlighting.
    EXPECT_FALSE(sameImage(on, paintButton(button, 90, 28, true, false)));
}

TEST_F(OrvaneLookAndFeelTest, ToggleSwitchShowsItsStateInThumbAndTrack)
{
    juce::ToggleButton toggle("Auto Gain");

    // 104 x 26: track (3, 7, 28, 12), thumb of 7 at x 9 (off) or 25 (on), y 13.
    const auto off = paintButton(toggle, 104, 26);
    // Pixel (8, 12) lies inside the off thumb centred at x 9. Pixel (20, 9) is on the track well
    // to the right of it. Both must match exactly, with a tolerance of 0.
    EXPECT_TRUE(pixelNear(off, 8, 12, juce::Colour(palette::secondaryText), 0));
    EXPECT_TRUE(pixelNear(off, 20, 9, juce::Colour(palette::switchTrackOff), 0));

    toggle.setToggleState(true, juce::dontSendNotification);
    const auto on = paintButton(toggle, 104, 26);
    // Once on, the thumb at x 25 covers (24, 12), and (12, 9) is track far to the left of the
    // thumb.
    EXPECT_TRUE(pixelNear(on, 24, 12, juce::Colour(palette::green), 0));
    EXPECT_TRUE(pixelNear(on, 12, 9, juce::Colour(palette::switchTrackOn), 0));
    EXPECT_GT(countPixelsOf(on, juce::Colour(palette::text)), 5); // the caption

    // Pressed, the thumb sits one pixel lower.
    const auto pressed = paintButton(toggle, 104, 26, false, true);
    // Row 16 shows green only in the pressed image, which reveals the thumb's one-pixel drop at
    // its lower edge.
    EXPECT_TRUE(pixelNear(pressed, 24, 16, juce::Colour(palette::green), 0));
    EXPECT_FALSE(pixelNear(on, 24, 16, juce::Colour(palette::green), 0));

    // Narrower than the switch column: no caption is drawn.
    const auto narrow = paintButton(toggle, 30, 26);
    // The track alone reaches x 31 (3 + 28), so a 30-pixel width leaves no room for text and no
    // text-colour pixel may appear.
    EXPECT_EQ(countPixelsOf(narrow, juce::Colour(palette::text)), 0);
}

TEST_F(OrvaneLookAndFeelTest, ComboBoxHasAnAccentStripInPlaceOfAnArrow)
{
    juce::ComboBox box;
    box.setSize(96, 28);
    const auto image = paintImage(96, 28, [&](juce::Graphics& g)
    {
        // Not pressed, and every button-area argument is 0, so only the box's own size and state
        // drive the drawing.
        lookAndFeel.drawComboBox(g, 96, 28, false, 0, 0, 0, 0, box);
    });

    // The strip spans x 89.5..93.5 and y 9.5..18.5, accent at alpha 0x7a over the body.
    const auto bodyAt13 = juce::Colour(palette::comboBodyTop).interpolatedWith(juce::Colour(palette::pressedBody), 13.0f / 27.0f);
    // x 91 lies inside the strip, while x 87 to its left and row 20 below it show only the
    // gradient body. A tolerance of 3 allows for rounding in the gradient and the blend.
    EXPECT_TRUE(pixelNear(image, 91, 13, bodyAt13.overlaidWith(juce::Colour(palette::accent).withAlpha(juce::uint8(0x7a))), 3));
    EXPECT_TRUE(pixelNear(image, 87, 13, bodyAt13, 3));
    EXPECT_TRUE(pixelNear(image, 91, 20, juce::Colour(palette::comboBodyTop).interpolatedWith(juce::Colour(palette::pressedBody), 20.0f / 27.0f), 3));
}

TEST_F(OrvaneLookAndFeelTest, PositionsTheComboBoxLabelWithItsOwnFontAndColour)
{
    juce::ComboBox box;
    juce::Label label;
    box.setSize(96, 30);
    lookAndFeel.positionComboBoxText(box, label);

    // In a 96 x 30 box the label is inset 10 on the left and 1 at the top and bottom. Its width of
    // 76 leaves 96 - 10 - 76 = 10 free on the right.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 1, 76, 28));
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 12.5f);
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(palette::text));
}

TEST_F(OrvaneLookAndFeelTest, MenuSeparatorIsAShortLineOnTheMiddleRowOrNothing)
{
    // With a height of 9 the middle row is y 4, and rows 3 and 5 must stay empty. The line starts
    // at x 8 and stops before x 92, which is 8 in from each side of the 100-wide area.
    const auto wide = paintItem({ 0, 0, 100, 9 }, true, true, false, false);
    EXPECT_GT(wide.getPixelAt(50, 4).getAlpha(), 0);
    EXPECT_EQ(wide.getPixelAt(50, 3).getAlpha(), 0);
    EXPECT_EQ(wide.getPixelAt(50, 5).getAlpha(), 0);
    EXPECT_EQ(wide.getPixelAt(7, 4).getAlpha(), 0);
    EXPECT_GT(wide.getPixelAt(8, 4).getAlpha(), 0);
    EXPECT_EQ(wide.getPixelAt(92, 4).getAlpha(), 0);
    // Rows 0 to 3 above the line all match the corner, so a separator draws none of the "Club
    // Heat" label.
    EXPECT_EQ(ovk::test::countPixelsDifferingFromCorner(wide, { 0, 0, 100, 4 }), 0); // no text

    const auto narrow = paintItem({ 0, 0, 16, 9 }, true, true, false, false);
    // At width 16 an 8-pixel inset from each side leaves no length for the line, so nothing at all
    // is drawn. The next check confirms that the corner itself is transparent, so "no difference
    // from the corner" means empty.
    EXPECT_EQ(ovk::test::countPixelsDifferingFromCorner(narrow, narrow.getBounds()), 0);
    EXPECT_EQ(narrow.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(OrvaneLookAndFeelTest, MenuItemHighlightNeedsAnActiveItem)
{
    const juce::Rectangle<int> area { 0, 0, 160, 24 };

    const auto active = paintItem(area, false, true, true, false);
    // Active and highlighted, the item fills (8, 12) with exactly the item highlight colour.
    EXPECT_TRUE(pixelNear(active, 8, 12, juce::Colour(palette::menuItemHighlight), 0));

    const auto inactive = paintItem(area, false, false, true, false);
    // Inactive, the highlight flag is ignored, so the background stays transparent and the text is
    // drawn in the secondary colour instead.
    EXPECT_EQ(inactive.getPixelAt(8, 12).getAlpha(), 0);
    EXPECT_GT(countPixelsOf(inactive, juce::Colour(palette::secondaryText)), 5);
}

TEST_F(OrvaneLookAndFeelTest, TickedMenuItemIsBoldWithAnAccentDotAndFullTextColour)
{
    const juce::Rectangle<int> area { 0, 0, 160, 24 };
    const auto red = juce::Colours::red;

    // Inactive and given its own colour, a ticked item is still drawn in the text colour.
    const auto ticked = paintItem(area, false, false, false, true, &red);
    // (12, 11) holds the accent dot of a ticked item. Red, the colour passed in, must not appear
    // anywhere.
    EXPECT_TRUE(pixelNear(ticked, 12, 11, juce::Colour(palette::accent), 0));
    EXPECT_GT(countPixelsOf(ticked, juce::Colour(palette::text)), 5);
    EXPECT_EQ(countPixelsOf(ticked, red), 0);

    const auto plain = paintItem(area, false, true, false, false, &red);
    // An active, unticked item does use the colour passed in, and leaves the dot position empty.
    EXPECT_GT(countPixelsOf(plain, red), 5);
    EXPECT_EQ(plain.getPixelAt(12, 11).getAlpha(), 0);
}

TEST_F(OrvaneLookAndFeelTest, MenuBackgroundIsARaisedPanelOneInFromTheEdges)
{
    const auto image = paintImage(120, 80, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 120, 80); });

    // Columns 0 and 119 stay transparent, which is the one-pixel inset on both sides. The centre
    // is fully opaque.
    EXPECT_EQ(image.getPixelAt(0, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(119, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(60, 50).getAlpha(), 255);
}
} // namespace
