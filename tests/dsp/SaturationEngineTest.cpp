// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SaturationEngine.h"

#include "dsp/ReferenceEngine.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ovk::dsp;
using ovk::test::ReferenceEngine;

// NaN and infinity values used to inject bad input samples.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Noise with a strong low band, different on every channel and for every seed.
juce::AudioBuffer<float> makeSignal(int channels, int samples, unsigned seed, float level = 0.6f)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            // A linear congruential step on the local copy of seed, so the same seed always gives
            // the same buffer. seed >> 8 keeps 24 bits, and dividing by 2^24 gives noise in [-0.5,
            // 0.5).
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            // The sine advances 0.0065 rad per sample, is shifted by 97 samples per channel, and
            // gets a phase offset of seed % 7 radians drawn anew each sample. The 0.05 offset
            // gives the DC blocker something to remove. At level 0.6 the peak stays below 0.6 ×
            // (0.35 + 0.5) + 0.05 = 0.56.
            const float low = std::sin(0.0065f * static_cast<float>(i + 97 * c) + static_cast<float>(seed % 7u));
            buffer.setSample(c, i, level * (0.7f * noise + 0.5f * low) + 0.05f);
        }
    return buffer;
}

juce::AudioBuffer<float> makeConstant(int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, value);
    return buffer;
}

::testing::AssertionResult sameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "different sizes";
    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const float a = actual.getSample(c, i);
            const float e = expected.getSample(c, i);
            if (! (a == e || (std::isnan(a) && std::isnan(e))))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << a << " instead of " << e;
        }
    return ::testing::AssertionSuccess();
}

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite(buffer.getSample(c, i)))
                return false;
    return true;
}

// Default settings with oversampling switched off, so the mode runs at the host rate.
EngineSettings quiet()
{
    EngineSettings s;
    s.oversampling = 0;
    return s;
}

// One block of a session: the settings to process with, the block length, and whether both engines
// are reset first.
struct Step
{
    EngineSettings settings;
    int samples;
    bool resetBefore = false;
};

// A session that exercises every stage: parameter changes, a bypassed block, a short block,
// an empty block, a mode change and back, a factor change, auto gain toggled, a reset.
std::vector<Step> makeSession(int mode, int oversampling, bool autoGain)
{
    EngineSettings s;
    s.mode = mode;
    s.oversampling = oversampling;
    s.autoGain = autoGain;
    std::vector<Step> steps;
    steps.push_back({ s, 256 });
    s.drive = 0.8f, s.inputDb = 6.0f, s.outputDb = -3.0f;
    steps.push_back({ s, 100 });
    s.mix = 0.4f, s.ceilingDb = -6.0f, s.tone = 0.5f, s.bias = 0.2f, s.dynamics = 0.7f, s.lowGuard = 4;
    steps.push_back({ s, 256 });
    auto bypassed = s;
    bypassed.bypass = true;
    bypassed.inputDb = -20.0f;
    // The bypassed block carries a different mode and a -20 dB input that must both be ignored,
    // since bypass changes no state.
    bypassed.mode = (mode + 2) % 5;
    steps.push_back({ bypassed, 256 });
    s.character = 0.1f, s.lowGuard = 1;
    // A 17-sample block and then an empty one check that short and zero-length pieces leave the
    // engine in the same state as the reference.
    steps.push_back({ s, 17 });
    steps.push_back({ s, 0 });
    s.mode = (mode + 1) % 5;
    steps.push_back({ s, 256 });
    s.mode = mode;
    s.drive = 1.0f, s.inputDb = 18.0f;
    steps.push_back({ s, 256 });
    s.oversampling = (oversampling + 1) % 3;
    steps.push_back({ s, 256 });
    s.autoGain = ! autoGain, s.mix = 1.0f, s.outputDb = 6.0f, s.ceilingDb = -0.3f;
    steps.push_back({ s, 256 });
    // Same settings again, but both engines are reset before this block, so it starts unsmoothed
    // and with settled ramps.
    steps.push_back({ s, 256, true });
    s.mode = 9; // unknown: Steel Clip
    s.oversampling = oversampling;
    steps.push_back({ s, 200 });
    return steps;
}

