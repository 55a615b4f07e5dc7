// SPDX-License-Identifier: GPL-3.0-or-later
//
// The modes' block paths (processBlockWith, which the engine runs) work a piece of samples at
// a time with vectorised tanh and atan. They must give what the plain scalar chain gives,
// sample by sample through processSample with the C library's curves, within 1e-6: for every
// mode, at every oversampled rate, at the ends of every parameter's range and beyond, with
// non-finite, huge and tiny samples in the input and blocks of awkward lengths.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/SaturationEngine.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include "ModeTestSupport.h"
#include "dsp/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace ovk::dsp;
using ovk::test::Random;

constexpr float tolerance = 1.0e-6f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Extreme
{
    const char* what;
    float drive, character, tone, bias, dynamics, ceilingDb, lowGuardHz;
};

// Each parameter at both ends of its range, in combinations that pull the curves apart, and
// a few values the engine never delivers.
const Extreme extremes[] = {
    { "all lowest", 0.0f, 0.0f, -1.0f, -1.0f, 0.0f, -12.0f, 0.0f },
    { "all highest", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 120.0f },
    { "hot, dark, negative bias", 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -12.0f, 40.0f },
    { "clean, bright, positive bias", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
    { "full drive, no character, no bias", 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -0.3f, 60.0f },
    { "beyond the ranges", 3.0f, -2.0f, 7.0f, -9.0f, 4.0f, -80.0f, 500.0f },
    { "non-finite parameters", nan, inf, -inf, nan, nan, nan, 80.0f },
};

ModeParameters parametersFor(const Extreme& e, double sampleRate)
{
    ModeParameters p;
    p.drive = e.drive;
    p.character = e.character;
    p.tone = e.tone;
    p.bias = e.bias;
    p.dynamics = e.dynamics;
    p.ceilingDb = e.ceilingDb;
    p.lowGuardHz = e.lowGuardHz;
    p.sampleRate = sampleRate;
    p.numChannels = 2;
    return p;
}

// Loud noise over a low sine, with non-finite, huge, tiny and silent stretches; different
// on each channel.
float sampleAt(Random& random, int channel, int index)
{
    switch (random.next() % 40)
    {
        case 0: return nan;
        case 1: return random.chance(2) ? inf : -inf;
        case 2: return random.chance(2) ? 1.0e30f : -3.0e38f;
        case 3: return 1.0e-40f;
        default: break;
    }
    if ((index / 97) % 5 == 4)
        return 0.0f;
    const float low = std::sin(0.003f * static_cast<float>(index) + static_cast<float>(channel));
    return 2.5f * low + random.uniform(-3.0f, 3.0f);
}

template <typename Mode>
class BlockPath : public ::testing::Test
{
};

using Modes = ::testing::Types<SteelClipMode, OrvaneLiftMode, ClubHeatMode, BassForgeMode, TapeAlloyMode>;
TYPED_TEST_SUITE(BlockPath, Modes);

TYPED_TEST(BlockPath, MatchesTheScalarChainAtEveryRateAndParameterExtreme)
{
    // Lengths around the block path's piece size and the vector widths.
    const int blockLengths[] = { 1, 7, 63, 64, 65, 200, 512 };

    for (const int factor : { 1, 2, 4 })
        for (const auto& extreme : extremes)
        {
            TypeParam block;
            TypeParam scalar;
            SaturationMode* modes[] = { &block, &scalar };
            for (auto* mode : modes)
            {
                mode->prepare({ 48000.0, 512, 2 });
                mode->reset();
                mode->setParameters(parametersFor(extreme, 48000.0 * factor));
            }

            Random random(static_cast<uint32_t>(factor * 100));
            int position = 0;
            for (const int length : blockLengths)
            {
                juce::AudioBuffer<float> actual(2, length);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        actual.setSample(c, i, sampleAt(random, c, position + i));
                const juce::AudioBuffer<float> input(actual);
                juce::AudioBuffer<float> expected(actual);

                processBlockWith(block, actual);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        expected.setSample(c, i, scalar.processSample(expected.getSample(c, i), c));

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        ASSERT_NEAR(actual.getSample(c, i), expected.getSample(c, i), tolerance)
                            << block.getName() << ", " << extreme.what << ", factor " << factor << ", channel " << c
                            << ", sample " << position + i << ", input " << input.getSample(c, i);
                position += length;
            }
        }
}

TYPED_TEST(BlockPath, UnpreparedAndUnknownChannelsFollowTheScalarRules)
{
    // Never prepared: the static curve. A channel index past the prepared ones uses the last
    // record, exactly as processSample does.
    TypeParam unprepared;
    unprepared.setParameters(parametersFor(extremes[1], 96000.0));
    TypeParam block;
    TypeParam scalar;
    for (SaturationMode* mode : { static_cast<SaturationMode*>(&block), static_cast<SaturationMode*>(&scalar) })
    {
        mode->prepare({ 48000.0, 512, 1 });
        mode->setParameters(parametersFor(extremes[2], 96000.0));
    }

    Random random(9u);
    juce::AudioBuffer<float> actual(3, 130);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 130; ++i)
            actual.setSample(c, i, sampleAt(random, c, i));
    juce::AudioBuffer<float> unpreparedActual(actual);
    juce::AudioBuffer<float> expected(actual);

    processBlockWith(block, actual);
    processBlockWith(unprepared, unpreparedActual);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 130; ++i)
        {
            const float x = expected.getSample(c, i);
            ASSERT_NEAR(unpreparedActual.getSample(c, i), unprepared.transfer(x), tolerance)
                << "channel " << c << ", sample " << i;
            ASSERT_NEAR(actual.getSample(c, i), scalar.processSample(x, c), tolerance) << "channel " << c << ", sample " << i;
        }
}

