// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OutsideXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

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

    // The file's bytes, when it is a regular file no larger than the cap of its kind; false
    // otherwise. Nothing is parsed.
    static bool readBytes(const juce::File& file, Kind kind, juce::MemoryBlock& bytes);

    // Bytes in memory, checked exactly as a file of the kind with those bytes would be: what
    // readDocumentElement gives for the file.
    static juce::ValueTree readDocumentElement(const void* data, size_t numBytes, Kind kind);

    // A bank's bytes checked as a bank file's, its document element's children handed to
    // onChild one at a time and kept nowhere else (see OutsideXml::parseFileBytes): the
    // document element with its attributes alone, or an invalid tree.
    static juce::ValueTree readBank(const void* data, size_t numBytes, const OutsideXml::ChildHandler& onChild);
};
} // namespace ovk::ui
