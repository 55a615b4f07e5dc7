// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ovk
{
// A value a host hands over as text, typed by its user into the host's own field for a
// parameter: the parameter's normalised value, or nothing when the text holds no value of
// it. Both deliverables read host text here alone, so that they take the same texts, and
// nothing in it depends on the locale a host sets: ASCII white space around the text is
// ignored, and letters are compared ignoring their case in ASCII only.
//
// The framework's own readers give the first choice, 0 or "Off" for a text they cannot read,
// which a host would take as the user's entry. So a choice takes only one of its own texts, a
// switch one of its own texts or a number, and any other parameter a text that begins with a
// number (anything after it, such as a unit, is ignored), read by readLeadingOutsideNumber.
// A number is limited to the parameter's range, an infinity to the range's end, and lands on
// a step of it (a switch's on the nearer state); NaN is no value.
std::optional<float> readTypedValue(const juce::AudioProcessorParameter& parameter, const juce::String& text);

// The number a typed text begins with, limited to `range`, in its plain units; nothing when
// the text begins with no number, or with NaN.
std::optional<float> readTypedNumber(const juce::String& text, const juce::NormalisableRange<float>& range);
} // namespace ovk
