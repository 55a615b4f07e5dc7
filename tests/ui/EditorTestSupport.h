// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/PluginProcessor.h"
#include "ui/AdvancedPanel.h"
#include "ui/MainPanel.h"
#include "ui/MeterView.h"
#include "ui/ModeSelector.h"
#include "ui/OrvaneKnob.h"
#include "ui/PluginEditor.h"
#include "ui/TransferCurveView.h"
#include "ui/presets/HeaderBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovk::test
{
// The main panel's children, found by the order in which the panel adds them.
struct MainPanelParts
{
    explicit MainPanelParts(ui::MainPanel& panel);

    // Whether every child was found with the type its place calls for.
    bool complete() const;

    ui::HeaderBar* header = nullptr;
    juce::Label* typeLabel = nullptr;
    ui::ModeSelector* modeSelector = nullptr;
    juce::Label* driveLabel = nullptr;
    ui::OrvaneKnob* driveKnob = nullptr;
    juce::Label* characterLabel = nullptr;
    ui::OrvaneKnob* characterKnob = nullptr;
    juce::Label* toneLabel = nullptr;
    ui::OrvaneKnob* toneKnob = nullptr;
    juce::Label* inputLabel = nullptr;
    ui::OrvaneKnob* inputKnob = nullptr;
    juce::Label* ceilingLabel = nullptr;
    ui::OrvaneKnob* ceilingKnob = nullptr;
    juce::Label* mixLabel = nullptr;
    ui::OrvaneKnob* mixKnob = nullptr;
    juce::Label* outputLabel = nullptr;
    ui::OrvaneKnob* outputKnob = nullptr;
    ui::MeterView* inputMeter = nullptr;
    ui::MeterView* outputMeter = nullptr;
    ui::TransferCurveView* transferCurve = nullptr;
    ui::AdvancedPanel* advancedPanel = nullptr;
};

// The editor's main panel: its first child.
ui::MainPanel* mainPanelOf(juce::Component& editor);

// A processor with the editor it creates, as a host holds them.
struct ProcessorWithEditor
{
    ProcessorWithEditor();
    ~ProcessorWithEditor();

    ui::MainPanel& panel() const { return *mainPanelOf(*editor); }

    OrvaneClubQuellorAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Sets a parameter's plain value as a host would, through its normalised value.
void setPlainValue(juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue);

// The first direct child of the component that is a button with this text.
juce::Button* findButton(juce::Component& parent, const juce::String& text);
} // namespace ovk::test
