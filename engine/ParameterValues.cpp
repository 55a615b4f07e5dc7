// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterValues.h"

#include "engine/OutsideNumber.h"
#include "engine/ParameterIds.h"

#include <cmath>
#include <limits>

namespace ovk
{
ParameterValueList makeParameterValues(float mode,
                                       float input,
                                       float drive,
                                       float character,
                                       float tone,
                                       float ceiling,
                                       float mix,
                                       float output,
                                       float autoGain,
                                       float bypass,
                                       float oversampling,
                                       float bias,
                                       float dynamics,
                                       float lowGuard)
{
    namespace id = ParameterIds;

    // Exactly fourteen pairs, copied in one go.
    return { { id::mode, mode },
             { id::input, input },
             { id::drive, drive },
             { id::character, character },
             { id::tone, tone },
             { id::ceiling, ceiling },
             { id::mix, mix },
             { id::output, output },
             { id::autoGain, autoGain },
             { id::bypass, bypass },
             { id::oversampling, oversampling },
             { id::bias, bias },
             { id::dynamics, dynamics },
             { id::lowGuard, lowGuard } };
}

ParameterValueList makeParameterValues(const std::function<float(const char* parameterId)>& valueFor)
{
    namespace id = ParameterIds;

    return makeParameterValues(valueFor(id::mode),
                               valueFor(id::input),
                               valueFor(id::drive),
                               valueFor(id::character),
                               valueFor(id::tone),
                               valueFor(id::ceiling),
                               valueFor(id::mix),
                               valueFor(id::output),
                               valueFor(id::autoGain),
                               valueFor(id::bypass),
                               valueFor(id::oversampling),
                               valueFor(id::bias),
                               valueFor(id::dynamics),
                               valueFor(id::lowGuard));
}

namespace
{
// What a NaN is replaced by: the parameter's current value, or its default when a host has
// already left the parameter itself non-finite. The current value is read where the block
// reads it: asking the parameter object for a non-finite value of its own trips the
// framework's range checks.
float fallbackPlainValue(const juce::AudioProcessorValueTreeState& apvts, const juce::RangedAudioParameter& parameter)
{
    const auto* raw = apvts.getRawParameterValue(parameter.paramID);
    const auto current = raw != nullptr ? raw->load() : std::numeric_limits<float>::quiet_NaN();
    return std::isfinite(current) ? current : parameter.convertFrom0to1(parameter.getDefaultValue());
}
} // namespace

void setParameterValue(juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue)
{
    auto* parameter = apvts.getParameter(id);
    if (parameter == nullptr)
        return;

    // NaN passes through the range's snapping and would end up as the parameter's value; an
    // infinity is limited to the range by the snapping like any other value outside it.
    if (std::isnan(plainValue))
        plainValue = fallbackPlainValue(apvts, *parameter);

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1(range.snapToLegalValue(plainValue));

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

void sanitiseParameterTree(const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
{
    static const juce::Identifier stateType { "PARAMETERS" };
    static const juce::Identifier paramType { "PARAM" };
    static const juce::Identifier idProperty { "id" };
    static const juce::Identifier valueProperty { "value" };

    // The framework takes every child with an "id" as a parameter's, whatever its element's
    // name, and a root whose name differs only in case would become the state's type and be
    // written that way from then on: the cleaned copy has the state's own names throughout.
    // Nothing else of the given tree is kept: whatever stayed would be written back by every
    // later save, escaped and so larger, until the state no longer read back.
    juce::ValueTree cleaned { stateType };

    for (const auto& child : tree)
    {
        auto* parameter = apvts.getParameter(child.getProperty(idProperty).toString());
        if (parameter == nullptr)
            continue;

        // Read as double: a float cannot hold every value a file may spell. The text is read
        // as the framework reads numbers, but by a reader that cannot overflow; a child without
        // a value gives the parameter its default, as the framework would.
        const auto& range = parameter->getNormalisableRange();
        const auto stored = child.hasProperty(valueProperty)
                                ? readOutsideNumber(child.getProperty(valueProperty))
                                : static_cast<double>(parameter->convertFrom0to1(parameter->getDefaultValue()));
        const auto safe = std::isnan(stored)
                              ? fallbackPlainValue(apvts, *parameter)
                              : static_cast<float>(juce::jlimit(static_cast<double>(range.start),
                                                                static_cast<double>(range.end),
                                                                stored));

        // The last child that names a parameter sets it, as in the parameter state; the
        // parameter keeps the place of the first.
        auto param = cleaned.getChildWithProperty(idProperty, parameter->paramID);
        if (! param.isValid())
        {
            param = juce::ValueTree { paramType };
            param.setProperty(idProperty, parameter->paramID, nullptr);
            cleaned.appendChild(param, nullptr);
        }
        param.setProperty(valueProperty, safe, nullptr);
    }

    // The framework would give a parameter that the tree lacks its default; it keeps its
    // current value instead, appended in the order of a state that was never replaced.
    juce::StringArray missing;
    for (auto* processorParameter : apvts.processor.getParameters())
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*>(processorParameter);
        if (parameter != nullptr && apvts.getParameter(parameter->paramID) == parameter
            && ! cleaned.getChildWithProperty(idProperty, parameter->paramID).isValid())
            missing.add(parameter->paramID);
    }
    missing.sort(false);

    for (const auto& parameterId : missing)
    {
        juce::ValueTree param { paramType };
        param.setProperty(idProperty, parameterId, nullptr);
        param.setProperty(valueProperty, fallbackPlainValue(apvts, *apvts.getParameter(parameterId)), nullptr);
        cleaned.appendChild(param, nullptr);
    }

    tree = cleaned;
}

void replaceParameterState(juce::AudioProcessorValueTreeState& apvts, juce::ValueTree tree)
{
    static const juce::Identifier idProperty { "id" };
    static const juce::Identifier valueProperty { "value" };

    // The last child naming a parameter wins, as it does in the parameter state. A switch that
    // a host had set to, say, 0.22 reports 0 once an off is restored, although the parameter
    // state itself would leave it alone: its plain value does not change.
    for (const auto& child : tree)
    {
        if (auto* parameter = apvts.getParameter(child.getProperty(idProperty).toString()))
        {
            const auto plain = child.hasProperty(valueProperty)
                                   ? static_cast<float>(child.getProperty(valueProperty))
                                   : parameter->convertFrom0to1(parameter->getDefaultValue());
            const auto normalised = parameter->convertTo0to1(plain);
            if (parameter->getValue() != normalised)
                parameter->setValueNotifyingHost(normalised);
        }
    }

    // The replacement compares each child's value with the plain value the state holds, and
    // sets the parameter where they differ: the children now hold exactly those values.
    for (auto child : tree)
        if (auto* raw = apvts.getRawParameterValue(child.getProperty(idProperty).toString()))
            child.setProperty(valueProperty, raw->load(), nullptr);

    apvts.replaceState(tree);
}
} // namespace ovk
