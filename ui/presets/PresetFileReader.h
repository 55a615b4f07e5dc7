// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovk::ui
{
// The one way every preset and expansion file is read. Files are outside input: one may be
// a device, a pipe or huge, or crafted to crash whatever parses it. The reader takes regular
// files only, reads at most the cap of its kind, and parses what it read through the one
// parser for outside input (engine/OutsideXml.h) with the limits of its kind. Anything
// refused reads as an unreadable file: an invalid tree.
struct PresetFileReader
{
    enum class Kind
    {
        preset, // at most 1 MiB
        bank    // at most 16 MiB
    };

    // The file's document element as a value tree; an invalid tree when the file is refused
    // or not well-formed.
    static juce::ValueTree read(const juce::File& file, Kind kind);

    // A preset file read with the same checks into a tree of its document element's
    // attributes alone, for the lists that show nothing else.
    static juce::ValueTree readDocumentElement(const juce::File& file);
};
} // namespace ovk::ui
