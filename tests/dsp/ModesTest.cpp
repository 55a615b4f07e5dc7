// SPDX-License-Identifier: GPL-3.0-or-later
//
// What holds for all five modes: the devirtualised block loop gives the same samples as
// the virtual one, the output stays finite whatever the input and the parameters, and the
// audio-thread calls allocate nothing and take no lock.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include "ModeTestSupport.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using namespace ovk::dsp;
using ovk::test::Random;

// These values are fed to the modes both as samples and as parameters.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float largest = std::numeric_limits<float>::max();

// Mostly within the engine's ranges, sometimes far outside them or not finite at all.
float anyValue(Random& random, float lo, float hi)
{
    // One draw in ten lands anywhere in plus or minus 100 and one in ten is an extreme value. The
    // other eight stay within [lo, hi).
    switch (random.next() % 10)
    {
        case 0: return random.uniform(-100.0f, 100.0f);
        case 1:
        {
            // The list includes a subnormal (1e-40) and negative zero, alongside NaN, the
            // infinities and the largest floats.
            const float wild[] = { nan, inf, -inf, largest, -largest, 1.0e-40f, -0.0f, 1.0e20f, -1.0e20f };
            return wild[random.next() % 9];
        }
        default: return random.uniform(lo, hi);
    }
}

ModeParameters anyParameters(Random& random)
{
    ModeParameters p;
    p.drive = anyValue(random, 0.0f, 1.0f);
    p.character = anyValue(random, 0.0f, 1.0f);
    p.tone = anyValue(random, -1.0f, 1.0f);
    p.bias = anyValue(random, -1.0f, 1.0f);
    p.dynamics = anyValue(random, 0.0f, 1.0f);
    p.ceilingDb = anyValue(random, -12.0f, 0.0f);
    p.mix = anyValue(random, 0.0f, 1.0f);
    const float guards[] = { 0.0f, 40.0f, 60.0f, 80.0f, 120.0f };
    // One draw in five goes through anyValue over 0 to 200. Otherwise one of the five fixed guard
    // frequencies is used.
    p.lowGuardHz = random.chance(5) ? anyValue(random, 0.0f, 200.0f) : guards[random.next() % 5];
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 0.0, -48000.0, 1.0,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    // One draw in three picks from all ten rates, including zero, negative, NaN and infinite ones.
    // Otherwise one of the first five valid rates is used.
    p.sampleRate = random.chance(3) ? rates[random.next() % 10] : rates[random.next() % 5];
    // The channel count ranges from -1 to 3, so invalid counts are included.
    p.numChannels = static_cast<int>(random.next() % 5) - 1;
    return p;
}

// One sample in twenty is extreme. The rest span plus or minus 4, well beyond full scale.
float anySample(Random& random)
{
    if (random.chance(20))
    {
        const float wild[] = { nan, inf, -inf, largest, -largest, 1.0e-40f, 1.0e10f };
        return wild[random.next() % 7];
    }
    return random.uniform(-4.0f, 4.0f);
}

ModeParameters usual(Random& random)
{
    ModeParameters p;
    p.drive = random.uniform(0.0f, 1.0f);
    p.character = random.uniform(0.0f, 1.0f);
    p.tone = random.uniform(-1.0f, 1.0f);
    p.bias = random.uniform(-1.0f, 1.0f);
    p.dynamics = random.uniform(0.0f, 1.0f);
    p.ceilingDb = random.uniform(-12.0f, 0.0f);
    const float guards[] = { 0.0f, 40.0f, 60.0f, 80.0f, 120.0f };
    p.lowGuardHz = guards[random.next() % 5];
    // The rate is 48000, 96000 or 192000 Hz.
    p.sampleRate = 48000.0 * static_cast<double>(1 << (random.next() % 3));
    return p;
}

void fill(juce::AudioBuffer<float>& buffer, Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(c, i, random.uniform(-2.0f, 2.0f));
}

template <typename Mode>
class AllModes : public ::testing::Test
{
};

using Modes = ::testing::Types<SteelClipMode, OrvaneLiftMode, ClubHeatMode, BassForgeMode, TapeAlloyMode>;
TYPED_TEST_SUITE(AllModes, Modes);

