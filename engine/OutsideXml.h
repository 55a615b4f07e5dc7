// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <functional>

namespace ovk
{
// The one parser for XML that comes from outside: host states, preset files and expansion
// files. Any of them may be crafted to crash or stall whatever reads it, so the text goes
// through expat, a streaming parser made for hostile input, and the value tree is built
// from its callbacks with an explicit stack, never by recursion per nesting level. The
// limits are checked while parsing and stop it at once. A DOCTYPE is refused as soon as it
// starts (nothing of ours writes one): no entity beyond the five predefined ones and
// numeric character references is ever declared, expanded or fetched.
//
// What comes back is the document element as a value tree: element names as types,
// attributes as string properties in their order, child elements in theirs. Text, comments,
// CDATA sections and processing instructions have no place in a value tree and are left
// out; so is anything after the document element, which the framework's parser never read
// either. Anything refused or not well-formed gives an invalid tree: a caller applies
// nothing from it.
struct OutsideXml
{
    struct Limits
    {
        size_t maxBytes;
        size_t maxDepth;
        size_t maxElements;
        size_t maxAttributesPerElement;
    };

    // Our files nest four levels and a preset holds sixteen elements with at most four
    // attributes each; the limits leave room for more from other versions while bounding
    // what a crafted text can make us build.
    static constexpr size_t maxDepth = 16;
    static constexpr size_t maxAttributesPerElement = 256;

    // A preset file, and a host state, which holds the same parameter tree.
    static constexpr Limits presetFile { 1u << 20, maxDepth, 1u << 15, maxAttributesPerElement };
    static constexpr Limits hostState = presetFile;
    // An expansion: a whole User Bank. Its element limit is above what the byte cap can
    // hold of presets as we write them.
    static constexpr Limits bankFile { 16u << 20, maxDepth, 1u << 19, maxAttributesPerElement };

    // What the tree holds: everything, or the document element's own attributes alone for a
    // caller that looks at nothing else (a file is checked whole either way).
    enum class Content
    {
        wholeTree,
        documentElement
    };

    // Text in UTF-8, as a host state holds it, up to its first zero as the framework read it.
    // Text longer than the limit is refused.
    static juce::ValueTree parseUtf8(const char* text, size_t numBytes, const Limits& limits);

    // A file's bytes, decoded as the framework decodes a file's text: UTF-16 by its byte-order
    // mark, else UTF-8 (a byte-order mark skipped), else Windows-1252; the text ends at its
    // first zero. An encoding the document declares is not looked at. More bytes than the
    // limit are refused.
    static juce::ValueTree parseFileBytes(const void* data,
                                          size_t numBytes,
                                          const Limits& limits,
                                          Content content = Content::wholeTree);

    // Takes each child of the document element as soon as its end tag is read; returning
    // false refuses the document and stops the parse.
    using ChildHandler = std::function<bool(const juce::ValueTree& child)>;

    // A file's bytes decoded and parsed as parseFileBytes does, handing each child of the
    // document element, whole, to onChild and keeping none of them, so that the memory a
    // file takes is that of its largest child rather than of all of them. What comes back is
    // the document element with its attributes and no children, or an invalid tree. The
    // handler is called before the rest of the document has been read: a caller acts on what
    // it took only once the result is valid.
    static juce::ValueTree parseFileBytes(const void* data,
                                          size_t numBytes,
                                          const Limits& limits,
                                          const ChildHandler& onChild);
};
} // namespace ovk
