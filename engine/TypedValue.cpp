// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TypedValue.h"

#include "engine/OutsideNumber.h"

#include <cmath>

namespace ovk
{
namespace
{
// Skips ASCII white space at the front, then pulls the end back from the null while the character
// before it is white space: "  12 dB\t" gives "12 dB", and an all-white text gives an empty one.
juce::String withoutSurroundingWhitespace(const juce::String& text)
{
    auto start = text.getCharPointer();
    while (isAsciiWhitespace(*start))
        ++start;

    auto end = start.findTerminatingNull();
    while (end > start)
    {
        auto last = end;
        if (! isAsciiWhitespace(*--last))
            break;
        end = last;
    }
    return { start, end };
}

char lowerAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The framework's comparison ignores case by the locale's rules, under which "ſ" matches "s".
bool equalsIgnoringAsciiCase(const juce::String& a, const juce::String& b) noexcept
{
    // Only A-Z are lowered, so every other UTF-8 byte must match exactly; a shorter text meets its
    // null against a non-null byte, so true needs equal lengths.
    for (auto *x = a.toRawUTF8(), *y = b.toRawUTF8();; ++x, ++y)
    {
        if (lowerAscii(*x) != lowerAscii(*y))
            return false;
        if (*x == '\0')
            return true;
    }
}
} // namespace

std::optional<float> readTypedNumber(const juce::String& text, const juce::NormalisableRange<float>& range)
{
    const auto number = readLeadingOutsideNumber(text);
    if (! number.has_value() || std::isnan(*number))
        return std::nullopt;

    // Clamped in double before narrowing, so infinities and numbers beyond float's range land on a
    // range end.
    return static_cast<float>(juce::jlimit(static_cast<double>(range.start), static_cast<double>(range.end), *number));
}

std::optional<float> readTypedValue(const juce::AudioProcessorParameter& parameter, const juce::String& typed)
{
    const auto text = withoutSurroundingWhitespace(typed);

    if (parameter.isDiscrete() || parameter.isBoolean())
    {
        const auto steps = parameter.getNumSteps();
        // With three steps the candidates are 0, 0.5 and 1; fewer than two steps offer none.
        for (int step = 0; step < steps && steps > 1; ++step)
        {
            const auto normalised = static_cast<float>(step) / static_cast<float>(steps - 1);
            if (equalsIgnoringAsciiCase(withoutSurroundingWhitespace(parameter.getText(normalised, 0)), text))
                return normalised;
        }

        // A switch whose texts all failed is read as a number instead.
        if (! parameter.isBoolean())
            return std::nullopt;
    }

    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(&parameter);
    // Parameters without a NormalisableRange take numbers in 0..1.
    const auto range = ranged != nullptr ? ranged->getNormalisableRange() : juce::NormalisableRange<float> { 0.0f, 1.0f };
    const auto plain = readTypedNumber(text, range);
    if (! plain.has_value())
        return std::nullopt;

    return range.convertTo0to1(range.snapToLegalValue(*plain));
}
} // namespace ovk
