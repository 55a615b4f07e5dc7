// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MeterView.h"

#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"

#include <cmath>

namespace ovk::ui
{
namespace
{
// Each setLevel call moves the displayed level a share of the way to the target: 42 % when it
// rises, 13 % when it falls. From 0 toward 1, this gives 0.42 and then about 0.66, so a peak shows
// quickly and decays slowly.
constexpr float riseCoefficient = 0.42f;
constexpr float fallCoefficient = 0.13f;
// Within 0.002 of the target, the level lands on it exactly instead of creeping toward it. A
// repaint happens only when the level moved more than 0.001.
constexpr float snapDistance = 0.002f;
constexpr float repaintDistance = 0.001f;

// Scale marks in dB, placed with the same -60..+20 mapping that levelToMeterFraction uses.
constexpr int scaleLevels[] = { 20, 10, 0, -6, -12, -24, -40 };
} // namespace

MeterView::MeterView(juce::String captionText)
    : caption(std::move(captionText))
{
}

void MeterView::setLevel(float fraction)
{
    // One bad value must not stick: a NaN would never compare away again.
    const auto target = std::isfinite(fraction) ? juce::jlimit(0.0f, 1.0f, fraction) : 0.0f;
    const auto old = displayLevel;
    auto next = old + (target - old) * (target > old ? riseCoefficient : fallCoefficient);

    if (std::abs(target - next) < snapDistance)
        next = target;

    displayLevel = next;

    if (std::abs(old - next) > repaintDistance)
        repaint();
}

void MeterView::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const auto innerWidth = juce::jmax(0.0f, width - 18.0f);
    const auto innerHeight = juce::jmax(0.0f, height - 24.0f);
    // Up to 24 pixels under the bar are kept for the caption.
    const auto barHeight = innerHeight - juce::jmin(innerHeight, 24.0f);
    // The scale column appears only when the inner width exceeds 64 pixels, and then takes up to
    // 32 pixels at the right.
    const auto scaleWidth = innerWidth > 64.0f ? juce::jmin(innerWidth, 32.0f) : 0.0f;
    const auto scaleX = 9.0f + innerWidth - scaleWidth;
    const auto barWidth = juce::jmin(innerWidth - scaleWidth, 38.0f);
    const auto barX = 9.0f + (innerWidth - scaleWidth - barWidth) * 0.5f;
    const auto top = 12.0f;
    // Maps dB to y: -60 at the bar's bottom, +20 at its top and 0 dB three quarters up. With a bar
    // 200 high, 0 dB lands at y 12 + 200 - 150 = 62.
    const auto levelY = [&](float dB) { return top + barHeight - juce::jlimit(0.0f, 1.0f, (dB + 60.0f) / 80.0f) * barHeight; };

    drawInsetWell(g, { 0.0f, 0.0f, width, height }, 5.0f);

    g.setColour(juce::Colour(palette::well));
    fillRounded(g, { barX, top, barWidth, barHeight }, 3.0f);

    for (const auto level : scaleLevels)
    {
        const auto isZero = level == 0;
        const auto y = levelY(static_cast<float>(level));

        if (barWidth > 0.0f)
        {
            g.setColour(isZero ? juce::Colour(palette::orange).withAlpha(0.85f)
                               : juce::Colour(palette::outline).withAlpha(0.36f));
            // The mark is truncated to a whole pixel row so it stays a crisp line.
            g.fillRect(juce::Rectangle<float>(barX, std::trunc(y), barWidth, 1.0f));
        }

        if (scaleWidth > 0.0f && barHeight > 0.0f)
        {
            g.setColour(isZero ? juce::Colour(palette::orange).withAlpha(0.95f)
                               : juce::Colour(palette::secondaryText).withAlpha(0.72f));
            g.setFont(isZero ? makeFont(9.0f, true) : makeFont(8.0f));
            g.drawText((level > 0 ? "+" : "") + juce::String(level),
                       juce::Rectangle<int>(juce::roundToInt(scaleX),
                                            juce::roundToInt(y - 7.0f),
                                            juce::roundToInt(scaleWidth),
                                            14),
                       juce::Justification::centredLeft,
                       true);
        }
    }

    const auto fillX = barX + 2.0f;
    const auto fillWidth = juce::jmax(0.0f, barWidth - 4.0f);
    const auto fillSpace = juce::jmax(0.0f, barHeight - 4.0f);
    // The fill is inset 2 pixels inside the bar on each side, and its height is capped at that
    // inner space.
    const auto fillHeight = juce::jmin(fillSpace, fillSpace * displayLevel);

    // The gradient spans the whole bar, so each colour stands for a level: green below
    // 0 dB, orange at it, red from +10 dB.
    juce::ColourGradient levelColours { juce::Colour(palette::green), fillX, top + barHeight,
                                        juce::Colour(palette::red),   fillX, top,
                                        false };
    // 0.75 and 0.875 are (dB + 60) / 80 for 0 and +10 dB, so the colour stops line up with those
    // scale marks.
    levelColours.addColour(0.75, juce::Colour(palette::orange));
    levelColours.addColour(0.875, juce::Colour(palette::red));
    g.setGradientFill(levelColours);
    // The fill grows upward from the bar's bottom, with its top at top + 2 + fillSpace -
    // fillHeight.
    fillRounded(g, { fillX, top + 2.0f + fillSpace - fillHeight, fillWidth, fillHeight }, 2.0f);

    g.setColour(juce::Colour(palette::secondaryText));
    g.setFont(makeFont(10.0f, true));
    // The caption is centred at the bottom, in the strip kept below the bar.
    g.drawText(caption.toUpperCase(),
               juce::Rectangle<float>(3.0f, 3.0f, juce::jmax(0.0f, width - 6.0f), juce::jmax(0.0f, height - 6.0f)),
               juce::Justification::centredBottom,
               true);
}
} // namespace ovk::ui
