// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "UiTestSupport.h"
#include "support/MessageLoopWait.h"
#include "support/ParameterEvents.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using ovk::test::MainPanelParts;
using ovk::test::ProcessorWithEditor;
using ovk::test::setPlainValue;
using ovk::ui::MainPanel;
using Rect = juce::Rectangle<int>;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

struct PanelFixture : testing::Test
{
    ProcessorWithEditor fixture;
    MainPanel& panel = fixture.panel();
    MainPanelParts parts { panel };
    juce::AudioProcessorValueTreeState& apvts = fixture.processor.apvts;

    void SetUp() override { ASSERT_TRUE(parts.complete()); }

    // What the panel's tick reads, written the way the audio thread's host would leave it.
    void setRaw(const char* id, float value) { apvts.getRawParameterValue(id)->store(value); }
};

struct LayoutCase
{
    int width, height;
    Rect header, inputSection, outputSection, driveSection, transferSection, shapeSection, advancedArea;
};

TEST(MainPanelLayout, SectionsForSeveralPanelSizes)
{
    const LayoutCase cases[] = {
        { 1100, 560,
          { 0, 0, 1100, 68 }, { 18, 84, 122, 460 }, { 960, 84, 122, 460 }, { 154, 84, 300, 304 },
          { 468, 84, 332, 304 }, { 154, 400, 792, 144 }, { 814, 84, 132, 304 } },
        // Too narrow for the minimum drive width: drive takes the whole middle column.
        { 600, 560,
          { 0, 0, 600, 68 }, { 18, 84, 122, 460 }, { 460, 84, 122, 460 }, { 154, 84, 292, 304 },
          { 446, 84, 0, 304 }, { 154, 400, 292, 144 }, { 446, 84, 0, 304 } },
        // Wide enough for the widest drive and advanced columns.
        { 1600, 560,
          { 0, 0, 1600, 68 }, { 18, 84, 122, 460 }, { 1460, 84, 122, 460 }, { 154, 84, 344, 304 },
          { 512, 84, 762, 304 }, { 154, 400, 1292, 144 }, { 1288, 84, 158, 304 } },
        // Taller: the top row grows, the shape row keeps its 152 at most.
        { 1100, 800,
          { 0, 0, 1100, 68 }, { 18, 84, 122, 700 }, { 960, 84, 122, 700 }, { 154, 84, 300, 536 },
          { 468, 84, 332, 536 }, { 154, 632, 792, 152 }, { 814, 84, 132, 536 } },
        // Nothing left: every size is 0, none negative.
        { 0, 0,
          { 0, 0, 0, 0 }, { 18, 16, 0, 0 }, { 18, 16, 0, 0 }, { 18, 16, 0, 0 },
          { 18, 16, 0, 0 }, { 18, 16, 0, 0 }, { 18, 16, 0, 0 } },
    };

    ProcessorWithEditor fixture;
    auto& panel = fixture.panel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        panel.setSize(c.width, c.height);
        const auto layout = panel.computeLayout();
        EXPECT_EQ(layout.header, c.header);
        EXPECT_EQ(layout.inputSection, c.inputSection);
        EXPECT_EQ(layout.outputSection, c.outputSection);
        EXPECT_EQ(layout.driveSection, c.driveSection);
        EXPECT_EQ(layout.transferSection, c.transferSection);
        EXPECT_EQ(layout.shapeSection, c.shapeSection);
        EXPECT_EQ(layout.advancedArea, c.advancedArea);
    }
}

struct ChildBounds
{
    const char* name;
    juce::Component* child;
    Rect expected;
};

void expectBounds(const std::vector<ChildBounds>& table)
{
    for (const auto& row : table)
    {
        ASSERT_NE(row.child, nullptr) << row.name;
        EXPECT_EQ(row.child->getBounds(), row.expected) << row.name;
    }
}

