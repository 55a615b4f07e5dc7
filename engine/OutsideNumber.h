// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ovk
{
// White space as the framework's readers take it in the C locale: ASCII's.
constexpr bool isAsciiWhitespace(juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number in a text that comes from outside (a parameter's value in a host state or a
// preset file, a value typed into a host), read as the framework's own reader
// (juce::String::getDoubleValue) reads it in the C locale, whatever locale a host has set
// (the framework's white space follows it): leading white space skipped, an optional sign,
// "nan" and "inf" in any case, at most eighteen significant digits, an exponent, anything
// after the number ignored, and 0 for a text that begins with no number. That reader gathers
// the exponent's digits in an int without a bound, and so overflows on an exponent of ten
// digits or more; here the exponent stops growing far beyond any a double can hold, so that
// such a text reads as infinity or zero, as its value is, and every other text reads exactly
// as the framework read it.
double readOutsideNumber(const juce::String& text) noexcept;

// The number a text begins with, read as above, or nothing when it begins with none (after
// white space and a sign), where readOutsideNumber gives 0.
std::optional<double> readLeadingOutsideNumber(const juce::String& text) noexcept;

// A property's value as a number: a text read as above, anything else as the value converts.
double readOutsideNumber(const juce::var& value);
} // namespace ovk
