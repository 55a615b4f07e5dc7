// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ovk::ui
{
// The one way every preset and expansion file is read. Files are outside input: one may be
// a device, a pipe or huge, name an external entity that the framework's file-based parser
// would open, or nest deep enough to overflow its recursive parser. The reader takes
// regular files only, reads at most a cap, refuses any DOCTYPE or ENTITY declaration (we
// never write one), nesting beyond a small depth and tags that do not pair up (which the
// framework's lenient parser would accept from a file cut short), and parses what it read
// as text. Anything refused reads as an unreadable file: nothing.
struct PresetFileReader
{
    enum class Kind
    {
        preset, // at most 1 MiB
        bank    // at most 16 MiB
    };

    static constexpr juce::int64 maxPresetFileSize = 1 << 20;
    static constexpr juce::int64 maxBankFileSize = 16 << 20;

    // Deep enough for a bank of presets with a little room; our files nest four levels.
    static constexpr int maxElementDepth = 16;

    // The file's document element, or nothing when the file is refused or not well-formed.
    static std::unique_ptr<juce::XmlElement> read(const juce::File& file, Kind kind);

    // The same checks and parse for text already in memory.
    static std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);

    // The file's bytes when it is a regular file no larger than the cap; false otherwise.
    static bool readRegularFile(const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& contents);

    // Whether the text declares a DOCTYPE, an ENTITY or anything else with "<!", nests
    // elements deeper than the limit, or has tags that do not pair up or end unclosed.
    // Comments, processing instructions, CDATA sections and quoted attribute values are
    // skipped as the parser would skip them.
    static bool isRefusedText(const juce::String& text);
};
} // namespace ovk::ui
