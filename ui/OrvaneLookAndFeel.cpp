// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OrvaneLookAndFeel.h"

#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"

namespace ovk::ui
{
namespace
{
// A packed ARGB palette value as a colour.
juce::Colour colour(juce::uint32 argb)
{
    return juce::Colour(argb);
}

// Both points share x, so the gradient runs straight down from y0 to y1; false makes it linear
// rather than radial.
juce::ColourGradient verticalGradient(juce::uint32 top, float x, float y0, juce::uint32 bottom, float y1)
{
    return { colour(top), x, y0, colour(bottom), x, y1, false };
}
} // namespace

// These ids serve framework code that looks colours up itself; the drawing methods below take
// their colours from the palette directly.
OrvaneLookAndFeel::OrvaneLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, colour(palette::controlBody));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, colour(palette::menuHighlight));
    setColour(juce::PopupMenu::textColourId, colour(palette::text));
    setColour(juce::PopupMenu::highlightedTextColourId, colour(palette::text));
    setColour(juce::ComboBox::backgroundColourId, colour(palette::controlBody));
    setColour(juce::ComboBox::textColourId, colour(palette::text));
    setColour(juce::ComboBox::outlineColourId, colour(palette::outline));
    setColour(juce::ComboBox::arrowColourId, colour(palette::accent));
}

void OrvaneLookAndFeel::drawButtonBackground(juce::Graphics& g,
                                             juce::Button& button,
                                             const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted,
                                             bool shouldDrawButtonAsDown)
{
    // One pixel comes off each size so shapes placed at half-pixel offsets stay inside the bounds;
    // sizes stop at zero.
    const auto w = juce::jmax(0.0f, static_cast<float>(button.getWidth()) - 1.0f);
    const auto h = juce::jmax(0.0f, static_cast<float>(button.getHeight()) - 1.0f);
    // Corners are 32 % of the height, at most 7 pixels: a 20 pixel high button gets 6.4, a 30
    // pixel one 7.
    const auto corner = juce::jmin(7.0f, h * 0.32f);
    const auto on = button.getToggleState();

    // Once the button is on, highlight and press no longer show in its body.
    const auto top = on ? palette::buttonOnTop
                        : (shouldDrawButtonAsHighlighted ? palette::buttonHighlightedTop : palette::controlBody);
    const auto bottom = on ? palette::buttonOnBottom
                           : (shouldDrawButtonAsDown ? palette::pressedBody : palette::raisedBodyBottom);

    // The shadow is the body shape 1.5 pixels lower, painted first so only its lower edge shows.
    g.setColour(colour(palette::buttonShadow));
    fillRounded(g, { 0.5f, 2.0f, w, h }, corner);

    g.setGradientFill(verticalGradient(top, 0.5f, 0.5f, bottom, h + 0.5f));
    fillRounded(g, { 0.5f, 0.5f, w, h }, corner);

    // The outline is the accent when on and the plain outline when off, more opaque under the
    // mouse and thicker when on; it runs half a pixel inside the body.
    g.setColour(colour(on ? palette::accent : palette::outline).withAlpha(shouldDrawButtonAsHighlighted ? 0.95f : 0.68f));
    g.drawRoundedRectangle({ 1.0f, 1.0f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f) },
                           corner,
                           on ? 1.4f : 1.0f);

    // The glow fills the body 3 pixels in from each edge, its corner 2 smaller but never below 2.
    if (on)
    {
        g.setColour(colour(palette::buttonGlow));
        fillRounded(g,
                    { 3.5f, 3.5f, juce::jmax(0.0f, w - 6.0f), juce::jmax(0.0f, h - 6.0f) },
                    juce::jmax(2.0f, corner - 2.0f));
    }
}

void OrvaneLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The caption keeps the main text colour while the button is on and dims while off; it is
    // inset 4 pixels on every side and squeezed to one line.
    g.setColour(colour(button.getToggleState() ? palette::text : palette::secondaryText));
    g.setFont(makeCondensedBoldFont(12.0f));
    drawSqueezedText(g,
                     button.getButtonText(),
                     { 4, 4, juce::jmax(0, button.getWidth() - 8), juce::jmax(0, button.getHeight() - 8) },
                     juce::Justification::centred);
}

