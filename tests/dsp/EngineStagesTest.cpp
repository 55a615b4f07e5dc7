// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/AutoGain.h"
#include "engine/dsp/DryWetMixer.h"
#include "engine/dsp/GainStages.h"
#include "engine/dsp/OversamplingSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace ovk::dsp;

// Quiet NaN and infinity serve as inputs that the stages must reject, clamp or map to silence.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Every sample is written explicitly, so no test depends on what a freshly constructed buffer
// contains.
juce::AudioBuffer<float> makeBuffer(int channels, int samples, float value = 0.0f)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, value);
    return buffer;
}

// A deterministic test signal, different on every channel.
juce::AudioBuffer<float> makeNoise(int channels, int samples, unsigned seed = 1u)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            // A 32-bit linear congruential step that wraps through unsigned arithmetic. The seed
            // carries over from one channel to the next, so each channel gets a different stretch
            // of the same sequence.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value in [0, 1). Subtracting 0.5 and scaling
            // by 1.6 maps it to [-0.8, 0.8), which keeps the signal below full scale.
            buffer.setSample(c, i, (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 1.6f);
        }
    return buffer;
}

// The comparison is exact rather than within a tolerance, so callers demand bit-identical output.
// A failed ASSERT here returns only from this helper, not from the calling test.
void expectSameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ(actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ(actual.getSample(c, i), expected.getSample(c, i)) << "channel " << c << " sample " << i;
}

// What an oversampler gives for a block with nothing run between up and down.
void roundTrip(juce::dsp::Oversampling<float>& oversampler, juce::AudioBuffer<float>& buffer)
{
    // The block wraps the buffer's own channel data, so the down pass writes its result back into
    // the buffer in place. The oversampler keeps its filter memory between calls.
    juce::dsp::AudioBlock<float> block(buffer);
    oversampler.processSamplesUp(block);
    oversampler.processSamplesDown(block);
}

//==============================================================================
TEST(OversamplingSelector, CreateOversamplerNeedsChannelsAndSamples)
{
    // Each case gives a channel count, a number of 2x stages, a block size and the expected
    // factor. Any zero or negative channel count or block size must yield null. One stage gives 2
    // and two stages give 4, even for a single-sample block.
    struct Case
    {
        int channels, stages, blockSize;
        size_t factor; // 0: no object
    };
    const Case cases[] = {
        { 0, 1, 512, 0 }, { 2, 1, 0, 0 }, { -1, 2, 512, 0 }, { 2, 2, -4, 0 },
        { 2, 1, 512, 2 }, { 2, 2, 512, 4 }, { 1, 2, 1, 4 },
    };
    for (const auto& c : cases)
    {
        const auto oversampler = createOversampler(c.channels, c.stages, c.blockSize);
        if (c.factor == 0)
            EXPECT_EQ(oversampler, nullptr) << c.channels << " channels, block " << c.blockSize;
        else
            ASSERT_NE(oversampler, nullptr) << c.channels << " channels, block " << c.blockSize;
        // The factor is read only for a non-null object, because EXPECT_EQ does not stop the test
        // when a null result is wrong.
        if (oversampler != nullptr)
        {
            EXPECT_EQ(oversampler->getOversamplingFactor(), c.factor);
        }
    }
}

TEST(OversamplingSelector, RunsAtTheHostRateWithoutOversamplers)
{
    struct Case
    {
        int blockSize, channels;
    };
    // With a block size of 0, zero channels, or both negative, prepare builds no oversamplers.
    // Every index must then run at the host rate.
    for (const auto& setup : { Case { 0, 2 }, Case { 256, 0 }, Case { -1, -1 } })
    {
        OversamplingSelector selector;
        selector.prepare(48000.0, setup.blockSize, setup.channels);

        for (int index : { 0, 1, 2 })
        {
            auto buffer = makeNoise(2, 64);
            // Inside the callable the pointer is compared with this one, which proves the host
            // buffer itself is handed over rather than a copy.
            const float* const original = buffer.getReadPointer(0);
            int calls = 0;
            selector.process(buffer, index, [&](juce::AudioBuffer<float>& b) {
                ++calls;
                EXPECT_EQ(b.getReadPointer(0), original);
                EXPECT_EQ(b.getNumSamples(), 64);
            });
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(selector.getActive(), nullptr);
        }
    }
}

