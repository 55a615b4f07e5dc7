// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainPanel.h"

#include "engine/ParameterIds.h"
#include "ui/Fonts.h"
#include "ui/PaintHelpers.h"
#include "ui/Palette.h"
#include "ui/ValueLimits.h"

#include <cmath>
#include <iterator>

namespace ovk::ui
{
namespace
{
constexpr juce::uint32 gridColour = 0x4724445e;
// A one-pixel horizontal line is painted every 18 pixels, from y 78 to the bottom of the panel.
constexpr int gridTop = 78;
constexpr int gridStep = 18;
constexpr float sectionCorner = 7.0f;

// The parameters of the transfer curve's handles, in the view's handle order.
constexpr const char* handleParameters[] = { ParameterIds::drive, ParameterIds::character, ParameterIds::tone,
                                             ParameterIds::ceiling };
// The view's handle constants index this table directly, so its length must match the view's
// handle count.
static_assert(std::size(handleParameters) == TransferCurveView::numHandles);

// Only the size is clamped and the position is kept, so a control in a too-small area gets an
// empty rectangle rather than a negative one.
juce::Rectangle<int> nonNegative(int x, int y, int width, int height)
{
    return { x, y, juce::jmax(0, width), juce::jmax(0, height) };
}

// The caption strip is inset 14 on each side and 10 from the top and is at most 18 tall. A section
// 122 wide gives a strip 94 wide.
juce::Rectangle<int> captionArea(juce::Rectangle<int> section)
{
    return nonNegative(section.getX() + 14, section.getY() + 10, section.getWidth() - 28,
                       juce::jmin(18, section.getHeight() - 20));
}
} // namespace

MainPanel::MainPanel(juce::AudioProcessorValueTreeState& parameterState,
                     const dsp::MeterValues* meterValues,
                     const std::vector<FactoryPreset>* factoryPresets,
                     std::function<void(int)> onFactoryPresetSelected,
                     std::function<void()> onUndo,
                     std::function<void()> onRedo,
                     std::function<void()> onInit)
    : apvts(parameterState),
      meters(meterValues),
      header(parameterState, factoryPresets, std::move(onFactoryPresetSelected), std::move(onUndo),
             std::move(onRedo), std::move(onInit)),
      advancedPanel(parameterState)
{
    addAndMakeVisible(header);

    typeLabel.setText("Type", juce::dontSendNotification);
    typeLabel.setJustificationType(juce::Justification::centred);
    typeLabel.setColour(juce::Label::textColourId, juce::Colour(palette::secondaryText));
    typeLabel.setFont(makeFont(10.0f, true));
    addAndMakeVisible(typeLabel);
    addAndMakeVisible(modeSelector);

    // Polling stops while the mode menu is open. The resume check then looks every 180 ms and
    // restarts the 50 ms timer only after the menu has closed.
    modeSelector.onPopup = [this]
    {
        stopTimer();
        scheduleTimerResumeCheck();
    };

    addKnobWithLabel(driveKnob, driveLabel, "Drive", true);
    addKnobWithLabel(characterKnob, characterLabel, "Character", false);
    addKnobWithLabel(toneKnob, toneLabel, "Tone", false);
    addKnobWithLabel(inputKnob, inputLabel, "Input", false);
    addKnobWithLabel(ceilingKnob, ceilingLabel, "Ceiling", false);
    addKnobWithLabel(mixKnob, mixLabel, "Mix", false);
    addKnobWithLabel(outputKnob, outputLabel, "Output", false);

    using Format = OrvaneKnob::ValueFormat;
    driveKnob.setValueFormat(Format::percentOneDecimal);
    characterKnob.setValueFormat(Format::percentWhole);
    toneKnob.setValueFormat(Format::percentWhole);
    ceilingKnob.setValueFormat(Format::decibelsFullScale);
    mixKnob.setValueFormat(Format::percentOneDecimal);
    outputKnob.setValueFormat(Format::decibels);
    // The input knob keeps the plain format: a bare number with two decimals.

    addAndMakeVisible(inputMeter);
    addAndMakeVisible(outputMeter);
    addAndMakeVisible(transferCurve);
    addAndMakeVisible(advancedPanel);

    // Each setter captures its handle index and looks its parameter id up in handleParameters when
    // it is called.
    const auto setterOf = [this](int handle)
    { return [this, handle](float value) { setParameterFromView(handleParameters[handle], value); }; };
    transferCurve.setHandleCallbacks(setterOf(TransferCurveView::driveHandle),
                                     setterOf(TransferCurveView::characterHandle),
                                     setterOf(TransferCurveView::toneHandle),
                                     setterOf(TransferCurveView::ceilingHandle));
    // One drag on a handle is one change gesture, as a knob's is: one undo step, and one
    // gesture for the host to record.
    transferCurve.setDragCallbacks([this](int handle) { setHandleGesture(handle, true); },
                                   [this](int handle) { setHandleGesture(handle, false); });

    using Attachments = juce::AudioProcessorValueTreeState;
    // The attachments are made after every control is added and formatted, and each one picks up
    // its parameter's current value when built.
    modeAttachment = std::make_unique<Attachments::ComboBoxAttachment>(apvts, ParameterIds::mode, modeSelector);
    driveAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::drive, driveKnob);
    characterAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::character, characterKnob);
    toneAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::tone, toneKnob);
    inputAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::input, inputKnob);
    ceilingAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::ceiling, ceilingKnob);
    mixAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::mix, mixKnob);
    outputAttachment = std::make_unique<SliderAttachment>(apvts, ParameterIds::output, outputKnob);

    // Polling starts only once every member it touches has been built.
    startTimer(pollIntervalMs);
}

