// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OrvaneKnob.h"

#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/ValueLimits.h"

namespace ovk::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles follow the framework's arc convention, clockwise from twelve o'clock: the sweep starts at
// 1.25 pi (lower left) and runs 1.5 pi to 2.75 pi (lower right), leaving a quarter turn open at
// the bottom.
constexpr float sweepStart = 1.25f * pi;
constexpr float sweepLength = 1.5f * pi;
} // namespace

// The style is fixed here from the nominal diameter, not from the current bounds, so a later
// resize keeps it; exactly 84 counts as small.
OrvaneKnob::OrvaneKnob(double nominalDiameter)
    : isLarge(nominalDiameter > 84.0)
{
    // The value changes by dragging either horizontally or vertically.
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The knob draws its own value box; the slider's text box stays hidden.
    setTextBoxStyle(juce::Slider::NoTextBox, false, static_cast<int>(nominalDiameter), 0);
}

void OrvaneKnob::setValueFormat(ValueFormat format)
{
    valueFormat = format;
    // The value text, its font height and the box width all depend on the format, so the knob
    // repaints at once.
    repaint();
}

double OrvaneKnob::getLimitedValue() const
{
    const auto minimum = getMinimum();
    // The upper end is raised to the minimum first, so limitToRange never gets an upper end below
    // its lower end, even for an inverted range.
    return limitToRange(getValue(), minimum, juce::jmax(minimum, getMaximum()));
}

float OrvaneKnob::getProportion() const
{
    const auto range = getMaximum() - getMinimum();
    // The negated test also catches a NaN range; an empty or inverted range puts the value at the
    // start of the sweep.
    if (! (range > 0.0))
        return 0.0f;

    // Example: range -24..24 and value 6 give 30 / 48 = 0.625; the clamp keeps the float result
    // inside 0..1.
    return juce::jlimit(0.0f, 1.0f, static_cast<float>((getLimitedValue() - getMinimum()) / range));
}

float OrvaneKnob::getValuePercent() const
{
    const auto range = getMaximum() - getMinimum();
    if (! (range > 0.0))
        return 0.0f;

    // The same position as getProportion, scaled by 100: range 0..2 and value 0.5 give 25.
    return juce::jlimit(0.0f, 100.0f, static_cast<float>((getLimitedValue() - getMinimum()) / range) * 100.0f);
}

juce::String OrvaneKnob::getValueText() const
{
    // Formats that do not return inside the switch, which here is only plain, fall through to the
    // shared return below.
    switch (valueFormat)
    {
        case ValueFormat::percentOneDecimal:
            // One decimal of the percentage: a position of 0.625 reads 62.5.
            return juce::String(getValuePercent(), 1);
        case ValueFormat::percentWhole:
            return juce::String(juce::roundToInt(getValuePercent()));
        case ValueFormat::decibels:
            // The dB formats show the value itself, not its position: -3.46 reads -3.5 dB.
            return juce::String(getLimitedValue(), 1) + " dB";
        case ValueFormat::decibelsFullScale:
            return juce::String(getLimitedValue(), 2) + " dBFS";
        case ValueFormat::plain:
            break;
    }

    // Plain values show three decimals on large knobs and two on small ones.
    return juce::String(getLimitedValue(), isLarge ? 3 : 2);
}

float OrvaneKnob::getValueFontHeight() const
{
    // The dB formats carry a unit suffix and get a smaller font than the numeric formats.
    switch (valueFormat)
    {
        case ValueFormat::decibels:
            return isLarge ? 13.0f : 11.0f;
        case ValueFormat::decibelsFullScale:
            return isLarge ? 12.5f : 10.5f;
        case ValueFormat::plain:
        case ValueFormat::percentOneDecimal:
        case ValueFormat::percentWhole:
            break;
    }

    return isLarge ? 14.0f : 12.0f;
}

float OrvaneKnob::getValueBoxWidth() const
{
    // The dB formats get fixed widths whatever the knob's size; the other formats follow the size.
    switch (valueFormat)
    {
        case ValueFormat::decibels:
            return 94.0f;
        case ValueFormat::decibelsFullScale:
            return 104.0f;
        case ValueFormat::plain:
        case ValueFormat::percentOneDecimal:
        case ValueFormat::percentWhole:
            break;
    }

    return isLarge ? 96.0f : 82.0f;
}