TEST(OversamplingSelector, HandsTheCallableTheOversampledBlock)
{
    OversamplingSelector selector;
    selector.prepare(48000.0, 64, 2);

    struct Case
    {
        int index, channels, samples;
    };
    // Index 0 stays at 64 samples, 1 doubles to 128 and 2 quadruples to 256. Index 7 is out of
    // range and runs at 64 samples, yet getFactorIndex still reports 7.
    const Case cases[] = { { 0, 2, 64 }, { 1, 2, 128 }, { 2, 2, 256 }, { 7, 2, 64 } };
    for (const auto& c : cases)
    {
        auto buffer = makeNoise(2, 64);
        int calls = 0;
        selector.process(buffer, c.index, [&](juce::AudioBuffer<float>& b) {
            ++calls;
            EXPECT_EQ(b.getNumChannels(), c.channels);
            EXPECT_EQ(b.getNumSamples(), c.samples);
        });
        EXPECT_EQ(calls, 1) << "index " << c.index;
        EXPECT_EQ(selector.getFactorIndex(), c.index);
    }

    // Choices 1 and 2 map to themselves, and every other choice, including 3 and -1, maps to index
    // 0.
    EXPECT_EQ(OversamplingSelector::factorIndexForChoice(1), 1);
    EXPECT_EQ(OversamplingSelector::factorIndexForChoice(2), 2);
    EXPECT_EQ(OversamplingSelector::factorIndexForChoice(3), 0);
    EXPECT_EQ(OversamplingSelector::factorIndexForChoice(-1), 0);
}

TEST(OversamplingSelector, AFactorChangeClearsBothFiltersAndKeepingItKeepsThem)
{
    OversamplingSelector selector;
    selector.prepare(44100.0, 128, 2);
    // A separate reference with the same setup lives across both seeds, so its filter memory
    // carries on exactly as the selector's should.
    auto fresh2x = createOversampler(2, 1, 128);
    const auto identity = [](juce::AudioBuffer<float>&) {};

    // 2x twice in a row: the second block continues from the first one's filter memory.
    for (unsigned seed : { 1u, 2u })
    {
        auto buffer = makeNoise(2, 128, seed);
        auto expected = buffer;
        // The identity callable leaves the oversampled block untouched, so the output is just the
        // up-then-down round trip. It is compared with the same trip through the reference.
        selector.process(buffer, 1, identity);
        roundTrip(*fresh2x, expected);
        expectSameSamples(buffer, expected);
    }

    // To 4x and back to 2x: each switch starts the chosen oversampler from silence.
    for (int index : { 2, 1 })
    {
        auto buffer = makeNoise(2, 128, 3u);
        auto expected = buffer;
        selector.process(buffer, index, identity);
        // A newly built reference for each switch, whose state starts from silence. Matching it,
        // including on the return to 2x, shows the selector cleared both filters when the index
        // changed.
        auto fresh = createOversampler(2, index, 128);
        roundTrip(*fresh, expected);
        expectSameSamples(buffer, expected);
    }
}