TEST_F(PanelFixture, ChildBoundsOnTheDesignPlane)
{
    expectBounds({
        { "header", parts.header, { 0, 0, 1100, 68 } },
        { "input meter", parts.inputMeter, { 28, 122, 102, 384 } },
        { "output meter", parts.outputMeter, { 970, 122, 102, 384 } },
        { "drive label", parts.driveLabel, { 172, 112, 264, 20 } },
        { "drive knob", parts.driveKnob, { 172, 132, 264, 228 } },
        { "transfer curve", parts.transferCurve, { 482, 120, 304, 232 } },
        { "input label", parts.inputLabel, { 178, 424, 96, 18 } },
        { "input knob", parts.inputKnob, { 178, 442, 96, 78 } },
        { "type label", parts.typeLabel, { 286, 424, 96, 18 } },
        { "mode selector", parts.modeSelector, { 286, 443, 96, 30 } },
        { "character label", parts.characterLabel, { 394, 424, 96, 18 } },
        { "character knob", parts.characterKnob, { 394, 442, 96, 78 } },
        { "tone label", parts.toneLabel, { 502, 424, 96, 18 } },
        { "tone knob", parts.toneKnob, { 502, 442, 96, 78 } },
        { "ceiling label", parts.ceilingLabel, { 610, 424, 96, 18 } },
        { "ceiling knob", parts.ceilingKnob, { 610, 442, 96, 78 } },
        { "mix label", parts.mixLabel, { 718, 424, 96, 18 } },
        { "mix knob", parts.mixKnob, { 718, 442, 96, 78 } },
        { "output label", parts.outputLabel, { 826, 424, 96, 18 } },
        { "output knob", parts.outputKnob, { 826, 442, 96, 78 } },
        { "advanced panel", parts.advancedPanel, { 814, 84, 132, 304 } },
    });
}

TEST_F(PanelFixture, ChildBoundsWhenDriveTakesTheWholeMiddleColumn)
{
    panel.setSize(600, 560);
    // Row width 256 gives seven cells of 36 from x 172.
    expectBounds({
        { "output meter", parts.outputMeter, { 470, 122, 102, 384 } },
        { "drive label", parts.driveLabel, { 172, 112, 256, 20 } },
        { "drive knob", parts.driveKnob, { 172, 132, 256, 228 } },
        { "transfer curve", parts.transferCurve, { 460, 120, 0, 232 } },
        { "advanced panel", parts.advancedPanel, { 446, 84, 0, 304 } },
        { "input label", parts.inputLabel, { 178, 424, 24, 18 } },
        { "input knob", parts.inputKnob, { 178, 442, 24, 78 } },
        { "mode selector", parts.modeSelector, { 214, 443, 24, 30 } },
        { "output knob", parts.outputKnob, { 394, 442, 24, 78 } },
    });
}

TEST_F(PanelFixture, CaptionsAndValueFormats)
{
    struct Row
    {
        juce::Label* label;
        const char* text;
        juce::uint32 colour;
        float height;
    };
    const Row rows[] = {
        { parts.typeLabel, "Type", 0xff94a5b3, 10.0f },      { parts.driveLabel, "Drive", 0xffe6edf3, 15.0f },
        { parts.characterLabel, "Character", 0xff94a5b3, 12.0f }, { parts.toneLabel, "Tone", 0xff94a5b3, 12.0f },
        { parts.inputLabel, "Input", 0xff94a5b3, 12.0f },    { parts.ceilingLabel, "Ceiling", 0xff94a5b3, 12.0f },
        { parts.mixLabel, "Mix", 0xff94a5b3, 12.0f },        { parts.outputLabel, "Output", 0xff94a5b3, 12.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.label->getText(), row.text);
        EXPECT_EQ(row.label->findColour(juce::Label::textColourId), juce::Colour(row.colour)) << row.text;
        EXPECT_FLOAT_EQ(row.label->getFont().getHeight(), row.height) << row.text;
        EXPECT_EQ(row.label->getFont().isBold(), row.height != 12.0f) << row.text;
    }

    // Each knob shows its own parameter in its own format (the Init preset's values).
    setPlainValue(apvts, "drive", 0.25f);
    setPlainValue(apvts, "character", 0.5f);
    setPlainValue(apvts, "tone", 0.3f);
    setPlainValue(apvts, "ceiling", -0.3f);
    setPlainValue(apvts, "mix", 0.875f);
    EXPECT_EQ(parts.driveKnob->getValueText(), "25.0");
    EXPECT_EQ(parts.characterKnob->getValueText(), "50");
    EXPECT_EQ(parts.toneKnob->getValueText(), "65");
    EXPECT_EQ(parts.ceilingKnob->getValueText(), "-0.30 dBFS");
    EXPECT_EQ(parts.mixKnob->getValueText(), "87.5");
}

