// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"
#include "engine/dsp/EngineSettings.h"
#include "ui/AdvancedPanel.h"
#include "ui/MeterView.h"
#include "ui/ModeSelector.h"
#include "ui/OrvaneKnob.h"
#include "ui/TransferCurveView.h"
#include "ui/presets/HeaderBar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ovk::ui
{
// The sections of the main panel's plane, computed from its size whenever needed.
struct MainPanelLayout
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> inputSection;
    juce::Rectangle<int> outputSection;
    juce::Rectangle<int> driveSection;
    juce::Rectangle<int> transferSection;
    juce::Rectangle<int> shapeSection;
    juce::Rectangle<int> advancedArea;
};

// The editor's whole content on a fixed plane of 1100 x 560 that the editor scales to its
// window: the header bar, the mode selector, seven knobs with captions, the two meters, the
// transfer curve and the advanced panel. A 50 ms timer moves the meters and keeps the curve
// in step with the parameters; it pauses while the mode menu is open.
class MainPanel : public juce::Component,
                  public juce::Timer
{
public:
    static constexpr int planeWidth = 1100;
    static constexpr int planeHeight = 560;
    static constexpr int pollIntervalMs = 50;
    static constexpr int resumeCheckIntervalMs = 180;

    // The factory table and the four actions go straight on to the header bar.
    MainPanel(juce::AudioProcessorValueTreeState& apvts,
              const dsp::MeterValues* meters,
              const std::vector<FactoryPreset>* factoryPresets,
              std::function<void(int)> onFactoryPresetSelected,
              std::function<void()> onUndo,
              std::function<void()> onRedo,
              std::function<void()> onInit);
    ~MainPanel() override;

    MainPanelLayout computeLayout() const;

    // The parameter's plain value (an atomic read); 0 for an id the state does not know.
    float getParameterValue(const char* parameterId) const;

    // A linear peak level as a fraction of the meter's height: -60 dBFS and below (and
    // NaN) give 0, 0 dBFS 0.75, +20 dBFS and above (and +inf) 1.
    static float levelToMeterFraction(float linearLevel);

    // Whether a check for the mode menu's closing is waiting to resume the polling.
    bool isResumeCheckPending() const noexcept { return resumeCheck.isTimerRunning(); }

    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    // Restarts the polling once the mode menu has closed. Owned by the panel and stopped
    // with it, so nothing of ours is left in the message queue once the panel has gone: a
    // host may unload the library right after closing the editor.
    class ResumeCheck : public juce::Timer
    {
    public:
        explicit ResumeCheck(MainPanel& owner) : panel(owner) {}
        ~ResumeCheck() override { stopTimer(); }

        void timerCallback() override;

    private:
        MainPanel& panel;
    };

    void addKnobWithLabel(juce::Component& knob, juce::Label& label, const juce::String& text, bool primary);
    // Sets a handle's parameter during a drag on the transfer curve; the drag's gesture is
    // begun and ended by setHandleGesture.
    void setParameterFromView(const char* parameterId, float plainValue);
    void setHandleGesture(int handle, bool starting);
    void scheduleTimerResumeCheck();

    juce::AudioProcessorValueTreeState& apvts;
    const dsp::MeterValues* meters;

    HeaderBar header;
    ModeSelector modeSelector;
    AdvancedPanel advancedPanel;
    OrvaneKnob driveKnob { 86.0 };
    OrvaneKnob characterKnob { 82.0 };
    OrvaneKnob toneKnob { 82.0 };
    OrvaneKnob inputKnob { 82.0 };
    OrvaneKnob ceilingKnob { 82.0 };
    OrvaneKnob mixKnob { 82.0 };
    OrvaneKnob outputKnob { 82.0 };
    juce::Label typeLabel;
    juce::Label driveLabel;
    juce::Label characterLabel;
    juce::Label toneLabel;
    juce::Label inputLabel;
    juce::Label ceilingLabel;
    juce::Label mixLabel;
    juce::Label outputLabel;
    MeterView inputMeter { "In" };
    MeterView outputMeter { "Out" };
    TransferCurveView transferCurve;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;
    std::unique_ptr<SliderAttachment> driveAttachment;
    std::unique_ptr<SliderAttachment> characterAttachment;
    std::unique_ptr<SliderAttachment> toneAttachment;
    std::unique_ptr<SliderAttachment> inputAttachment;
    std::unique_ptr<SliderAttachment> ceilingAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> outputAttachment;

    ResumeCheck resumeCheck { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainPanel)
};
} // namespace ovk::ui
