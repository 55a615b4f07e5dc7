// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk
{
// A number in a text that comes from outside (a parameter's value in a host state or a
// preset file), read as the framework's own reader (juce::String::getDoubleValue) reads it:
// leading white space skipped, an optional sign, "nan" and "inf" in any case, at most
// eighteen significant digits, an exponent, anything after the number ignored, and 0 for a
// text that begins with no number. That reader gathers the exponent's digits in an int
// without a bound, and so overflows on an exponent of ten digits or more; here the exponent
// stops growing far beyond any a double can hold, so that such a text reads as infinity or
// zero, as its value is, and every other text reads exactly as the framework read it.
double readOutsideNumber(const juce::String& text) noexcept;

// A property's value as a number: a text read as above, anything else as the value converts.
double readOutsideNumber(const juce::var& value);
} // namespace ovk