// Both engines are prepared alike and fed identical blocks from a seed that increases by one per
// step. The first exact mismatch in samples, input peak or output peak stops the session and names
// the block.
void expectSameAsReference(const std::vector<Step>& steps, int preparedChannels, int bufferChannels,
                           int maxBlockSize, const std::string& what)
{
    SaturationEngine engine;
    ReferenceEngine reference;
    engine.prepare(48000.0, maxBlockSize, preparedChannels);
    reference.prepare(48000.0, maxBlockSize, preparedChannels);

    unsigned seed = 11u;
    int blockNumber = 0;
    for (const auto& step : steps)
    {
        if (step.resetBefore)
        {
            engine.reset();
            reference.reset();
        }
        auto actual = makeSignal(bufferChannels, step.samples, ++seed);
        auto expected = actual;
        engine.process(actual, step.settings);
        reference.process(expected, step.settings);

        ASSERT_TRUE(sameSamples(actual, expected)) << what << ", block " << blockNumber;
        ASSERT_EQ(engine.getMeters().inputPeak.load(), reference.inputPeak) << what << ", block " << blockNumber;
        ASSERT_EQ(engine.getMeters().outputPeak.load(), reference.outputPeak) << what << ", block " << blockNumber;
        ++blockNumber;
    }
}

const char* const modeNames[] = { "Steel Clip", "Orvane Lift", "Club Heat", "Bass Forge", "Tape Alloy" };

//==============================================================================
TEST(SaturationEngine, EveryModeFactorAndAutoGainMatchesTheStraightforwardChain)
{
    // Covers 5 modes × 3 oversampling choices × auto gain off and on, which is 30 sessions.
    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
            for (bool autoGain : { false, true })
                expectSameAsReference(makeSession(mode, oversampling, autoGain), 2, 2, 256,
                                      std::string(modeNames[mode]) + ", oversampling " + std::to_string(oversampling)
                                          + (autoGain ? ", auto gain" : ""));
}

TEST(SaturationEngine, OtherLayoutsMatchTheStraightforwardChain)
{
    struct Case
    {
        const char* what;
        int preparedChannels, bufferChannels, maxBlockSize;
    };
    // Pieces of 96 split each 256-sample block into 96, 96 and 64. The three-channel case has a
    // channel with no DC state, no dry buffer and no oversampling. With zero prepared channels
    // there are no dry buffers at all.
    const Case cases[] = {
        { "mono", 1, 1, 256 },
        { "mono block, stereo prepared", 2, 1, 256 },
        { "blocks longer than prepared", 2, 2, 96 },
        { "more channels than prepared", 2, 3, 256 },
        { "not prepared for any channel", 0, 2, 256 },
    };
    for (const auto& c : cases)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
            expectSameAsReference(makeSession(3, oversampling, true), c.preparedChannels, c.bufferChannels,
                                  c.maxBlockSize, std::string(c.what) + ", oversampling " + std::to_string(oversampling));
}

// Without prepare both engines run at their default state; the reference then has no oversamplers
// and no dry buffers, so even oversampling 2 runs at the host rate and mix 0.3 is not blended.
TEST(SaturationEngine, WorksBeforePrepare)
{
    SaturationEngine engine;
    ReferenceEngine reference;
    for (int oversampling : { 0, 2 })
    {
        EngineSettings s;
        s.mode = 1;
        s.oversampling = oversampling;
        s.mix = 0.3f;
        s.outputDb = -6.0f;
        auto actual = makeSignal(2, 300, 5u);
        auto expected = actual;
        engine.process(actual, s);
        reference.process(expected, s);
        EXPECT_TRUE(sameSamples(actual, expected));
    }
}

