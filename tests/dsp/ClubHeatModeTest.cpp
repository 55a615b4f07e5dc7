// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/ClubHeatMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;

TEST(ClubHeatMode, CoefficientsAt48k)
{
    ClubHeatMode mode;
    EXPECT_EQ(mode.getToneFilterCoefficient(), 0.1f);
    EXPECT_EQ(mode.getLowCoefficient(), 1.0f);

    struct Case
    {
        float tone;
        float lowGuardHz;
        float toneFilter;
        float low;
    };
    const Case cases[] = {
        { -1.0f, 60.0f, 0.111135f, 0.007823f }, // 900 Hz
        { 0.0f, 0.0f, 0.209919f, 1.0f },        // 1800 Hz; low guard off passes everything
        { 1.0f, 60.0f, 0.297724f, 0.007823f },  // 2700 Hz
        { -3.0f, 60.0f, 0.111135f, 0.007823f }, // tone limited to -1
    };
    for (const auto& c : cases)
    {
        auto p = parametersAt48k();
        p.tone = c.tone;
        p.lowGuardHz = c.lowGuardHz;
        mode.setParameters(p);
        EXPECT_NEAR(mode.getToneFilterCoefficient(), c.toneFilter, 1.0e-6f) << "tone " << c.tone;
        EXPECT_NEAR(mode.getLowCoefficient(), c.low, 1.0e-6f) << c.lowGuardHz << " Hz";
    }
}

// A steady input settles in the low band: with the guard on, 45 % of it reaches the shaper
// (the presence low-pass shows what does).
TEST(ClubHeatMode, LowGuardTurnsTheLowBandDown)
{
    for (const float lowGuardHz : { 0.0f, 60.0f })
    {
        ClubHeatMode mode;
        auto p = parametersAt48k();
        p.lowGuardHz = lowGuardHz;
        ovk::test::prepareStereo(mode, p);
        ovk::test::feed(mode, 0.2f, 20000);
        const float expected = lowGuardHz > 0.0f ? 0.45f * 0.2f : 0.2f;
        EXPECT_NEAR(mode.getChannelStates()[0].presenceLowpass, expected, 1.0e-5f) << lowGuardHz << " Hz";
    }
}

// A bias makes the shaper give a constant for a silent input (a negative one only with
// drive above 0). The blocker passes it once and lets it decay by 0.995 a sample.
TEST(ClubHeatMode, OwnDcBlockerLetsABiasOffsetDecay)
{
    struct Case
    {
        float bias;
        float drive;
    };
    for (const Case c : { Case { 0.6f, 0.5f }, Case { 1.0f, 0.0f }, Case { -0.6f, 0.5f } })
    {
        ClubHeatMode mode;
        auto p = parametersAt48k();
        p.bias = c.bias;
        p.drive = c.drive;
        ovk::test::prepareStereo(mode, p);

        const float first = mode.processSample(0.0f, 0);
        const auto& state = mode.getChannelStates()[0];
        const float offset = state.dcPreviousInput;
        ASSERT_NE(offset, 0.0f) << "bias " << c.bias;
        EXPECT_EQ(state.dcPreviousOutput, offset);
        EXPECT_NE(first, 0.0f);

        float expected = offset;
        float previous = first;
        for (int i = 1; i < 2000; ++i)
        {
            const float y = mode.processSample(0.0f, 0);
            expected *= 0.995f;
            ASSERT_EQ(state.dcPreviousInput, offset);
            ASSERT_FLOAT_EQ(state.dcPreviousOutput, expected) << "sample " << i;
            if (i > 50)
            {
                ASSERT_LT(std::abs(y), std::abs(previous)) << "sample " << i;
            }
            previous = y;
        }
        EXPECT_LT(std::abs(previous), 1.0e-3f * std::abs(first));
    }

    // A negative bias at drive 0: the shaper stays at 0.
    ClubHeatMode mode;
    auto p = parametersAt48k();
    p.bias = -1.0f;
    p.drive = 0.0f;
    ovk::test::prepareStereo(mode, p);
    EXPECT_EQ(ovk::test::feed(mode, 0.0f, 16), 0.0f);
}

// The result mixes the soft-clipped value (the blocker's output while it stays below the
// knee) with its own low-pass by a share that depends on the tone and the character.
TEST(ClubHeatMode, ToneSetsTheOutputSmoothing)
{
    struct Case
    {
        float tone;
        float character;
        float share;
    };
    const Case cases[] = {
        { -1.0f, 0.5f, 0.35f }, { -0.5f, 0.0f, 0.175f }, { 0.0f, 0.0f, 0.08f },
        { 0.0f, 1.0f, 0.16f },  { 1.0f, 0.5f, 0.12f },
    };
    for (const auto& c : cases)
    {
        ClubHeatMode mode;
        auto p = parametersAt48k();
        p.tone = c.tone;
        p.character = c.character;
        p.drive = 0.0f;
        ovk::test::prepareStereo(mode, p);

        const auto& state = mode.getChannelStates()[0];
        for (const float x : { 0.05f, 0.1f, -0.02f })
        {
            const float y = mode.processSample(x, 0);
            const float v = state.dcPreviousOutput;
            const float o = state.outputLowpass;
            ASSERT_LT(std::abs(v), 0.5f);
            EXPECT_NEAR(y, v - (v - o) * c.share, 1.0e-7f) << "tone " << c.tone << ", character " << c.character;
        }
    }
}

TEST(ClubHeatMode, OutputStaysWithinOne)
{
    ClubHeatMode mode;
    auto p = parametersAt48k();
    p.drive = 1.0f;
    p.character = 1.0f;
    p.bias = 1.0f;
    p.tone = 1.0f;
    ovk::test::prepareStereo(mode, p);

    for (const float x : ovk::test::testSignal(4096, 10.0f, 3u))
        ASSERT_LE(std::abs(mode.processSample(x, 0)), 1.0f);
}

// Without state the static curve has neither the blocker nor the smoothing, so a biased
// curve keeps its offset.
TEST(ClubHeatMode, StaticCurveKeepsABiasOffset)
{
    ClubHeatMode mode;
    auto p = parametersAt48k();
    p.bias = 0.8f;
    mode.setParameters(p);
    const float offset = mode.transfer(0.0f);
    EXPECT_GT(offset, 0.01f);
    EXPECT_EQ(mode.processSample(0.0f, 0), offset);
    EXPECT_EQ(mode.processSample(0.0f, 0), offset);

    p.bias = 0.0f;
    mode.setParameters(p);
    EXPECT_EQ(mode.transfer(0.0f), 0.0f);
    EXPECT_GT(mode.transfer(0.3f), 0.3f);
}

TEST(ClubHeatMode, Name)
{
    EXPECT_STREQ(ClubHeatMode().getName(), "Club Heat");
}
} // namespace
