// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <functional>
#include <limits>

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
//
// Only the names the system's files use reach the tree (knownElementNames and
// knownAttributeNames): every name in a tree is an identifier, which the framework keeps in
// one process-wide pool sorted by name, so that a text of many distinct names would cost
// time growing with the square of its size and memory that outlives the parse. An element of
// another name is left out with everything inside it, and an attribute of another name is
// left out; both still count against the limits, and so does each distinct name of them. An
// element name is matched ignoring case, as the system compares tags, and comes back in the
// one spelling listed: an older tag stays the older tag. The document element is kept
// whatever its name, for the callers that read its attributes alone: one of another name
// comes back as unknownDocumentElement, an identifier no element of XML can have, with no
// children.
struct OutsideXml
{
    // Our files nest four levels and a preset holds sixteen elements with at most four
    // attributes each; the limits leave room for more from other versions while bounding
    // what a crafted text can make us build.
    static constexpr size_t maxDepth = 16;
    static constexpr size_t maxAttributesPerElement = 256;
    // Far above any tag we write, whose size grows only with the texts a user typed.
    static constexpr size_t defaultMaxMarkupBytes = 256u << 10;
    static constexpr size_t defaultMaxUnknownNames = 1024;

    struct Limits
    {
        size_t maxBytes;
        size_t maxDepth;
        size_t maxElements;
        size_t maxAttributesPerElement;
        // Attributes in the whole document, whatever their names: the parser itself keeps
        // each distinct name it meets until the end of the document.
        size_t maxAttributes = std::numeric_limits<size_t>::max();
        // A tag, comment, processing instruction or XML declaration longer than this is
        // refused. The parser holds each whole until it is complete: the text is fed a piece
        // at a time, and the parse also stops as soon as the markup still unfinished takes
        // more bytes than this.
        size_t maxMarkupBytes = defaultMaxMarkupBytes;
        // Elements inside one child of the document element, the child included: what a
        // caller that takes the children one at a time holds at once.
        size_t maxElementsPerChild = std::numeric_limits<size_t>::max();
        // Distinct names of elements and attributes that are none of the known names. The
        // parser keeps a table entry for each distinct name it meets, which makes a text of
        // many costlier to read than one of the same few; a file of another version of ours
        // carries a handful.
        size_t maxUnknownNames = defaultMaxUnknownNames;
    };

    // A preset file, and a host state, which holds the same parameter tree: a value tree
    // takes some hundred bytes for each element, so that a text of nothing but elements
    // would take many times its size; the element limit keeps a tree within about its byte
    // cap. Four attributes are allowed for each element, where ours hold about two.
    static constexpr size_t maxPresetElements = 1u << 12;
    static constexpr Limits presetFile { 1u << 20,
                                         maxDepth,
                                         maxPresetElements,
                                         maxAttributesPerElement,
                                         4 * maxPresetElements,
                                         defaultMaxMarkupBytes,
                                         maxPresetElements,
                                         defaultMaxUnknownNames };
    static constexpr Limits hostState = presetFile;
    // An expansion: a whole User Bank. Its element and attribute limits are above what the
    // byte cap can hold of presets as we write them (about a third of a million elements
    // and three quarters of a million attributes); each preset in it is held to a preset
    // file's element limit, and may nest as deeply as in a file of its own, one level below
    // the bank's.
    static constexpr Limits bankFile { 16u << 20,
                                       maxDepth + 1,
                                       1u << 19,
                                       maxAttributesPerElement,
                                       1u << 20,
                                       defaultMaxMarkupBytes,
                                       maxPresetElements,
                                       defaultMaxUnknownNames };

    // The names that reach a tree: the tags of the parameter state, of preset files and of
    // expansions, current and older, and the attributes these files carry.
    static constexpr const char* knownElementNames[] = { "PARAMETERS",
                                                         "PARAM",
                                                         "OrvaneQuellorVynPreset",
                                                         "OrvaneClubQuellorPreset",
                                                         "OrvaneQuellorVynBank",
                                                         "OrvaneClubQuellorBank" };
    static constexpr const char* knownAttributeNames[] = { "id", "value", "name", "category", "type", "version" };

    // The type of a document element whose name is none of the known element names.
    static const juce::Identifier& unknownDocumentElement();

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
    // first zero (a zero code unit in UTF-16). UTF-16 is read with its surrogate pairs, which
    // the framework's decoder split into two characters no XML can hold, and a surrogate
    // without its other half is refused. An encoding the document declares is not looked at.
    // More bytes than the limit are refused; every limit counts the file's own bytes, in
    // whichever encoding.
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