void OrvaneKnob::paint(juce::Graphics& g)
{
    const auto margin = isLarge ? 8.0f : 7.0f;
    // The inner area inside the margins never goes negative; valueSpace pixels at its bottom are
    // kept for the value box, and the rest holds the dial.
    const auto innerWidth = juce::jmax(0.0f, static_cast<float>(getWidth()) - 2.0f * margin);
    const auto innerHeight = juce::jmax(0.0f, static_cast<float>(getHeight()) - 2.0f * margin);
    const auto valueSpace = isLarge ? 30.0f : 24.0f;
    const auto dialHeight = innerHeight - juce::jmin(innerHeight, valueSpace);
    // The dial is the largest circle that fits the dial part, centred in it. Example: a large knob
    // 120 wide and 150 high has margin 8, inner 104 x 134, dialHeight 104, d 104, r 52 and centre
    // (60, 60).
    const auto d = juce::jmin(dialHeight, innerWidth);
    const auto r = d * 0.5f;
    const auto x0 = margin + innerWidth * 0.5f - r;
    const auto y0 = margin + dialHeight * 0.5f - r;
    const auto cx = x0 + r;
    const auto cy = y0 + r;
    // The value arc and the pointer end at this angle; a proportion of 0.5 gives 2 pi, straight
    // up.
    const auto angle = sweepStart + sweepLength * getProportion();
    // The track is 8 % of the radius but at least 2.5 pixels wide, and the arc runs 1.5 track
    // widths inside the rim: with r 52, a track 4.16 wide at radius 45.76.
    const auto trackWidth = juce::jmax(0.08f * r, 2.5f);
    const auto arcRadius = r - 1.5f * trackWidth;
    const auto valueColour = juce::Colour(isLarge ? palette::accent : palette::blue);
    const juce::PathStrokeType arcStroke { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    // With no room for a dial, everything of it but the cap is left out.
    if (d > 0.0f)
    {
        g.setColour(juce::Colour(palette::knobShadow));
        // The shadow is the body circle 3 pixels lower, painted first so the body covers all of it
        // but its lower edge.
        g.fillEllipse(x0, y0 + 3.0f, d, d);

        g.setGradientFill(juce::ColourGradient(juce::Colour(palette::knobBodyLight),
                                               x0,
                                               y0,
                                               juce::Colour(palette::knobBodyDark),
                                               x0 + d,
                                               y0 + d,
                                               false));
        g.fillEllipse(x0, y0, d, d);

        // The rim sits 1 pixel in and the inner ring 5 pixels in; both sizes stop at zero on tiny
        // dials.
        const auto rimSize = juce::jmax(0.0f, d - 2.0f);
        g.setColour(juce::Colour(palette::knobRim));
        g.drawEllipse(x0 + 1.0f, y0 + 1.0f, rimSize, rimSize, isLarge ? 2.0f : 1.4f);

        const auto ringSize = juce::jmax(0.0f, d - 10.0f);
        g.setColour(juce::Colour(palette::knobInnerRing));
        g.drawEllipse(x0 + 5.0f, y0 + 5.0f, ringSize, ringSize, 1.0f);

        // The sheen is an ellipse 0.68 d wide and 0.34 d high, starting 0.16 d in from the top
        // left, with its gradient running from the dial's top left corner to its right edge at mid
        // height.
        const auto sheenHeight = juce::jmax(0.0f, 0.68f * d - 0.34f * d);
        g.setGradientFill(juce::ColourGradient(juce::Colour(palette::knobSheen),
                                               x0,
                                               y0,
                                               juce::Colour(palette::knobSheenEnd),
                                               x0 + d,
                                               y0 + r,
                                               false));
        g.fillEllipse(x0 + 0.16f * d, y0 + 0.16f * d, 0.68f * d, sheenHeight);
    }

    // Track, ticks and value arc need a positive arc radius; the value arc comes last so it covers
    // the track.
    if (arcRadius > 0.0f)
    {
        juce::Path track;
        track.addCentredArc(cx, cy, arcRadius, arcRadius, 0.0f, sweepStart, sweepStart + sweepLength, true);
        g.setColour(juce::Colour(palette::knobTrack));
        g.strokePath(track, arcStroke);

        g.setColour(juce::Colour(isLarge ? palette::knobTickLarge : palette::knobTickSmall));
        // Eleven ticks at tenths of the sweep, those at the ends and the middle longer and
        // thicker; each starts 0.8 track widths beyond the arc radius, clear of the stroke's half
        // width, and uses sine for x and minus cosine for y to match the clockwise-from-top
        // angles.
        for (int i = 0; i <= 10; ++i)
        {
            const auto major = i == 0 || i == 5 || i == 10;
            const auto tickAngle = sweepStart + static_cast<float>(i) * sweepLength / 10.0f;
            const auto inner = arcRadius + 0.8f * trackWidth;
            const auto outer = inner + (major ? 0.07f : 0.045f) * r;
            const auto sine = std::sin(tickAngle);
            const auto cosine = std::cos(tickAngle);
            g.drawLine(cx + inner * sine,
                       cy - inner * cosine,
                       cx + outer * sine,
                       cy - outer * cosine,
                       major ? 1.0f : 0.7f);
        }

        juce::Path valueArc;
        valueArc.addCentredArc(cx, cy, arcRadius, arcRadius, 0.0f, sweepStart, angle, true);
        g.setColour(valueColour);
        g.strokePath(valueArc, arcStroke);
    }

    const auto haloInset = isLarge ? 13.0f : 10.0f;
    // A translucent ring in the value colour, inset from the dial edge, drawn only while the dial
    // is wider than twice the inset.
    const auto haloSize = juce::jmax(0.0f, d - 2.0f * haloInset);
    if (haloSize > 0.0f)
    {
        g.setColour(valueColour.withAlpha(palette::knobHaloAlpha));
        g.drawEllipse(x0 + haloInset, y0 + haloInset, haloSize, haloSize, isLarge ? 6.0f : 4.0f);
    }

    if (r > 0.0f)
    {
        const auto pointerWidth = isLarge ? 4.0f : 3.0f;
        juce::Path pointer;
        // The pointer is built as a short upright bar from 0.58 r to about 0.24 r above the
        // origin, then rotated by the value angle and moved to the dial centre.
        pointer.addRoundedRectangle(-pointerWidth * 0.5f, -0.58f * r, pointerWidth, 0.58f * 0.58f * r, pointerWidth * 0.5f);
        pointer.applyTransform(juce::AffineTransform::rotation(angle).translated(cx, cy));
        g.setColour(juce::Colour(palette::text));
        g.fillPath(pointer);
    }

    // The cap keeps a fixed size and is drawn after the pointer.
    const auto cap = isLarge ? 18.0f : 13.0f;
    const juce::Rectangle<float> capArea { cx - cap * 0.5f, cy - cap * 0.5f, cap, cap };
    g.setColour(juce::Colour(palette::knobCap));
    g.fillEllipse(capArea);
    g.setColour(valueColour.withAlpha(palette::knobCapOutlineAlpha));
    g.drawEllipse(capArea, 1.0f);

    // A knob narrower than its margins plus 8 has no room for a value box.
    const auto boxWidth = juce::jmin(getValueBoxWidth(), innerWidth - 8.0f);
    if (boxWidth <= 0.0f)
        return;

    // The box takes the bottom 26 or 22 pixels of the inner area, fewer if the inner area is
    // shorter, inset by 1 pixel at top and bottom and centred horizontally.
    const auto boxSpace = juce::jmin(innerHeight, isLarge ? 26.0f : 22.0f);
    const juce::Rectangle<float> box { margin + (innerWidth - boxWidth) * 0.5f,
                                       margin + innerHeight - boxSpace + 1.0f,
                                       boxWidth,
                                       boxSpace - 2.0f };
    drawInsetWell(g, box, 3.0f);

    g.setColour(juce::Colour(palette::text));
    g.setFont(makeFont(getValueFontHeight()));
    // The text is centred in the box rounded to whole pixels; the last argument ends it with an
    // ellipsis when it is still too wide.
    g.drawText(getValueText(),
               juce::Rectangle<int>(juce::roundToInt(box.getX()),
                                    juce::roundToInt(box.getY()),
                                    juce::roundToInt(box.getWidth()),
                                    juce::roundToInt(box.getHeight())),
               juce::Justification::centred,
               true);
}
} // namespace ovk::ui
