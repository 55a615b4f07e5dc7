// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"

namespace ovk::test
{
namespace
{
// Returns null when the panel has no child at that index or the child there is not a Type, so a
// wrong place leaves the field null instead of failing here.
template <typename Type>
Type* childAs(juce::Component& parent, int index)
{
    return dynamic_cast<Type*>(parent.getChildComponent(index));
}
} // namespace

MainPanelParts::MainPanelParts(ui::MainPanel& panel)
{
    // The index goes up once per child, so the order of the statements below must follow the order
    // in which the panel adds its children. Any shift leaves later fields null or mistyped, which
    // complete() then reports.
    int index = 0;
    header = childAs<ui::HeaderBar>(panel, index++);
    typeLabel = childAs<juce::Label>(panel, index++);
    modeSelector = childAs<ui::ModeSelector>(panel, index++);

    // Each pair holds the addresses of a label field and its knob field, so the loop fills a label
    // and then its knob. Drive takes children 3 and 4, and output takes 15 and 16, after the
    // header, type label and mode selector at 0 to 2.
    const std::pair<juce::Label**, ui::OrvaneKnob**> knobs[] = {
        { &driveLabel, &driveKnob }, { &characterLabel, &characterKnob }, { &toneLabel, &toneKnob },
        { &inputLabel, &inputKnob }, { &ceilingLabel, &ceilingKnob },     { &mixLabel, &mixKnob },
        { &outputLabel, &outputKnob },
    };
    for (const auto& [label, knob] : knobs)
    {
        *label = childAs<juce::Label>(panel, index++);
        *knob = childAs<ui::OrvaneKnob>(panel, index++);
    }

    // The meters, curve and advanced panel follow the seven pairs, at children 17 to 20.
    inputMeter = childAs<ui::MeterView>(panel, index++);
    outputMeter = childAs<ui::MeterView>(panel, index++);
    transferCurve = childAs<ui::TransferCurveView>(panel, index++);
    advancedPanel = childAs<ui::AdvancedPanel>(panel, index++);
}

bool MainPanelParts::complete() const
{
    // The fields have different types, so they are held as const void* to fit in one array. All 21
    // fields are listed here.
    const void* parts[] = { header,      typeLabel,   modeSelector,   driveLabel,   driveKnob,    characterLabel,
                            characterKnob, toneLabel, toneKnob,       inputLabel,   inputKnob,    ceilingLabel,
                            ceilingKnob, mixLabel,    mixKnob,        outputLabel,  outputKnob,   inputMeter,
                            outputMeter, transferCurve, advancedPanel };
    for (const auto* part : parts)
        if (part == nullptr)
            return false;
    return true;
}

ui::MainPanel* mainPanelOf(juce::Component& editor)
{
    // Null when the editor's first child is not a MainPanel.
    return childAs<ui::MainPanel>(editor, 0);
}

// processor is declared before editor, so it is already constructed when createEditor is called
// here.
ProcessorWithEditor::ProcessorWithEditor()
    : editor(processor.createEditor())
{
}

ProcessorWithEditor::~ProcessorWithEditor()
{
    // Deletes the editor in the destructor body, before any member is destroyed, so the processor
    // is whole while the editor goes.
    editor.reset();
}

void setPlainValue(juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue)
{
    // The id must name a parameter of apvts, because the result is used without a check.
    auto* parameter = apvts.getParameter(id);
    // convertTo0to1 maps the plain value into the parameter's normalised range.
    // setValueNotifyingHost then passes it on as an edit from the host would.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

juce::Button* findButton(juce::Component& parent, const juce::String& text)
{
    // Only direct children are searched, and the first button whose text matches exactly wins. The
    // result is null when none matches.
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace ovk::test
