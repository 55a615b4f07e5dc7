// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "ui/MeterView.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace palette = ovk::ui::palette;
using ovk::test::paintComponent;
using ovk::test::pixelNear;

class MeterViewTest : public testing::Test
{
protected:
    MeterViewTest()
    {
        meter.setSize(102, 384);
        meter.setVisible(true);
    }

    // Calls until the display stands exactly on the target.
    int callsToReach(float target)
    {
        for (int calls = 1; calls <= 1000; ++calls)
        {
            meter.setLevel(target);
            if (meter.getDisplayLevel() == target)
                return calls;
        }
        return -1;
    }

    ovk::ui::MeterView meter { "In" };
};

TEST_F(MeterViewTest, RisesFastAndFallsSlowly)
{
    EXPECT_EQ(meter.getDisplayLevel(), 0.0f);

    meter.setLevel(1.0f);
    EXPECT_FLOAT_EQ(meter.getDisplayLevel(), 0.42f);
    EXPECT_EQ(callsToReach(1.0f), 11); // 12 calls in all: 600 ms at the owner's 50 ms tick

    meter.setLevel(0.0f);
    EXPECT_FLOAT_EQ(meter.getDisplayLevel(), 0.87f);
    EXPECT_EQ(callsToReach(0.0f), 44); // 45 in all: 2.25 s
}

TEST_F(MeterViewTest, ClampsTheFractionBeforeSmoothing)
{
    meter.setLevel(3.0f);
    EXPECT_FLOAT_EQ(meter.getDisplayLevel(), 0.42f);
    callsToReach(1.0f);

    meter.setLevel(-2.0f);
    EXPECT_FLOAT_EQ(meter.getDisplayLevel(), 0.87f);
}

TEST_F(MeterViewTest, SnapsNearTheTargetAndRepaintsOnlyVisibleSteps)
{
    callsToReach(0.5f);
    ovk::test::RepaintCounter repaints(meter);

    // Within 0.002 the display snaps; a move of 0.001 or less is stored without a repaint.
    meter.setLevel(0.5005f);
    EXPECT_EQ(meter.getDisplayLevel(), 0.5005f);
    EXPECT_EQ(repaints.count(), 0);

    meter.setLevel(0.5005f);
    EXPECT_EQ(repaints.count(), 0);

    // A snap that moves the display by more than 0.001 repaints.
    meter.setLevel(0.503f);
    EXPECT_EQ(meter.getDisplayLevel(), 0.503f);
    EXPECT_EQ(repaints.count(), 1);

    meter.setLevel(0.6f);
    EXPECT_EQ(repaints.count(), 2);
}

TEST_F(MeterViewTest, NonFiniteLevelsCountAsSilenceAndCannotFreezeTheMeter)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (const auto bad : { nan, infinity, -infinity })
    {
        SCOPED_TRACE(bad);
        callsToReach(0.5f);

        meter.setLevel(bad);
        EXPECT_FLOAT_EQ(meter.getDisplayLevel(), 0.5f * 0.87f);

        meter.setLevel(0.9f);
        EXPECT_GT(meter.getDisplayLevel(), 0.5f);
        EXPECT_EQ(callsToReach(0.9f) > 0, true);
    }
}

// At 102 x 384 the bar is (16, 12, 38, 336) with a scale column of 32 at x 61; the level
// fill is (18, 14, 34, 332) and the 0 dB mark sits on row 96.
TEST_F(MeterViewTest, LevelColoursBelongToLevelsNotToTheFillHeight)
{
    callsToReach(1.0f);
    const auto full = paintComponent(meter, 102, 384);

    EXPECT_TRUE(pixelNear(full, 35, 30, juce::Colour(palette::red), 0));       // about +15 dB
    EXPECT_TRUE(pixelNear(full, 35, 344, juce::Colour(palette::green), 3));    // the bottom
    const auto at200 = juce::Colour(palette::green).interpolatedWith(juce::Colour(palette::orange),
                                                                     (348.0f - 200.5f) / 336.0f / 0.75f);
    EXPECT_TRUE(pixelNear(full, 35, 200, at200, 3));                            // about -25 dB

    callsToReach(0.0f);
    const auto empty = paintComponent(meter, 102, 384);
    EXPECT_TRUE(pixelNear(empty, 35, 200, juce::Colour(palette::well), 0));
    EXPECT_TRUE(pixelNear(empty, 35, 30, juce::Colour(palette::well), 0));
}

TEST_F(MeterViewTest, ScaleLabelsNeedAWideMeterAndTheLevelNeedsATallOne)
{
    // Labels sit right of the bar on a wide meter.
    const auto wide = paintComponent(meter, 102, 384);
    EXPECT_GT(ovk::test::countPixelsDifferingFromCorner(wide, { 62, 86, 30, 20 }), 10);

    // At 82 wide (inner width 64) there is no scale column: the bar is centred in the
    // whole inner width and nothing is drawn beside it.
    const auto narrow = paintComponent(meter, 82, 384);
    EXPECT_EQ(ovk::test::countPixelsDifferingFromCorner(narrow, { 62, 40, 10, 200 }), 0);
    EXPECT_TRUE(pixelNear(narrow, 62, 40, juce::Colour(palette::well), 0));

    // At 48 high the bar has no height: a full display draws no level.
    callsToReach(1.0f);
    const auto flat = paintComponent(meter, 102, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 102; ++x)
            ASSERT_FALSE(pixelNear(flat, x, y, juce::Colour(palette::red), 20)) << x << ", " << y;
}
} // namespace