MainPanel::~MainPanel()
{
    // Both timers are stopped in the body, before any member is destroyed, so no callback can
    // reach a member that has already gone.
    stopTimer();
    resumeCheck.stopTimer();
}

void MainPanel::addKnobWithLabel(juce::Component& knob, juce::Label& label, const juce::String& text, bool primary)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colour(primary ? palette::text : palette::secondaryText));
    // The primary caption uses 15-pixel bold text in the main text colour; the others use 12-pixel
    // plain text in the secondary colour.
    label.setFont(primary ? makeFont(15.0f, true) : makeFont(12.0f, false));
    addAndMakeVisible(label);
    addAndMakeVisible(knob);
}

MainPanelLayout MainPanel::computeLayout() const
{
    const auto width = getWidth();
    const auto height = getHeight();
    MainPanelLayout layout;

    // On the 1100 x 560 plane: the header is 68, content starts at y 84, and the content area is
    // 460 high and 1064 wide from x 18.
    const auto headerHeight = juce::jmin(height, 68);
    layout.header = { 0, 0, width, headerHeight };

    const auto top = headerHeight + 16;
    const auto contentHeight = juce::jmax(0, height - headerHeight - 32);
    const auto contentWidth = juce::jmax(0, width - 36);
    constexpr int left = 18;

    const auto inputWidth = juce::jmin(contentWidth, 122);
    layout.inputSection = { left, top, inputWidth, contentHeight };
    // Every width and gap is capped by the space still left, so none goes negative however small
    // the panel is. On the plane, input and output are 122 wide with output at x 960, leaving 792
    // for the middle from x 154.
    const auto inputGap = juce::jmin(contentWidth - inputWidth, 14);

    const auto outputWidth = juce::jmin(contentWidth - inputWidth - inputGap, 122);
    layout.outputSection = { left + contentWidth - outputWidth, top, outputWidth, contentHeight };

    const auto middleX = left + inputWidth + inputGap;
    const auto middleSpace = contentWidth - inputWidth - inputGap - outputWidth;
    const auto middleWidth = middleSpace - juce::jmin(middleSpace, 14);

    // The top row is 304 high, or the content height less 164 when that is larger, but never more
    // than the content. On the plane, 460 gives 304, leaving 156 below.
    const auto topRowHeight = juce::jmin(contentHeight, juce::jmax(304, contentHeight - 164));

    // The drive section is a third of the middle width, held between 300 and 344. On the plane,
    // 792 / 3 = 264, which is raised to 300.
    const auto driveWidth = juce::jmin(middleWidth, juce::jlimit(300, 344, middleWidth / 3));
    layout.driveSection = { middleX, top, driveWidth, topRowHeight };

    auto rest = middleWidth - driveWidth;
    const auto driveGap = juce::jmin(rest, 14);
    rest -= driveGap;
    const auto transferX = middleX + driveWidth + driveGap;

    // The advanced panel is a quarter of what is left, held between 132 and 158, and sits at the
    // right. On the plane, 478 / 4 = 119, which gives 132 at x 814; the transfer section gets 332
    // at x 468.
    const auto advancedWidth = juce::jmin(rest, juce::jlimit(132, 158, rest / 4));
    layout.advancedArea = { transferX + rest - advancedWidth, top, advancedWidth, topRowHeight };

    const auto transferSpace = rest - advancedWidth;
    layout.transferSection = { transferX, top, transferSpace - juce::jmin(transferSpace, 14), topRowHeight };

    const auto bottomSpace = contentHeight - topRowHeight;
    const auto rowGap = juce::jmin(bottomSpace, 12);
    // The shape row is at most 152 high. On the plane: 156 - 12 = 144, at y 400.
    layout.shapeSection = { middleX, top + topRowHeight + rowGap, middleWidth, juce::jmin(bottomSpace - rowGap, 152) };

    return layout;
}

