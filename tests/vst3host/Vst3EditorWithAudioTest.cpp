// SPDX-License-Identifier: GPL-3.0-or-later
//
// The VST3 bundle with its editor open on this host's message thread while an audio thread
// of the host's processes blocks back to back, as every host runs it.

#include "Vst3Bundle.h"
#include "support/AudioThread.h"
#include "support/MessageLoopWait.h"

#include <cmath>

namespace
{
// Opens the editor on the run's one display, so CTest runs it apart from other such tests.
TEST(Vst3EditorWithAudioOnScreen, AudioRunsOnAThreadOfItsOwnWhileTheEditorIsOpen)
{
    const auto instance = ovk::test::loadVst3Bundle(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 256);
    auto& parameters = instance->getParameters();

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;
    {
        const ovk::test::AudioThread audio(
            [&]
            {
                for (int i = 0; i < 256; ++i, phase += 0.05)
                {
                    buffer.setSample(0, i, 0.8f * static_cast<float>(std::sin(phase)));
                    buffer.setSample(1, i, 0.5f * static_cast<float>(std::cos(phase)));
                }
                instance->processBlock(buffer, midi);
            });

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
            ASSERT_NE(editor, nullptr);
            editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            editor->setVisible(true);
            EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return editor->isShowing(); }));
            editor->setSize(1650, 840);

            // The host's own changes meanwhile: automation from its user interface, and saves.
            const auto target = audio.blocksProcessed() + 100;
            int step = 0;
            EXPECT_TRUE(ovk::test::runMessageLoopUntil(
                [&]
                {
                    ++step;
                    parameters[2]->setValueNotifyingHost(static_cast<float>(step % 10) / 10.0f);
                    parameters[0]->setValueNotifyingHost(static_cast<float>(step / 20 % 5) / 4.0f);
                    juce::MemoryBlock state;
                    instance->getStateInformation(state);
                    return audio.blocksProcessed() >= target;
                }));
        }
    }

    EXPECT_TRUE(ovk::test::runQueuedMessages());
    instance->releaseResources();
}
} // namespace