// Three identical modes run the same blocks: through the virtual process, through
// processBlockWith and through processSample called via the interface sample by sample.
TYPED_TEST(AllModes, DevirtualisedBlockGivesTheSameSamples)
{
    // Three instances of the same type get the same prepare, reset and parameters for every block,
    // so any difference can only come from the call path.
    TypeParam viaProcess;
    TypeParam viaTemplate;
    TypeParam viaSample;
    SaturationMode* modes[] = { &viaProcess, &viaTemplate, &viaSample };
    for (auto* mode : modes)
    {
        mode->prepare({ 48000.0, 256, 2 });
        mode->reset();
    }

    Random random(2024u);
    for (int block = 0; block < 40; ++block)
    {
        const auto p = usual(random);
        for (auto* mode : modes)
            mode->setParameters(p);

        juce::AudioBuffer<float> a(2, 256);
        fill(a, random);
        juce::AudioBuffer<float> b(a);
        juce::AudioBuffer<float> c(a);

        // The cast forces dispatch through the base class's virtual process.
        static_cast<SaturationMode&>(viaProcess).process(a);
        processBlockWith(viaTemplate, b);
        SaturationMode& sampleBySample = viaSample;
        for (int ch = 0; ch < c.getNumChannels(); ++ch)
            for (int i = 0; i < c.getNumSamples(); ++i)
                c.setSample(ch, i, sampleBySample.processSample(c.getSample(ch, i), ch));

        for (int ch = 0; ch < 2; ++ch)
        {
            // memcmp requires bit-identical samples, which also tells negative zero from zero.
            const auto bytes = sizeof(float) * 256;
            ASSERT_EQ(std::memcmp(a.getReadPointer(ch), b.getReadPointer(ch), bytes), 0) << "block " << block;
            ASSERT_EQ(std::memcmp(a.getReadPointer(ch), c.getReadPointer(ch), bytes), 0) << "block " << block;
        }
    }
}

// Seeded: any failing case can be replayed. Each case draws new parameters, sometimes
// resets or re-prepares, and runs a short burst of samples on a random channel.
TYPED_TEST(AllModes, OutputStaysFiniteForAnyInputAndParameters)
{
    TypeParam mode;
    Random random(77u);

    for (int trial = 0; trial < 3000; ++trial)
    {
        // Trials 250, 750, 1250 and so on re-prepare with 0 to 3 channels. The random reset below
        // can happen on any trial.
        if (trial % 500 == 250)
            mode.prepare({ 48000.0, 64, random.next() % 4 });
        if (random.chance(50))
            mode.reset();

        const auto p = anyParameters(random);
        mode.setParameters(p);

        // The channel ranges from -2 to 3, reaching below zero and beyond any prepared count.
        const int channel = static_cast<int>(random.next() % 6) - 2;
        for (int i = 0; i < 24; ++i)
        {
            const float x = anySample(random);
            const float y = mode.processSample(x, channel);
            ASSERT_TRUE(std::isfinite(y)) << "trial " << trial << ", sample " << i << ", x " << x;
            // transfer is checked on the same extreme inputs as processSample.
            ASSERT_TRUE(std::isfinite(mode.transfer(x))) << "trial " << trial << ", x " << x;
        }
    }
}

TYPED_TEST(AllModes, AudioThreadCallsNeitherAllocateNorLock)
{
    TypeParam mode;
    mode.prepare({ 48000.0, 256, 2 });
    juce::AudioBuffer<float> buffer(2, 256);
    Random random(5u);
    fill(buffer, random);
    const auto p = usual(random);

    // prepare, buffer setup and parameter drawing all come before the guard, so only the calls
    // after it are held to zero heap and lock use.
    ovk::test::RealtimeGuard guard;
    mode.reset();
    mode.setParameters(p);
    static_cast<SaturationMode&>(mode).process(buffer);
    processBlockWith(mode, buffer);
    mode.transfer(0.5f);
    EXPECT_EQ(guard.heapCalls(), 0u);
    EXPECT_EQ(guard.lockCalls(), 0u);
}
} // namespace
