// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/Palette.h"
#include "ui/TransferCurveView.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using ovk::test::mouseEventAt;
using ovk::ui::TransferCurveView;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

// Modes 0 to 4 each have their own name, and the out-of-range cases -1 and 5 show that any other
// index gets the mode 0 name.
TEST(TransferCurveView, ModeNamesFallBackToSteelClip)
{
    const std::pair<int, const char*> cases[] = { { 0, "Steel Clip" }, { 1, "Orvane Lift" }, { 2, "Club Heat" },
                                                  { 3, "Bass Forge" }, { 4, "Tape Alloy" },  { -1, "Steel Clip" },
                                                  { 5, "Steel Clip" } };
    for (const auto& [mode, name] : cases)
        EXPECT_EQ(TransferCurveView::getModeName(mode), name) << mode;
}

TEST(TransferCurveView, ChipTextFormatting)
{
    // In formatPercentOneDecimal(0.25, 0, 1), 0.25 sits a quarter of the way through the range,
    // giving "25.0". formatPercentWhole maps -1, 0 and 1 over -1..1 to 0, 50 and 100.
    EXPECT_EQ(ovk::ui::formatPercentOneDecimal(0.25f, 0.0f, 1.0f), "25.0");
    EXPECT_EQ(ovk::ui::formatPercentWhole(-1.0f, -1.0f, 1.0f), "0");
    EXPECT_EQ(ovk::ui::formatPercentWhole(0.0f, -1.0f, 1.0f), "50");
    EXPECT_EQ(ovk::ui::formatPercentWhole(1.0f, -1.0f, 1.0f), "100");
    // The value 2 lies outside 0..1 and is held at the top of the range.
    EXPECT_EQ(ovk::ui::formatPercentWhole(2.0f, 0.0f, 1.0f), "100");
    EXPECT_EQ(ovk::ui::formatPercentOneDecimal(0.5f, 1.0f, 1.0f), "0.0"); // an empty range
    // A NaN value formats as the bottom of the range.
    EXPECT_EQ(ovk::ui::formatPercentWhole(nan, 0.0f, 1.0f), "0");
    EXPECT_EQ(ovk::ui::formatCeilingText(-0.3f), "-0.30 dBFS");
}

// The expected outputs only pin the curve at three inputs per mode. Mode 9 repeats mode 0's
// numbers.
TEST(TransferCurveView, DisplayCurvePerModeAtAFewPoints)
{
    // Drive 0.5, character 0.6, tone 0.5, bias 0.5, ceiling 0 dBFS.
    struct Case
    {
        int mode;
        float atMinus08, at03, at1;
    };
    const Case cases[] = {
        { 0, -0.799585f, 0.726679f, 0.799951f },
        { 1, -0.892074f, 0.731675f, 0.975539f },
        { 2, -1.0f, 0.503160f, 0.537860f }, // flattened at the ceiling limit of 1
        { 3, -0.844429f, 0.459442f, 0.974462f },
        { 4, -0.916493f, 0.628925f, 1.0f },
        { 9, -0.799585f, 0.726679f, 0.799951f }, // any other mode draws Steel Clip
    };

    TransferCurveView view;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // setState takes mode, drive, character, tone, bias and ceiling in dBFS, in that order.
        view.setState(c.mode, 0.5f, 0.6f, 0.5f, 0.5f, 0.0f);
        EXPECT_NEAR(view.evaluateDisplayCurve(-0.8f), c.atMinus08, 2.0e-6f);
        EXPECT_NEAR(view.evaluateDisplayCurve(0.3f), c.at03, 2.0e-6f);
        EXPECT_NEAR(view.evaluateDisplayCurve(1.0f), c.at1, 2.0e-6f);
    }
}

