// SPDX-License-Identifier: GPL-3.0-or-later
//
// The VST3 bundle's process calls, as JUCE's VST3 hosting makes them, allocate nothing on
// the calling thread. The executable interposes the allocator (support/RealtimeGuard) and
// exports it, so the bundle's own calls are counted.

#include "Vst3Bundle.h"
#include "support/RealtimeGuard.h"

#include <cmath>

namespace
{
using ovk::test::RealtimeGuard;

struct HostAction
{
    const char* what;
    int parameter; // -1: none
    float value;
    int blockSize;
};

TEST(Vst3ProcessAllocation, NoProcessCallAllocates)
{
    constexpr double sampleRate = 48000.0;
    constexpr int maximumBlockSize = 256;
    const auto instance = ovk::test::loadVst3Bundle(sampleRate, maximumBlockSize);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(sampleRate, maximumBlockSize);

    auto& parameters = instance->getParameters();
    ASSERT_EQ(parameters.size(), 16); // ours, then the adapter's bypass and program
    const int hostBypass = 14, program = 15;

    juce::AudioBuffer<float> buffer(2, maximumBlockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const auto processOneBlock = [&](int blockSize, bool check)
    {
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, blockSize);
        for (int i = 0; i < blockSize; ++i, phase += 0.03)
        {
            block.setSample(0, i, 0.8f * static_cast<float>(std::sin(phase)));
            block.setSample(1, i, 0.5f * static_cast<float>(std::cos(phase)));
        }

        RealtimeGuard guard;
        instance->processBlock(block, midi);
        if (check)
        {
            EXPECT_EQ(guard.heapCalls(), 0u) << "a block of " << blockSize << " samples";
        }
    };

    // JUCE's host sizes its own list of channel pointers in its first block.
    processOneBlock(maximumBlockSize, false);
    for (int block = 1; block < 4; ++block)
        processOneBlock(maximumBlockSize, true);

    // Every change reaches the plug-in inside the next process call, as the host's parameter
    // changes of that block.
    const HostAction actions[] = {
        { "mode Orvane Lift", 0, 0.25f, maximumBlockSize },  { "oversampling 4x", 10, 1.0f, maximumBlockSize },
        { "mode Club Heat", 0, 0.5f, 64 },                    { "oversampling off", 10, 0.0f, maximumBlockSize },
        { "mode Bass Forge", 0, 0.75f, 1 },                   { "oversampling 2x", 10, 0.5f, 200 },
        { "mode Tape Alloy", 0, 1.0f, maximumBlockSize },     { "drive", 2, 0.9f, maximumBlockSize },
        { "auto gain on", 8, 1.0f, maximumBlockSize },        { "mix", 6, 0.3f, 17 },
        { "an off-grid mode", 0, 0.61f, maximumBlockSize },   { "low guard 120 Hz", 13, 1.0f, maximumBlockSize },
        { "our bypass", 9, 1.0f, maximumBlockSize },          { "our bypass off", 9, 0.0f, maximumBlockSize },
        { "the host's bypass", hostBypass, 1.0f, maximumBlockSize },
        { "the host's bypass off", hostBypass, 0.0f, maximumBlockSize },
        { "a program change", program, 13.0f / 69.0f, maximumBlockSize },
        { "no change", -1, 0.0f, maximumBlockSize },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.what);
        if (action.parameter >= 0)
            parameters[action.parameter]->setValueNotifyingHost(action.value);

        for (int block = 0; block < 3; ++block)
            processOneBlock(action.blockSize, true);
    }

    instance->releaseResources();
}
} // namespace
