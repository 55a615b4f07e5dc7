// SPDX-License-Identifier: GPL-3.0-or-later
//
// Component states handed to the built VST3 bundle's setState as a host hands over a
// project's state: crafted ones are refused whole, through either kind of stream a host
// offers, and the adapter's own are accepted. The committed fuzz corpus replays through the
// same entry point the fuzzer runs.

#include "Vst3StateFuzzTarget.h"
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

TEST(Vst3FuzzCorpus, ComponentStates)
{
    Vst3StateFuzzTarget target;
    ASSERT_EQ(target.loadError(), "");

    const auto folder = juce::File(OVK_FUZZ_CORPUS_DIR).getChildFile("vst3-state");
    const auto files = folder.findChildFiles(juce::File::findFiles, false);
    ASSERT_FALSE(files.isEmpty()) << folder.getFullPathName();

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        EXPECT_EQ(target.restoreComponentState(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize()), "")
            << file.getFileName();
    }
}
} // namespace
