// SPDX-License-Identifier: GPL-3.0-or-later
//
// The editor's cost on the message thread, in ms: painting the whole editor (header, panel
// and every control) into an image at the design size and at the largest size, and one tick
// of the main panel's 50 ms timer when nothing has changed (meters settled, parameters
// still), which reads the meters and six parameters and repaints nothing.

#include "engine/PluginProcessor.h"
#include "ui/MainPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
struct EditorUnderTest
{
    EditorUnderTest()
        : editor(processor.createEditor())
    {
        panel = dynamic_cast<ovk::ui::MainPanel*>(editor->getChildComponent(0));
        // The benchmark drives the ticks itself.
        if (panel != nullptr)
            panel->stopTimer();
    }

    ovk::OrvaneClubQuellorAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ovk::ui::MainPanel* panel = nullptr;
};

void paintWholeEditor(benchmark::State& state)
{
    EditorUnderTest under;
    const auto width = static_cast<int>(state.range(0));
    const auto height = static_cast<int>(state.range(1));
    under.editor->setSize(width, height);
    under.panel->timerCallback();
    juce::Image image(juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        under.editor->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(width / 2, height / 2));
    }
}
BENCHMARK(paintWholeEditor)->Args({ 1100, 560 })->Args({ 2200, 1120 })->Unit(benchmark::kMillisecond);

void idleTick(benchmark::State& state)
{
    EditorUnderTest under;
    auto& meters = const_cast<ovk::dsp::MeterValues&>(under.processor.engine.getMeters());
    meters.inputPeak = 0.5f;
    meters.outputPeak = 0.7f;

    // Until the meters have reached their levels and the curve holds the parameters.
    for (int i = 0; i < 100; ++i)
        under.panel->timerCallback();

    for (auto _ : state)
        under.panel->timerCallback();
}
// In microseconds: in milliseconds the figure would print as 0.000.
BENCHMARK(idleTick)->Unit(benchmark::kMicrosecond);
} // namespace
