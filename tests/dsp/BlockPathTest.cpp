// SPDX-License-Identifier: GPL-3.0-or-later
//
// The modes' block paths (processBlockWith, which the engine runs) work a piece of samples at
// a time, a channel pair side by side, with vectorised tanh and atan. On every instruction
// set the run-time choice can take they must give, to the bit, what the plain scalar chain
// gives sample by sample through processSample with the C library's curves: for every mode,
// at every oversampled rate, with the parameters at the ends of their ranges and beyond and
// changing from one block to the next, with hostile samples in the input, with flush-to-zero
// on and off, in blocks of awkward lengths and in mono, stereo and three-channel layouts.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/SaturationEngine.h"
#include "engine/dsp/SimdMath.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include "InstructionSets.h"
#include "ModeTestSupport.h"
#include "dsp/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace ovk::dsp;
using ovk::test::Random;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::uint32_t bitsOf(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}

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
    { "the defaults, a bias of minus zero", 0.25f, 0.5f, 0.0f, -0.0f, 0.2f, -0.3f, 60.0f },
};
constexpr int extremeCount = static_cast<int>(std::size(extremes));

ModeParameters parametersFor(const Extreme& e, double sampleRate, int channels)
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
    p.numChannels = channels;
    return p;
}

// Sections of loud noise over a low sine, a full-scale square wave, a tiny signal and then a
// long silence in which the filters and envelopes decay through the denormal range, with
// single non-finite, huge and denormal samples strewn in; different on each channel.
float hostileSampleAt(Random& random, int channel, int index)
{
    switch (random.next() % 53)
    {
        case 0: return nan;
        case 1: return random.chance(2) ? inf : -inf;
        case 2: return random.chance(2) ? 1.0e30f : -3.0e38f;
        case 3: return 1.0e-40f;
        case 4: return -std::numeric_limits<float>::denorm_min();
        default: break;
    }
    const int position = index % 3000;
    if (position < 900)
        return 2.5f * std::sin(0.003f * static_cast<float>(index) + static_cast<float>(channel))
               + random.uniform(-3.0f, 3.0f);
    if (position < 1300)
        return (index / (3 + 4 * channel)) % 2 == 0 ? 1.0f : -1.0f;
    if (position < 1500)
        return 1.0e-37f * random.uniform(-1.0f, 1.0f);
    return 0.0f;
}

// A buffer of hostile samples on every channel.
juce::AudioBuffer<float> hostileBuffer(int channels, int length, std::uint32_t seed)
{
    Random random(seed);
    juce::AudioBuffer<float> buffer(channels, length);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample(c, i, hostileSampleAt(random, c, i));
    return buffer;
}

template <typename Mode>
::testing::AssertionResult sameRecords(const Mode& actual, const Mode& expected)
{
    if constexpr (! std::is_same_v<Mode, SteelClipMode>)
    {
        const auto& a = actual.getChannelStates();
        const auto& e = expected.getChannelStates();
        if (a.size() != e.size())
            return ::testing::AssertionFailure() << "different numbers of records";
        for (size_t c = 0; c < a.size(); ++c)
            if (std::memcmp(&a[c], &e[c], sizeof(a[c])) != 0)
                return ::testing::AssertionFailure() << "record of channel " << c << " differs";
    }
    return ::testing::AssertionSuccess();
}

class BlockPath : public ovk::test::OnEachInstructionSet
{
protected:
    // The block path against processSample over a hostile signal, block by block, with the
    // parameters changing between blocks.
    template <typename Mode>
    void expectSameAsScalarChain()
    {
        // Lengths around the piece size and the vector widths; they add up to the signal's.
        const int blockLengths[] = { 1, 7, 63, 64, 65, 127, 129, 200, 512, 333, 1, 1000, 1499 };
        int signalLength = 0;
        for (const int length : blockLengths)
            signalLength += length;

        for (const int factor : { 1, 2, 4 })
            for (int first = 0; first < extremeCount; ++first)
                for (const bool flushToZero : { false, true })
                {
                    // Mono, stereo and a pair beside a single channel, in turn.
                    const int channels = 1 + (first + factor) % 3;
                    const std::string what = std::string(Mode().getName()) + ", factor " + std::to_string(factor)
                                             + ", from " + extremes[first].what + ", " + std::to_string(channels)
                                             + " channels, flush to zero " + (flushToZero ? "on" : "off");
                    SCOPED_TRACE(what);

                    std::optional<juce::ScopedNoDenormals> noDenormals;
                    if (flushToZero)
                        noDenormals.emplace();

                    Mode block;
                    Mode scalar;
                    for (Mode* mode : { &block, &scalar })
                        mode->prepare({ 48000.0, 512, static_cast<juce::uint32>(channels) });

                    const auto input = hostileBuffer(channels, signalLength, static_cast<std::uint32_t>(97 * factor + first));
                    int position = 0;
                    int blockNumber = 0;
                    for (const int length : blockLengths)
                    {
                        // A new parameter set every other block, the bias and the low guard
                        // switching on and off among them.
                        const auto& extreme = extremes[(first + blockNumber / 2) % extremeCount];
                        for (Mode* mode : { &block, &scalar })
                            mode->setParameters(parametersFor(extreme, 48000.0 * factor, channels));

                        juce::AudioBuffer<float> actual(channels, length);
                        for (int c = 0; c < channels; ++c)
                            actual.copyFrom(c, 0, input, c, position, length);
                        juce::AudioBuffer<float> expected(actual);

                        processBlockWith(block, actual);
                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < length; ++i)
                                expected.setSample(c, i, scalar.processSample(expected.getSample(c, i), c));

                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < length; ++i)
                                ASSERT_EQ(bitsOf(actual.getSample(c, i)), bitsOf(expected.getSample(c, i)))
                                    << "block " << blockNumber << " (" << extreme.what << "), channel " << c
                                    << ", sample " << position + i << ": " << actual.getSample(c, i) << " instead of "
                                    << expected.getSample(c, i) << ", input " << input.getSample(c, position + i);
                        ASSERT_TRUE(sameRecords(block, scalar)) << "after block " << blockNumber;

                        position += length;
                        ++blockNumber;
                    }
                }
    }
};