TEST(TransferCurveView, StartsFromTheParameterDefaultsAndFlattensAtTheCeiling)
{
    TransferCurveView view;
    // Steel Clip, drive 0.25, ceiling -0.3 dBFS (limit 0.966051).
    EXPECT_NEAR(view.evaluateDisplayCurve(0.5f), 0.804576f, 2.0e-6f);
    // An input of 1.2 stays below the -0.3 dBFS limit here, so the curve has not flattened yet at
    // drive 0.25.
    EXPECT_NEAR(view.evaluateDisplayCurve(1.2f), 0.887563f, 2.0e-6f);

    view.setState(1, 1.0f, 0.5f, 0.0f, 0.0f, -6.0f);
    // A ceiling of -6 dBFS gives a limit of 10^(-6/20) ≈ 0.501187. Full drive pushes both ±1.2
    // onto it, with the sign kept.
    EXPECT_NEAR(view.evaluateDisplayCurve(1.2f), 0.501187f, 2.0e-6f);
    EXPECT_NEAR(view.evaluateDisplayCurve(-1.2f), -0.501187f, 2.0e-6f);
    EXPECT_NEAR(view.evaluateDisplayCurve(0.05f), 0.248800f, 2.0e-6f);

    // At -12 dBFS nothing exceeds 0.251, so the curve stays within 0.110 of the plot's
    // height around its middle line.
    view.setState(3, 1.0f, 1.0f, 1.0f, 1.0f, -12.0f);
    // The 128 samples run evenly from -1.2 (i = 0) to 1.2 (i = 127). The factor 0.44 scales the
    // output to a fraction of the plot height, and 0.251 × 0.44 ≈ 0.1104 stays under 0.1106.
    for (int i = 0; i < 128; ++i)
        EXPECT_LE(std::abs(view.evaluateDisplayCurve(2.4f * static_cast<float>(i) / 127.0f - 1.2f)) * 0.44f, 0.1106f);
}

class PaintedTransferCurveView : public testing::Test
{
protected:
    // The four handle callbacks tag each value with its handle index (0 drive, 1 character, 2
    // tone, 3 ceiling), so tests can check both which handle sent and what it sent.
    PaintedTransferCurveView()
    {
        view.setVisible(true);
        view.setHandleCallbacks([this](float v) { sent.push_back({ 0, v }); },
                                [this](float v) { sent.push_back({ 1, v }); },
                                [this](float v) { sent.push_back({ 2, v }); },
                                [this](float v) { sent.push_back({ 3, v }); });
    }

    // paintComponent also sets the size. The chip rectangles used for hit testing only exist after
    // this.
    void paint() { ovk::test::paintComponent(view, 304, 232); }

    void press(float x, float y) { view.mouseDown(mouseEventAt(view, { x, y })); }
    void drag(float x, float y) { view.mouseDrag(mouseEventAt(view, { x, y })); }
    void release(float x, float y) { view.mouseUp(mouseEventAt(view, { x, y })); }
    void move(float x, float y) { view.mouseMove(mouseEventAt(view, { x, y })); }

    TransferCurveView view;
    // Holds each value sent through a handle callback, in order, as (handle index, value).
    std::vector<std::pair<int, float>> sent;
};

TEST_F(PaintedTransferCurveView, BeforeTheFirstPaintNoPointHitsAHandle)
{
    // The view has a size but has never painted, so the chips have no rectangles yet.
    view.setSize(304, 232);
    EXPECT_EQ(view.hitTestHandle({ 40.0f, 200.0f }), -1);

    ovk::test::RepaintCounter repaints(view);
    press(40.0f, 200.0f);
    drag(40.0f, 100.0f);
    EXPECT_TRUE(sent.empty());
    // The press and drag on an unpainted view still ask for one repaint but send no value.
    EXPECT_EQ(repaints.count(), 1);
}