TEST_F(PanelFixture, InputAndOutputKnobsShowTheSameGainDifferently)
{
    const std::tuple<float, const char*, const char*> cases[] = {
        { -3.5f, "-3.50", "-3.5 dB" },
        { 0.0f, "0.00", "0.0 dB" },
        { 12.0f, "12.00", "12.0 dB" },
        { -24.0f, "-24.00", "-24.0 dB" },
    };
    for (const auto& [gain, inputText, outputText] : cases)
    {
        setPlainValue(apvts, "input", gain);
        setPlainValue(apvts, "output", gain);
        EXPECT_EQ(parts.inputKnob->getValueText(), inputText) << gain;
        EXPECT_EQ(parts.outputKnob->getValueText(), outputText) << gain;
    }
}

TEST(MainPanel, LevelToMeterFraction)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f },
        { 0.0005f, 0.0f },
        { 0.001f, 0.0f }, // -60 dBFS
        { 0.01f, 0.25f }, // -40 dBFS
        { 0.5f, (20.0f * std::log10(0.5f) + 60.0f) / 80.0f },
        { 1.0f, 0.75f },
        { 10.0f, 1.0f }, // +20 dBFS
        { 1000.0f, 1.0f },
        { -1.0f, 0.0f }, // peaks are never negative; a negative value reads as silence
        { std::numeric_limits<float>::denorm_min(), 0.0f },
        { std::numeric_limits<float>::max(), 1.0f },
        { nan, 0.0f },
        { inf, 1.0f },
        { -inf, 0.0f },
    };
    for (const auto& [level, fraction] : cases)
        EXPECT_NEAR(MainPanel::levelToMeterFraction(level), fraction, 1.0e-6f) << level;
}

TEST_F(PanelFixture, TickFeedsTheMetersFromTheEnginesPeaks)
{
    panel.stopTimer();
    auto& meters = const_cast<ovk::dsp::MeterValues&>(fixture.processor.engine.getMeters());
    meters.inputPeak = 1.0f;  // 0.75 of the meter
    meters.outputPeak = nan;  // reads as silence and never sticks

    for (int i = 0; i < 40; ++i)
        panel.timerCallback();

    EXPECT_FLOAT_EQ(parts.inputMeter->getDisplayLevel(), 0.75f);
    EXPECT_FLOAT_EQ(parts.outputMeter->getDisplayLevel(), 0.0f);

    meters.outputPeak = 10.0f;
    for (int i = 0; i < 40; ++i)
        panel.timerCallback();
    EXPECT_FLOAT_EQ(parts.outputMeter->getDisplayLevel(), 1.0f);
}

