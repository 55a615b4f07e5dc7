// SPDX-License-Identifier: GPL-3.0-or-later
//
// Hosts prepare an instance again and again: when playback restarts (usually with the same
// settings), and when the rate, the block size or the channel layout changes. Whatever the
// instance processed before, a prepare must leave it exactly where a new instance prepared
// with the same settings starts.

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using ovk::OrvaneClubQuellorAudioProcessor;
namespace id = ovk::ParameterIds;

struct HostSettings
{
    double sampleRate;
    int blockSize;
    juce::AudioChannelSet channels;
};

const HostSettings stereo48k { 48000.0, 256, juce::AudioChannelSet::stereo() };

// An instance as a host drives one: its layout set, prepared, fed a loud signal that differs
// from block to block, with a stateful mode driven hard.
class Instance
{
public:
    explicit Instance(const HostSettings& initial)
    {
        const std::pair<const char*, float> loudAndDriven[] = { { id::input, 6.0f }, { id::drive, 0.8f }, { id::mix, 0.9f } };
        for (const auto& [parameterId, value] : loudAndDriven)
            ovk::setParameterValue(processor.apvts, parameterId, value);
        prepare(initial);
    }

    void prepare(const HostSettings& newSettings)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(newSettings.channels);
        layout.outputBuses.add(newSettings.channels);
        EXPECT_TRUE(processor.setBusesLayout(layout));
        processor.prepareToPlay(newSettings.sampleRate, newSettings.blockSize);
        settings = newSettings;
    }

    void choose(int mode, int oversampling)
    {
        ovk::setParameterValue(processor.apvts, id::mode, static_cast<float>(mode));
        ovk::setParameterValue(processor.apvts, id::oversampling, static_cast<float>(oversampling));
        ovk::setParameterValue(processor.apvts, id::autoGain, mode % 2 == 0 ? 1.0f : 0.0f);
    }

    // Block number n of the signal.
    const juce::AudioBuffer<float>& process(int n)
    {
        const int channels = settings.channels.size();
        block.setSize(channels, settings.blockSize);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < settings.blockSize; ++i)
            {
                const auto t = static_cast<float>(n * settings.blockSize + i);
                block.setSample(c, i, 0.9f * std::sin(0.0123f * t + static_cast<float>(c)) + 0.2f * std::sin(0.71f * t));
            }
        juce::MidiBuffer midi;
        processor.processBlock(block, midi);
        return block;
    }

    OrvaneClubQuellorAudioProcessor processor;

private:
    HostSettings settings {};
    juce::AudioBuffer<float> block;
};

// The first sample at which two blocks differ in any bit, or -1.
int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp(a.getReadPointer(c, i), b.getReadPointer(c, i), sizeof(float)) != 0)
                return i;
    return -1;
}

// The oversampling of the blocks before the prepare and, after it, the same one first (the
// oversampler in use is then not cleared by a change of factor), then the other two.
void expectBothAlikeAfterwards(Instance& prepared, Instance& fresh, int mode, int oversamplingBefore)
{
    for (int step = 0, n = 0; step < 3; ++step)
    {
        const auto oversampling = (oversamplingBefore + step) % 3;
        prepared.choose(mode, oversampling);
        fresh.choose(mode, oversampling);
        for (int b = 0; b < 3; ++b, ++n)
            ASSERT_EQ(firstDifference(prepared.process(n), fresh.process(n)), -1)
                << "oversampling " << oversampling << ", block " << n;
    }
}

TEST(PrepareAgain, UnchangedAllocatesNothingAndStartsAsANewInstanceDoes)
{
    for (int oversampling = 0; oversampling < 3; ++oversampling)
    {
        const int mode = 1 + oversampling;
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", oversampling " << oversampling << " before");

        Instance used(stereo48k);
        used.choose(mode, oversampling);
        for (int n = 0; n < 6; ++n)
            used.process(n);

        {
            ovk::test::RealtimeGuard guard;
            used.processor.prepareToPlay(stereo48k.sampleRate, stereo48k.blockSize);
            EXPECT_EQ(guard.heapCalls(), 0u) << "the oversamplers are kept, not built anew";
        }

        Instance fresh(stereo48k);
        expectBothAlikeAfterwards(used, fresh, mode, oversampling);
    }
}

TEST(PrepareAgain, AnotherRateBlockSizeOrLayoutStartsAsANewInstanceDoes)
{
    const HostSettings mono48k { 48000.0, 256, juce::AudioChannelSet::mono() };
    const struct Change
    {
        const char* what;
        HostSettings from, to;
    } changes[] = {
        { "a higher rate", stereo48k, { 96000.0, 256, juce::AudioChannelSet::stereo() } },
        { "a lower rate", stereo48k, { 44100.0, 256, juce::AudioChannelSet::stereo() } },
        { "longer blocks", stereo48k, { 48000.0, 1024, juce::AudioChannelSet::stereo() } },
        { "shorter blocks", stereo48k, { 48000.0, 64, juce::AudioChannelSet::stereo() } },
        { "stereo to mono", stereo48k, mono48k },
        { "mono to stereo", mono48k, stereo48k },
    };

    for (const auto& change : changes)
    {
        for (int oversampling = 0; oversampling < 3; ++oversampling)
        {
            const int mode = (oversampling + 3) % 5;
            SCOPED_TRACE(testing::Message() << change.what << ", oversampling " << oversampling << " before");

            Instance used(change.from);
            used.choose(mode, oversampling);
            for (int n = 0; n < 6; ++n)
                used.process(n);

            {
                ovk::test::RealtimeGuard guard;
                used.prepare(change.to);
                EXPECT_GT(guard.heapCalls(), 0u) << "oversamplers built for the new settings";
            }

            Instance fresh(change.to);
            expectBothAlikeAfterwards(used, fresh, mode, oversampling);
        }
    }
}
} // namespace