//==============================================================================
TEST(SaturationEngine, BypassPassesTheBlockAndFreezesEverythingButTheMeters)
{
    // Each factor runs a bypassed engine next to one that never bypasses. Apart from the bypassed
    // blocks, both see the same input, so their outputs must match afterwards.
    for (int oversampling = 0; oversampling < 3; ++oversampling)
    {
        SaturationEngine bypassed;
        SaturationEngine straight;
        bypassed.prepare(44100.0, 512, 2);
        straight.prepare(44100.0, 512, 2);

        EngineSettings s;
        s.mode = 4;
        s.oversampling = oversampling;
        s.autoGain = true;
        s.mix = 0.7f;
        auto first = makeSignal(2, 512, 1u);
        auto firstCopy = first;
        bypassed.process(first, s);
        straight.process(firstCopy, s);

        // Ramps in progress when bypass begins: the output gain, the mix and the auto gain.
        s.outputDb = -12.0f;
        s.mix = 0.2f;
        s.drive = 0.9f;
        auto second = makeSignal(2, 200, 2u);
        auto secondCopy = second;
        bypassed.process(second, s);
        straight.process(secondCopy, s);

        auto bypassSettings = s;
        bypassSettings.bypass = true;
        // The mode, factor and input gain given with bypass must all be ignored.
        bypassSettings.mode = 1;
        bypassSettings.oversampling = (oversampling + 1) % 3;
        bypassSettings.inputDb = 12.0f;
        for (unsigned seed : { 3u, 4u })
        {
            auto block = makeSignal(2, 512, seed, 1.5f);
            // At level 1.5 the signal stays below 1.5 × 0.85 + 0.05 = 1.325, so this -1.75 sample
            // is the peak both meters must report.
            block.setSample(1, 7, -1.75f);
            const auto untouched = block;
            bypassed.process(block, bypassSettings);
            EXPECT_TRUE(sameSamples(block, untouched));
            EXPECT_EQ(bypassed.getMeters().inputPeak.load(), 1.75f);
            EXPECT_EQ(bypassed.getMeters().outputPeak.load(), 1.75f);
        }

        // After bypass the chain goes on exactly where it stopped.
        auto third = makeSignal(2, 512, 5u);
        auto thirdCopy = third;
        bypassed.process(third, s);
        straight.process(thirdCopy, s);
        EXPECT_TRUE(sameSamples(third, thirdCopy)) << "oversampling " << oversampling;
        EXPECT_EQ(bypassed.getMeters().outputPeak.load(), straight.getMeters().outputPeak.load());
    }
}

// Checks that the mode receives the requested values directly on the first block after prepare,
// after a mode change and after reset, and smoothed values otherwise.
TEST(SaturationEngine, FirstBlockAfterPrepareResetOrModeChangeTakesTheParametersUnsmoothed)
{
    SaturationEngine engine;
    engine.prepare(44100.0, 512, 2);

    EngineSettings s = quiet();
    s.mode = 2;
    s.drive = 0.9f;
    s.tone = -0.4f;
    s.lowGuard = 3;
    auto block = makeSignal(2, 64, 1u);
    engine.process(block, s);
    EXPECT_EQ(engine.getMode(2).getParameters().drive, 0.9f) << "after prepare";
    EXPECT_EQ(engine.getMode(2).getParameters().tone, -0.4f);

    s.drive = 0.1f;
    engine.process(block, s);
    // With a ≈ 0.321 (512 samples at 44100 Hz) the drive moves from 0.9 to about 0.9 - 0.8 × 0.321
    // ≈ 0.64, still well above 0.1.
    EXPECT_GT(engine.getMode(2).getParameters().drive, 0.1f) << "smoothed";

    s.mode = 3;
    engine.process(block, s);
    EXPECT_EQ(engine.getCurrentMode(), 3);
    EXPECT_EQ(engine.getMode(3).getParameters().drive, 0.1f) << "after a mode change";

    s.drive = 0.6f;
    engine.reset();
    EXPECT_EQ(engine.getCurrentMode(), -1);
    engine.process(block, s);
    EXPECT_EQ(engine.getMode(3).getParameters().drive, 0.6f) << "after reset";
}