void OrvaneLookAndFeel::drawToggleButton(juce::Graphics& g,
                                         juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted,
                                         bool shouldDrawButtonAsDown)
{
    const auto width = static_cast<float>(button.getWidth());
    const auto height = static_cast<float>(button.getHeight());
    // The switch takes at most the left 34 pixels; the caption gets the rest of the width.
    const auto switchWidth = juce::jmin(width, 34.0f);
    const auto on = button.getToggleState();

    // The track is inset 3 pixels at the sides and 7 at top and bottom, and a radius of half its
    // height rounds its ends fully. Example: a 30 pixel high button gets a 28 x 16 track with
    // radius 8.
    const juce::Rectangle<float> track { 3.0f,
                                         7.0f,
                                         juce::jmax(0.0f, switchWidth - 6.0f),
                                         juce::jmax(0.0f, height - 14.0f) };
    const auto radius = track.getHeight() * 0.5f;

    g.setColour(colour(on ? palette::switchTrackOn : palette::switchTrackOff));
    fillRounded(g, track, radius);

    g.setColour(colour(on ? palette::green : palette::outline).withAlpha(shouldDrawButtonAsHighlighted ? 0.95f : 0.65f));
    g.drawRoundedRectangle(reducedBy(track, 0.5f), radius, 1.0f);

    // The thumb is 5 pixels smaller than the track height, centred one radius in from the track's
    // left end when off or its right end when on; in the example a thumb 11 across at x 11 or 23.
    // Pressing lowers it by 1 pixel.
    const auto thumb = track.getHeight() - 5.0f;
    const auto thumbX = on ? 3.0f + track.getWidth() - radius : 3.0f + radius;
    const auto thumbY = 7.0f + radius + (shouldDrawButtonAsDown ? 1.0f : 0.0f);
    g.setColour(colour(on ? palette::green : palette::secondaryText));
    // A track 5 pixels high or less leaves no room for a thumb.
    if (thumb > 0.0f)
        g.fillEllipse(thumbX - thumb * 0.5f, thumbY - thumb * 0.5f, thumb, thumb);

    g.setColour(colour(on ? palette::text : palette::secondaryText));
    g.setFont(makeCondensedBoldFont(12.0f));
    // The caption is left-aligned in the area right of the switch.
    drawSqueezedText(g,
                     button.getButtonText(),
                     juce::Rectangle<float>(switchWidth, 0.0f, width - switchWidth, height).toNearestInt(),
                     juce::Justification::centredLeft);
}

void OrvaneLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The panel is inset by 1 pixel so its outline and rounded corners stay inside the menu
    // window.
    drawRaisedPanel(g,
                    { 1.0f,
                      1.0f,
                      static_cast<float>(juce::jmax(0, width - 2)),
                      static_cast<float>(juce::jmax(0, height - 2)) },
                    6.0f);
}