TEST(OversamplingSelector, OversamplesOnlyPreparedChannelsInPreparedPieces)
{
    OversamplingSelector selector;
    selector.prepare(48000.0, 64, 2);

    // Three channels and 200 samples, against a preparation for 2 channels and 64 samples.
    auto buffer = makeNoise(3, 200);
    const auto input = buffer;
    int largestView = 0;
    selector.process(buffer, 2, [&](juce::AudioBuffer<float>& b) {
        EXPECT_EQ(b.getNumChannels(), 2);
        largestView = std::max(largestView, b.getNumSamples());
    });
    // The largest view is 64 * 4 = 256. The 200 samples must therefore reach the callable in
    // pieces of at most 64 host samples.
    EXPECT_EQ(largestView, 64 * 4);

    // The prepared channels equal consecutive blocks of 64 through one oversampler.
    auto reference = createOversampler(2, 2, 64);
    // Only the two prepared channels are copied, because the reference oversampler is built for
    // two.
    juce::AudioBuffer<float> expected(2, 200);
    for (int c = 0; c < 2; ++c)
        expected.copyFrom(c, 0, input, c, 0, 200);
    juce::dsp::AudioBlock<float> whole(expected);
    // The pieces start at 0, 64, 128 and 192. The last one is min(64, 200 - 192) = 8 samples long.
    for (size_t start = 0; start < 200; start += 64)
    {
        auto piece = whole.getSubBlock(start, std::min<size_t>(64, 200 - start));
        reference->processSamplesUp(piece);
        reference->processSamplesDown(piece);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(buffer.getSample(c, i), expected.getSample(c, i)) << c << " " << i;

    // A channel the oversamplers were not built for passes untouched.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(buffer.getSample(2, i), input.getSample(2, i));
}

//==============================================================================
TEST(DryWetMixer, ClampsTheMixValue)
{
    struct Case
    {
        float mix, target;
    };
    // A mix of 1.7 clamps to 1 and -0.2 clamps to 0, while 0.25 is kept. NaN becomes 0, which is
    // fully dry.
    const Case cases[] = { { 1.7f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f }, { nan, 0.0f } };
    for (const auto& c : cases)
    {
        DryWetMixer mixer;
        mixer.prepare(0.0, 1, 4); // no rate: a 20 ms ramp at 44100 Hz
        auto block = makeBuffer(1, 4, 1.0f);
        // mixWet sets the target even though no dry signal was pushed first.
        mixer.mixWet(block, c.mix);
        EXPECT_EQ(mixer.getTargetMix(), c.target) << c.mix;
    }
}

TEST(DryWetMixer, RampsOverTwentyMillisecondsOneStepPerSampleIndex)
{
    DryWetMixer mixer;
    // A 20 ms ramp at 44100 Hz is 882 steps.
    mixer.prepare(44100.0, 2, 1024);
    mixer.pushDry(makeBuffer(2, 1024, 0.0f)); // dry 0, wet 1: each sample shows the mix value
    auto block = makeBuffer(2, 1024, 1.0f);
    mixer.mixWet(block, 0.0f);

    // The mixer is expected to start at mix 1 and glide linearly to 0. Each output equals (wet -
    // dry) * m + dry, with one mix value per sample index shared by both channels.
    juce::SmoothedValue<float> expected(1.0f);
    expected.reset(882);
    expected.setTargetValue(0.0f);
    for (int i = 0; i < 1024; ++i)
    {
        const float m = expected.getNextValue();
        ASSERT_EQ(block.getSample(0, i), (1.0f - 0.0f) * m + 0.0f) << i;
        ASSERT_EQ(block.getSample(1, i), block.getSample(0, i)) << i;
    }
    // The reference reaches its target on the 882nd call. Index 880 is therefore the last nonzero
    // sample and index 881 is exactly 0.
    EXPECT_GT(block.getSample(0, 880), 0.0f);
    EXPECT_EQ(block.getSample(0, 881), 0.0f);
}

TEST(DryWetMixer, LeavesWhatTheDryBufferDoesNotCoverWet)
{
    DryWetMixer mixer;
    mixer.prepare(44100.0, 1, 8);
    auto unused = makeBuffer(1, 8);
    // This call sets the target to 0 so that the reset below lands directly on it, with no ramp
    // left.
    mixer.mixWet(unused, 0.0f);
    mixer.reset(); // the mix jumps to its target 0, all dry

    // The dry buffer is bigger than the mixer was prepared for (1 channel, 8 samples). Only
    // channel 0, samples 0 to 7, become dry 0.25; the rest stay wet at 1.
    mixer.pushDry(makeBuffer(2, 12, 0.25f));
    auto block = makeBuffer(2, 12, 1.0f);
    mixer.mixWet(block, 0.0f);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block.getSample(0, i), 0.25f) << i;
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(block.getSample(0, i), 1.0f) << i;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(block.getSample(1, i), 1.0f) << i;
}