void MainPanel::resized()
{
    const auto layout = computeLayout();

    header.setBounds(layout.header);

    const auto placeMeter = [](MeterView& meter, juce::Rectangle<int> section)
    {
        // The meter is inset 10 at each side and 38 at top and bottom. An input section of 122 x
        // 460 gives a meter of 102 x 384.
        meter.setBounds(nonNegative(section.getX() + 10, section.getY() + 38, section.getWidth() - 20,
                                    section.getHeight() - 76));
    };
    placeMeter(inputMeter, layout.inputSection);
    placeMeter(outputMeter, layout.outputSection);

    const auto& drive = layout.driveSection;
    const auto driveInner = nonNegative(drive.getX() + 18, drive.getY() + 28, drive.getWidth() - 36,
                                        drive.getHeight() - 56);
    const auto driveLabelHeight = juce::jmin(20, driveInner.getHeight());
    driveLabel.setBounds(driveInner.withHeight(driveLabelHeight));
    driveKnob.setBounds(driveInner.withTrimmedTop(driveLabelHeight));

    const auto& transfer = layout.transferSection;
    transferCurve.setBounds(nonNegative(transfer.getX() + 14, transfer.getY() + 36, transfer.getWidth() - 28,
                                        transfer.getHeight() - 72));

    const auto& shape = layout.shapeSection;
    // Seven equal cells share at most 900 pixels, centred in the row. On the plane: 756 wide from
    // x 172, each cell 108, with 96 of height under an 18-pixel caption.
    const auto rowWidth = shape.getWidth() - 36;
    const auto usedWidth = juce::jmin(rowWidth, 900);
    const auto rowX = shape.getX() + 18 + (rowWidth - usedWidth) / 2;
    const auto cellWidth = usedWidth / 7;
    const auto innerHeight = shape.getHeight() - 48;
    const auto labelHeight = juce::jmin(18, innerHeight);
    const auto labelY = shape.getY() + 24;

    struct Cell
    {
        juce::Label& label;
        juce::Component& control;
    };
    const Cell cells[] = { { inputLabel, inputKnob },     { typeLabel, modeSelector },  { characterLabel, characterKnob },
                           { toneLabel, toneKnob },       { ceilingLabel, ceilingKnob }, { mixLabel, mixKnob },
                           { outputLabel, outputKnob } };

    for (int i = 0; i < 7; ++i)
    {
        const auto x = rowX + i * cellWidth;
        const auto& cell = cells[i];
        cell.label.setBounds(nonNegative(x + 6, labelY, cellWidth - 12, labelHeight));

        // The mode selector gets a combo-box slot rather than the knob's full height: 1 below the
        // caption and at most 30 tall.
        if (&cell.control == &modeSelector)
            modeSelector.setBounds(nonNegative(x + 6, labelY + 1 + labelHeight, cellWidth - 12,
                                               juce::jmin(32, innerHeight - labelHeight) - 2));
        else
            cell.control.setBounds(nonNegative(x + 6, labelY + labelHeight, cellWidth - 12, innerHeight - labelHeight));
    }

    advancedPanel.setBounds(layout.advancedArea);
}

void MainPanel::paint(juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.setGradientFill(juce::ColourGradient(juce::Colour(palette::panelTop), 0.0f, 0.0f, juce::Colour(palette::panelBottom),
                                           0.0f, static_cast<float>(height), false));
    g.fillAll();

    g.setColour(juce::Colour(gridColour));
    // The grid is drawn over the gradient and under the section panels.
    for (int y = gridTop; y < height; y += gridStep)
        g.fillRect(0, y, width, 1);

    const auto layout = computeLayout();
    const std::pair<juce::Rectangle<int>, const char*> sections[] = {
        { layout.inputSection, "INPUT" },        { layout.outputSection, "OUTPUT" }, { layout.driveSection, "DRIVE CORE" },
        { layout.transferSection, "TRANSFER" }, { layout.shapeSection, "SHAPE" },
    };

    for (const auto& [section, caption] : sections)
        drawRaisedPanel(g, section.toFloat(), sectionCorner);

    // Captions are drawn in a second pass, after all the panels.
    for (const auto& [section, caption] : sections)
        drawSectionCaption(g, caption, captionArea(section));

    g.setColour(juce::Colour(palette::deepOutline));
    // Drawn last, so the outline sits over everything painted before it.
    g.drawRect(0, 0, width, height, 1);
}

