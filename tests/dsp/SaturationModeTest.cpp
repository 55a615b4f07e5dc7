// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SaturationMode.h"

#include <gtest/gtest.h>

namespace
{
using namespace ovk::dsp;

// Records what the base class hands a mode.
class RecordingMode final : public SaturationMode
{
public:
    void reset() override {}
    // The output packs the sample and the channel together as x * 10 + channel. Sample 2 on
    // channel 1 therefore comes back as 21, which lets the process test see which channel index
    // each sample was handed with.
    float processSample(float x, int channel) override { return x * 10.0f + static_cast<float>(channel); }
    float transfer(float x) override { return x; }
    const char* getName() const override { return "Recording"; }
};

// The parameters are read straight after construction, with no prepare or setParameters call.
// These values are what any mode works with until one of those is called.
TEST(SaturationMode, HoldsTheDefaultParametersUntilPrepared)
{
    RecordingMode mode;
    const auto& p = mode.getParameters();
    EXPECT_EQ(p.drive, 0.25f);
    EXPECT_EQ(p.character, 0.5f);
    EXPECT_EQ(p.tone, 0.0f);
    EXPECT_EQ(p.bias, 0.0f);
    EXPECT_EQ(p.dynamics, 0.2f);
    EXPECT_EQ(p.ceilingDb, -0.3f);
    EXPECT_EQ(p.mix, 1.0f);
    EXPECT_EQ(p.lowGuardHz, 60.0f);
    EXPECT_EQ(p.sampleRate, 44100.0);
    EXPECT_EQ(p.numChannels, 2);
}

TEST(SaturationMode, PrepareStoresRateAndChannelsAndSetParametersReplacesEverything)
{
    RecordingMode mode;
    mode.prepare({ 96000.0, 512, 1 });
    EXPECT_EQ(mode.getParameters().sampleRate, 96000.0);
    EXPECT_EQ(mode.getParameters().numChannels, 1);
    // Drive keeps its default here, so prepare changes only the sample rate and channel count and
    // leaves the shaping parameters alone.
    EXPECT_EQ(mode.getParameters().drive, 0.25f);

    ModeParameters p;
    p.drive = 0.9f;
    p.lowGuardHz = 120.0f;
    p.sampleRate = 192000.0;
    p.numChannels = 2;
    // setParameters replaces the whole struct, including sampleRate and numChannels, so it
    // overrides what prepare stored. Calling prepare afterwards would set them back.
    mode.setParameters(p);
    EXPECT_EQ(mode.getParameters().drive, 0.9f);
    EXPECT_EQ(mode.getParameters().lowGuardHz, 120.0f);
    EXPECT_EQ(mode.getParameters().sampleRate, 192000.0);
    EXPECT_EQ(mode.getParameters().numChannels, 2);
}

TEST(SaturationMode, ProcessRunsEverySampleOfEveryChannelInPlace)
{
    RecordingMode mode;
    juce::AudioBuffer<float> buffer(3, 4);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            buffer.setSample(c, i, static_cast<float>(i));

    // The mode is never prepared and its default numChannels is 2, yet all three buffer channels
    // are expected to be processed. So process walks the buffer's own channel count and passes
    // each channel index through, as channel 2's "+ 2" shows.
    mode.process(buffer);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buffer.getSample(c, i), static_cast<float>(i) * 10.0f + static_cast<float>(c));
    // setSample marks the buffer as holding data; process writes in place and must not leave it
    // flagged as cleared.
    EXPECT_FALSE(buffer.hasBeenCleared());
}
} // namespace
