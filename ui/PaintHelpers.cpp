// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PaintHelpers.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace ovk::ui
{
juce::Rectangle<float> reducedBy(juce::Rectangle<float> r, float d)
{
    // Example: a 10 x 4 rectangle reduced by 1.5 becomes 7 x 1; reduced by 3 it becomes 4 x 0, yet
    // its origin still moves by d.
    return { r.getX() + d,
             r.getY() + d,
             juce::jmax(0.0f, r.getWidth() - 2.0f * d),
             juce::jmax(0.0f, r.getHeight() - 2.0f * d) };
}

void fillRounded(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    // Zero or negative width or height skips the call entirely.
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        g.fillRoundedRectangle(area, cornerSize);
}

void drawRaisedPanel(juce::Graphics& g, juce::Rectangle<float> r, float c)
{
    g.setColour(juce::Colour(palette::raisedShadow));
    // The shadow is the panel shape 2 pixels lower, painted first so only its lower edge shows.
    fillRounded(g, r.translated(0.0f, 2.0f), c);

    g.setGradientFill(juce::ColourGradient(juce::Colour(palette::raisedBodyTop),
                                           r.getX(),
                                           r.getY(),
                                           juce::Colour(palette::raisedBodyBottom),
                                           r.getX(),
                                           r.getBottom(),
                                           false));
    fillRounded(g, r, c);

    g.setColour(juce::Colour(palette::raisedDarkOutline));
    // The dark outline runs half a pixel inside the edge so the 1 pixel stroke falls within the
    // panel; the light one lies a pixel further in, with its corner cut by 1 to stay parallel.
    g.drawRoundedRectangle(reducedBy(r, 0.5f), c, 1.0f);

    g.setColour(juce::Colour(palette::raisedLightOutline));
    g.drawRoundedRectangle(reducedBy(r, 1.5f), c - 1.0f, 1.0f);

    // The highlight band is a quarter of the height less 4, at most 34, inset 2 pixels at the top
    // and sides: a 60 pixel high panel gets 14.
    const auto bandHeight = juce::jmin(34.0f, juce::jmax(0.0f, r.getHeight() - 4.0f) * 0.25f);
    const juce::Rectangle<float> band { r.getX() + 2.0f,
                                        r.getY() + 2.0f,
                                        juce::jmax(0.0f, r.getWidth() - 4.0f),
                                        bandHeight };
    g.setGradientFill(juce::ColourGradient(juce::Colour(palette::highlightStart),
                                           band.getX(),
                                           band.getY(),
                                           juce::Colour(palette::highlightEnd),
                                           band.getX(),
                                           band.getY() + bandHeight,
                                           false));
    fillRounded(g, band, c - 2.0f);
}

void drawSectionCaption(juce::Graphics& g, const char* text, juce::Rectangle<int> area)
{
    g.setColour(juce::Colour(palette::secondaryText));
    g.setFont(makeFont(11.0f, true));
    // The text is drawn as given, left-aligned and vertically centred, with an ellipsis if it does
    // not fit.
    g.drawText(juce::String(text), area.toFloat(), juce::Justification::centredLeft, true);
}

void drawSqueezedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification)
{
    // One line at most; the framework's default minimum horizontal scale sets how far the text is
    // squeezed before it is cut short.
    g.drawFittedText(text, area, justification, 1);
}

void drawInsetWell(juce::Graphics& g, juce::Rectangle<float> r, float c)
{
    g.setColour(juce::Colour(palette::wellShadow));
    // Shadow 1 pixel lower, then the well, an outer outline and an inner rim a pixel further in,
    // in that order so each covers the one before.
    fillRounded(g, r.translated(0.0f, 1.0f), c);

    g.setColour(juce::Colour(palette::well));
    fillRounded(g, r, c);

    g.setColour(juce::Colour(palette::wellOutline));
    g.drawRoundedRectangle(reducedBy(r, 0.5f), c, 1.0f);

    g.setColour(juce::Colour(palette::wellRim));
    g.drawRoundedRectangle(reducedBy(r, 1.5f), c - 1.0f, 1.0f);
}

void styleComboBox(juce::ComboBox& box, const juce::String& textWhenNothingSelected)
{
    // These colours are set on the box itself, so for framework code that reads them they take
    // precedence over the look-and-feel's colours.
    box.setTextWhenNothingSelected(textWhenNothingSelected);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(palette::controlBody));
    box.setColour(juce::ComboBox::outlineColourId, juce::Colour(palette::outline));
    box.setColour(juce::ComboBox::textColourId, juce::Colour(palette::text));
    box.setColour(juce::ComboBox::arrowColourId, juce::Colour(palette::accent));
}
} // namespace ovk::ui