void MainPanel::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

float MainPanel::getParameterValue(const char* parameterId) const
{
    const auto* raw = apvts.getRawParameterValue(parameterId);
    // An id the state does not know yields a null pointer here, and that reads as 0.
    return raw != nullptr ? raw->load(std::memory_order_relaxed) : 0.0f;
}

float MainPanel::levelToMeterFraction(float linearLevel)
{
    // NaN would survive max() and the clamp below and reach the meter.
    if (std::isnan(linearLevel))
        return 0.0f;

    // The floor keeps log10 finite for zero and negative input. The -100 floor and the clamp then
    // map dB onto 0..1 over -60..+20. For example, 1.0 gives 0 dB and 60 / 80 = 0.75, 0.1 gives
    // -20 dB and 0.5, and 0 gives 0.
    const auto level = juce::jmax(linearLevel, 0.000001f);
    const auto decibels = juce::jmax(-100.0f, 20.0f * std::log10(level));
    return juce::jlimit(0.0f, 1.0f, (decibels + 60.0f) / 80.0f);
}

void MainPanel::setParameterFromView(const char* parameterId, float plainValue)
{
    auto* parameter = apvts.getParameter(parameterId);

    // A drag always yields a finite value; anything else has no place in a parameter.
    if (parameter == nullptr || ! std::isfinite(plainValue))
        return;

    // Within the drag's gesture, which the view's drag callbacks begin and end.
    const auto& range = parameter->getNormalisableRange();
    // setValueNotifyingHost takes a 0..1 value, so the plain value is first snapped to a legal
    // value of the parameter's range and then normalised.
    parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(plainValue)));
}

void MainPanel::setHandleGesture(int handle, bool starting)
{
    // The view also ends a drag from its destructor, while this panel is being destroyed:
    // nothing here but the parameter state is used, and the processor owns that.
    if (handle < 0 || handle >= TransferCurveView::numHandles)
        return;

    // An id the state does not know is ignored, so no gesture is begun or ended for it.
    if (auto* parameter = apvts.getParameter(handleParameters[handle]))
    {
        if (starting)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
}

void MainPanel::timerCallback()
{
    // Without meter values, both meters keep the level they last had.
    if (meters != nullptr)
    {
        inputMeter.setLevel(levelToMeterFraction(meters->inputPeak.load(std::memory_order_relaxed)));
        outputMeter.setLevel(levelToMeterFraction(meters->outputPeak.load(std::memory_order_relaxed)));
    }

    // Each value is the parameter's plain value, read atomically; an unknown id gives 0.
    const auto ceiling = getParameterValue(ParameterIds::ceiling);
    const auto bias = getParameterValue(ParameterIds::bias);
    const auto tone = getParameterValue(ParameterIds::tone);
    const auto character = getParameterValue(ParameterIds::character);
    const auto drive = getParameterValue(ParameterIds::drive);
    const auto modeValue = getParameterValue(ParameterIds::mode);

    // A raw value that is not finite would make the conversion to int undefined.
    auto modeLower = 0.0f;
    auto modeUpper = 4.0f;
    // The mode's own range replaces the fallback of 0 to 4 when the parameter exists.
    if (auto* modeParameter = apvts.getParameter(ParameterIds::mode))
    {
        const auto& range = modeParameter->getNormalisableRange();
        modeLower = range.start;
        modeUpper = range.end;
    }
    // The cast truncates toward zero, so a value of 2.7 gives mode 2.
    const auto mode = static_cast<int>(limitToRange(modeValue, modeLower, modeUpper));

    transferCurve.setState(mode, drive, character, tone, bias, ceiling);
}

void MainPanel::scheduleTimerResumeCheck()
{
    // Starting a running timer restarts its interval, so repeated popups leave only one check
    // pending.
    resumeCheck.startTimer(resumeCheckIntervalMs);
}

void MainPanel::ResumeCheck::timerCallback()
{
    // The check is one-shot: it stops first, then either waits another 180 ms or resumes polling.
    // Polling therefore restarts at most about 180 ms after the menu closes.
    stopTimer();

    if (panel.modeSelector.isPopupActive())
        panel.scheduleTimerResumeCheck();
    else
        panel.startTimer(pollIntervalMs);
}
} // namespace ovk::ui
