// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterIds.h"
#include "support/HostTextCases.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

namespace
{
using ovk::test::ParameterHost;

// One parameter's expected attributes, compared one by one against the layout.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float start;
    float end;
    float step; // 0 for choices and switches
    // plainDefault is in the parameter's own units, and normalisedDefault is (plain - start) /
    // (end - start). For ceiling that is (-0.3 + 12) / 12 = 0.975, and for output it is 24 / 36 =
    // 2/3.
    float plainDefault;
    float normalisedDefault;
    // defaultText is the default value as the parameter's own text conversion writes it.
    const char* defaultText;
    const char* label;
};

// Host order, as saved states, presets and both adapters rely on it.
const ExpectedParameter expectedParameters[] = {
    { "mode", "Type", 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, "Steel Clip", "" },
    { "input", "Input", -24.0f, 24.0f, 0.01f, 0.0f, 0.5f, "0.00", "dB" },
    { "drive", "Drive", 0.0f, 1.0f, 0.001f, 0.25f, 0.25f, "0.250", "" },
    { "character", "Character", 0.0f, 1.0f, 0.001f, 0.5f, 0.5f, "0.500", "" },
    { "tone", "Tone", -1.0f, 1.0f, 0.001f, 0.0f, 0.5f, "0.000", "" },
    { "ceiling", "Ceiling", -12.0f, 0.0f, 0.01f, -0.3f, 0.975f, "-0.30", "dBFS" },
    { "mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, "1.000", "" },
    { "output", "Output", -24.0f, 12.0f, 0.01f, 0.0f, 2.0f / 3.0f, "0.00", "dB" },
    { "autoGain", "Auto Gain", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, "Off", "" },
    { "bypass", "Bypass", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, "Off", "" },
    { "oversampling", "Oversampling", 0.0f, 2.0f, 0.0f, 1.0f, 0.5f, "2x", "" },
    { "bias", "Bias", -1.0f, 1.0f, 0.001f, 0.0f, 0.5f, "0.000", "" },
    { "dynamics", "Dynamics", 0.0f, 1.0f, 0.001f, 0.2f, 0.2f, "0.200", "" },
    { "lowGuard", "Low Guard", 0.0f, 4.0f, 0.0f, 2.0f, 0.5f, "60 Hz", "" },
};

class ParameterLayoutTest : public testing::Test
{
protected:
    // Every test gets a new host, so values set in one test never reach another.
    ParameterHost host;

    // Looks the parameter up by its id in the host's state.
    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* p = host.apvts.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
};

TEST_F(ParameterLayoutTest, ListsTheFourteenParametersInHostOrderWithTheirAttributes)
{
    const auto& parameters = host.getParameters();
    ASSERT_EQ(parameters.size(), std::size(expectedParameters));
    // The host's list, the table and ParameterIds::count must all agree on the number of
    // parameters.
    ASSERT_EQ(static_cast<int>(parameters.size()), ovk::ParameterIds::count);

    for (size_t i = 0; i < std::size(expectedParameters); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE(expected.id);

        // getParameters gives the base class, and the range and ID need the ranged type.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameters[static_cast<int>(i)]);
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->getParameterID(), expected.id);
        EXPECT_STREQ(ovk::ParameterIds::all[i], expected.id);
        // 100 characters is more than any name in the table, so the full name comes back.
        EXPECT_EQ(ranged->getName(100), expected.name);
        EXPECT_EQ(ranged->getVersionHint(), 0);
        EXPECT_EQ(ranged->getLabel(), expected.label);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ(range.start, expected.start);
        EXPECT_EQ(range.end, expected.end);
        EXPECT_EQ(range.skew, 1.0f);
        EXPECT_FALSE(range.symmetricSkew);
        // Choices and switches have 0 as their step in the table, so their interval is not
        // checked.
        if (expected.step > 0.0f)
        {
            EXPECT_EQ(range.interval, expected.step);
        }

        EXPECT_NEAR(ranged->getDefaultValue(), expected.normalisedDefault, 1.0e-6f);
        // Nothing has changed a value yet, so every current value still equals its default.
        EXPECT_NEAR(ranged->getValue(), expected.normalisedDefault, 1.0e-6f);
        EXPECT_EQ(ranged->getText(ranged->getDefaultValue(), 1024), expected.defaultText);
        // The raw value is in plain units, not normalised.
        EXPECT_NEAR(host.apvts.getRawParameterValue(expected.id)->load(), expected.plainDefault, 1.0e-6f);
        EXPECT_TRUE(ranged->isAutomatable());
        EXPECT_EQ(ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F(ParameterLayoutTest, ParameterKindsAndChoiceTexts)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*>(&parameter("mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->choices,
              juce::StringArray({ "Steel Clip", "Orvane Lift", "Club Heat", "Bass Forge", "Tape Alloy" }));

    auto* oversampling = dynamic_cast<juce::AudioParameterChoice*>(&parameter("oversampling"));
    ASSERT_NE(oversampling, nullptr);
    EXPECT_EQ(oversampling->choices, juce::StringArray({ "Off", "2x", "4x" }));

    auto* lowGuard = dynamic_cast<juce::AudioParameterChoice*>(&parameter("lowGuard"));
    ASSERT_NE(lowGuard, nullptr);
    EXPECT_EQ(lowGuard->choices, juce::StringArray({ "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" }));

    // autoGain and bypass are switches.
    for (const char* id : { "autoGain", "bypass" })
        EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(&parameter(id)), nullptr) << id;

    for (const char* id : { "input", "drive", "character", "tone", "ceiling", "mix", "output", "bias", "dynamics" })
        EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(&parameter(id)), nullptr) << id;

    // The processor reads bypass as an ordinary parameter; the framework must not treat it
    // as the host's bypass.
    EXPECT_EQ(host.getBypassParameter(), nullptr);
}

TEST_F(ParameterLayoutTest, HostNormalisedValuesMapToChoiceIndices)
{
    struct Case
    {
        const char* id;
        float normalised;
        float index;
        const char* text;
    };
    // mode has five choices, 0 to 4: 0.26 × 4 = 1.04 gives index 1, and 0.5 gives index 2. For
    // lowGuard, 0.75 × 4 = 3 gives "80 Hz". bypass at 0.4 is below the halfway point and reads
    // Off.
    const Case cases[] = {
        { "mode", 0.5f, 2.0f, "Club Heat" },  { "mode", 1.0f, 4.0f, "Tape Alloy" },
        { "mode", 0.26f, 1.0f, "Orvane Lift" }, { "oversampling", 1.0f, 2.0f, "4x" },
        { "oversampling", 0.0f, 0.0f, "Off" }, { "lowGuard", 0.75f, 3.0f, "80 Hz" },
        { "autoGain", 1.0f, 1.0f, "On" },      { "bypass", 0.4f, 0.0f, "Off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.normalised));
        auto& p = parameter(c.id);
        p.setValueNotifyingHost(c.normalised);
        // For choices and switches the raw value is the index as a float.
        EXPECT_EQ(host.apvts.getRawParameterValue(c.id)->load(), c.index);
        EXPECT_EQ(p.getCurrentValueAsText(), c.text);
    }
}

TEST_F(ParameterLayoutTest, PlainValuesAreSnappedToTheStepAndLimitedToTheRange)
{
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
        const char* text;
    };
    // drive at 0.123456 snaps to 0.123. input at 0.6 gives -24 + 0.6 × 48 = 4.8.
    const Case cases[] = {
        { "ceiling", 1.0f, 0.0f, "0.00" },       // never above 0 dBFS
        { "output", 1.0f, 12.0f, "12.00" },      // never above +12 dB
        { "input", 1.0f, 24.0f, "24.00" },       // input reaches +24 dB
        { "input", 0.0f, -24.0f, "-24.00" },
        { "drive", 0.123456f, 0.123f, "0.123" }, // 0.001 steps
        { "input", 0.6f, 4.8f, "4.80" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto& p = parameter(c.id);
        p.setValueNotifyingHost(c.normalised);
        EXPECT_NEAR(host.apvts.getRawParameterValue(c.id)->load(), c.plain, 1.0e-5f);
        EXPECT_EQ(p.getCurrentValueAsText(), c.text);
    }
}

TEST_F(ParameterLayoutTest, TextTypedIntoAHostIsReadBackByTheDefaultConversion)
{
    // (6 + 24) / 48 = 0.625. "Bass Forge" is index 3 of 0 to 4, which gives 0.75.
    EXPECT_NEAR(parameter("input").getValueForText("6"), 0.625f, 1.0e-6f);
    EXPECT_NEAR(parameter("drive").getValueForText("0.75"), 0.75f, 1.0e-6f);
    EXPECT_EQ(parameter("mode").getValueForText("Bass Forge"), 0.75f);
    EXPECT_EQ(parameter("autoGain").getValueForText("On"), 1.0f);

    // Text after the number is ignored, and an exponent too long for the framework's own
    // reader (which overflowed on it) reads as the number it spells.
    EXPECT_NEAR(parameter("input").getValueForText(" 6 dB"), 0.625f, 1.0e-6f);
    // Plain values beyond +24 dB are held to the top of the range, 1.0. A vanishing exponent gives
    // plain 0, which is 0.5 in the -24 to 24 range.
    EXPECT_EQ(parameter("input").getValueForText("1e9999999999"), 1.0f);
    EXPECT_EQ(parameter("input").getValueForText("1e4294967297"), 1.0f);
    EXPECT_EQ(parameter("input").getValueForText("-1e9999999999"), 0.0f);
    EXPECT_NEAR(parameter("input").getValueForText("1e-9999999999"), 0.5f, 1.0e-6f);
}

// The framework's editors read typed text through the float parameters' own conversion, and
// the framework asserts on a value outside the range: a text reads as a host's does, limited
// to the range, and never as NaN; one without a number reads as 0.
TEST_F(ParameterLayoutTest, AFloatParametersOwnConversionGivesAValueInItsRange)
{
    // The locale must report no error; otherwise the cases would not be tested under a comma
    // decimal separator.
    const ovk::test::hosttext::CommaDecimalLocale locale;
    ASSERT_EQ(locale.error(), "");

    // NaN reads as plain 0, which gives 0 for drive and 0.5 for input. "0,5" reads 0 even under
    // the comma locale, and "0.5" still reads 0.5. "7" is held to 1. A text with no number,
    // including one that starts with a non-ASCII character, reads as plain 0, which for tone is
    // 0.5.
    const struct
    {
        const char* id;
        const char* text;
        float normalised;
    } cases[] = {
        { "drive", "nan", 0.0f },       { "drive", "-NaN(1)", 0.0f },  { "input", "nan", 0.5f },
        { "input", "inf", 1.0f },       { "ceiling", "-inf", 0.0f },   { "drive", "7", 1.0f },
        { "output", "-100 dB", 0.0f },  { "drive", "0,5", 0.0f },      { "drive", "0.5", 0.5f },
        { "tone", "junk", 0.5f },       { "drive", "\xe2\x80\x83" "0.5", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " \"" << c.text << "\"");
        // The text is decoded as UTF-8 so the multi-byte case reaches the conversion whole.
        EXPECT_NEAR(parameter(c.id).getValueForText(juce::String::fromUTF8(c.text)), c.normalised, 1.0e-6f);
    }
}
} // namespace