TEST_F(PanelFixture, CurveRepaintsOnlyForChangesThatShow)
{
    panel.stopTimer();
    panel.setSize(1100, 560);
    panel.setVisible(true);
    panel.timerCallback(); // the view catches up with the Init preset
    ovk::test::RepaintCounter repaints(*parts.transferCurve);

    const auto drive = apvts.getRawParameterValue("drive")->load();

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int expectedRepaints;
    };
    const Step steps[] = {
        { "nothing changed", [] {}, 0 },
        { "drive + 0.0004", [&] { setRaw("drive", drive + 0.0004f); }, 0 },
        { "drive + 0.0008 (0.0008 from the stored value)", [&] { setRaw("drive", drive + 0.0008f); }, 1 },
        { "drive + 0.0011 (0.0003 from the stored value)", [&] { setRaw("drive", drive + 0.0011f); }, 0 },
        { "drive one step of 0.001 through the parameter", [&] { setPlainValue(apvts, "drive", drive + 0.002f); }, 1 },
        { "ceiling - 0.01 dB", [&] { setPlainValue(apvts, "ceiling", apvts.getRawParameterValue("ceiling")->load() - 0.01f); }, 1 },
        { "bias + 0.001", [&] { setPlainValue(apvts, "bias", apvts.getRawParameterValue("bias")->load() + 0.001f); }, 1 },
        { "mode 1 (Init is 4)", [&] { setPlainValue(apvts, "mode", 1.0f); }, 1 },
        { "mode 1 again", [] {}, 0 },
        // A value no parameter can hold is limited to the mode range before it becomes an int.
        { "mode +inf reads as 4", [&] { setRaw("mode", inf); }, 1 },
        { "mode 4", [&] { setRaw("mode", 4.0f); }, 0 },
        { "mode NaN reads as 0", [&] { setRaw("mode", nan); }, 1 },
        { "mode 0", [&] { setRaw("mode", 0.0f); }, 0 },
        { "mode -inf reads as 0", [&] { setRaw("mode", -inf); }, 0 },
    };

    for (const auto& step : steps)
    {
        repaints.reset();
        step.change();
        panel.timerCallback();
        EXPECT_EQ(repaints.count(), step.expectedRepaints) << step.what;
    }
}

TEST_F(PanelFixture, AHandleDragIsOneGestureForTheHost)
{
    panel.stopTimer();
    panel.timerCallback();
    ovk::test::paintComponent(panel, 1100, 560); // the chips exist once painted
    auto& view = *parts.transferCurve;
    const auto startDrive = apvts.getRawParameterValue("drive")->load();
    ovk::test::ParameterEvents events(fixture.processor);

    // The drive chip is the first of four along the bottom of the view.
    const auto chip = juce::Point<float>(40.0f, 200.0f);
    ASSERT_EQ(view.hitTestHandle(chip), 0);
    view.mouseDown(ovk::test::mouseEventAt(view, chip));

    for (int i = 1; i <= 5; ++i)
        view.mouseDrag(ovk::test::mouseEventAt(view, chip.translated(0.0f, -10.0f * static_cast<float>(i))));

    view.mouseUp(ovk::test::mouseEventAt(view, chip.translated(0.0f, -50.0f)));

    using Kind = ovk::test::ParameterEvents::Kind;
    constexpr int driveIndex = 2;
    std::vector<ovk::test::ParameterEvents::Event> expected { { Kind::begin, driveIndex } };
    expected.insert(expected.end(), 5, { Kind::set, driveIndex });
    expected.push_back({ Kind::end, driveIndex });

    EXPECT_EQ(events.events, expected);
    // 50 pixels up at 0.005 a pixel.
    EXPECT_NEAR(apvts.getRawParameterValue("drive")->load(), startDrive + 0.25f, 1.0e-6f);
}

TEST(MainPanel, ClosingTheEditorDuringAHandleDragEndsItsGesture)
{
    ProcessorWithEditor fixture;
    auto& panel = fixture.panel();
    panel.stopTimer();
    ovk::test::paintComponent(panel, 1100, 560);
    auto& view = *MainPanelParts(panel).transferCurve;
    ovk::test::ParameterEvents events(fixture.processor);

    view.mouseDown(ovk::test::mouseEventAt(view, { 240.0f, 200.0f })); // the ceiling chip
    view.mouseDrag(ovk::test::mouseEventAt(view, { 240.0f, 190.0f }));
    fixture.editor.reset();

    using Kind = ovk::test::ParameterEvents::Kind;
    constexpr int ceilingIndex = 5;
    EXPECT_EQ(events.events, (std::vector<ovk::test::ParameterEvents::Event> {
                                 { Kind::begin, ceilingIndex }, { Kind::set, ceilingIndex }, { Kind::end, ceilingIndex } }));
}

