// SPDX-License-Identifier: GPL-3.0-or-later
//
// Component states handed to the built VST3 bundle's setState as a host hands over a
// project's state: crafted ones are refused whole, through every kind of stream a host
// offers, or come back from getState as a small state of ours, and the adapter's own are
// accepted, from streams that give them in pieces too. The committed fuzz corpus replays
// through the same entry point the fuzzer runs.

#include "Vst3StateFuzzTarget.h"
#include "plugin/Vst3ComponentState.h"
#include "support/CraftedStates.h"
#include "support/Vst3StateBytes.h"

#include <gtest/gtest.h>

namespace
{
using ovk::fuzz::Vst3StateFuzzTarget;
using Stream = Vst3StateFuzzTarget::Stream;

// A read may give fewer bytes than it asks for.
struct StreamKind
{
    const char* what;
    Stream stream;
    int bytesPerRead; // 0: as many as asked
};
const StreamKind streams[] = {
    { "a stream with its size", Stream::withSize, 0 },
    { "a stream without its size", Stream::withoutSize, 0 },
    { "a stream with its size, 1 byte a read", Stream::withSize, 1 },
    { "a stream with its size, 7 bytes a read", Stream::withSize, 7 },
    { "a stream with its size, 100 bytes a read", Stream::withSize, 100 },
    { "a stream without its size, 1 byte a read", Stream::withoutSize, 1 },
    { "a stream without its size, 7 bytes a read", Stream::withoutSize, 7 },
    { "a stream without its size, 100 bytes a read", Stream::withoutSize, 100 },
};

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
            EXPECT_EQ(target.setState(kind.stream, state.bytes.getData(), state.bytes.getSize(), kind.bytesPerRead),
                      Steinberg::kResultFalse);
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
            EXPECT_EQ(target.setState(kind.stream, state.getData(), state.getSize(), kind.bytesPerRead), Steinberg::kResultTrue);
            EXPECT_TRUE(target.getState() == state);
        }
    }
}

// A state padded behind its text to a given size, as a host's stream could carry it.
juce::MemoryBlock paddedTo(const juce::MemoryBlock& state, std::size_t size)
{
    juce::MemoryBlock padded(state);
    padded.setSize(size, true);
    return padded;
}

TEST(Vst3HostileState, AStreamIsReadNoFurtherThanTheLargestStateAccepted)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    target.instance().getParameters()[2]->setValueNotifyingHost(0.9f);
    const auto ours = target.getState();
    target.instance().getParameters()[2]->setValueNotifyingHost(0.1f);
    const auto before = target.getState();

    // The processor reads its block's text and nothing behind it.
    constexpr auto most = ovk::vst3::maxComponentStateBytes;
    const auto longest = paddedTo(ours, most);
    const auto tooLong = paddedTo(ours, most + 1);
    const auto huge = paddedTo(ours, 64u << 20);

    for (const auto& kind : streams)
    {
        if (kind.bytesPerRead == 1)
            continue; // a million reads say nothing the others do not

        SCOPED_TRACE(kind.what);
        EXPECT_EQ(target.setState(kind.stream, tooLong.getData(), tooLong.getSize(), kind.bytesPerRead), Steinberg::kResultFalse);
        EXPECT_TRUE(target.getState() == before);

        EXPECT_EQ(target.setState(kind.stream, huge.getData(), huge.getSize(), kind.bytesPerRead), Steinberg::kResultFalse);
        EXPECT_LE(target.bytesReadBySetState(), most + 1);
        EXPECT_TRUE(target.getState() == before);

        EXPECT_EQ(target.setState(kind.stream, longest.getData(), longest.getSize(), kind.bytesPerRead), Steinberg::kResultTrue);
        EXPECT_TRUE(target.getState() == ours);
        ASSERT_EQ(target.setState(Stream::withSize, before.getData(), before.getSize()), Steinberg::kResultTrue);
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
