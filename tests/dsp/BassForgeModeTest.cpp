// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/BassForgeMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;

TEST(BassForgeMode, CoefficientsAt48k)
{
    BassForgeMode mode;
    EXPECT_EQ(mode.getCrossoverCoefficient(), 0.01f);
    EXPECT_EQ(mode.getBodyCoefficient(), 0.02f);
    EXPECT_EQ(mode.getBodyBandCoefficient(), 0.05f);
    EXPECT_EQ(mode.getLowMidCoefficient(), 0.02f);
    EXPECT_EQ(mode.getToneFilterCoefficient(), 0.3f);

    // The low guard sets the crossover: Off 90 Hz, otherwise limited to 70..140 Hz.
    struct Crossover
    {
        float lowGuardHz;
        float expected;
    };
    for (const auto& c : { Crossover { 0.0f, 0.011712f }, Crossover { 40.0f, 0.009121f }, Crossover { 60.0f, 0.009121f },
                           Crossover { 80.0f, clampedOnePoleCoefficient(80.0f, 48000.0) },
                           Crossover { 120.0f, 0.015585f }, Crossover { 500.0f, clampedOnePoleCoefficient(140.0f, 48000.0) } })
    {
        auto p = parametersAt48k();
        p.lowGuardHz = c.lowGuardHz;
        mode.setParameters(p);
        EXPECT_NEAR(mode.getCrossoverCoefficient(), c.expected, 1.0e-6f) << c.lowGuardHz << " Hz";
    }

    auto p = parametersAt48k();
    p.character = 0.5f;
    mode.setParameters(p);
    EXPECT_NEAR(mode.getBodyCoefficient(), 0.055969f, 1.0e-6f);     // 440 Hz
    EXPECT_NEAR(mode.getBodyBandCoefficient(), 0.131265f, 1.0e-6f); // 1075 Hz
    EXPECT_NEAR(mode.getLowMidCoefficient(), 0.044781f, 1.0e-6f);   // 350 Hz
    EXPECT_NEAR(mode.getToneFilterCoefficient(), 0.375772f, 1.0e-6f); // 3600 Hz
}

TEST(BassForgeMode, ToneFilterFollowsTheClampedOnePoleRule)
{
    struct Case
    {
        float tone;
        float hz;
    };
    for (const auto& c : { Case { -1.0f, 1700.0f }, Case { 1.0f, 5500.0f }, Case { -2.5f, 1700.0f }, Case { 9.0f, 5500.0f } })
    {
        BassForgeMode mode;
        auto p = parametersAt48k();
        p.tone = c.tone;
        mode.setParameters(p);
        EXPECT_EQ(mode.getToneFilterCoefficient(), clampedOnePoleCoefficient(c.hz, 48000.0)) << "tone " << c.tone;
    }

    // At a low rate the clamped rule limits the frequency to 0.45 times the rate.
    BassForgeMode mode;
    auto p = parametersAt48k();
    p.sampleRate = 8000.0;
    p.tone = 1.0f;
    mode.setParameters(p);
    EXPECT_EQ(mode.getToneFilterCoefficient(), clampedOnePoleCoefficient(3600.0f, 8000.0));
}

// Only the arctangent shape's offset is removed, so a bias leaves a steady offset.
TEST(BassForgeMode, BiasLeavesASteadyOffsetOnSilence)
{
    for (const float bias : { -1.0f, 0.5f })
    {
        BassForgeMode mode;
        auto p = parametersAt48k();
        p.bias = bias;
        p.drive = 0.7f;
        ovk::test::prepareStereo(mode, p);
        const float settled = ovk::test::feed(mode, 0.0f, 20000);
        EXPECT_GT(std::abs(settled), 1.0e-3f) << "bias " << bias;
        EXPECT_NEAR(mode.processSample(0.0f, 0), settled, 1.0e-7f) << "bias " << bias;
    }
}

// With drive above 0 the biased tanh (always positive asymmetry) shapes the positive half
// harder; at drive 0 it and the cubic get no weight and the curve is odd.
TEST(BassForgeMode, StaticCurveSymmetry)
{
    BassForgeMode mode;
    auto p = parametersAt48k();
    p.bias = 0.0f;
    p.character = 0.8f;

    p.drive = 0.0f;
    mode.setParameters(p);
    for (const float x : { 0.05f, 0.3f, 0.9f, 2.0f })
        EXPECT_FLOAT_EQ(mode.transfer(-x), -mode.transfer(x)) << x;

    p.drive = 1.0f;
    mode.setParameters(p);
    for (const float x : { 0.1f, 0.3f })
        EXPECT_GT(mode.transfer(x) + mode.transfer(-x), 1.0e-3f) << x;
}

// With the low guard Off the crossover still splits at 90 Hz: a steady input ends up in the
// sub band and leaves at its nearly clean weight 0.99 - 0.015 drive.
TEST(BassForgeMode, SteadyInputPassesThroughTheSubBand)
{
    for (const float drive : { 0.0f, 1.0f })
    {
        BassForgeMode mode;
        auto p = parametersAt48k();
        p.lowGuardHz = 0.0f;
        p.drive = drive;
        ovk::test::prepareStereo(mode, p);
        const float y = ovk::test::feed(mode, 0.25f, 48000);
        EXPECT_NEAR(mode.getChannelStates()[0].subBand, 0.25f, 1.0e-5f);
        EXPECT_NEAR(y, (0.99f - 0.015f * drive) * 0.25f, 1.0e-4f) << "drive " << drive;
    }
}

// The sub envelope rises by 92 % of the way in one sample and settles on the sub band.
TEST(BassForgeMode, SubEnvelopeFollowsTheSubBand)
{
    BassForgeMode mode;
    ovk::test::prepareStereo(mode, parametersAt48k());
    const auto& state = mode.getChannelStates()[1];

    mode.processSample(1.5f, 1);
    EXPECT_FLOAT_EQ(state.subEnvelope, 0.92f * state.subBand);
    ovk::test::feed(mode, 1.5f, 48000, 1);
    EXPECT_NEAR(state.subEnvelope, 1.5f, 1.0e-4f);
}

TEST(BassForgeMode, Name)
{
    EXPECT_STREQ(BassForgeMode().getName(), "Bass Forge");
}
} // namespace