// The user's view of it: one click on "Undo" takes the whole drag back, and no more. The
// message loop runs after every action, as it does between the events of a real drag, so
// that the test holds whether the processor starts its undo step at once or on a later
// message; the parameter state writes values into its tree (the undo history's record)
// on a timer of its own, which is waited for.
TEST_F(PanelFixture, AHandleDragIsOneUndoStep)
{
    using ovk::test::runMessageLoopUntil;
    panel.stopTimer();
    auto& processor = fixture.processor;
    const auto raw = [this](const char* id) { return apvts.getRawParameterValue(id)->load(); };
    const auto recorded = [this, &raw](const char* id)
    { return static_cast<float>(apvts.state.getChildWithProperty("id", id)["value"]) == raw(id); };
    const auto near = [](float a, float b) { return std::abs(a - b) < 1.0e-6f; };
    ASSERT_TRUE(runMessageLoopUntil([&] { return recorded("drive") && recorded("mix"); }));

    // A step of its own before the drag: a gesture on mix, as its knob makes one.
    const auto mixBefore = raw("mix");
    auto* mix = apvts.getParameter("mix");
    mix->beginChangeGesture();
    mix->setValueNotifyingHost(mix->convertTo0to1(0.3f));
    mix->endChangeGesture();
    const auto mixChanged = raw("mix");
    ASSERT_FALSE(near(mixChanged, mixBefore));
    ASSERT_TRUE(runMessageLoopUntil([&] { return recorded("mix"); }));

    // A drag of ten events on the drive chip.
    const auto driveBefore = raw("drive");
    panel.timerCallback(); // the view's copy, which a drag starts from
    ovk::test::paintComponent(panel, 1100, 560);
    auto& view = *parts.transferCurve;
    const auto chip = juce::Point<float>(40.0f, 200.0f);
    ASSERT_EQ(view.hitTestHandle(chip), 0);

    view.mouseDown(ovk::test::mouseEventAt(view, chip));
    ASSERT_TRUE(ovk::test::runQueuedMessages());
    for (int i = 1; i <= 10; ++i)
    {
        view.mouseDrag(ovk::test::mouseEventAt(view, chip.translated(0.0f, -4.0f * static_cast<float>(i))));
        ASSERT_TRUE(ovk::test::runQueuedMessages());
    }
    view.mouseUp(ovk::test::mouseEventAt(view, chip.translated(0.0f, -40.0f)));
    ASSERT_TRUE(ovk::test::runQueuedMessages());

    ASSERT_TRUE(near(raw("drive"), driveBefore + 0.2f)); // 40 pixels up at 0.005 a pixel
    ASSERT_TRUE(runMessageLoopUntil([&] { return recorded("drive"); }));

    // One undo: drive is back where the drag started; mix keeps its own step.
    processor.undo();
    EXPECT_TRUE(runMessageLoopUntil([&] { return near(raw("drive"), driveBefore); })) << raw("drive");
    ASSERT_TRUE(ovk::test::runQueuedMessages());
    EXPECT_TRUE(near(raw("mix"), mixChanged));

    // The next undo takes back the step before the drag and leaves drive alone.
    processor.undo();
    EXPECT_TRUE(runMessageLoopUntil([&] { return near(raw("mix"), mixBefore); })) << raw("mix");
    ASSERT_TRUE(ovk::test::runQueuedMessages());
    EXPECT_TRUE(near(raw("drive"), driveBefore)) << raw("drive");
}