TEST(SaturationEngine, ParametersGlideWithThirtyMillisecondsCountedInMaximumBlocks)
{
    // 1 - exp(-512/1323) ≈ 1 - 0.679 = 0.321. After two blocks from 0 towards 1 the drive is 1 -
    // 0.679² ≈ 0.54, whatever the block length, because the step counts maximum blocks.
    const float a = static_cast<float>(1.0 - std::exp(-512.0 / (44100.0 * 0.03)));
    EXPECT_NEAR(a, 0.321f, 0.0005f);

    for (int blockLength : { 512, 64, 1 })
    {
        SaturationEngine engine;
        engine.prepare(44100.0, 512, 2);
        EngineSettings s = quiet();
        s.drive = 0.0f;
        auto block = makeSignal(2, blockLength, 1u);
        engine.process(block, s);

        s.drive = 1.0f;
        engine.process(block, s);
        const float first = engine.getSmoothedParameters().drive;
        EXPECT_EQ(first, smoothTowards(0.0f, 1.0f, a)) << blockLength;
        engine.process(block, s);
        const float second = engine.getSmoothedParameters().drive;
        EXPECT_EQ(second, smoothTowards(first, 1.0f, a)) << blockLength;
        EXPECT_NEAR(second, 0.54f, 0.002f) << blockLength;
        EXPECT_EQ(engine.getMode(0).getParameters().drive, second);
    }
}

// 882 is floor(44100 × 0.02), the 20 ms ramp length at this rate.
TEST(SaturationEngine, OutputRampIsSharedChannelAfterChannel)
{
    // The same chain twice, once with a -6 dB output change: every output sample is the other
    // engine's sample times the next ramp value, channel 0 taking steps 1..256, channel 1
    // steps 257..512 of the 882-step ramp.
    SaturationEngine changed;
    SaturationEngine steady;
    changed.prepare(44100.0, 256, 2);
    steady.prepare(44100.0, 256, 2);

    EngineSettings s = quiet();
    s.drive = 0.1f;
    auto a = makeSignal(2, 256, 1u, 0.05f);
    auto b = a;
    changed.process(a, s);
    steady.process(b, s);

    auto changedSettings = s;
    changedSettings.outputDb = -6.0f;
    a = makeSignal(2, 256, 2u, 0.05f);
    b = a;
    changed.process(a, changedSettings);
    steady.process(b, s);

    // Rebuilds the expected ramp from 1 towards -6 dB and draws it in the order the test's comment
    // gives, channel 0 first.
    GainRamp ramp(1.0f);
    ramp.reset(882);
    ramp.setTargetValue(dbToGain(-6.0f));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i) * ramp.getNextValue()) << c << " " << i;
}

TEST(SaturationEngine, CeilingHoldsWhileTheOutputMeterShowsMore)
{
    SaturationEngine engine;
    engine.prepare(44100.0, 512, 2);
    EngineSettings s;
    s.mode = 1;
    s.drive = 1.0f;
    s.inputDb = 24.0f;
    s.outputDb = 12.0f;
    s.ceilingDb = -0.3f;

    // -0.3 dB is 10^(-0.3/20) ≈ 0.966. With +24 dB in and +12 dB out, the output meter, read
    // before the ceiling, must exceed 1.5 while every sample stays within the limit.
    const float limit = dbToGain(-0.3f);
    EXPECT_NEAR(limit, 0.966f, 0.0001f);
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        auto block = makeSignal(2, 512, seed);
        engine.process(block, s);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_LE(std::abs(block.getSample(c, i)), limit);
        EXPECT_GT(engine.getMeters().outputPeak.load(), 1.5f);
    }
}

TEST(SaturationEngine, ModeReceivesLowGuardAndOversampledRate)
{
    struct Case
    {
        int lowGuard;
        float hz;
        int oversampling;
        double rate;
    };
    // Oversampling 3 and -1 both fall back to the host rate, and lowGuard 5 gives 0 Hz.
    const Case cases[] = {
        { 0, 0.0f, 0, 48000.0 },  { 1, 40.0f, 1, 96000.0 }, { 2, 60.0f, 2, 192000.0 },
        { 3, 80.0f, 3, 48000.0 }, { 4, 120.0f, -1, 48000.0 }, { 5, 0.0f, 2, 192000.0 },
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 5; ++mode)
        {
            SaturationEngine engine;
            engine.prepare(48000.0, 128, 2);
            EngineSettings s;
            s.mode = mode;
            s.lowGuard = c.lowGuard;
            s.oversampling = c.oversampling;
            auto block = makeSignal(2, 128, 1u);
            engine.process(block, s);
            EXPECT_EQ(engine.getMode(mode).getParameters().lowGuardHz, c.hz) << c.lowGuard;
            EXPECT_EQ(engine.getMode(mode).getParameters().sampleRate, c.rate) << c.oversampling;
            EXPECT_EQ(engine.getMode(mode).getParameters().numChannels, 2);
        }
}

