// SPDX-License-Identifier: GPL-3.0-or-later
//
// A host that calls the built VST3 bundle's edit controller from its audio thread, while that
// thread is inside the component's process(): what the call changes reaches the host as the
// block's output changes, never as performEdit or a gesture on the audio thread.

#include "Vst3DirectHost.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using ovk::test::RealtimeGuard;
using ovk::test::Vst3DirectHost;

TEST(Vst3AudioThread, AProgramPickedFromInsideProcessIsQueuedNotPerformed)
{
    Vst3DirectHost host;
    ASSERT_EQ(host.loadError(), "");
    ASSERT_TRUE(host.startProcessing());

    // "Lead Edge Cutter": Steel Clip at 4x, where a new instance holds Tape Alloy at 2x.
    Vst3DirectHost::Block first(256);
    Vst3DirectHost::Block picking(256, [&] { host.controller().setParamNormalized(host.programParameterId(), 13.0 / 69.0); });
    std::thread::id audioThread;
    std::thread([&]
                {
                    audioThread = std::this_thread::get_id();
                    EXPECT_EQ(host.process(first), Steinberg::kResultOk);
                    EXPECT_EQ(host.process(picking), Steinberg::kResultOk);
                })
        .join();
    auto output = picking.outputChanges();

    for (const auto& edit : host.edits())
        EXPECT_NE(edit.thread, audioThread) << "the host was told of parameter " << edit.id << " on its audio thread";

    ASSERT_EQ(output.count(host.parameterId("mode")), 1u) << "the new mode is not among the block's output changes";
    EXPECT_EQ(output[host.parameterId("mode")], 0.0);
    ASSERT_EQ(output.count(host.parameterId("oversampling")), 1u);
    EXPECT_EQ(output[host.parameterId("oversampling")], 1.0);

    // Picked on the host's own thread, outside process(), a program is told to the host there
    // at once: "FX Warm Bloom" is Tape Alloy.
    ASSERT_EQ(host.controller().setParamNormalized(host.programParameterId(), 1.0), Steinberg::kResultOk);
    const auto edits = host.edits();
    EXPECT_TRUE(std::any_of(edits.begin(), edits.end(), [&](const Vst3DirectHost::Edit& edit)
                            {
                                return edit.kind == Vst3DirectHost::Edit::Kind::perform && edit.id == host.parameterId("mode")
                                       && edit.value == 1.0 && edit.thread == std::this_thread::get_id();
                            }));
}

// What marks the thread inside process() costs that thread nothing: a host may move its
// processing to a new thread, whose first block allocates nothing either.
TEST(Vst3AudioThread, TheFirstBlockOnANewThreadAllocatesNothing)
{
    Vst3DirectHost host;
    ASSERT_EQ(host.loadError(), "");
    ASSERT_TRUE(host.startProcessing());

    Vst3DirectHost::Block block(256);
    ASSERT_EQ(host.process(block), Steinberg::kResultOk);
    std::size_t heapCalls = 0;
    std::thread([&]
                {
                    const RealtimeGuard guard;
                    EXPECT_EQ(host.process(block), Steinberg::kResultOk);
                    heapCalls = guard.heapCalls();
                })
        .join();
    // (The adapter takes the framework's callback lock in every block.)
    EXPECT_EQ(heapCalls, 0u);
}
} // namespace
