// SPDX-License-Identifier: GPL-3.0-or-later
//
// A host that calls the built VST3 bundle's edit controller from its audio thread, while that
// thread is inside the component's process(): what the call changes reaches the host as the
// block's output changes, never as performEdit or a gesture on the audio thread.

#include "Vst3DirectHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using ovk::test::Vst3DirectHost;

TEST(Vst3AudioThread, AProgramPickedFromInsideProcessIsQueuedNotPerformed)
{
    Vst3DirectHost host;
    ASSERT_EQ(host.loadError(), "");
    ASSERT_TRUE(host.startProcessing());

    std::map<Steinberg::Vst::ParamID, double> output;
    std::thread::id audioThread;
    std::thread([&]
                {
                    audioThread = std::this_thread::get_id();
                    host.process(256); // a first block, as a host's audio thread starts
                    // "Lead Edge Cutter": Steel Clip at 4x, where a new instance holds Tape
                    // Alloy at 2x.
                    output = host.process(256, [&] { host.controller().setParamNormalized(host.programParameterId(), 13.0 / 69.0); });
                })
        .join();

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
} // namespace
