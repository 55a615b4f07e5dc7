// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/OrvaneLiftMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;
const auto reference = ovk::test::onePoleReference;

TEST(OrvaneLiftMode, StaticCurve)
{
    struct Case
    {
        float lowGuardHz;
        float bias;
        float x;
        float expected;
    };
    const Case cases[] = {
        // The defaults: a loud low band (the input itself here) ducks the drive.
        { 60.0f, 0.0f, 0.0f, 0.0f },
        { 60.0f, 0.0f, 0.1f, 0.2333f },
        { 60.0f, 0.0f, 0.5f, 0.6785f },
        { 60.0f, 0.0f, -0.5f, -0.6785f },
        { 60.0f, 0.0f, 1.0f, 0.7998f },
        { 60.0f, 0.0f, 2.0f, 0.8509f },
        // Low guard off: no duck.
        { 0.0f, 0.0f, 0.1f, 0.2373f },
        { 0.0f, 0.0f, 0.5f, 0.7037f },
        { 0.0f, 0.0f, 1.0f, 0.8262f },
        { 0.0f, 0.0f, 2.0f, 0.8854f },
        // Bias 1 is limited to an offset of 0.03; the rational and cubic terms keep theirs.
        { 0.0f, 1.0f, 0.0f, 0.0075f },
    };

    for (const auto& c : cases)
    {
        OrvaneLiftMode mode;
        auto p = parametersAt48k();
        p.lowGuardHz = c.lowGuardHz;
        p.bias = c.bias;
        mode.setParameters(p);
        EXPECT_NEAR(mode.transfer(c.x), c.expected, 1.0e-4f) << c.lowGuardHz << " Hz, bias " << c.bias << ", x " << c.x;
    }
}

TEST(OrvaneLiftMode, Coefficients)
{
    OrvaneLiftMode mode;
    EXPECT_EQ(mode.getLowCoefficient(), 1.0f);
    EXPECT_EQ(mode.getToneFilterCoefficient(), 0.1f);

    struct Case
    {
        float lowGuardHz;
        float tone;
        double sampleRate;
        float low;
        float toneFilter;
    };
    const Case cases[] = {
        { 60.0f, 0.0f, 48000.0, reference(60.0, 48000.0), reference(2200.0, 48000.0) },
        { 0.0f, -1.0f, 48000.0, 1.0f, reference(1300.0, 48000.0) },
        { 120.0f, 1.0f, 48000.0, reference(120.0, 48000.0), reference(3100.0, 48000.0) },
        { 40.0f, 4.0f, 48000.0, reference(40.0, 48000.0), reference(3100.0, 48000.0) },   // tone limited to 1
        { 80.0f, 0.5f, 192000.0, reference(80.0, 192000.0), reference(2650.0, 192000.0) }, // the oversampled rate
    };
    for (const auto& c : cases)
    {
        auto p = parametersAt48k();
        p.lowGuardHz = c.lowGuardHz;
        p.tone = c.tone;
        p.sampleRate = c.sampleRate;
        mode.setParameters(p);
        EXPECT_EQ(mode.getLowCoefficient(), c.low) << c.lowGuardHz << " Hz";
        EXPECT_EQ(mode.getToneFilterCoefficient(), c.toneFilter) << "tone " << c.tone;
    }
}

TEST(OrvaneLiftMode, WithTheLowGuardOffTheLowBandFollowsTheInput)
{
    OrvaneLiftMode mode;
    auto p = parametersAt48k();
    p.lowGuardHz = 0.0f;
    ovk::test::prepareStereo(mode, p);

    for (const float x : { 0.3f, -0.7f, 0.05f })
    {
        mode.processSample(x, 0);
        EXPECT_FLOAT_EQ(mode.getChannelStates()[0].lowBand, x);
    }
}

// At a rate far below the tone corner both filters pass everything, so the envelope sees
// the input itself.
TEST(OrvaneLiftMode, EnvelopeRisesFastAndFallsSlowly)
{
    OrvaneLiftMode mode;
    auto p = parametersAt48k();
    p.lowGuardHz = 0.0f;
    p.sampleRate = 100.0;
    mode.prepare({ 100.0, 64, 1 });
    mode.setParameters(p);
    ASSERT_EQ(mode.getToneFilterCoefficient(), 1.0f);

    const float level = 0.6f;
    mode.processSample(-level, 0);
    const float risen = mode.getChannelStates()[0].envelope;
    EXPECT_FLOAT_EQ(risen, 0.82f * level);

    float expected = risen;
    for (int i = 0; i < 50; ++i)
    {
        mode.processSample(0.0f, 0);
        expected *= 0.9975f;
    }
    EXPECT_FLOAT_EQ(mode.getChannelStates()[0].envelope, expected);
}

// The soft knee ends at 1 and the de-harsh step mixes the shaped value with its own
// low-pass, so the final limit at 1.15 is never reached.
TEST(OrvaneLiftMode, OutputStaysWithinOne)
{
    for (const float tone : { -1.0f, 0.0f, 1.0f })
    {
        OrvaneLiftMode mode;
        auto p = parametersAt48k();
        p.drive = 1.0f;
        p.character = 1.0f;
        p.tone = tone;
        p.bias = 1.0f;
        ovk::test::prepareStereo(mode, p);

        float peak = 0.0f;
        for (const float x : ovk::test::testSignal(4096, 8.0f, 7u))
            peak = std::max(peak, std::abs(mode.processSample(x, 1)));
        EXPECT_LE(peak, 1.0f) << "tone " << tone;
        EXPECT_GT(peak, 0.9f) << "tone " << tone;
    }
}

TEST(OrvaneLiftMode, Name)
{
    EXPECT_STREQ(OrvaneLiftMode().getName(), "Orvane Lift");
}
} // namespace