TEST_P(BlockPath, SteelClipGivesTheScalarChainsBits)
{
    expectSameAsScalarChain<SteelClipMode>();
}

TEST_P(BlockPath, OrvaneLiftGivesTheScalarChainsBits)
{
    expectSameAsScalarChain<OrvaneLiftMode>();
}

TEST_P(BlockPath, ClubHeatGivesTheScalarChainsBits)
{
    expectSameAsScalarChain<ClubHeatMode>();
}

TEST_P(BlockPath, BassForgeGivesTheScalarChainsBits)
{
    expectSameAsScalarChain<BassForgeMode>();
}

TEST_P(BlockPath, TapeAlloyGivesTheScalarChainsBits)
{
    expectSameAsScalarChain<TapeAlloyMode>();
}

// Never prepared: the static curve. A channel index past the prepared ones uses the last
// record, exactly as processSample does.
TEST_P(BlockPath, UnpreparedAndUnknownChannelsFollowTheScalarRules)
{
    const auto check = [](auto tag) {
        using Mode = decltype(tag);
        SCOPED_TRACE(Mode().getName());
        Mode unprepared;
        unprepared.setParameters(parametersFor(extremes[1], 96000.0, 2));
        Mode block;
        Mode scalar;
        for (Mode* mode : { &block, &scalar })
        {
            mode->prepare({ 48000.0, 512, 1 });
            mode->setParameters(parametersFor(extremes[2], 96000.0, 1));
        }

        auto actual = hostileBuffer(3, 130, 9u);
        juce::AudioBuffer<float> unpreparedActual(actual);
        const juce::AudioBuffer<float> input(actual);

        processBlockWith(block, actual);
        processBlockWith(unprepared, unpreparedActual);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 130; ++i)
            {
                const float x = input.getSample(c, i);
                ASSERT_EQ(bitsOf(unpreparedActual.getSample(c, i)), bitsOf(unprepared.transfer(x)))
                    << "channel " << c << ", sample " << i;
                ASSERT_EQ(bitsOf(actual.getSample(c, i)), bitsOf(scalar.processSample(x, c)))
                    << "channel " << c << ", sample " << i;
            }
    };
    check(OrvaneLiftMode {});
    check(ClubHeatMode {});
    check(BassForgeMode {});
    check(TapeAlloyMode {});
}

// The vector curves the block paths call are the C library's, to the bit, over a sweep of
// every float's bit pattern in steps of 4099 (all exponents, both signs, NaNs, infinities
// and denormals) and around the points where the C library's code changes its branch.
TEST_P(BlockPath, CurvesAreTheCLibrarysOnEveryKindOfFloat)
{
    std::vector<float> arguments;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4099u)
    {
        float x;
        const auto pattern = static_cast<std::uint32_t>(bits);
        std::memcpy(&x, &pattern, sizeof(x));
        arguments.push_back(x);
    }
    // tanh: 2^-55, 1, 22; expm1: 0.5 ln 2, 1.5 ln 2, 56 ln 2; atan: 7/16, 11/16, 19/16, 39/16, 2^26.
    for (const float edge : { 2.7755576e-17f, 1.0f, 22.0f, 0.34657359f, 1.0397208f, 38.816242f, 0.4375f, 0.6875f,
                              1.1875f, 2.4375f, 67108864.0f })
    {
        float x = edge;
        for (int step = 0; step < 64; ++step, x = std::nextafter(x, 0.0f))
        {
            arguments.push_back(x);
            arguments.push_back(-x);
        }
    }

    for (const bool flushToZero : { false, true })
    {
        std::optional<juce::ScopedNoDenormals> noDenormals;
        if (flushToZero)
            noDenormals.emplace();

        auto tanhs = arguments;
        auto atans = arguments;
        simd::tanhInPlace(tanhs.data(), static_cast<int>(tanhs.size()));
        simd::atanInPlace(atans.data(), static_cast<int>(atans.size()));
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            ASSERT_EQ(bitsOf(tanhs[i]), bitsOf(std::tanh(arguments[i])))
                << "tanh of " << arguments[i] << ", flush to zero " << flushToZero;
            ASSERT_EQ(bitsOf(atans[i]), bitsOf(std::atan(arguments[i])))
                << "atan of " << arguments[i] << ", flush to zero " << flushToZero;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BlockPath, ovk::test::everyInstructionSet(), ovk::test::instructionSetName);