// At mix 0 the output must equal the DC-blocked input with no oversampler delay, because the dry
// copy is taken before oversampling.
TEST(SaturationEngine, MixZeroGivesTheUndelayedDryBlockWithOversampling)
{
    for (int oversampling : { 1, 2 })
    {
        SaturationEngine engine;
        engine.prepare(48000.0, 480, 2);
        EngineSettings s;
        s.mode = 4;
        s.drive = 0.8f;
        s.oversampling = oversampling;
        s.mix = 0.0f;
        s.ceilingDb = 0.0f;

        // The input gain, DC blocker and output gain are the only stages left at mix 0.
        float previousInput[2] = {};
        float previousOutput[2] = {};
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            auto block = makeSignal(2, 480, seed, 0.4f);
            auto expected = block;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                {
                    const float x = expected.getSample(c, i);
                    // The same DC blocker, y = 0.995·y_prev + x - x_prev, written out with its
                    // state carried from block to block. Ceiling 0 dB and unity gains leave its
                    // output as the whole expected result.
                    const float y = previousOutput[c] * 0.995f + (x - previousInput[c]);
                    previousInput[c] = x;
                    previousOutput[c] = y;
                    expected.setSample(c, i, y);
                }
            engine.process(block, s);
            // The 20 ms mix ramp at 48000 Hz is 960 samples, the first two 480-sample blocks, so
            // only blocks 3 and 4 are fully dry.
            if (seed >= 3) // the mix ramp from 1 to 0 takes 960 samples
            {
                EXPECT_TRUE(sameSamples(block, expected)) << "oversampling " << oversampling;
            }
        }
    }
}

//==============================================================================
TEST(SaturationEngine, ANonFiniteInputSampleCostsOnlyThatSample)
{
    // 5 modes × 3 factors × 3 kinds of bad value. The damaged engine must match, exactly and in
    // its meters, a twin whose sample was 0, both in the damaged block and in the two blocks after
    // it.
    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
            for (float bad : { nan, inf, -inf })
            {
                SaturationEngine hit;
                SaturationEngine clean;
                hit.prepare(48000.0, 256, 2);
                clean.prepare(48000.0, 256, 2);
                EngineSettings s;
                s.mode = mode;
                s.oversampling = oversampling;
                s.autoGain = true;
                s.mix = 0.5f;

                for (unsigned seed = 1; seed <= 4; ++seed)
                {
                    auto a = makeSignal(2, 256, seed);
                    auto b = a;
                    if (seed == 2)
                    {
                        a.setSample(0, 10, bad);
                        b.setSample(0, 10, 0.0f); // the exact result of a 0 in its place
                    }
                    hit.process(a, s);
                    clean.process(b, s);
                    ASSERT_TRUE(allFinite(a)) << modeNames[mode] << ", oversampling " << oversampling;
                    ASSERT_TRUE(sameSamples(a, b)) << modeNames[mode] << ", oversampling " << oversampling;
                    ASSERT_EQ(hit.getMeters().inputPeak.load(), clean.getMeters().inputPeak.load());
                }
            }
}

