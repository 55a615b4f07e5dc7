// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SteelClipMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Builds 48 kHz parameters that vary only in the three settings Steel Clip's curve depends on in
// these tests.
ModeParameters steelClip(float drive, float character, float ceilingDb)
{
    auto p = parametersAt48k();
    p.drive = drive;
    p.character = character;
    p.ceilingDb = ceilingDb;
    return p;
}

TEST(SteelClipMode, StaticCurve)
{
    struct Case
    {
        float drive;
        float character;
        float ceilingDb;
        float x;
        float expected;
        float tolerance; // 0: exact
    };
    // Each row is drive, character, ceiling in dB, input, expected output and tolerance. At -0.3
    // dB and drive 0, inputs up to 0.5 pass exactly, 1.0 lands in the knee, and 2.0 reaches the
    // ceiling.
    const Case cases[] = {
        // Drive 0: exactly the soft knee at the parameter's ceiling (0.96605).
        { 0.0f, 0.5f, -0.3f, 0.1f, 0.1f, 0.0f },
        { 0.0f, 0.5f, -0.3f, 0.5f, 0.5f, 0.0f },
        { 0.0f, 0.5f, -0.3f, -0.5f, -0.5f, 0.0f },
        { 0.0f, 0.5f, -0.3f, 1.0f, 0.9495f, 1.0e-4f },
        { 0.0f, 0.5f, -0.3f, 2.0f, 0.96605f, 1.0e-5f },
        // Drive 0.5: boosted, ceiling 6 % lower, arctangent blended in.
        { 0.5f, 0.5f, -0.3f, 0.1f, 0.1933f, 1.0e-4f },
        { 0.5f, 0.5f, -0.3f, 0.5f, 0.8500f, 1.0e-4f },
        { 0.5f, 0.5f, -0.3f, -0.5f, -0.8500f, 1.0e-4f },
        { 0.5f, 0.5f, -0.3f, 1.0f, 0.8649f, 1.0e-4f },
        { 0.5f, 0.5f, -0.3f, 2.0f, 0.8690f, 1.0e-4f },
        // The knee (0.235) is wider than the ceiling (0.2213): no linear part, so zero in
        // gives a small offset.
        { 1.0f, 1.0f, -12.0f, 0.0f, -0.00015f, 1.0e-5f },
        // Ceiling 0 dB at drive 0: a hard limit at 1 far above the knee.
        { 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh, unprepared mode per row: transfer needs only the parameters.
        SteelClipMode mode;
        mode.setParameters(steelClip(c.drive, c.character, c.ceilingDb));
        const float y = mode.transfer(c.x);
        if (c.tolerance == 0.0f)
            EXPECT_EQ(y, c.expected) << "drive " << c.drive << ", x " << c.x;
        else
            EXPECT_NEAR(y, c.expected, c.tolerance) << "drive " << c.drive << ", x " << c.x;
    }
}

// The ceiling parameter is limited to -24..0 dB, a non-finite one acts as -0.3 dB.
TEST(SteelClipMode, CeilingOutsideItsRangeActsAsTheNearestLimit)
{
    struct Case
    {
        float ceilingDb;
        float actsAs;
    };
    // Finite values outside -24..0 dB take the nearest limit, but NaN and -inf take -0.3 dB rather
    // than -24.
    const Case cases[] = { { -40.0f, -24.0f }, { -1000.0f, -24.0f }, { 6.0f, 0.0f }, { nan, -0.3f }, { -inf, -0.3f } };

    for (const auto& c : cases)
    {
        for (const float drive : { 0.0f, 1.0f })
        {
            SteelClipMode mode;
            SteelClipMode reference;
            mode.setParameters(steelClip(drive, 0.7f, c.ceilingDb));
            reference.setParameters(steelClip(drive, 0.7f, c.actsAs));
            // The inputs span the linear part, the knee and far above the ceiling, at both drive
            // extremes.
            for (const float x : { 0.01f, 0.05f, 0.3f, 1.0f, 5.0f })
                EXPECT_EQ(mode.transfer(x), reference.transfer(x)) << c.ceilingDb << " dB, drive " << drive << ", x " << x;
        }
    }
}

TEST(SteelClipMode, LoudestOutputAtTheLowestCeilingStaysNearTheInternalFloor)
{
    SteelClipMode mode;
    mode.setParameters(steelClip(1.0f, 1.0f, -24.0f));
    // The internal ceiling is 10^(-1.2) * 0.88 = 0.0555 here, divided by 1.08 at full drive.
    EXPECT_NEAR(mode.transfer(100.0f), 0.0555f / 1.08f, 2.0e-4f);
    // The curve is odd, so the negative extreme is the exact mirror.
    EXPECT_NEAR(mode.transfer(-100.0f), -0.0555f / 1.08f, 2.0e-4f);
}

TEST(SteelClipMode, NonFiniteSampleGivesZeroEvenWhereZeroInWouldNot)
{
    SteelClipMode mode;
    mode.setParameters(steelClip(1.0f, 1.0f, -12.0f));
    // At these settings zero input gives a nonzero offset (see the -12 dB row above), which proves
    // a non-finite sample is not simply processed as 0.
    ASSERT_NE(mode.transfer(0.0f), 0.0f);
    for (const float bad : { nan, inf, -inf })
    {
        EXPECT_EQ(mode.transfer(bad), 0.0f);
        EXPECT_EQ(mode.processSample(bad, 0), 0.0f);
    }
}

TEST(SteelClipMode, IsStatelessOnEveryChannel)
{
    SteelClipMode mode;
    mode.setParameters(steelClip(0.6f, 0.3f, -3.0f));
    const float xs[] = { -1.5f, -0.2f, 0.0f, 0.4f, 0.9f, 3.0f };

    // Before and after prepare and reset, every channel index, including out-of-range ones, must
    // give exactly the static curve, so the mode keeps no per-channel state.
    for (const bool prepared : { false, true })
    {
        if (prepared)
        {
            mode.prepare({ 48000.0, 64, 2 });
            mode.reset();
        }
        for (const int channel : { -3, -1, 0, 1, 2, 7 })
            for (const float x : xs)
                EXPECT_EQ(mode.processSample(x, channel), mode.transfer(x)) << "channel " << channel << ", x " << x;
    }
    EXPECT_STREQ(mode.getName(), "Steel Clip");
}
} // namespace