// The whole engine against the plain chain, for every mode and factor with the settings at
// their extremes, a burst of non-finite and huge samples included.
class BlockPathEngine : public ovk::test::OnEachInstructionSet
{
};

TEST_P(BlockPathEngine, MatchesTheReferenceChainForEveryModeFactorAndExtreme)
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
                            actual.setSample(c, i, blockNumber == 1 && i % 50 == 7 ? hostileSampleAt(random, c, 0) : x);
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
                            ASSERT_EQ(bitsOf(actual.getSample(c, i)), bitsOf(expected.getSample(c, i)))
                                << "mode " << mode << ", oversampling " << oversampling << ", " << setting.what
                                << ", block " << blockNumber << ", channel " << c << ", sample " << i;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(, BlockPathEngine, ovk::test::everyInstructionSet(), ovk::test::instructionSetName);

// A fingerprint (64-bit FNV-1a) of every bit the whole engine puts out, samples and meters,
// for every mode at every factor over five signals, in stereo and in mono, with the settings
// moving from block to block. It is the fingerprint the engine gave before its modes' block
// paths were restructured for speed: a faster loop must not change a single bit. A change
// of the sound itself changes it too, and then the value is renewed on purpose.
std::uint64_t engineFingerprint()
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](float v) {
        const auto bits = bitsOf(v);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };

    const int lengths[] = { 256, 100, 1, 255, 256, 37, 256, 200, 256, 129 };
    for (int signal = 0; signal < 5; ++signal)
        for (int mode = 0; mode < 5; ++mode)
            for (int oversampling = 0; oversampling < 3; ++oversampling)
                for (const int channels : { 2, 1 })
                {
                    SaturationEngine engine;
                    engine.prepare(48000.0, 256, channels);
                    Random random(static_cast<std::uint32_t>(1000 * signal + 100 * mode + 10 * oversampling + channels));
                    int position = 0;
                    for (int b = 0; b < static_cast<int>(std::size(lengths)); ++b)
                    {
                        EngineSettings s;
                        s.mode = mode;
                        s.oversampling = oversampling;
                        s.inputDb = signal == 1 ? 12.0f : 0.0f;
                        s.drive = signal == 1 ? 1.0f : 0.1f * static_cast<float>(b);
                        s.character = 0.3f + 0.07f * static_cast<float>(b);
                        s.tone = -1.0f + 0.25f * static_cast<float>(b);
                        s.bias = 0.5f * static_cast<float>(b % 3 - 1);
                        s.dynamics = b % 2 == 0 ? 0.2f : 0.9f;
                        s.lowGuard = b % 5;
                        s.mix = b % 4 == 3 ? 0.6f : 1.0f;
                        s.autoGain = b >= 5;
                        s.ceilingDb = b == 7 ? -6.0f : -0.3f;

                        juce::AudioBuffer<float> block(channels, lengths[b]);
                        for (int i = 0; i < lengths[b]; ++i, ++position)
                            for (int c = 0; c < channels; ++c)
                            {
                                const float noise = 0.25f * random.uniform(-1.0f, 1.0f)
                                                    + 0.2f * std::sin(0.01f * static_cast<float>(position + 50 * c));
                                float x = noise;
                                if (signal == 2)
                                    x = position < 1000 ? noise * std::exp(-static_cast<float>(position) / 300.0f) : 0.0f;
                                else if (signal == 3)
                                    x = (position / (5 + 3 * c)) % 2 == 0 ? 1.0f : -1.0f;
                                else if (signal == 4)
                                    x = hostileSampleAt(random, c, position);
                                block.setSample(c, i, x);
                            }

                        engine.process(block, s);
                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < lengths[b]; ++i)
                                add(block.getSample(c, i));
                        add(engine.getMeters().inputPeak.load());
                        add(engine.getMeters().outputPeak.load());
                    }
                }
    return hash;
}

class EngineOutput : public ovk::test::OnEachInstructionSet
{
};

TEST_P(EngineOutput, EveryBitIsWhatItWasBeforeTheBlockPathsWereRestructured)
{
    for (const bool flushToZero : { true, false })
    {
        std::optional<juce::ScopedNoDenormals> noDenormals;
        if (flushToZero)
            noDenormals.emplace();
        EXPECT_EQ(engineFingerprint(), 0x203b81fbff5d9591ull) << "flush to zero " << (flushToZero ? "on" : "off");
    }
}

INSTANTIATE_TEST_SUITE_P(, EngineOutput, ovk::test::everyInstructionSet(), ovk::test::instructionSetName);
} // namespace