TEST(SaturationEngine, ABlockOfHugeFiniteSamplesDoesNotSilenceLaterBlocks)
{
    // Alternating samples near the largest float overflow the DC blocker's difference, and
    // what it passes on then overflows the oversamplers' filters; neither may keep an
    // infinity that silences every block until the next reset.
    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
        {
            SaturationEngine hit;
            SaturationEngine clean;
            hit.prepare(48000.0, 256, 2);
            clean.prepare(48000.0, 256, 2);
            EngineSettings s;
            s.mode = mode;
            s.oversampling = oversampling;

            // Block 1 holds the huge samples. By block 99 the input meter must agree within 1e-3
            // and the output peak must be at least half the clean engine's, showing that no
            // infinity has stayed in the filters.
            for (int block = 0; block < 100; ++block)
            {
                auto a = makeSignal(2, 256, static_cast<unsigned>(block + 1));
                auto b = a;
                if (block == 1)
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 256; ++i)
                            a.setSample(c, i, i % 2 == 0 ? 3.0e38f : -3.0e38f);
                hit.process(a, s);
                clean.process(b, s);
                ASSERT_TRUE(allFinite(a)) << modeNames[mode] << ", oversampling " << oversampling;
                if (block == 99)
                {
                    EXPECT_NEAR(hit.getMeters().inputPeak.load(), clean.getMeters().inputPeak.load(), 1.0e-3f)
                        << modeNames[mode] << ", oversampling " << oversampling;
                    EXPECT_GT(measurePeak(a), 0.5f * measurePeak(b)) << modeNames[mode] << ", oversampling " << oversampling;
                }
            }
        }
}

TEST(SaturationEngine, CeilingTurnsANonFiniteSampleIntoSilence)
{
    // An output gain beyond any float makes every sample infinite (or NaN where it was 0);
    // the ceiling lets none of them out.
    SaturationEngine engine;
    engine.prepare(48000.0, 128, 2);
    EngineSettings s = quiet();
    // 1e6 dB is far beyond any float gain, so before the ceiling every sample is infinite or NaN,
    // and after it every sample must be exactly 0.
    s.outputDb = 1.0e6f;
    auto block = makeSignal(2, 128, 1u);
    engine.process(block, s);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(block.getSample(c, i), 0.0f) << c << " " << i;
}

TEST(SaturationEngine, LongBlocksAndExtraChannelsStayInsideTheBuffers)
{
    // A block three and a half times the prepared maximum gives what the same samples give
    // in host-sized blocks. A third channel the engine was not prepared for is never
    // oversampled, so with oversampling the two prepared ones come out as they would alone;
    // at the host rate a mode runs it on the state of its last channel.
    for (int oversampling = 0; oversampling < 3; ++oversampling)
    {
        SaturationEngine whole;
        SaturationEngine pieces;
        whole.prepare(44100.0, 64, 2);
        pieces.prepare(44100.0, 64, 2);
        EngineSettings s;
        s.mode = 1;
        s.oversampling = oversampling;
        s.mix = 0.6f;

        for (unsigned seed : { 1u, 2u })
        {
            // 224 samples is 3.5 × 64, so the second engine processes the same audio as pieces of
            // 64, 64, 64 and 32 through one buffer view. The whole block's output meter must equal
            // the largest of the pieces' meters.
            auto block = makeSignal(2, 224, seed);
            auto expected = block;
            whole.process(block, s);
            float peak = 0.0f;
            for (int start = 0; start < 224; start += 64)
            {
                const int length = std::min(64, 224 - start);
                juce::AudioBuffer<float> piece(expected.getArrayOfWritePointers(), 2, start, length);
                pieces.process(piece, s);
                peak = std::max(peak, pieces.getMeters().outputPeak.load());
            }
            EXPECT_TRUE(sameSamples(block, expected)) << "oversampling " << oversampling;
            EXPECT_EQ(whole.getMeters().outputPeak.load(), peak);
        }

        SaturationEngine stereo;
        SaturationEngine wider;
        stereo.prepare(44100.0, 64, 2);
        wider.prepare(44100.0, 64, 2);
        // The ceiling ramp, drawn channel after channel, runs out sooner with three channels;
        // nothing after the ceiling depends on it, so comparing starts once it has settled.
        for (unsigned seed = 3; seed < 14; ++seed)
        {
            auto three = makeSignal(3, 64, seed);
            juce::AudioBuffer<float> two(2, 64);
            for (int c = 0; c < 2; ++c)
                two.copyFrom(c, 0, three, c, 0, 64);
            wider.process(three, s);
            stereo.process(two, s);
            EXPECT_TRUE(allFinite(three));
            // Blocks before seed 10 let the ceiling ramp settle. At the host rate the third
            // channel shares a mode's state with the other channels, so the channel-by-channel
            // comparison runs only with oversampling.
            if (seed < 10 || oversampling == 0)
                continue;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(three.getSample(c, i), two.getSample(c, i)) << oversampling << " " << c << " " << i;
        }
    }
}