// At 304 x 232 the chips are 61.5 x 26 at y 191, starting at x 17, 86.5, 156 and 225.5.
TEST_F(PaintedTransferCurveView, HitTestingUsesTheChipsOfTheLastPaint)
{
    paint();

    struct Case
    {
        float x, y;
        int handle;
    };
    // Chip 0 spans x 17 to 78.5 and y 191 to 217. 78.4 and 216.9 fall inside, while 78.5 and 217
    // fall outside, so each rectangle keeps its left and top edges and drops its right and bottom
    // ones. The 8-pixel gaps between chips hit nothing.
    const Case cases[] = {
        { 17.0f, 191.0f, 0 },   { 78.4f, 216.9f, 0 }, { 78.5f, 200.0f, -1 }, // right edge excluded
        { 86.5f, 200.0f, 1 },   { 100.0f, 217.0f, -1 },                      // bottom edge excluded
        { 156.0f, 191.0f, 2 },  { 230.0f, 200.0f, 3 }, { 286.9f, 200.0f, 3 },
        { 160.0f, 100.0f, -1 }, { 16.9f, 200.0f, -1 }, { 50.0f, 190.9f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ(view.hitTestHandle({ c.x, c.y }), c.handle) << c.x << ", " << c.y;
}

TEST_F(PaintedTransferCurveView, HoverRepaintsOnlyWhenEnteringOrLeavingAChip)
{
    paint();
    ovk::test::RepaintCounter repaints(view);

    // Moving from nowhere onto chip 0 repaints. The second move stays on chip 0 and asks for
    // nothing.
    move(30.0f, 200.0f);
    move(40.0f, 205.0f);
    EXPECT_EQ(repaints.count(), 1);

    move(100.0f, 200.0f);
    EXPECT_EQ(repaints.count(), 2);

    // Leaving the chips repaints once. Moving about off the chips adds nothing.
    move(150.0f, 100.0f);
    move(160.0f, 110.0f);
    EXPECT_EQ(repaints.count(), 3);

    // Here the pointer is already off every chip, yet leaving the view still counts one repaint.
    view.mouseExit(mouseEventAt(view, { 400.0f, 100.0f }));
    EXPECT_EQ(repaints.count(), 4);
}

TEST_F(PaintedTransferCurveView, EachDragEventSendsOneValueFromTheMouseDownValueAndTheWholeDistance)
{
    view.setState(0, 0.25f, 0.5f, 0.0f, 0.0f, -0.3f);
    paint();

    // The drive value is 0.25 at the press. Every later drag measures its whole distance from y
    // 200: 10 up gives 0.25 + 10 × 0.005 = 0.30, and 50 up gives 0.50. Values do not build on the
    // previous drag event.
    press(40.0f, 200.0f); // drive
    drag(40.0f, 190.0f);
    drag(40.0f, 150.0f);
    drag(40.0f, 300.0f);  // 100 down: 0.25 - 0.5, held at 0
    drag(40.0f, -200.0f); // 400 up: held at 1
    release(40.0f, -200.0f);

    const std::vector<std::pair<int, float>> expectedDrive = { { 0, 0.30f }, { 0, 0.50f }, { 0, 0.0f }, { 0, 1.0f } };
    ASSERT_EQ(sent.size(), expectedDrive.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(sent[i].first, expectedDrive[i].first);
        EXPECT_FLOAT_EQ(sent[i].second, expectedDrive[i].second);
    }

    // The view's own copy does not follow the drag; the owner's refresh brings it.
    EXPECT_NEAR(view.evaluateDisplayCurve(0.5f), 0.804576f, 2.0e-6f);

    struct Case
    {
        float x;
        float toY;
        int handle;
        float value;
    };
    // The cases bear out each handle's scale. Character moves 0.005 per pixel, tone 0.0075 (100 up
    // from 0 gives 0.75), and ceiling 0.05 dB (20 down from -0.3 gives -1.3). Each is held to its
    // range: tone to -1..1, ceiling to -12..0.
    const Case cases[] = {
        { 100.0f, 240.0f, 1, 0.3f },   // character 0.5, 40 down
        { 170.0f, 100.0f, 2, 0.75f },  // tone 0, 100 up
        { 170.0f, 500.0f, 2, -1.0f },  // held at -1
        { 240.0f, 190.0f, 3, 0.0f },   // ceiling -0.3, 10 up: held at 0
        { 240.0f, 220.0f, 3, -1.3f },  // 20 down
        { 240.0f, 600.0f, 3, -12.0f }, // held at -12
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.handle);
        sent.clear();
        // Every press starts at y 200, inside the chip row, so the handle is picked by x alone.
        press(c.x, 200.0f);
        drag(c.x, c.toY);
        release(c.x, c.toY);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, c.handle);
        EXPECT_NEAR(sent[0].second, c.value, 1.0e-5f);
    }
}

TEST_F(PaintedTransferCurveView, ADragEndsOnReleaseOrExitAndNeedsAChipAndACallback)
{
    paint();

    // Released outside the view: the drag ends there.
    press(40.0f, 200.0f);
    // The release outside the view ends the drag, so the later drag has no handle to move.
    release(500.0f, 500.0f);
    drag(40.0f, 100.0f);
    EXPECT_TRUE(sent.empty());

    press(40.0f, 200.0f);
    // Leaving the view ends a drag the same way a release does.
    view.mouseExit(mouseEventAt(view, { 500.0f, 500.0f }));
    drag(40.0f, 100.0f);
    EXPECT_TRUE(sent.empty());

    // Pressed off the chips.
    press(150.0f, 100.0f);
    drag(150.0f, 50.0f);
    EXPECT_TRUE(sent.empty());

    // A handle without a callback drags without effect.
    view.setHandleCallbacks({}, {}, {}, {});
    press(40.0f, 200.0f);
    drag(40.0f, 100.0f);
    release(40.0f, 100.0f);
    EXPECT_TRUE(sent.empty());
}

