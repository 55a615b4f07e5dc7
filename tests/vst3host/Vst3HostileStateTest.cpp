// SPDX-License-Identifier: GPL-3.0-or-later
//
// Component states handed to the built VST3 bundle's setState as a host hands over a
// project's state: crafted ones are refused whole, through either kind of stream a host
// offers, or come back from getState as a small state of ours, and the adapter's own are
// accepted. The committed fuzz corpus replays through the same entry point the fuzzer runs.

#include "Vst3StateFuzzTarget.h"
#include "support/CraftedStates.h"
#include "support/Vst3StateBytes.h"

#include <gtest/gtest.h>

namespace
{
using ovk::fuzz::Vst3StateFuzzTarget;
using Stream = Vst3StateFuzzTarget::Stream;

struct StreamKind
{
    const char* what;
    Stream stream;
};
const StreamKind streams[] = { { "a stream with its size", Stream::withSize }, { "a stream without its size", Stream::withoutSize } };

TEST(Vst3HostileState, CraftedStatesAreRefusedAndChangeNothing)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    for (const auto& state : ovk::test::vst3state::craftedStates())
    {
        SCOPED_TRACE(state.what);
        for (const auto& kind : streams)
        {
            SCOPED_TRACE(kind.what);
            const auto before = target.getState();
            EXPECT_EQ(target.setState(kind.stream, state.bytes.getData(), state.bytes.getSize()), Steinberg::kResultFalse);
            EXPECT_TRUE(target.getState() == before);
        }
    }
}

TEST(Vst3HostileState, TheAdaptersOwnStatesAreAcceptedWithTheHostBypass)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    const auto saveWith = [&](bool hostBypass, float drive)
    {
        target.instance().getBypassParameter()->setValueNotifyingHost(hostBypass ? 1.0f : 0.0f);
        target.instance().getParameters()[2]->setValueNotifyingHost(drive);
        return target.getState();
    };
    struct Saved
    {
        const char* what;
        juce::MemoryBlock state;
    };
    const Saved saved[] = { { "the host bypass on", saveWith(true, 0.9f) }, { "the host bypass off", saveWith(false, 0.1f) } };

    // Each restores over the other.
    for (const auto& kind : streams)
    {
        SCOPED_TRACE(kind.what);
        for (const auto& [what, state] : saved)
        {
            SCOPED_TRACE(what);
            ASSERT_FALSE(target.getState() == state);
            EXPECT_EQ(target.setState(kind.stream, state.getData(), state.getSize()), Steinberg::kResultTrue);
            EXPECT_TRUE(target.getState() == state);
        }
    }
}

// Whatever the bundle accepts beside our parameters, getState writes back a state of a few KiB
// that setState takes again whole (restoreComponentState checks both through either stream).
TEST(Vst3HostileState, AcceptedCraftedStatesComeBackSmallAndReadable)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    for (const auto& crafted : ovk::test::craftedstate::acceptedCraftedStates())
    {
        SCOPED_TRACE(crafted.what);
        for (const auto& state : { juce::MemoryBlock(crafted.block.data(), crafted.block.size()),
                                   ovk::test::vst3state::withTrailer(juce::MemoryBlock(crafted.block.data(), crafted.block.size()),
                                                                     ovk::test::vst3state::hostBypassData(false)) })
        {
            ASSERT_EQ(target.setState(Stream::withSize, state.getData(), state.getSize()), Steinberg::kResultTrue);
            const auto written = target.getState();
            EXPECT_LE(written.getSize(), Vst3StateFuzzTarget::maxStateBytes);
            const auto parameters = juce::AudioProcessor::getXmlFromBinary(written.getData(), static_cast<int>(written.getSize()));
            ASSERT_NE(parameters, nullptr);
            const auto* drive = parameters->getChildByAttribute("id", "drive");
            ASSERT_NE(drive, nullptr);
            EXPECT_NEAR(drive->getDoubleAttribute("value"), 0.9, 1.0e-6);
            EXPECT_EQ(target.restoreComponentState(static_cast<const std::uint8_t*>(state.getData()), state.getSize()), "");
        }
    }
}

// The processor's own blocks ("state") reach the bundle as a state without the adapter's
// trailer.
TEST(Vst3FuzzCorpus, ComponentStates)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    for (const auto* kind : { "vst3-state", "state" })
    {
        const auto folder = juce::File(OVK_FUZZ_CORPUS_DIR).getChildFile(kind);
        const auto files = folder.findChildFiles(juce::File::findFiles, false);
        ASSERT_FALSE(files.isEmpty()) << folder.getFullPathName();

        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE(file.loadFileAsData(bytes));
            EXPECT_EQ(target.restoreComponentState(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize()), "")
                << kind << "/" << file.getFileName();
        }
    }
}
} // namespace
