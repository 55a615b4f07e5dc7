// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutsideNumber.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace ovk
{
// The steps of juce::CharacterFunctions::readDoubleValue in JUCE 7.0.5 (the branch every
// platform but MinGW compiles), one for one, so that their quirks stay: the significant
// digits and the exponent are copied into a short buffer that strtod reads in the C locale.
// Only the white space and the exponent's digits are gathered differently.
std::optional<double> readLeadingOutsideNumber(const juce::String& number) noexcept
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr int maxSignificantDigits = 17 + 1; // An additional digit for rounding
    constexpr int bufferSize = maxSignificantDigits + 7 + 1; // -.E-XXX and a trailing zero
    // Zero-filled, so whatever is written stays terminated for strtod_l without an explicit end.
    char buffer[static_cast<size_t>(bufferSize)] = {};
    char* writePtr = &(buffer[0]);
    bool isNegative = false;

    auto text = number.getCharPointer();
    // White space is judged by isAsciiWhitespace, not by the locale's classification.
    while (isAsciiWhitespace(*text))
        ++text;

    auto c = *text;

    switch (c)
    {
        // A minus is copied into the buffer for strtod and also recorded for the early returns
        // below; a plus is only stepped over.
        case '-':
            isNegative = true;
            *writePtr++ = '-';
            [[fallthrough]];
        case '+':
            c = *++text;
            break;
        default:
            break;
    }

    // Only three letters are checked, so "infinity" and "nan(x)" match as well; the sign of "-nan"
    // is dropped.
    switch (c)
    {
        case 'n':
        case 'N':
            if ((text[1] == 'a' || text[1] == 'A') && (text[2] == 'n' || text[2] == 'N'))
                return std::numeric_limits<double>::quiet_NaN();
            return std::nullopt;

        case 'i':
        case 'I':
            if ((text[1] == 'n' || text[1] == 'N') && (text[2] == 'f' || text[2] == 'F'))
                return isNegative ? -inf : inf;
            return std::nullopt;

        default:
            break;
    }

    int numSigFigs = 0, extraExponent = 0;
    bool decimalPointFound = false, leadingZeros = false;

    // Before the point, digits past the eighteenth are dropped but each raises extraExponent to
    // keep the magnitude: "12345678901234567890" becomes "123456789012345678e002". After the point
    // they are simply dropped. Leading zeros before the point are never copied.
    for (;;)
    {
        if (text.isDigit())
        {
            auto digit = static_cast<int>(text.getAndAdvance()) - '0';

            if (decimalPointFound)
            {
                if (numSigFigs >= maxSignificantDigits)
                    continue;
            }
            else
            {
                if (numSigFigs >= maxSignificantDigits)
                {
                    ++extraExponent;
                    continue;
                }

                if (numSigFigs == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }
            }

            *writePtr++ = static_cast<char>('0' + static_cast<char>(digit));
            numSigFigs++;
        }
        else if ((! decimalPointFound) && *text == '.')
        {
            ++text;
            *writePtr++ = '.';
            decimalPointFound = true;
        }
        else
        {
            break;
        }
    }

    // A text with no digit, such as "-" or ".", holds no number; "0" or "00" set leadingZeros and
    // so still count as numbers.
    if ((! leadingZeros) && (numSigFigs == 0))
        return std::nullopt;

    // Writes exactly three digits, hundreds first: 42 becomes "042".
    auto writeExponentDigits = [](int exponent, char* destination)
    {
        auto exponentDivisor = 100;

        while (exponentDivisor > 1)
        {
            auto digit = exponent / exponentDivisor;
            *destination++ = static_cast<char>('0' + static_cast<char>(digit));
            exponent -= digit * exponentDivisor;
            exponentDivisor /= 10;
        }

        *destination++ = static_cast<char>('0' + static_cast<char>(exponent));
    };

    c = *text;

    if (c == 'e' || c == 'E')
    {
        *writePtr++ = 'e';
        bool parsedExponentIsPositive = true;

        // An 'e' followed by no digits leaves the exponent at 0, written "e000", so "5e" reads as
        // 5.
        switch (*++text)
        {
            case '-':
                parsedExponentIsPositive = false;
                [[fallthrough]];
            case '+':
                ++text;
                break;
            default:
                break;
        }

        // Past this the result is infinity or zero whatever digits the text held before the
        // exponent: their count, which extraExponent adds, stays below an int's range.
        constexpr juce::int64 exponentBound = juce::int64 { 1 } << 40;
        juce::int64 parsedExponent = 0;

        while (text.isDigit())
        {
            const auto digit = static_cast<int>(text.getAndAdvance()) - '0';
            // Capping at 2^40 keeps the accumulator from overflowing: "1e99999999999" stops at
            // 2^40 and so returns infinity below.
            parsedExponent = std::min(parsedExponent * 10 + digit, exponentBound);
        }

        // Example: twenty integer digits followed by "e-3" give 2 - 3 = -1.
        const auto exponent = extraExponent + (parsedExponentIsPositive ? parsedExponent : -parsedExponent);

        if (exponent < 0)
        {
            // Beyond double's decimal exponent range by more than one, the result is a signed zero
            // or infinity without calling strtod; nearer cases are left to strtod.
            if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
                return isNegative ? -0.0 : 0.0;

            *writePtr++ = '-';
            writeExponentDigits(static_cast<int>(-exponent), writePtr);
        }
        else if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        {
            return isNegative ? -inf : inf;
        }
        else
        {
            writeExponentDigits(static_cast<int>(exponent), writePtr);
        }
    }
    else if (extraExponent > 0)
    {
        *writePtr++ = 'e';
        writeExponentDigits(extraExponent, writePtr);
    }

    // Made once, on first use, so '.' is always the decimal point whatever locale the host has
    // set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(&buffer[0], nullptr, locale);
}

double readOutsideNumber(const juce::String& text) noexcept
{
    // A text that begins with no number yields 0.
    return readLeadingOutsideNumber(text).value_or(0.0);
}

double readOutsideNumber(const juce::var& value)
{
    // Texts go through the reader above; any other kind takes juce::var's own conversion to
    // double.
    return value.isString() ? readOutsideNumber(value.toString()) : static_cast<double>(value);
}
} // namespace ovk