// The whole engine against the plain chain, for every mode and factor with the settings at
// their extremes, a burst of non-finite and huge samples included.
TEST(BlockPathEngine, MatchesTheReferenceChainForEveryModeFactorAndExtreme)
{
    struct Setting
    {
        const char* what;
        float inputDb, drive, character, tone, bias, dynamics, ceilingDb, mix, outputDb;
        int lowGuard;
    };
    const Setting settings[] = {
        { "lowest", -24.0f, 0.0f, 0.0f, -1.0f, -1.0f, 0.0f, -12.0f, 0.0f, -24.0f, 0 },
        { "highest", 24.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 12.0f, 4 },
        { "loud and dark", 24.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 12.0f, 1 },
        { "quiet and bright", -24.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -0.3f, 0.5f, 12.0f, 3 },
    };

    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
            for (const auto& setting : settings)
            {
                EngineSettings s;
                s.mode = mode;
                s.oversampling = oversampling;
                s.inputDb = setting.inputDb;
                s.drive = setting.drive;
                s.character = setting.character;
                s.tone = setting.tone;
                s.bias = setting.bias;
                s.dynamics = setting.dynamics;
                s.ceilingDb = setting.ceilingDb;
                s.mix = setting.mix;
                s.outputDb = setting.outputDb;
                s.lowGuard = setting.lowGuard;
                s.autoGain = setting.mix > 0.7f;

                SaturationEngine engine;
                ovk::test::ReferenceEngine reference;
                engine.prepare(48000.0, 256, 2);
                reference.prepare(48000.0, 256, 2);

                Random random(static_cast<uint32_t>(1 + mode + 5 * oversampling));
                for (int blockNumber = 0; blockNumber < 6; ++blockNumber)
                {
                    const int length = blockNumber == 3 ? 77 : 256;
                    juce::AudioBuffer<float> actual(2, length);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < length; ++i)
                        {
                            const float x = 0.3f * random.uniform(-1.0f, 1.0f)
                                            + 0.4f * std::sin(0.002f * static_cast<float>(256 * blockNumber + i));
                            actual.setSample(c, i, blockNumber == 1 && i % 50 == 7 ? sampleAt(random, c, 0) : x);
                        }
                    if (blockNumber == 1)
                    {
                        actual.setSample(0, 3, nan);
                        actual.setSample(1, 9, -inf);
                    }
                    juce::AudioBuffer<float> expected(actual);

                    engine.process(actual, s);
                    reference.process(expected, s);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < length; ++i)
                        {
                            const float a = actual.getSample(c, i);
                            const float e = expected.getSample(c, i);
                            if (std::isnan(a) && std::isnan(e))
                                continue;
                            ASSERT_NEAR(a, e, tolerance) << "mode " << mode << ", oversampling " << oversampling << ", "
                                                         << setting.what << ", block " << blockNumber << ", channel "
                                                         << c << ", sample " << i;
                        }
                }
            }
}
} // namespace
