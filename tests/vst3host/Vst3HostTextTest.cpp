// SPDX-License-Identifier: GPL-3.0-or-later
//
// Text a host hands the built VST3 bundle's edit controller for a value
// (getParamValueByString), and the value's own text (getParamStringByValue), in a process
// whose locale reads numbers with a decimal comma, as a host built on Qt sets it. The CLAP
// module reads the same texts alike (tests/clap/host).

#include "Vst3DirectHost.h"
#include "engine/ParameterIds.h"
#include "support/HostTextCases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ovk::test;
using hosttext::CommaDecimalLocale;

std::optional<double> valueForText(Vst3DirectHost& host, const char* parameterId, const char* text)
{
    const auto typed = juce::String::fromUTF8(text);
    const auto utf16 = typed.toUTF16();
    Steinberg::Vst::ParamValue value = -999.0;
    const auto id = host.parameterId(parameterId);
    const auto result = host.controller().getParamValueByString(
        id, reinterpret_cast<Steinberg::Vst::TChar*>(const_cast<juce::CharPointer_UTF16::CharType*>(utf16.getAddress())), value);
    if (result != Steinberg::kResultOk)
    {
        EXPECT_EQ(value, -999.0) << "a refused text still set a value";
        return std::nullopt;
    }
    return value;
}

juce::String textForValue(Vst3DirectHost& host, const char* parameterId, double normalised)
{
    Steinberg::Vst::String128 text {};
    EXPECT_EQ(host.controller().getParamStringByValue(host.parameterId(parameterId), normalised, text), Steinberg::kResultOk);
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}

// The bundle loaded in a process whose locale reads numbers with a decimal comma.
class Vst3BundleInACommaDecimalLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(locale.error(), "");
        ASSERT_EQ(host.loadError(), "");
    }

    const CommaDecimalLocale locale;
    Vst3DirectHost host;
};

TEST_F(Vst3BundleInACommaDecimalLocale, TypedTextsReadAsInTheClapModule)
{
    for (const auto& typed : hosttext::typedTexts())
    {
        SCOPED_TRACE(testing::Message() << typed.parameterId << " \"" << typed.text << "\"");
        const auto value = valueForText(host, typed.parameterId, typed.text);
        ASSERT_EQ(value.has_value(), typed.normalised.has_value()) << (value.has_value() ? "read as " + std::to_string(*value) : "refused");
        if (value.has_value())
        {
            EXPECT_NEAR(*value, *typed.normalised, 1.0e-6);
        }
    }
}

TEST_F(Vst3BundleInACommaDecimalLocale, EveryValuesOwnTextReadsBackAsIt)
{
    for (const auto* id : ovk::ParameterIds::all)
    {
        Steinberg::Vst::ParameterInfo info {};
        for (Steinberg::int32 i = 0; i < host.controller().getParameterCount(); ++i)
            if (host.controller().getParameterInfo(i, info) == Steinberg::kResultOk && info.id == host.parameterId(id))
                break;

        // The ends, the middle and a few values between, on a step of a stepped parameter.
        const auto steps = info.stepCount > 0 ? info.stepCount : 1000;
        for (const auto share : { 0.0, 0.1, 0.25, 0.5, 0.7, 1.0 })
        {
            const auto normalised = std::round(share * steps) / steps;
            const auto text = textForValue(host, id, normalised);
            SCOPED_TRACE(testing::Message() << id << " " << normalised << " \"" << text << "\"");
            EXPECT_FALSE(text.containsChar(','));
            const auto back = valueForText(host, id, text.toRawUTF8());
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(*back, normalised, 1.0e-6);
        }
    }
}
} // namespace
