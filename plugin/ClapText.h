// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

namespace ovk::clap
{
// Copies text into a fixed field of the ABI, cut at a character boundary and terminated.
inline void copyText(char* destination, std::size_t capacity, const juce::String& text) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;

    const char* utf8 = text.toRawUTF8();
    auto length = std::strlen(utf8);

    if (length >= capacity)
    {
        length = capacity - 1;

        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy(destination, utf8, length);
    destination[length] = '\0';
}
} // namespace ovk::clap
