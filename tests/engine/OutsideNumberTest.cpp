// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutsideNumber.h"
#include "support/HostTextCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
using ovk::readLeadingOutsideNumber;
using ovk::readOutsideNumber;

bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Whether the framework's reader would gather an exponent of ten digits or more, which
// overflows its int: such a text cannot be handed to it.
bool overflowsTheFrameworksReader(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;
        auto j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        while (j < text.size() && text[j] == '0')
            ++j;
        auto digits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++digits, ++j;
        if (digits >= 10)
            return true;
    }
    return false;
}

// Every text the framework's reader takes without overflowing reads exactly as it read it,
// down to the sign of zero and its quirks.
TEST(OutsideNumber, ReadsWhatTheFrameworkReadExactlyAsItDid)
{
    const std::string digits2000(2000, '7');
    const std::string texts[] = {
        "0.5", "-0.25", "+3", " \t\n 7", "1.5 dB", "12abc", "", "abc", "-", "+", ".", ".5", "5.", "-.5e1",
        "0", "-0", "-0.0", "000", "-000.000", "00012.50", "1e3", "1E+3", "2e-3", "1e", "1e+", "1e-", "1ex",
        "1.5e2.5", "0x10", "1,5", "1e0000000000000000002", "nan", "-NaN", "NaN(1)", "na", "inf", "-INFINITY",
        "in", "-i", "0e400", "000e5", "1e308", "1.8e308", "1e309", "1e310", "-1e310", "1e-307", "1e-308",
        "1e-324", "-1e-400", "123456789012345678901234567890", "0.0000000000000000001234",
        "1234567890.1234567890123", "99999999999999999999e-5", "0.1e999999999", "1e-999999999",
        "5e+999999999", digits2000, digits2000 + ".5e2", "\xd9\xa1", "\xe2\x80\x83" "5", "1\xc3\xa9",
    };
    for (const auto& text : texts)
    {
        ASSERT_FALSE(overflowsTheFrameworksReader(text)) << text;
        const auto string = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
        const auto expected = string.getDoubleValue();
        EXPECT_TRUE(sameDouble(readOutsideNumber(string), expected))
            << "'" << text << "' reads " << readOutsideNumber(string) << ", the framework " << expected;
    }

    // Texts made of the characters a number is made of, in any order.
    std::mt19937 random { 20240611 };
    const std::string alphabet = "0123456789000.eE+-  naifNAIF\tx";
    for (int i = 0; i < 20000; ++i)
    {
        std::string text(random() % 24, ' ');
        for (auto& c : text)
            c = alphabet[random() % alphabet.size()];
        if (overflowsTheFrameworksReader(text))
            continue;
        const juce::String string { text };
        EXPECT_TRUE(sameDouble(readOutsideNumber(string), string.getDoubleValue())) << "'" << text << "'";
    }
}

// Exponents the framework's reader overflowed on read as the value they spell.
TEST(OutsideNumber, ExponentsOfAnyLengthReadAsInfinityOrZero)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "1e9999999999", inf },
        { "-1e9999999999", -inf },
        { "1e2147483648", inf },
        { "1e4294967297", inf },
        { "0.5e+99999999999999999999999999999999999999", inf },
        { "0e9999999999", inf }, // as "0e400" always read
        { "1e-9999999999", 0.0 },
        { "-1e-9999999999", -0.0 },
        { "1e-2147483649", 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDouble(readOutsideNumber(juce::String(c.text)), c.value)) << c.text;

    const auto manyDigits = juce::String::repeatedString("9", 5000) + "e-9999999999";
    EXPECT_TRUE(sameDouble(readOutsideNumber(manyDigits), 0.0));
}

// A host may set its user's locale, under which the framework's reader takes more characters
// for white space (and its comparisons more letters for others): a number reads as in the C
// locale whatever the locale, with ASCII's white space alone.
TEST(OutsideNumber, ReadsAsInTheCLocaleWhateverTheLocale)
{
    const ovk::test::hosttext::CommaDecimalLocale locale;
    ASSERT_EQ(locale.error(), "");

    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "0.5", 0.5 }, { "0,5", 0.0 }, { "-6,5 dB", -6.0 }, { "\t 2.5", 2.5 },
        { "\xe2\x80\x83" "5", 0.0 }, // an em space
        { "\xe3\x80\x80" "5", 0.0 }, // an ideographic space
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDouble(readOutsideNumber(juce::String::fromUTF8(c.text)), c.value)) << c.text;
}

// Where readOutsideNumber gives 0 for a text without a number, the leading number is none.
TEST(OutsideNumber, ATextBeginningWithNoNumberHasNoLeadingNumber)
{
    for (const char* text : { "", "   ", "abc", "-", "+", ".", "-.e5", "e5", "n", "-na", "in", "x1", "\xe2\x80\x83" "5" })
    {
        EXPECT_FALSE(readLeadingOutsideNumber(juce::String::fromUTF8(text)).has_value()) << text;
        EXPECT_TRUE(sameDouble(readOutsideNumber(juce::String::fromUTF8(text)), 0.0)) << text;
    }

    for (const char* text : { "0", "-0", ".0", "00x5", "nan", "-NaN(1)", "-inf", " 7 dB", "1e999" })
    {
        const juce::String string(text);
        const auto leading = readLeadingOutsideNumber(string);
        ASSERT_TRUE(leading.has_value()) << text;
        EXPECT_TRUE(sameDouble(*leading, readOutsideNumber(string))) << text;
    }
}

TEST(OutsideNumber, APropertyThatIsNoTextReadsAsItConverts)
{
    EXPECT_EQ(readOutsideNumber(juce::var("1e9999999999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(readOutsideNumber(juce::var(0.25)), 0.25);
    EXPECT_EQ(readOutsideNumber(juce::var(3)), 3.0);
    EXPECT_EQ(readOutsideNumber(juce::var(true)), 1.0);
    EXPECT_EQ(readOutsideNumber(juce::var()), 0.0);
}
} // namespace