//==============================================================================
TEST(AutoGain, TargetIsTheLimitedLevelDifference)
{
    struct Case
    {
        float inputRms, wetRms, target;
        float tolerance;
    };
    // The target is 20 * log10(input / wet) limited to plus or minus 12 dB. For example, 0.1 / 0.2
    // gives -6.0206 dB, and a tolerance of 0 means an exact match.
    const Case cases[] = {
        { 0.1f, 0.4f, -12.0f, 0.0f },       // -12.04 dB, limited
        { 0.4f, 0.1f, 12.0f, 0.0f },
        { 0.1f, 0.2f, -6.0206f, 0.001f },
        { 0.3f, 0.3f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        AutoGain autoGain;
        autoGain.prepare(48000.0);
        autoGain.updateTarget(c.inputRms, c.wetRms);
        EXPECT_NEAR(autoGain.getTargetDb(), c.target, c.tolerance) << c.inputRms << " / " << c.wetRms;
    }
}

TEST(AutoGain, UnmeasurableLevelsLeaveTheTargetAlone)
{
    struct Case
    {
        float inputRms, wetRms;
    };
    // The first update (0.2 / 0.1) sets about +6 dB. Each second update has a level that is too
    // small, non-finite or zero, and must leave that target unchanged.
    const Case cases[] = { { 0.1f, 0.000005f }, { 0.00001f, 0.1f }, { nan, 0.1f }, { 0.1f, inf }, { 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        AutoGain autoGain;
        autoGain.prepare(48000.0);
        autoGain.updateTarget(0.2f, 0.1f);
        const float before = autoGain.getTargetDb();
        autoGain.updateTarget(c.inputRms, c.wetRms);
        EXPECT_EQ(autoGain.getTargetDb(), before) << c.inputRms << " / " << c.wetRms;
    }

    // The threshold is exclusive: 1e-5 is rejected, while anything just above it counts. Negative
    // values, NaN and infinity are never measurable.
    EXPECT_FALSE(isMeasurableLevel(0.00001f));
    EXPECT_TRUE(isMeasurableLevel(0.0000101f));
    EXPECT_FALSE(isMeasurableLevel(-1.0f));
    EXPECT_FALSE(isMeasurableLevel(nan));
    EXPECT_FALSE(isMeasurableLevel(inf));
}

TEST(AutoGain, GlidesLinearlyOverThreeQuartersOfASecondSharedByChannels)
{
    AutoGain autoGain;
    autoGain.prepare(0.0); // no rate: 44100 Hz, so floor(44100 * 0.75) = 33075 steps
    // 0.4 / 0.1 gives +12.04 dB, which is limited to 12.
    autoGain.updateTarget(0.4f, 0.1f);

    // The reference ramps linearly in dB, and every sample is multiplied by 10^(dB / 20) from one
    // value shared by both channels.
    juce::SmoothedValue<float> expected(0.0f);
    expected.reset(33075);
    expected.setTargetValue(autoGain.getTargetDb());

    // 33074 samples is one short of the 33075 steps, so the current level must still be below 12
    // dB.
    auto block = makeBuffer(2, 33074, 1.0f);
    autoGain.apply(block);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const float g = expected.getNextValue();
        ASSERT_EQ(block.getSample(0, i), std::pow(10.0f, g * 0.05f)) << i;
        ASSERT_EQ(block.getSample(1, i), block.getSample(0, i)) << i;
    }
    EXPECT_LT(autoGain.getCurrentDb(), 12.0f);

    auto last = makeBuffer(2, 2, 1.0f);
    // The first of these two samples completes the ramp, so the second is already at exactly 12
    // dB.
    autoGain.apply(last);
    EXPECT_EQ(autoGain.getCurrentDb(), 12.0f);
    EXPECT_EQ(last.getSample(1, 1), std::pow(10.0f, 12.0f * 0.05f));

    // reset zeroes both the current level and the target.
    autoGain.reset();
    EXPECT_EQ(autoGain.getCurrentDb(), 0.0f);
    EXPECT_EQ(autoGain.getTargetDb(), 0.0f);
}

//==============================================================================
TEST(GainStages, SmoothedGainTakesOneValuePerSampleForEveryChannel)
{
    // A -6 dB move over 882 steps (20 ms at 44100 Hz), fed in blocks of several lengths: every
    // channel's sample n gets the ramp's n-th value, so the channels stay alike, the blocks
    // join without a jump and the ramp arrives after exactly 882 samples.
    constexpr int steps = 882;
    // Running past 882 samples checks the held value after arrival. Block lengths of 256 and 1000
    // cross sample 882 in the middle of a block.
    constexpr int total = 1200;
    const float target = dbToGain(-6.0f);

    for (int channels : { 1, 2, 3 })
        for (int blockLength : { 1, 100, 256, 1000 })
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, blocks of " << blockLength);
            // The stage under test and a reference ramp share the start value and step count.
            // setGainTarget must give the same steps as setTargetValue for this target.
            GainRamp gain(1.0f);
            gain.reset(steps);
            setGainTarget(gain, target);
            GainRamp expected(1.0f);
            expected.reset(steps);
            expected.setTargetValue(target);

            for (int start = 0; start < total; start += blockLength)
            {
                // The last block is shortened. With blocks of 256, the starts are 0, 256, 512, 768
                // and 1024, and the final block holds 176 samples.
                const int length = std::min(blockLength, total - start);
                auto block = makeBuffer(channels, length, 1.0f);
                applySmoothedGain(gain, block);

                for (int i = 0; i < length; ++i)
                {
                    const float value = expected.getNextValue();
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(block.getSample(c, i), value) << "channel " << c << ", sample " << start + i;
                }
                // isSmoothing must stay true until exactly 882 samples have been consumed, even
                // when that falls inside a block.
                EXPECT_EQ(gain.isSmoothing(), start + length < steps) << "after " << start + length << " samples";
            }
            EXPECT_EQ(gain.getCurrentValue(), target);
        }
}

