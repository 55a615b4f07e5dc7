// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/FilterRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace ovk::dsp;

// 1 - exp(-2 pi f / rate) computed in double and rounded to float once. The tests compare against
// it exactly.
float reference(double frequency, double sampleRate)
{
    return static_cast<float>(1.0 - std::exp(-frequency * 6.283185307179586 / sampleRate));
}

TEST(FilterRules, OnePoleCoefficient)
{
    struct Case
    {
        float frequency;
        double sampleRate;
        float expected;
    };
    // A zero or negative frequency, or a rate that is not positive, passes the input with
    // coefficient 1. A very low frequency stops at the floor of 0.0001. At 1e9 Hz the exponential
    // term vanishes and the coefficient is 1.
    const Case cases[] = {
        { 0.0f, 48000.0, 1.0f },                            // passes everything
        { -5.0f, 48000.0, 1.0f },
        { 60.0f, 0.0, 1.0f },                               // no rate: passes everything
        { 60.0f, -1.0, 1.0f },
        { 60.0f, 48000.0, reference(60.0, 48000.0) },
        { 1000.0f, 44100.0, reference(1000.0, 44100.0) },
        { 0.001f, 48000.0, 0.0001f },                       // never below 0.0001
        { 1.0e9f, 48000.0, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(onePoleCoefficient(c.frequency, c.sampleRate), c.expected)
            << c.frequency << " Hz at " << c.sampleRate;
}

TEST(FilterRules, ClampedOnePoleCoefficient)
{
    struct Case
    {
        float frequency;
        double sampleRate;
        float expected;
    };
    // The frequency is kept between 10 Hz and 0.45 times the rate. For example, 40000 Hz at 48000
    // Hz becomes 21600 Hz, and the limit is rounded to float before use.
    const Case cases[] = {
        { 1.0f, 48000.0, reference(10.0, 48000.0) },         // below 10 Hz acts as 10
        { 0.0f, 48000.0, reference(10.0, 48000.0) },
        { 500.0f, 48000.0, reference(500.0, 48000.0) },
        { 40000.0f, 48000.0, reference(static_cast<double>(static_cast<float>(0.45 * 48000.0)), 48000.0) },
        { 500.0f, 0.0, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampedOnePoleCoefficient(c.frequency, c.sampleRate), c.expected)
            << c.frequency << " Hz at " << c.sampleRate;
}

TEST(FilterRules, ToneCoefficient)
{
    EXPECT_EQ(toneCoefficient(2200.0, 48000.0), reference(2200.0, 48000.0));
    EXPECT_EQ(toneCoefficient(0.0, 48000.0), 0.001f);                 // never below 0.001
    EXPECT_EQ(toneCoefficient(2200.0, 0.0), 1.0f);                     // a rate below 1 acts as 1
    // A rate of 0.5 is raised to 1, while the 0.5 Hz frequency is kept as it is.
    EXPECT_EQ(toneCoefficient(0.5, 0.5), reference(0.5, 1.0));
}

TEST(FilterRules, ToneFrequency)
{
    // The frequency is the first value plus tone times the second, with tone limited to plus or
    // minus 1 and the result limited to the third and fourth values. For example, 2600 + 0.5 *
    // 1500 = 3350.
    const ToneRange orvaneLift { 2200.0, 900.0, 800.0, 6000.0 };
    const ToneRange clubHeat { 1800.0, 900.0, 500.0, 4500.0 };
    const ToneRange tapeAlloy { 2600.0, 1500.0, 700.0, 6500.0 };

    EXPECT_EQ(toneFrequency(0.0f, orvaneLift), 2200.0);
    EXPECT_EQ(toneFrequency(1.0f, orvaneLift), 3100.0);
    EXPECT_EQ(toneFrequency(-1.0f, clubHeat), 900.0);
    EXPECT_EQ(toneFrequency(5.0f, clubHeat), 2700.0);                  // tone limited to 1
    EXPECT_EQ(toneFrequency(-1.0f, tapeAlloy), 1100.0);
    EXPECT_EQ(toneFrequency(0.5f, tapeAlloy), 3350.0);
    EXPECT_EQ(toneFrequency(-1.0f, ToneRange { 600.0, 900.0, 500.0, 4500.0 }), 500.0); // low limit
    EXPECT_EQ(toneFrequency(1.0f, ToneRange { 4000.0, 900.0, 500.0, 4500.0 }), 4500.0); // high limit
}

TEST(FilterRules, OnePoleStepIsALowPass)
{
    float state = 0.0f;
    // Each call moves the state by coefficient * (input - state): 0 + 0.25 * 1 = 0.25, then 0.25 +
    // 0.25 * 0.75 = 0.4375.
    EXPECT_EQ(onePoleStep(state, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(state, 0.25f);
    EXPECT_EQ(onePoleStep(state, 1.0f, 0.25f), 0.4375f);
    EXPECT_EQ(onePoleStep(state, 1.0f, 1.0f), 1.0f); // coefficient 1 passes the input
}

TEST(FilterRules, EnvelopeStepRisesWithAttackAndFallsWithRelease)
{
    float env = 0.0f;
    // An input of -1 drives the envelope up like 1, so the input's magnitude is used: 1 + 0.1 * (0
    // - 1) = 0.9. Falling keeps 0.9 of the gap, giving 0.9 * 0.9 = 0.81.
    EXPECT_EQ(envelopeStep(env, -1.0f, 0.1f, 0.9f), 0.9f); // rises: 10% of the old value stays
    EXPECT_EQ(env, 0.9f);
    EXPECT_FLOAT_EQ(envelopeStep(env, 0.0f, 0.1f, 0.9f), 0.81f); // falls: 90% stays
    EXPECT_FLOAT_EQ(envelopeStep(env, 0.81f, 0.1f, 0.9f), 0.81f); // equal level counts as falling
}
} // namespace
