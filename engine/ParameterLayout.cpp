// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterLayout.h"

#include "engine/ParameterIds.h"
#include "engine/TypedValue.h"

#include <vector>

namespace ovk
{
// Builds a float parameter under version hint 0 in the generic category, with the given label (an
// empty label shows no unit) and with typed text read through readTypedNumber against the same
// range the parameter uses.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter(const char* id,
                                                              const char* name,
                                                              juce::NormalisableRange<float> range,
                                                              float defaultValue,
                                                              const juce::String& label)
{
    // An empty text function makes the framework install its own default conversion. A typed
    // text (the framework's editors read theirs here) is read as a host's is, limited to the
    // range; one without a number reads as 0, as the framework read it, and so does NaN.
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel(label)
                                .withCategory(juce::AudioProcessorParameter::genericParameter)
                                .withStringFromValueFunction({})
                                .withValueFromStringFunction(
                                    [range](const juce::String& text)
                                    {
                                        // The fallback is 0 pulled into the range. Every range in
                                        // this layout holds 0, so the fallback is 0 for each of
                                        // them. A range such as 1 to 10 would give 1 instead.
                                        return readTypedNumber(text, range).value_or(juce::jlimit(range.start, range.end, 0.0f));
                                    });

    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 0 },
                                                       name,
                                                       range,
                                                       defaultValue,
                                                       attributes);
}

namespace
{
// Gives a range with no skew, so the normalised value moves linearly from start to end. Values
// snap to multiples of step above start: with -24, 24 and 0.01, there are 4800 steps.
juce::NormalisableRange<float> linearRange(float start, float end, float step)
{
    return { start, end, step, 1.0f };
}

// The parameter's value is an index into choices, and defaultIndex picks the entry it starts on.
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter(const char* id,
                                                                const char* name,
                                                                const juce::StringArray& choices,
                                                                int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 0 },
                                                        name,
                                                        choices,
                                                        defaultIndex);
}

// Each switch starts off and has no label or text functions of its own.
std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter(const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool>(juce::ParameterID { id, 0 }, name, false);
}
} // namespace

// The parameters are added in the order below, and the layout keeps that order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    // Each push_back that fits within id::count entries reuses this storage instead of
    // reallocating.
    parameters.reserve(static_cast<size_t>(id::count));

    // Index 0 makes Steel Clip the default. Because the parameter holds the index, the position of
    // each name in this list is its value.
    parameters.push_back(makeChoiceParameter(
        id::mode,
        "Type",
        { "Steel Clip", "Orvane Lift", "Club Heat", "Bass Forge", "Tape Alloy" },
        0));
    parameters.push_back(makeFloatParameter(id::input, "Input", linearRange(-24.0f, 24.0f, 0.01f), 0.0f, "dB"));
    parameters.push_back(makeFloatParameter(id::drive, "Drive", linearRange(0.0f, 1.0f, 0.001f), 0.25f, {}));
    parameters.push_back(
        makeFloatParameter(id::character, "Character", linearRange(0.0f, 1.0f, 0.001f), 0.5f, {}));
    parameters.push_back(makeFloatParameter(id::tone, "Tone", linearRange(-1.0f, 1.0f, 0.001f), 0.0f, {}));
    // The default of -0.3 lies on the 0.01 grid counted from -12, 1170 steps up, so snapping
    // leaves it unchanged.
    parameters.push_back(
        makeFloatParameter(id::ceiling, "Ceiling", linearRange(-12.0f, 0.0f, 0.01f), -0.3f, "dBFS"));
    parameters.push_back(makeFloatParameter(id::mix, "Mix", linearRange(0.0f, 1.0f, 0.001f), 1.0f, {}));
    parameters.push_back(makeFloatParameter(id::output, "Output", linearRange(-24.0f, 12.0f, 0.01f), 0.0f, "dB"));
    parameters.push_back(makeSwitchParameter(id::autoGain, "Auto Gain"));
    parameters.push_back(makeSwitchParameter(id::bypass, "Bypass"));
    // Index 1 makes 2x the default oversampling.
    parameters.push_back(makeChoiceParameter(id::oversampling, "Oversampling", { "Off", "2x", "4x" }, 1));
    parameters.push_back(makeFloatParameter(id::bias, "Bias", linearRange(-1.0f, 1.0f, 0.001f), 0.0f, {}));
    parameters.push_back(
        makeFloatParameter(id::dynamics, "Dynamics", linearRange(0.0f, 1.0f, 0.001f), 0.2f, {}));
    // Index 2 makes 60 Hz the default.
    parameters.push_back(makeChoiceParameter(id::lowGuard,
                                             "Low Guard",
                                             { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" },
                                             2));

    // The layout moves every parameter out of the vector.
    return { parameters.begin(), parameters.end() };
}
} // namespace ovk