// The drag callbacks and the values sent, in order: "start 0", "set 0", ..., "end 0".
struct DragLog
{
    explicit DragLog(TransferCurveView& view)
    {
        // Each handle gets its own setter that logs "set" with that handle's index. The sent value
        // is ignored, because only the order of calls is checked.
        const auto setter = [this](int handle) { return [this, handle](float) { add("set", handle); }; };
        view.setHandleCallbacks(setter(0), setter(1), setter(2), setter(3));
        view.setDragCallbacks([this](int handle) { add("start", handle); }, [this](int handle) { add("end", handle); });
    }

    void add(const char* what, int handle) { events.push_back(what + juce::String(" ") + juce::String(handle)); }

    std::vector<juce::String> events;
};

TEST_F(PaintedTransferCurveView, EachDragIsAnnouncedOnceFromThePressOnAChipToItsEnd)
{
    paint();
    DragLog log { view };

    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        { "released",
          [&]
          {
              press(40.0f, 200.0f);
              drag(40.0f, 190.0f);
              drag(40.0f, 180.0f);
              release(40.0f, 180.0f);
              drag(40.0f, 170.0f);
          },
          { "start 0", "set 0", "set 0", "end 0" } },
        { "released outside the view",
          [&]
          {
              press(100.0f, 200.0f);
              drag(100.0f, 400.0f);
              release(500.0f, 500.0f);
          },
          { "start 1", "set 1", "end 1" } },
        { "left by the pointer",
          [&]
          {
              press(170.0f, 200.0f);
              drag(170.0f, 190.0f);
              view.mouseExit(mouseEventAt(view, { 500.0f, 500.0f }));
              drag(170.0f, 180.0f);
              release(170.0f, 180.0f);
          },
          { "start 2", "set 2", "end 2" } },
        { "pressed again before its release",
          [&]
          {
              // A second press while handle 3 is still being dragged first ends that drag, then
              // starts the new one on chip 0.
              press(240.0f, 200.0f);
              drag(240.0f, 190.0f);
              press(40.0f, 200.0f);
              release(40.0f, 200.0f);
          },
          { "start 3", "set 3", "end 3", "start 0", "end 0" } },
        { "a click without a drag", [&] { press(100.0f, 200.0f); release(100.0f, 200.0f); }, { "start 1", "end 1" } },
        { "pressed off the chips", [&] { press(150.0f, 100.0f); drag(150.0f, 50.0f); release(150.0f, 50.0f); }, {} },
    };

    for (const auto& c : cases)
    {
        log.events.clear();
        c.gesture();
        EXPECT_EQ(log.events, c.expected) << c.what;
    }
}

TEST(TransferCurveView, ADragUnderWayEndsWhenTheViewGoes)
{
    // The view lives on the heap so it can be destroyed in the middle of a drag, while the log is
    // still alive.
    auto view = std::make_unique<TransferCurveView>();
    DragLog log { *view };
    ovk::test::paintComponent(*view, 304, 232);

    view->mouseDown(mouseEventAt(*view, { 40.0f, 200.0f }));
    view->mouseDrag(mouseEventAt(*view, { 40.0f, 190.0f }));
    // Destroying the view must report the end of the drag under way. The log is declared after the
    // view, so without this explicit reset the log would be destroyed before the view.
    view.reset();

    EXPECT_EQ(log.events, (std::vector<juce::String> { "start 0", "set 0", "end 0" }));
}