TEST(SaturationEngine, GainsOfSilenceRampBackWithoutNaN)
{
    struct Case
    {
        const char* what;
        // A pointer to an EngineSettings member lets one loop drive the input, output and ceiling
        // settings in turn.
        float EngineSettings::*field;
        float silent;
        float back;
    };
    const Case cases[] = {
        { "input", &EngineSettings::inputDb, -100.0f, 0.0f },
        { "output", &EngineSettings::outputDb, -120.0f, 0.0f },
        { "ceiling", &EngineSettings::ceilingDb, -100.0f, -0.3f },
    };
    for (const auto& c : cases)
    {
        SaturationEngine engine;
        engine.prepare(48000.0, 256, 2);
        EngineSettings s = quiet();
        s.*c.field = c.silent;
        for (int block = 0; block < 8; ++block)
        {
            if (block == 4)
                s.*c.field = c.back;
            auto buffer = makeSignal(2, 256, static_cast<unsigned>(block + 1));
            engine.process(buffer, s);
            ASSERT_TRUE(allFinite(buffer)) << c.what << ", block " << block;
            // After four blocks at a silent gain the output must be exactly 0. Four blocks after
            // the gain returns, it must be finite and above 0.01, with no NaN from ramping up out
            // of zero.
            if (block == 3)
            {
                EXPECT_TRUE(sameSamples(buffer, makeConstant(2, 256, 0.0f))) << c.what;
            }
            if (block == 7)
            {
                EXPECT_GT(measurePeak(buffer), 0.01f) << c.what;
            }
        }
    }
}

//==============================================================================
TEST(SaturationEngine, ProcessAllocatesNothingAndTakesNoLock)
{
    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
        {
            SaturationEngine engine;
            engine.prepare(48000.0, 512, 2);
            auto buffer = makeSignal(2, 512, 1u);
            auto longBlock = makeSignal(2, 1300, 2u);
            EngineSettings s;
            s.mode = mode;
            s.oversampling = oversampling;
            s.autoGain = true;
            s.drive = 0.7f;

            // The guard counts heap calls and lock calls while the engine goes through parameter
            // glides, a mode change, two factor changes, a 1300-sample block longer than the
            // prepared 512, bypass, a -110 dB output and its recovery. Both counts must stay at 0.
            ovk::test::RealtimeGuard guard;
            engine.process(buffer, s);
            s.drive = 0.2f, s.outputDb = -4.0f, s.mix = 0.5f, s.inputDb = 3.0f;
            engine.process(buffer, s);
            s.mode = (mode + 1) % 5;
            engine.process(buffer, s);
            s.oversampling = (oversampling + 1) % 3;
            engine.process(buffer, s);
            s.oversampling = (oversampling + 2) % 3;
            engine.process(longBlock, s);
            s.bypass = true;
            engine.process(buffer, s);
            s.bypass = false, s.autoGain = false, s.outputDb = -110.0f;
            engine.process(buffer, s);
            s.outputDb = 0.0f;
            engine.process(buffer, s);

            EXPECT_EQ(guard.heapCalls(), 0u) << modeNames[mode] << ", oversampling " << oversampling;
            EXPECT_EQ(guard.lockCalls(), 0u) << modeNames[mode] << ", oversampling " << oversampling;
        }
}

TEST(SaturationEngine, ResetSilencesTheMeters)
{
    SaturationEngine engine;
    engine.prepare(48000.0, 128, 2);
    auto buffer = makeSignal(2, 128, 1u);
    engine.process(buffer, EngineSettings {});
    EXPECT_GT(engine.getMeters().inputPeak.load(), 0.0f);
    EXPECT_GT(engine.getMeters().outputPeak.load(), 0.0f);
    // Reset must zero both meters even though no block has been processed since.
    engine.reset();
    EXPECT_EQ(engine.getMeters().inputPeak.load(), 0.0f);
    EXPECT_EQ(engine.getMeters().outputPeak.load(), 0.0f);
}
} // namespace
