// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TransferCurveView.h"

#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/ValueLimits.h"

#include <cmath>
#include <utility>

namespace ovk::ui
{
namespace
{
// The test in setState is written as not-less-than, so a NaN difference would count as a change
// and repaint.
constexpr float stateThreshold = 0.0005f;
// The curve is sampled at 128 inputs evenly from -1.2 to 1.2, one step being 2.4 / 127.
constexpr int curvePoints = 128;
// The chip's well draws its outline and rim in its outermost two pixels.
constexpr int chipTextInset = 2;

// mouseDrag uses the distance as start y minus current y, so dragging up raises the value by step
// per pixel.
struct HandleRule
{
    float step; // per pixel of vertical drag
    float minimum;
    float maximum;
};

// 200 pixels span drive and character, 1.5 of tone's 2 and 10 dB of the ceiling.
constexpr HandleRule handleRules[TransferCurveView::numHandles] = {
    { 0.005f, 0.0f, 1.0f },
    { 0.005f, 0.0f, 1.0f },
    { 0.0075f, -1.0f, 1.0f },
    { 0.05f, -12.0f, 0.0f },
};

bool isHandle(int handle)
{
    return handle >= 0 && handle < TransferCurveView::numHandles;
}

// An empty or reversed range gives 0. Example: tone -0.5 in -1..1 gives (0.5 / 2) * 100 = 25.
float percentOfRange(float value, float minimum, float maximum)
{
    if (! (maximum > minimum))
        return 0.0f;

    const auto limited = limitToRange(value, minimum, maximum);
    return juce::jlimit(0.0f, 100.0f, (limited - minimum) / (maximum - minimum) * 100.0f);
}

struct ViewLayout
{
    juce::Rectangle<float> well;
    juce::Rectangle<float> header;
    juce::Rectangle<float> plot;
    std::array<juce::Rectangle<float>, TransferCurveView::numHandles> chips;
};

// Example for 400 x 240: the well is 398 x 238 and the inner area is 374 x 218 at (13, 11). The
// header is 22 high, the plot starts at y 37 and is 154 high, and the chips start at y 199 and are
// 26 high. Each of the four 93.5-wide slots holds a chip 85.5 wide, the first at x 17.
ViewLayout computeLayout(float width, float height)
{
    ViewLayout layout;
    layout.well = { 1.0f, 1.0f, juce::jmax(0.0f, width - 2.0f), juce::jmax(0.0f, height - 2.0f) };

    const auto innerX = 13.0f;
    const auto innerY = 11.0f;
    const auto innerWidth = juce::jmax(0.0f, layout.well.getWidth() - 24.0f);
    const auto innerHeight = juce::jmax(0.0f, layout.well.getHeight() - 20.0f);
    const auto headerHeight = juce::jmin(innerHeight, 22.0f);
    // When the view is short, the header takes height first and the chip strip next, while the
    // plot shrinks and jmax holds it at 0.
    const auto chipStrip = juce::jmin(innerHeight - headerHeight, 34.0f);

    layout.header = { innerX, innerY, innerWidth, headerHeight };
    layout.plot = { innerX,
                    innerY + headerHeight + 4.0f,
                    innerWidth,
                    juce::jmax(0.0f, innerHeight - headerHeight - chipStrip - 8.0f) };

    const auto chipY = innerY + innerHeight - chipStrip + 4.0f;
    const auto chipHeight = juce::jmax(0.0f, chipStrip - 8.0f);
    const auto slot = innerWidth / 4.0f;

    for (int i = 0; i < TransferCurveView::numHandles; ++i)
        layout.chips[static_cast<size_t>(i)] = { innerX + static_cast<float>(i) * slot + 4.0f,
                                                 chipY,
                                                 juce::jmax(0.0f, slot - 8.0f),
                                                 chipHeight };

    return layout;
}

// Position and size are rounded each on its own rather than by edges, so a right edge can land one
// pixel away from the rounded float edge.
juce::Rectangle<int> roundedRectangle(juce::Rectangle<float> r)
{
    return { juce::roundToInt(r.getX()),
             juce::roundToInt(r.getY()),
             juce::roundToInt(r.getWidth()),
             juce::roundToInt(r.getHeight()) };
}
} // namespace

// Example: drive 0.2534 in 0..1 gives "25.3".
juce::String formatPercentOneDecimal(float value, float minimum, float maximum)
{
    return juce::String(static_cast<double>(percentOfRange(value, minimum, maximum)), 1);
}

juce::String formatPercentWhole(float value, float minimum, float maximum)
{
    // Tone is shown as a position in -1..1, so a centred tone of 0 reads "50", and -1 reads "0".
    return juce::String(juce::roundToInt(percentOfRange(value, minimum, maximum)));
}

juce::String formatCeilingText(float value)
{
    // Example: -0.3 gives "-0.30 dBFS".
    return juce::String(static_cast<double>(value), 2) + " dBFS";
}

TransferCurveView::TransferCurveView() = default;

TransferCurveView::~TransferCurveView()
{
    // A drag still under way gets its dragEnded call here, so whatever the callback uses must
    // still be alive while this view is destroyed.
    endDrag();
}

void TransferCurveView::setState(int newMode,
                                 float newDrive,
                                 float newCharacter,
                                 float newTone,
                                 float newBias,
                                 float newCeilingDb)
{
    // Kept within the parameters' ranges, so the curve, the chips and a drag's start
    // value never see a value a parameter cannot hold.
    const float incoming[] = { limitToRange(newDrive, 0.0f, 1.0f),
                               limitToRange(newCharacter, 0.0f, 1.0f),
                               limitToRange(newTone, -1.0f, 1.0f),
                               limitToRange(newBias, -1.0f, 1.0f),
                               limitToRange(newCeilingDb, -12.0f, 0.0f) };
    const float stored[] = { drive, character, tone, bias, ceilingDb };

    // A change of mode alone is enough, even when every value lies within the threshold.
    auto changed = newMode != mode;
    for (size_t i = 0; i < std::size(incoming); ++i)
        changed = changed || ! (std::abs(incoming[i] - stored[i]) < stateThreshold);

    if (! changed)
        return;

    mode = newMode;
    drive = incoming[0];
    character = incoming[1];
    tone = incoming[2];
    bias = incoming[3];
    ceilingDb = incoming[4];
    repaint();
}

void TransferCurveView::setHandleCallbacks(std::function<void(float)> onDrive,
                                           std::function<void(float)> onCharacter,
                                           std::function<void(float)> onTone,
                                           std::function<void(float)> onCeiling)
{
    handleCallbacks[driveHandle] = std::move(onDrive);
    handleCallbacks[characterHandle] = std::move(onCharacter);
    handleCallbacks[toneHandle] = std::move(onTone);
    handleCallbacks[ceilingHandle] = std::move(onCeiling);
}

void TransferCurveView::setDragCallbacks(std::function<void(int)> onDragStarted, std::function<void(int)> onDragEnded)
{
    dragStarted = std::move(onDragStarted);
    dragEnded = std::move(onDragEnded);
}

// Every index outside 1..4, including 0 and negatives, falls to "Steel Clip", matching the default
// branch of evaluateDisplayCurve.
juce::String TransferCurveView::getModeName(int modeIndex)
{
    switch (modeIndex)
    {
        case 1: return "Orvane Lift";
        case 2: return "Club Heat";
        case 3: return "Bass Forge";
        case 4: return "Tape Alloy";
        default: return "Steel Clip";
    }
}

float TransferCurveView::evaluateDisplayCurve(float x) const
{
    // k runs from 1 to 9. Because setState keeps bias in -1..1, b stays in -0.2..0.2.
    const auto k = 1.0f + 8.0f * juce::jlimit(0.0f, 1.0f, drive);
    const auto c = juce::jlimit(0.0f, 1.0f, character);
    const auto tn = juce::jlimit(-1.0f, 1.0f, tone);
    const auto b = juce::jlimit(-0.3f, 0.3f, 0.2f * bias);

    // Tone bends the curve and keeps the sign of x.
    const auto xt = x + 0.08f * tn * std::abs(x) * x;

    float g = 0.0f;
    switch (mode)
    {
        case 1:
            g = 0.72f * std::atan((xt + b) * 0.8f * k);
            break;
        case 2:
            // Subtracting tanh(k * b) puts the output at 0 for an input of 0, whatever the bias;
            // mode 1 has no such term, so bias shifts its curve off the origin.
            g = std::tanh((xt + b) * k) - std::tanh(k * b);
            break;
        case 3:
            // This mode uses neither bias nor drive beyond k, and blends between 0.25 and 0.6 of
            // the way toward the atan shape as character goes from 0 to 1.
            g = xt + (0.65f * std::atan(k * xt) - xt) * (0.35f * c + 0.25f);
            break;
        case 4:
            g = xt + (std::tanh((xt + b) * (1.0f + 4.0f * drive)) - xt) * (0.35f * c + 0.4f);
            break;
        default:
            // Dividing by 1 to 1.5 lowers the peak as drive rises. Example: at drive 1, tanh(9x)
            // nears 1 and the curve tops out near 0.667.
            g = juce::jlimit(-1.0f, 1.0f, std::tanh(k * xt)) / (1.0f + 0.5f * drive);
            break;
    }

    return clampToCeiling(g);
}

float TransferCurveView::clampToCeiling(float x) const
{
    // Example: a ceiling of -6 dB gives a limit of 10^(-0.3), about 0.501, so the curve is clipped
    // at about ±0.501; a ceiling of 0 dB gives ±1.
    const auto limit = std::pow(10.0f, juce::jlimit(-12.0f, 0.0f, ceilingDb) / 20.0f);
    return juce::jlimit(-limit, limit, x);
}

// The test is half-open on the right and bottom edges. Before the first paint every area is empty,
// so this returns -1.
int TransferCurveView::hitTestHandle(juce::Point<float> position) const
{
    for (int i = 0; i < numHandles; ++i)
    {
        const auto& area = handleAreas[static_cast<size_t>(i)];
        if (position.x >= area.getX() && position.x < area.getX() + area.getWidth()
            && position.y >= area.getY() && position.y < area.getY() + area.getHeight())
            return i;
    }

    return -1;
}

// A value for a non-handle index passes through unchanged.
float TransferCurveView::clampHandleValue(int handle, float value)
{
    if (! isHandle(handle))
        return value;

    const auto& rule = handleRules[handle];
    return limitToRange(value, rule.minimum, rule.maximum);
}

void TransferCurveView::sendHandleValue(float value)
{
    // Nothing is sent when no drag is under way or the handle has no callback.
    if (isHandle(draggedHandle))
        if (auto& callback = handleCallbacks[static_cast<size_t>(draggedHandle)])
            callback(value);
}

// Pressing outside every chip stores 0 as the start value, and mouseDrag then ignores the drag
// because no handle is held.
float TransferCurveView::getHandleValue(int handle) const
{
    switch (handle)
    {
        case driveHandle: return drive;
        case characterHandle: return character;
        case toneHandle: return tone;
        case ceilingHandle: return ceilingDb;
        default: return 0.0f;
    }
}

juce::String TransferCurveView::getHandleText(int handle) const
{
    switch (handle)
    {
        case driveHandle: return "DRV " + formatPercentOneDecimal(drive, 0.0f, 1.0f);
        case characterHandle: return "CHR " + formatPercentWhole(character, 0.0f, 1.0f);
        case toneHandle: return "TONE " + formatPercentWhole(tone, -1.0f, 1.0f);
        case ceilingHandle: return "CEIL " + formatCeilingText(ceilingDb);
        default: return {};
    }
}

void TransferCurveView::mouseMove(const juce::MouseEvent& e)
{
    const auto hit = hitTestHandle(e.position);
    if (hit == hoveredHandle)
        return;

    hoveredHandle = hit;
    setMouseCursor(hit == -1 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void TransferCurveView::endDrag()
{
    // draggedHandle is cleared before dragEnded runs, so a call back into the view from that
    // callback finds no drag and cannot end it a second time.
    const auto handle = std::exchange(draggedHandle, -1);

    if (isHandle(handle) && dragEnded)
        dragEnded(handle);
}

void TransferCurveView::mouseExit(const juce::MouseEvent&)
{
    // Once the pointer leaves, no handle is held, so further drag events send nothing until the
    // next press on a chip.
    endDrag();
    hoveredHandle = -1;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void TransferCurveView::mouseDown(const juce::MouseEvent& e)
{
    // Should a press come without the release of the one before, that drag ends first.
    endDrag();

    // A press outside every chip stores -1 as both the dragged and the hovered handle, so no
    // highlight is drawn.
    const auto hit = hitTestHandle(e.position);
    draggedHandle = hit;
    hoveredHandle = hit;
    dragStartY = e.y;
    dragStartValue = getHandleValue(hit);

    if (hit != -1)
    {
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);

        if (dragStarted)
            dragStarted(hit);
    }

    repaint();
}

void TransferCurveView::mouseDrag(const juce::MouseEvent& e)
{
    if (! isHandle(draggedHandle))
        return;

    // Always from the mouse-down value and the whole distance, so dropped or coalesced
    // events cannot make the value drift.
    const auto distance = static_cast<float>(dragStartY - e.y);
    // Example: a ceiling starting at -3 dB and dragged up 40 pixels becomes -3 + 40 * 0.05 = -1.
    // Dragged up 100 pixels it would reach 2, which clampHandleValue limits to 0.
    const auto value = dragStartValue + distance * handleRules[draggedHandle].step;
    sendHandleValue(clampHandleValue(draggedHandle, value));
}

void TransferCurveView::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void TransferCurveView::drawGrid(juce::Graphics& g, juce::Rectangle<float> plot)
{
    // Line positions are truncated to whole pixels, so each 1-pixel line covers one pixel row or
    // column instead of blending over two.
    const auto x = plot.getX();
    const auto y = plot.getY();
    const auto w = plot.getWidth();
    const auto h = plot.getHeight();

    g.setColour(juce::Colour(palette::gridLine));
    for (int i = 1; i <= 3; ++i)
    {
        const auto quarter = static_cast<float>(i) / 4.0f;
        if (h > 0.0f)
            g.fillRect(juce::Rectangle<float>(std::trunc(x + w * quarter), y, 1.0f, h));
        if (w > 0.0f)
            g.fillRect(juce::Rectangle<float>(x, std::trunc(y + h * quarter), w, 1.0f));
    }

    // The centre lines fall where the middle quarter lines already lie and are drawn over them in
    // the brighter colour.
    g.setColour(juce::Colour(palette::gridCentreLine));
    if (w > 0.0f)
        g.fillRect(juce::Rectangle<float>(x, std::trunc(y + h / 2.0f), w, 1.0f));
    if (h > 0.0f)
        g.fillRect(juce::Rectangle<float>(std::trunc(x + w / 2.0f), y, 1.0f, h));
}

void TransferCurveView::paint(juce::Graphics& g)
{
    const auto layout = computeLayout(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    const auto& plot = layout.plot;

    drawInsetWell(g, layout.well, 6.0f);
    drawGrid(g, plot);

    juce::Path curve;
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto u = static_cast<float>(i) / static_cast<float>(curvePoints - 1);
        const auto y = evaluateDisplayCurve(2.4f * u - 1.2f);
        // Inputs -1.2..1.2 span the whole plot width. One unit of output is 0.44 of the plot
        // height, so an output of ±1 sits 6% of the height from the top or bottom edge.
        const juce::Point<float> point { plot.getX() + plot.getWidth() * u,
                                         plot.getY() + plot.getHeight() / 2.0f - plot.getHeight() * y * 0.44f };
        if (i == 0)
            curve.startNewSubPath(point);
        else
            curve.lineTo(point);
    }

    // The wide translucent stroke goes first, so the narrow green stroke lies on top of it as a
    // glow.
    g.setColour(juce::Colour(palette::curveGlow));
    g.strokePath(curve, juce::PathStrokeType(5.0f));
    g.setColour(juce::Colour(palette::green));
    g.strokePath(curve, juce::PathStrokeType(2.0f));

    const auto headerArea = roundedRectangle(layout.header);
    g.setColour(juce::Colour(palette::secondaryText));
    g.setFont(12.0f);
    g.drawText("TRANSFER", headerArea, juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(palette::accent));
    g.drawText(getModeName(mode), headerArea, juce::Justification::centredRight, true);

    for (int i = 0; i < numHandles; ++i)
    {
        const auto chip = layout.chips[static_cast<size_t>(i)];
        // Hit testing uses these areas, so after a resize it goes by the previous layout until the
        // next paint stores the new chip positions.
        handleAreas[static_cast<size_t>(i)] = chip;
        drawInsetWell(g, chip, 4.0f);

        auto textColour = juce::Colour(palette::secondaryText);
        // A dragged chip gets the stronger fill and outline; a chip that is only hovered gets the
        // weaker ones.
        if (i == draggedHandle || i == hoveredHandle)
        {
            const auto dragged = i == draggedHandle;
            g.setColour(juce::Colour(palette::blue).withAlpha(dragged ? 0.28f : 0.16f));
            fillRounded(g, reducedBy(chip, 1.0f), 4.0f);
            g.setColour(juce::Colour(palette::accent).withAlpha(dragged ? 0.85f : 0.45f));
            g.drawRoundedRectangle(reducedBy(chip, 0.5f), 4.0f, 1.0f);
            textColour = juce::Colour(palette::text);
        }

        g.setColour(textColour);
        g.setFont(makeCondensedBoldFont(10.0f));
        // A text too wide for the chip is squeezed to fit inside the well's outline and rim.
        drawSqueezedText(g,
                         getHandleText(i),
                         roundedRectangle(chip).reduced(chipTextInset, 0),
                         juce::Justification::centred);
    }
}
} // namespace ovk::ui
