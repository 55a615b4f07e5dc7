// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts a host hands a deliverable for a parameter's value, as its user typed them, with the
// answer both deliverables give, and the comma-decimal locale the host tests read them in.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ovk::test::hosttext
{
// The process's locale set to one whose decimal separator is a comma, for as long as this
// lives, as a host built on Qt sets its user's locale with setlocale(LC_ALL, ""). A fresh
// machine lacks it until scripts/setup.sh generates it; a test fails, not skips, without it.
class CommaDecimalLocale
{
public:
    static constexpr const char* name = "de_DE.UTF-8";

    CommaDecimalLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            problem = std::string("the locale ") + name + " is not installed: scripts/setup.sh generates it";
        else if (std::strcmp(std::localeconv()->decimal_point, ",") != 0 || std::strtod("0,5", nullptr) != 0.5)
            problem = std::string("the locale ") + name + " does not read \"0,5\" as one half";
    }

    ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous.c_str()); }

    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // Empty when the locale is set.
    const std::string& error() const { return problem; }

private:
    std::string previous;
    std::string problem;
};

struct TypedText
{
    const char* parameterId;
    const char* text;
    // The normalised value the text reads as; nothing when it must be refused.
    std::optional<double> normalised;
};

// A number is read as the framework reads one in the C locale, whatever the locale, and only
// the ASCII white space around it and the ASCII letters' case are ignored.
inline std::vector<TypedText> typedTexts()
{
    const std::optional<double> refused;
    return {
        // Not a number, in the forms the C library and the framework's reader take.
        { "drive", "nan", refused },
        { "drive", "-nan", refused },
        { "drive", "NaN(123)", refused },
        { "drive", " nan ", refused },
        { "drive", "+NAN", refused },
        { "input", "nan dB", refused },
        { "bypass", "nan", refused },
        { "mode", "nan", refused },
        // Infinities, typed or by an exponent past any double, are limited to the range.
        { "drive", "inf", 1.0 },
        { "drive", "-infinity", 0.0 },
        { "input", "Infinity", 1.0 },
        { "input", "-INF dB", 0.0 },
        { "ceiling", "1e999", 1.0 },
        { "ceiling", "-1e999", 0.0 },
        { "bypass", "inf", 1.0 },
        { "autoGain", "-inf", 0.0 },
        // Hex floats read as the "0" in front of the "x".
        { "drive", "0x1p-1", 0.0 },
        { "input", "0x10", 0.5 },
        { "input", "-0x1.8p1", 0.5 },
        // Decimals: a point, never the locale's comma, which ends the number.
        { "drive", "0.5", 0.5 },
        { "input", "-6.5", 17.5 / 48.0 },
        { "ceiling", "-1.5", 10.5 / 12.0 },
        { "drive", "0,5", 0.0 },
        { "input", "-6,5", 18.0 / 48.0 },
        { "ceiling", "-1,5", 11.0 / 12.0 },
        { "drive", "5e-1", 0.5 },
        { "drive", "+.25", 0.25 },
        // A unit or anything else after the number is ignored.
        { "input", "0.5 dB", 24.5 / 48.0 },
        { "input", "-6 dB", 18.0 / 48.0 },
        { "ceiling", "-3dBFS", 9.0 / 12.0 },
        { "output", "+3", 27.0 / 36.0 },
        // Beyond the range, and between the steps.
        { "drive", "2", 1.0 },
        { "input", "-100", 0.0 },
        { "drive", "0.1234", 0.123 },
        // White space around the text: ASCII's only.
        { "drive", "   0.25", 0.25 },
        { "drive", "\t0.25\n", 0.25 },
        { "drive", "0.25   ", 0.25 },
        { "drive", "\xe2\x80\x83" "0.25", refused }, // an em space
        { "drive", "\xc2\xa0" "0.25", refused },     // a no-break space
        // A choice takes its own texts alone, in any ASCII letter case.
        { "mode", "bass forge", 0.75 },
        { "mode", "BASS FORGE", 0.75 },
        { "mode", "  Tape Alloy\t", 1.0 },
        { "mode", "Steel Clip", 0.0 },
        { "mode", "ba\xc5\xbfs forge", refused }, // a long s, which a UTF-8 locale takes for "s"
        { "mode", "Bass  Forge", refused },
        { "mode", "Steel", refused },
        { "mode", "3", refused },
        { "oversampling", "4X", 1.0 },
        { "oversampling", "off", 0.0 },
        { "oversampling", "8x", refused },
        { "lowGuard", "120 hz", 1.0 },
        { "lowGuard", "40HZ", refused },
        { "lowGuard", "60", refused },
        { "lowGuard", "Hz", refused },
        // A switch takes its own texts or a number, whose nearer state it takes.
        { "bypass", "ON", 1.0 },
        { "bypass", "off ", 0.0 },
        { "bypass", "1", 1.0 },
        { "bypass", "0", 0.0 },
        { "bypass", "0.7", 1.0 },
        { "bypass", "0,7", 0.0 },
        { "bypass", "-1", 0.0 },
        { "autoGain", "5", 1.0 },
        { "autoGain", "yes", refused },
        { "autoGain", "true", refused },
        { "bypass", "maybe", refused },
        // Junk.
        { "drive", "", refused },
        { "drive", "   ", refused },
        { "drive", "abc", refused },
        { "drive", "-", refused },
        { "drive", ".", refused },
        { "drive", "e5", refused },
        { "input", "--3", refused },
        { "input", "dB", refused },
        { "tone", ".x", refused },
        { "mode", "", refused },
        { "bypass", "", refused },
    };
}
} // namespace ovk::test::hosttext
