// SPDX-License-Identifier: GPL-3.0-or-later
//
// Without its editor, the VST3 bundle never reaches for an X display: a headless host (an
// export, a validator) loads it, processes, saves and restores its state on a machine whose
// X server, if any, is not its own.

#include "Vst3Bundle.h"
#include "support/MessageLoopWait.h"
#include "support/WithoutDisplay.h"

namespace
{
TEST(Vst3WithoutDisplay, LoadingProcessingSavingAndRestoringConnectToNoXServer)
{
    if (! ovk::test::isRunningWithoutDisplay())
    {
        EXPECT_TRUE(ovk::test::runCurrentTestWithoutDisplay());
        return;
    }

    {
        // Not hasEditor(): JUCE's host answers it by creating the editor's view.
        const auto first = ovk::test::loadVst3Bundle(44100.0, 512);
        ASSERT_NE(first, nullptr);
        first->prepareToPlay(44100.0, 512);

        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (const auto& [index, value] : { std::pair { 0, 0.75f }, { 2, 0.9f }, { 10, 1.0f } })
        {
            first->getParameters()[index]->setValueNotifyingHost(value);
            buffer.clear();
            buffer.setSample(0, 0, 1.0f);
            first->processBlock(buffer, midi);
        }

        juce::MemoryBlock state;
        first->getStateInformation(state);
        const auto second = ovk::test::loadVst3Bundle(48000.0, 256);
        ASSERT_NE(second, nullptr);
        second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        second->prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> smaller(2, 256);
        smaller.clear();
        second->processBlock(smaller, midi);
        EXPECT_EQ(second->getParameters()[0]->getCurrentValueAsText(), first->getParameters()[0]->getCurrentValueAsText());

        second->setCurrentProgram(5);
        EXPECT_EQ(second->getProgramName(5), first->getProgramName(5));
        second->releaseResources();
        first->releaseResources();
    }

    // The messages the adapter posted while it worked run too, as in a host's message loop.
    EXPECT_TRUE(ovk::test::runQueuedMessages());

    EXPECT_EQ(ovk::test::xServerConnectionAttempts(), 0);
}
} // namespace