TEST(TransferCurveView, SetStateRepaintsFromAChangeOf00005)
{
    TransferCurveView view;
    view.setSize(304, 232);
    view.setVisible(true);
    ovk::test::RepaintCounter repaints(view);

    // These values match the defaults the view starts from, so storing them asks for no repaint.
    view.setState(0, 0.25f, 0.5f, 0.0f, 0.0f, -0.3f);
    // Drive moves by 0.0004, below the 0.0005 step, so there is no repaint.
    view.setState(0, 0.2504f, 0.5f, 0.0f, 0.0f, -0.3f);
    EXPECT_EQ(repaints.count(), 0);

    view.setState(0, 0.25f, 0.5f, 0.0005f, 0.0f, -0.3f); // exactly 0.0005 from tone 0
    EXPECT_EQ(repaints.count(), 1);

    // A change of mode repaints whatever the size of the other changes.
    view.setState(2, 0.25f, 0.5f, 0.0005f, 0.0f, -0.3f);
    EXPECT_EQ(repaints.count(), 2);

    // Small steps count from the values last stored.
    view.setState(2, 0.25f, 0.5f, 0.0005f, 0.0003f, -0.3f);
    EXPECT_EQ(repaints.count(), 2);
    // 0.0006 is only 0.0003 from the previous call, yet it repaints. So the skipped 0.0003 step
    // was measured against bias 0, and the comparison still starts from 0.
    view.setState(2, 0.25f, 0.5f, 0.0005f, 0.0006f, -0.3f);
    EXPECT_EQ(repaints.count(), 3);
}

TEST(TransferCurveView, NonFiniteStateIsLimitedToTheParameterRanges)
{
    TransferCurveView view;
    TransferCurveView reference;
    // The expected limits: NaN falls to the bottom of each range (drive 0, tone -1, ceiling -12),
    // +infinity to the top (character 1), and 7 is held at bias 1.
    reference.setState(4, 0.0f, 1.0f, -1.0f, 1.0f, -12.0f);

    view.setState(4, nan, std::numeric_limits<float>::infinity(), nan, 7.0f, nan);
    for (const auto x : { -1.2f, -0.3f, 0.0f, 0.6f, 1.2f })
    {
        EXPECT_TRUE(std::isfinite(view.evaluateDisplayCurve(x)));
        EXPECT_EQ(view.evaluateDisplayCurve(x), reference.evaluateDisplayCurve(x)) << x;
    }

    // A state of NaN holds no NaN a drag could start from.
    std::vector<float> sent;
    view.setHandleCallbacks([&sent](float v) { sent.push_back(v); }, {}, {}, {});
    view.setVisible(true);
    ovk::test::paintComponent(view, 304, 232);
    view.mouseDown(mouseEventAt(view, { 40.0f, 200.0f }));
    view.mouseDrag(mouseEventAt(view, { 40.0f, 180.0f }));
    ASSERT_EQ(sent.size(), 1u);
    // Drive was limited to 0, and 20 pixels up at 0.005 each gives 0.1.
    EXPECT_FLOAT_EQ(sent[0], 0.1f);
}

TEST(TransferCurveView, GridLinesCollapseOntoThePlotEdgeWhenItHasNoSize)
{
    TransferCurveView view;
    // Collects every column and row holding any drawn pixel. This shows where the grid lines ended
    // up without checking their colour.
    const auto columnsAndRowsDrawn = [&view](juce::Rectangle<float> plot)
    {
        const auto image = ovk::test::paintImage(80, 80, [&](juce::Graphics& g) { view.drawGrid(g, plot); });
        juce::SortedSet<int> columns, rows;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    columns.add(x);
                    rows.add(y);
                }
        return std::make_pair(columns, rows);
    };

    // With zero width at x 13, every vertical grid line lands in column 13. The horizontal lines
    // still cover the 40 rows of the plot's height.
    const auto [noWidthColumns, noWidthRows] = columnsAndRowsDrawn({ 13.0f, 20.0f, 0.0f, 40.0f });
    EXPECT_EQ(noWidthColumns.size(), 1);
    EXPECT_EQ(noWidthColumns[0], 13);
    EXPECT_EQ(noWidthRows.size(), 40);

    // With zero height at y 20.7, every horizontal line lands in row 20, and the vertical lines
    // fill the 50 columns of the plot's width.
    const auto [noHeightColumns, noHeightRows] = columnsAndRowsDrawn({ 13.0f, 20.7f, 50.0f, 0.0f });
    EXPECT_EQ(noHeightRows.size(), 1);
    EXPECT_EQ(noHeightRows[0], 20);
    EXPECT_EQ(noHeightColumns.size(), 50);
}
} // namespace