void OrvaneLookAndFeel::drawPopupMenuItem(juce::Graphics& g,
                                          const juce::Rectangle<int>& area,
                                          bool isSeparator,
                                          bool isActive,
                                          bool isHighlighted,
                                          bool isTicked,
                                          bool,
                                          const juce::String& text,
                                          const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon,
                                          const juce::Colour* textColour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto cy = y + h / 2;

    // A separator is only a line, 8 pixels in from each side, left out when the item is 16 pixels
    // wide or less.
    if (isSeparator)
    {
        g.setColour(colour(palette::menuSeparator));
        if (x + w - 8 > x + 8)
            g.drawHorizontalLine(cy, static_cast<float>(x + 8), static_cast<float>(x + w - 8));
        return;
    }

    // Inactive items never show the highlight, even under the mouse; the highlight box sits 5
    // pixels in at the sides and 2 at top and bottom.
    if (isHighlighted && isActive)
    {
        const auto box = juce::Rectangle<int>(x + 5, y + 2, juce::jmax(0, w - 10), juce::jmax(0, h - 4)).toFloat();
        g.setColour(colour(palette::menuItemHighlight));
        fillRounded(g, box, 4.0f);
        g.setColour(colour(palette::menuItemHighlightOutline));
        g.drawRoundedRectangle(reducedBy(box, 0.5f), 4.0f, 1.0f);
    }

    if (icon != nullptr)
    {
        // An icon is fitted 6 pixels inside the item, at its left and vertically centred.
        icon->drawWithin(g,
                         juce::Rectangle<int>(x + 6, y + 6, juce::jmax(0, w - 12), juce::jmax(0, h - 12)).toFloat(),
                         juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid,
                         1.0f);
    }

    g.setFont(makeFont(13.0f, isTicked));

    // A colour passed in by the menu wins over the active and inactive text colours, but a ticked
    // item switches to the main text colour below.
    auto itemTextColour = textColour != nullptr ? *textColour
                                                : colour(isActive ? palette::text : palette::secondaryText);

    if (isTicked)
    {
        // The tick mark is a 6 pixel accent dot, 10 pixels from the item's left edge and centred
        // on its middle row.
        g.setColour(colour(palette::accent));
        g.fillEllipse(static_cast<float>(x + 10), static_cast<float>(cy - 3), 6.0f, 6.0f);
        itemTextColour = colour(palette::text);
    }

    // Text starts 26 pixels in, clear of the dot, and ends 26 pixels before the right edge; the
    // shortcut shares this area, right-aligned.
    const juce::Rectangle<int> textArea { x + 26, y, juce::jmax(0, w - 52), juce::jmax(0, h) };
    g.setColour(itemTextColour);
    g.drawText(text, textArea, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour(colour(palette::secondaryText));
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void OrvaneLookAndFeel::drawComboBox(juce::Graphics& g,
                                     int width,
                                     int height,
                                     bool isButtonDown,
                                     int,
                                     int,
                                     int,
                                     int,
                                     juce::ComboBox& box)
{
    // Both sizes are one pixel smaller than the box so strokes at half-pixel offsets stay inside.
    const auto w = static_cast<float>(width) - 1.0f;
    const auto h = static_cast<float>(height) - 1.0f;
    // The box itself holding the focus counts, not its text label.
    const auto hot = box.hasKeyboardFocus(false) || box.isMouseOverOrDragging();

    // The shadow is the body 1 pixel lower, painted first.
    g.setColour(colour(palette::comboShadow));
    fillRounded(g, { 0.5f, 1.5f, w, h }, 5.0f);

    // While pressed, the body starts and ends at the pressed colour and so looks flat; otherwise
    // it darkens from the top.
    g.setGradientFill(verticalGradient(isButtonDown ? palette::pressedBody : palette::comboBodyTop,
                                       0.5f,
                                       0.5f,
                                       palette::pressedBody,
                                       h + 0.5f));
    fillRounded(g, { 0.5f, 0.5f, w, h }, 5.0f);

    // The highlight band is 40 % of the height less 4, at most 12: a 28 pixel high box (h 27) gets
    // 9.2.
    const auto bandHeight = juce::jmin(12.0f, juce::jmax(0.0f, h - 4.0f) * 0.4f);
    g.setGradientFill(verticalGradient(palette::comboHighlightStart, 2.5f, 2.5f, palette::highlightEnd, 2.5f + bandHeight));
    fillRounded(g, { 2.5f, 2.5f, juce::jmax(0.0f, w - 4.0f), bandHeight }, 4.0f);

    // Focus or hover turns the outline to the accent and raises its opacity.
    g.setColour(colour(hot ? palette::accent : palette::outline).withAlpha(hot ? 0.78f : 0.62f));
    g.drawRoundedRectangle({ 0.5f, 0.5f, w, h }, 5.0f, 1.0f);

    // An accent strip along the right end stands in for the arrow.
    const auto stripWidth = juce::jmin(w, 8.0f);
    // The strip fills the last stripWidth pixels with 2 to spare on each side, from 9.5 pixels
    // below the top to 8.5 above the bottom; with w 99 and h 27 it is 4 wide and 9 high, starting
    // at x 93.5.
    g.setColour(colour(palette::accent).withAlpha(hot ? 0.8f : 0.48f));
    fillRounded(g,
                { w + 0.5f - stripWidth + 2.0f, 9.5f, juce::jmax(0.0f, stripWidth - 4.0f), juce::jmax(0.0f, h - 18.0f) },
                1.2f);
}

void OrvaneLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label is inset 10 pixels at the sides, which keeps it clear of the strip on the right,
    // and 1 pixel at top and bottom.
    label.setBounds(10, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont(makeFont(12.5f, true));
    label.setColour(juce::Label::textColourId, colour(palette::text));
}
} // namespace ovk::ui