TEST_F(PanelFixture, HandlesSetTheirOwnParametersAndIgnoreValuesThatAreNotFinite)
{
    panel.stopTimer();
    ovk::test::paintComponent(panel, 1100, 560);
    auto& view = *parts.transferCurve;

    struct Case
    {
        int handle;
        const char* id;
        float value, expected;
    };
    const Case cases[] = {
        { 0, "drive", 0.7f, 0.7f },
        { 1, "character", 0.1234f, 0.123f }, // snapped to the parameter's step
        { 2, "tone", -0.8f, -0.8f },
        { 3, "ceiling", -30.0f, -12.0f },    // limited to the range
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Press on the chip so that the view sends to this handle.
        const auto chipWidth = static_cast<float>(view.getWidth() - 26) / 4.0f;
        const auto chip = juce::Point<float>(13.0f + chipWidth * (static_cast<float>(c.handle) + 0.5f), 200.0f);
        ASSERT_EQ(view.hitTestHandle(chip), c.handle);
        view.mouseDown(ovk::test::mouseEventAt(view, chip));

        view.sendHandleValue(c.value);
        EXPECT_NEAR(apvts.getRawParameterValue(c.id)->load(), c.expected, 1.0e-6f);

        ovk::test::ParameterEvents events(fixture.processor);
        for (const float bad : { nan, inf, -inf })
            view.sendHandleValue(bad);
        EXPECT_TRUE(events.events.empty());
        EXPECT_NEAR(apvts.getRawParameterValue(c.id)->load(), c.expected, 1.0e-6f);

        view.mouseUp(ovk::test::mouseEventAt(view, chip));
    }
}

TEST_F(PanelFixture, ParameterValueOfAnUnknownIdIsZero)
{
    setPlainValue(apvts, "output", -6.0f);
    EXPECT_FLOAT_EQ(panel.getParameterValue("output"), -6.0f);
    EXPECT_FLOAT_EQ(panel.getParameterValue("noSuchParameter"), 0.0f);
}

TEST_F(PanelFixture, PaintsBackgroundGridSectionsAndFrame)
{
    const auto image = ovk::test::paintComponent(panel, 1100, 560);
    const juce::Colour frame { ovk::ui::palette::deepOutline };
    // The header covers the top edge.
    for (const auto& [x, y] : { std::pair { 0, 559 }, { 1099, 559 }, { 550, 559 }, { 0, 300 }, { 1099, 300 } })
        EXPECT_TRUE(ovk::test::pixelNear(image, x, y, frame, 0)) << x << ", " << y;

    // Between the input section and the middle column only the background and the grid
    // show: a grid line at y 78 + 18k is lighter than the rows beside it.
    const auto gridRow = image.getPixelAt(147, 402);
    const auto plainRow = image.getPixelAt(147, 403);
    EXPECT_GT(gridRow.getBrightness(), plainRow.getBrightness());
    EXPECT_FALSE(ovk::test::pixelNear(image, 147, 403, frame, 2));

    // A section box's body is lighter than the background beside it.
    EXPECT_GT(image.getPixelAt(23, 300).getBrightness(), image.getPixelAt(147, 301).getBrightness());
}
TEST_F(PanelFixture, HeaderButtonsReachTheProcessor)
{
    panel.stopTimer();
    auto& processor = fixture.processor;
    auto& header = *parts.header;
    const auto raw = [this](const char* id) { return apvts.getRawParameterValue(id)->load(); };
    const auto initialDrive = raw("drive");
    ASSERT_NE(initialDrive, 0.9f);

    // The parameter state records a change in the undo history once it has flushed the
    // value into its tree: first the preset the processor started with, then a change of
    // its own in a transaction of its own.
    const auto treeDrive = [this] { return static_cast<float>(apvts.state.getChildWithProperty("id", "drive")["value"]); };
    ASSERT_TRUE(ovk::test::runMessageLoopUntil([&] { return treeDrive() == initialDrive; }));
    processor.undoManager.beginNewTransaction();
    setPlainValue(apvts, "drive", 0.9f);
    const auto changedDrive = raw("drive"); // 0.9 as the parameter's steps give it
    ASSERT_TRUE(ovk::test::runMessageLoopUntil([&] { return treeDrive() == changedDrive; }));
    processor.undoManager.beginNewTransaction();

    header.undoButton.triggerClick();
    EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return raw("drive") == initialDrive; }));
    EXPECT_FLOAT_EQ(static_cast<float>(parts.driveKnob->getValue()), initialDrive);

    header.redoButton.triggerClick();
    EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return raw("drive") == changedDrive; }));

    // Init: drive and mix 0, everything else at its default, no current program.
    ASSERT_EQ(processor.currentProgram.load(), 0);
    header.initButton.triggerClick();
    EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return processor.currentProgram.load() == -1; }));
    EXPECT_EQ(raw("drive"), 0.0f);
    EXPECT_EQ(raw("mix"), 0.0f);
    EXPECT_EQ(raw("output"), 0.0f);
    EXPECT_EQ(raw("mode"), 0.0f);
    EXPECT_EQ(parts.mixKnob->getValueText(), "0.0");
}

