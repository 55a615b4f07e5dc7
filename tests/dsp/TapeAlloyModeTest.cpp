// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/TapeAlloyMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;

TEST(TapeAlloyMode, CoefficientsAt48k)
{
    TapeAlloyMode mode;
    EXPECT_EQ(mode.getLowCoefficient(), 1.0f);
    EXPECT_EQ(mode.getBodyCoefficient(), 0.02f);
    EXPECT_EQ(mode.getToneFilterCoefficient(), 0.2f);
    EXPECT_EQ(mode.getMemoryCoefficient(), 0.99f);

    struct Case
    {
        float character;
        float tone;
        float memory;
        float body;
        float toneFilter;
    };
    const Case cases[] = {
        { 0.0f, -1.0f, 0.994805f, 0.033461f, 0.134103f }, // 4 ms, 260 Hz, 1100 Hz
        { 0.5f, 0.0f, 0.998108f, 0.047279f, 0.288471f },  // 11 ms, 370 Hz, 2600 Hz
        { 1.0f, 1.0f, 0.998843f, 0.060899f, 0.415319f },  // 18 ms, 480 Hz, 4100 Hz
        { 3.0f, 5.0f, 0.998843f, 0.060899f, 0.415319f },  // both limited
    };
    for (const auto& c : cases)
    {
        auto p = parametersAt48k();
        p.character = c.character;
        p.tone = c.tone;
        mode.setParameters(p);
        EXPECT_NEAR(mode.getMemoryCoefficient(), c.memory, 1.0e-6f) << "character " << c.character;
        EXPECT_NEAR(mode.getBodyCoefficient(), c.body, 1.0e-6f) << "character " << c.character;
        EXPECT_NEAR(mode.getToneFilterCoefficient(), c.toneFilter, 1.0e-6f) << "tone " << c.tone;
    }
}

// The memory time is in milliseconds of the rate the mode runs at, within 1 sample and a
// coefficient of 0.9999.
TEST(TapeAlloyMode, MemoryFollowsTheRate)
{
    struct Case
    {
        double sampleRate;
        float expected;
    };
    const Case cases[] = {
        { 192000.0, static_cast<float>(std::exp(-1.0 / 768.0)) }, // 4 ms at 4x 48 kHz
        { 100.0, static_cast<float>(std::exp(-1.0)) },            // less than a sample
        { 1.0e7, 0.9999f },
    };
    for (const auto& c : cases)
    {
        TapeAlloyMode mode;
        auto p = parametersAt48k();
        p.character = 0.0f;
        p.sampleRate = c.sampleRate;
        mode.setParameters(p);
        EXPECT_EQ(mode.getMemoryCoefficient(), c.expected) << c.sampleRate;
    }
}

TEST(TapeAlloyMode, LowGuardOffPassesTheInputOn)
{
    TapeAlloyMode mode;
    auto p = parametersAt48k();
    p.lowGuardHz = 0.0f;
    ovk::test::prepareStereo(mode, p);
    mode.processSample(0.4f, 0);
    const auto& s = mode.getChannelStates()[0];
    EXPECT_FLOAT_EQ(s.lowBand, 0.4f);
    EXPECT_FLOAT_EQ(s.presenceLowpass, mode.getToneFilterCoefficient() * 0.4f);
    EXPECT_FLOAT_EQ(s.bodyLowpass, mode.getBodyCoefficient() * 0.4f);
}

// From a tone of 0.35 on the body's share before the memory drops to 72 %. After one
// sample from rest the memory holds (1 - coefficient) times the pre-shaped signal, which
// gives that share away.
TEST(TapeAlloyMode, BrightToneLowersTheBodyShare)
{
    struct Case
    {
        float tone;
        float share;
    };
    for (const auto& c : { Case { 0.0f, 0.1f }, Case { 0.34f, 0.1f }, Case { 0.35f, 0.072f }, Case { 1.0f, 0.072f } })
    {
        TapeAlloyMode mode;
        auto p = parametersAt48k();
        p.tone = c.tone;
        p.character = 6.0f / 13.0f; // a body share of 0.04 + 0.13 c = 0.1
        p.lowGuardHz = 80.0f;
        ovk::test::prepareStereo(mode, p);

        const float x = 0.5f;
        mode.processSample(x, 0);
        const auto& s = mode.getChannelStates()[0];
        const float f = (x - s.lowBand) + s.lowBand * 0.55f;
        const float body = s.bodyLowpass - s.lowBand;
        const float presence = 0.03f + 0.1f * std::max(c.tone, 0.0f);
        const float f2 = s.memory / (1.0f - mode.getMemoryCoefficient());
        EXPECT_NEAR((f2 - f - (f - s.presenceLowpass) * presence) / body, c.share, 2.0e-3f) << "tone " << c.tone;
    }
}

// No DC blocker of its own: a bias settles to a constant offset.
TEST(TapeAlloyMode, BiasSettlesToASteadyOffsetOnSilence)
{
    for (const float bias : { -1.0f, 0.4f })
    {
        TapeAlloyMode mode;
        auto p = parametersAt48k();
        p.bias = bias;
        p.drive = 0.8f;
        ovk::test::prepareStereo(mode, p);
        const float settled = ovk::test::feed(mode, 0.0f, 20000);
        EXPECT_GT(std::abs(settled), 1.0e-3f) << "bias " << bias;
        EXPECT_NEAR(mode.processSample(0.0f, 0), settled, 1.0e-7f) << "bias " << bias;
    }
}

// A negative tone darkens the output towards its low-pass; the brighter settings darken
// less, so a bright high-frequency signal keeps more of its level.
TEST(TapeAlloyMode, NegativeToneDarkens)
{
    auto level = [](float tone) {
        TapeAlloyMode mode;
        auto p = parametersAt48k();
        p.tone = tone;
        p.character = 1.0f;
        ovk::test::prepareStereo(mode, p);
        float sum = 0.0f;
        for (int i = 0; i < 4800; ++i)
        {
            const float y = mode.processSample(i % 2 == 0 ? 0.3f : -0.3f, 0); // 24 kHz
            if (i >= 2400)
                sum += std::abs(y);
        }
        return sum / 2400.0f;
    };
    EXPECT_LT(level(-1.0f), 0.8f * level(0.0f));
    EXPECT_LT(level(-0.5f), level(0.0f));
}

TEST(TapeAlloyMode, Name)
{
    EXPECT_STREQ(TapeAlloyMode().getName(), "Tape Alloy");
}
} // namespace