TEST(GainStages, RampsFromSilenceStayFinite)
{
    // At or below -100 dB a gain is 0; a multiplicative ramp away from 0 must not turn into
    // NaN, and still fades in over its full length.
    EXPECT_EQ(dbToGain(-100.0f), 0.0f);
    EXPECT_EQ(dbToGain(-150.0f), 0.0f);
    EXPECT_EQ(dbToGain(nan), 0.0f);
    EXPECT_GT(dbToGain(-99.9f), 0.0f);

    // A 100-step ramp from 1 towards -120 dB, which is a gain of exactly 0.
    GainRamp gain(1.0f);
    gain.reset(100);
    setGainTarget(gain, dbToGain(-120.0f));
    auto block = makeBuffer(1, 100, 1.0f);
    applySmoothedGain(gain, block);
    EXPECT_EQ(block.getSample(0, 99), 0.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(std::isfinite(block.getSample(0, i))) << i;

    // The ramp back from 0 to 1 must rise strictly on every sample. It stays below 0.01 at the
    // midpoint and reaches 1 on sample 100.
    setGainTarget(gain, 1.0f);
    block = makeBuffer(1, 120, 1.0f);
    applySmoothedGain(gain, block);
    float previous = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        const float v = block.getSample(0, i);
        ASSERT_TRUE(std::isfinite(v)) << i;
        ASSERT_GT(v, previous) << i;
        previous = v;
    }
    EXPECT_LT(block.getSample(0, 50), 0.01f);
    EXPECT_EQ(block.getSample(0, 99), 1.0f);
    EXPECT_EQ(block.getSample(0, 119), 1.0f);
}

TEST(GainStages, MeasureLevels)
{
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> buffer;
        float peak;
        float rms; // NaN: expected NaN
    };

    auto square = makeBuffer(2, 64, 1.0f);
    for (int i = 1; i < 64; i += 2)
        square.setSample(0, i, -1.0f), square.setSample(1, i, -1.0f);

    auto withNaN = makeBuffer(1, 3);
    withNaN.setSample(0, 0, nan);
    withNaN.setSample(0, 1, 0.5f);
    withNaN.setSample(0, 2, -0.25f);

    auto uneven = makeBuffer(2, 2);
    uneven.setSample(0, 0, 0.5f);
    uneven.setSample(1, 1, -1.0f);

    // Empty buffers read as 0. The alternating plus/minus 1 square has peak and RMS both 1. A NaN
    // sample is skipped by the peak (giving 0.5) but makes the RMS NaN. The uneven case takes the
    // peak across channels, and its RMS is sqrt((0.25 + 1) / 4) over all four samples.
    const Case cases[] = {
        { "no channels", juce::AudioBuffer<float>(), 0.0f, 0.0f },
        { "no samples", juce::AudioBuffer<float>(2, 0), 0.0f, 0.0f },
        { "full-scale square", square, 1.0f, 1.0f },
        { "a NaN sample", withNaN, 0.5f, nan },
        { "two channels", uneven, 1.0f, static_cast<float>(std::sqrt(1.25 / 4.0)) },
    };
    for (const auto& c : cases)
    {
        // Starting at -1 shows whether measureLevels left either output unwritten.
        float peak = -1.0f;
        float rms = -1.0f;
        measureLevels(c.buffer, peak, rms);
        EXPECT_EQ(peak, c.peak) << c.what;
        EXPECT_EQ(measurePeak(c.buffer), c.peak) << c.what;
        // NaN never compares equal, so it is tested with isnan, and measureRms is not compared in
        // that case.
        if (std::isnan(c.rms))
        {
            EXPECT_TRUE(std::isnan(rms)) << c.what;
        }
        else
        {
            EXPECT_EQ(rms, c.rms) << c.what;
            EXPECT_EQ(measureRms(c.buffer), c.rms) << c.what;
        }
    }
}
} // namespace