TEST_F(PanelFixture, CurrentProgramFollowsAFactoryChoice)
{
    panel.stopTimer();
    auto& processor = fixture.processor;
    auto& header = *parts.header;
    const auto& presets = processor.factoryPresets;
    const auto presetDrive = [&presets](int index)
    {
        for (const auto& value : presets[static_cast<size_t>(index)].values)
            if (juce::String(value.id) == "drive")
                return value.value;
        return -1.0f;
    };

    // ">" from the first entry, "<" back to it, "<" again wraps to the last; then a pick
    // straight from the box.
    const std::pair<std::function<void()>, int> choices[] = {
        { [&header] { header.nextButton.triggerClick(); }, 1 },
        { [&header] { header.previousButton.triggerClick(); }, 0 },
        { [&header] { header.previousButton.triggerClick(); }, static_cast<int>(presets.size()) - 1 },
        { [&header] { header.presetBox.setSelectedId(6); }, 5 },
    };

    for (const auto& [choose, expected] : choices)
    {
        SCOPED_TRACE(expected);
        processor.currentProgram = -1;
        choose();
        EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return processor.currentProgram.load() == expected; }));
        EXPECT_FLOAT_EQ(apvts.getRawParameterValue("drive")->load(), presetDrive(expected));
        EXPECT_EQ(processor.getCurrentProgram(), expected);
    }
}
TEST_F(PanelFixture, AnIdleTickRepaintsNothingButAMeterWhoseLevelMoved)
{
    panel.stopTimer();
    auto& meters = const_cast<ovk::dsp::MeterValues&>(fixture.processor.engine.getMeters());
    meters.inputPeak = 0.5f;
    meters.outputPeak = 0.7f;
    for (int i = 0; i < 100; ++i) // the meters settle and the curve catches up
        panel.timerCallback();

    std::vector<std::unique_ptr<ovk::test::RepaintCounter>> children;
    for (auto* child : panel.getChildren())
        children.push_back(std::make_unique<ovk::test::RepaintCounter>(*child));
    ovk::test::RepaintCounter panelRepaints(panel);

    const auto repaintsOf = [&](juce::Component* expected)
    {
        std::vector<juce::String> repainted;
        for (int i = 0; i < panel.getNumChildComponents(); ++i)
        {
            const auto count = children[static_cast<size_t>(i)]->count();
            if (count != (panel.getChildComponent(i) == expected ? 1 : 0))
                repainted.push_back(juce::String(i) + ": " + juce::String(count));
            children[static_cast<size_t>(i)]->reset();
        }
        return repainted;
    };

    panel.timerCallback();
    EXPECT_EQ(repaintsOf(nullptr), std::vector<juce::String> {}); // "child index: repaints"
    EXPECT_EQ(panelRepaints.count(), 0);

    meters.outputPeak = 0.9f;
    panel.timerCallback();
    EXPECT_EQ(repaintsOf(parts.outputMeter), std::vector<juce::String> {});
    EXPECT_EQ(panelRepaints.count(), 1); // the meter's own area only
}
} // namespace
