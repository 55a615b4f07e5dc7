// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutsideXml.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ovk
{
namespace
{
struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};

// The identifiers of the known names, made once: matching a name to one of them compares
// bytes and never looks into the framework's pool of identifiers.
struct KnownNames
{
    template <size_t count>
    static std::array<juce::Identifier, count> identifiersOf(const char* const (&names)[count])
    {
        std::array<juce::Identifier, count> identifiers;
        for (size_t i = 0; i < count; ++i)
            identifiers[i] = juce::Identifier { names[i] };
        return identifiers;
    }

    const std::array<juce::Identifier, std::size(OutsideXml::knownElementNames)> elements =
        identifiersOf(OutsideXml::knownElementNames);
    const std::array<juce::Identifier, std::size(OutsideXml::knownAttributeNames)> attributes =
        identifiersOf(OutsideXml::knownAttributeNames);
    // '#' can start no XML name, so no element of any document has this type.
    const juce::Identifier unknownDocumentElement { "#unknown" };

    static const KnownNames& get()
    {
        static const KnownNames names;
        return names;
    }
};

bool equalsIgnoringAsciiCase(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        const auto lowerA = *a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a;
        const auto lowerB = *b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b;
        if (lowerA != lowerB)
            return false;
        if (*a == 0)
            return true;
    }
}

// The known element the name spells in any letter case, or null.
const juce::Identifier* findKnownElement(const char* name) noexcept
{
    const auto& known = KnownNames::get();
    for (size_t i = 0; i < known.elements.size(); ++i)
        if (equalsIgnoringAsciiCase(name, OutsideXml::knownElementNames[i]))
            return &known.elements[i];
    return nullptr;
}

// The known attribute of exactly that name, or null: the system reads attributes by their
// exact names.
const juce::Identifier* findKnownAttribute(const char* name) noexcept
{
    const auto& known = KnownNames::get();
    for (size_t i = 0; i < known.attributes.size(); ++i)
        if (std::strcmp(name, OutsideXml::knownAttributeNames[i]) == 0)
            return &known.attributes[i];
    return nullptr;
}

// The parser hands over valid UTF-8: copied as it is, rather than a character at a time as
// the framework copies text of unknown length.
juce::String textOf(const XML_Char* utf8)
{
    return juce::String::fromUTF8(utf8, static_cast<int>(std::strlen(utf8)));
}

// Builds the tree from the parser's callbacks. The parser stops at the first thing refused,
// and at the end of the document element.
class TreeBuilder
{
public:
    TreeBuilder(XML_Parser xmlParser,
                const OutsideXml::Limits& parseLimits,
                OutsideXml::Content treeContent,
                const OutsideXml::ChildHandler* childHandler)
        : parser(xmlParser), limits(parseLimits), content(treeContent), onChild(childHandler)
    {
        open.reserve(limits.maxDepth);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, startElement, endElement);
        XML_SetCommentHandler(parser, comment);
        XML_SetProcessingInstructionHandler(parser, processingInstruction);
        XML_SetXmlDeclHandler(parser, xmlDeclaration);
        // The DOCTYPE stops the parse before its declarations are read; an entity
        // declaration refuses the text too, so that no entity is ever declared whatever
        // the order of expat's callbacks.
        XML_SetStartDoctypeDeclHandler(parser, startDoctype);
        XML_SetEntityDeclHandler(parser, entityDeclaration);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    // Feeds the text a piece at a time, so that markup still unfinished, which the parser
    // holds and scans again with every piece until it is complete, is seen to grow. A piece
    // as large as the cap on it lets no markup within the cap be scanned more than twice.
    // Markup that ends before it is seen to pass the cap here may still be up to twice as
    // long, depending on where it falls against the pieces: each one is measured whole once
    // it is complete as well.
    juce::ValueTree parse(const char* text, size_t numBytes)
    {
        const auto pieceBytes = juce::jlimit(static_cast<size_t>(1), static_cast<size_t>(1u << 30), limits.maxMarkupBytes);
        size_t fed = 0;
        for (;;)
        {
            const auto piece = std::min(pieceBytes, numBytes - fed);
            const auto isFinal = fed + piece == numBytes;
            const auto status = XML_Parse(parser, text + fed, static_cast<int>(piece), isFinal ? XML_TRUE : XML_FALSE);
            fed += piece;

            // Stopping at the end of the document element is the one stop that is no refusal.
            if (status != XML_STATUS_OK)
            {
                if (refused || ! complete || XML_GetErrorCode(parser) != XML_ERROR_ABORTED)
                    return {};
                return root;
            }
            if (isFinal)
                return refused || ! complete ? juce::ValueTree {} : root;

            // The parser has handed over everything up to the markup it has not finished.
            const auto consumed = XML_GetCurrentByteIndex(parser);
            if (consumed < 0 || fed - static_cast<size_t>(consumed) > limits.maxMarkupBytes)
                return {};
        }
    }

private:
    void refuse()
    {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }

    bool isSkipping() const noexcept { return depth > skippedFrom; }

    // The markup the parser has just handed over, measured in the text's own bytes. False, the
    // parse refused, when it is longer than the cap.
    bool admitMarkup()
    {
        if (static_cast<size_t>(XML_GetCurrentByteCount(parser)) <= limits.maxMarkupBytes)
            return true;
        refuse();
        return false;
    }

    static TreeBuilder& from(void* userData) { return *static_cast<TreeBuilder*>(userData); }

    // Each distinct name the parser meets takes an entry in its tables for the rest of the
    // parse; a name met before costs nothing new. False, the parse refused, when the name is
    // one distinct unknown name too many.
    bool countUnknownName(const char* name)
    {
        const std::string_view view { name };
        if (unknownNames.count(view) > 0)
            return true;
        if (unknownNames.size() >= limits.maxUnknownNames)
        {
            refuse();
            return false;
        }
        unknownNames.insert(unknownNameTexts.emplace_back(view));
        return true;
    }

    static void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = from(userData);
        if (self.refused || self.complete || ! self.admitMarkup())
            return;

        size_t attributeCount = 0;
        while (attributes[2 * attributeCount] != nullptr)
            ++attributeCount;

        self.attributeTotal += attributeCount;
        self.elementsInChild = self.depth == 1 ? 1 : self.elementsInChild + 1;
        if (++self.elements > self.limits.maxElements || self.depth >= self.limits.maxDepth
            || attributeCount > self.limits.maxAttributesPerElement || self.attributeTotal > self.limits.maxAttributes
            || (self.depth > 0 && self.elementsInChild > self.limits.maxElementsPerChild))
        {
            self.refuse();
            return;
        }

        const auto* known = findKnownElement(name);
        if (known == nullptr && ! self.countUnknownName(name))
            return;
        for (size_t i = 0; i < attributeCount; ++i)
            if (findKnownAttribute(attributes[2 * i]) == nullptr && ! self.countUnknownName(attributes[2 * i]))
                return;

        if (self.isSkipping())
        {
            ++self.depth;
            return;
        }

        const auto isDocumentElement = self.depth == 0;

        // Below the document element, elements are only checked when the caller needs no more,
        // and those of other names are left out with everything inside them.
        if (! isDocumentElement && (known == nullptr || ! self.childrenWanted))
        {
            self.skippedFrom = self.depth++;
            return;
        }
        ++self.depth;

        // Nothing inside a document element of another name is of use to anyone.
        if (isDocumentElement)
            self.childrenWanted = known != nullptr && self.content == OutsideXml::Content::wholeTree;

        // The properties are set before the element joins its parent, so that no change
        // travels up the tree; the parser has already refused repeated attribute names.
        juce::ValueTree element { known != nullptr ? *known : KnownNames::get().unknownDocumentElement };
        for (size_t i = 0; i < attributeCount; ++i)
            if (const auto* attribute = findKnownAttribute(attributes[2 * i]))
                element.setProperty(*attribute, textOf(attributes[2 * i + 1]), nullptr);

        // A child handed over one at a time never joins the document element.
        if (self.open.empty())
            self.root = element;
        else if (self.open.size() > 1 || self.onChild == nullptr)
            self.open.back().appendChild(element, nullptr);
        self.open.push_back(element);
    }

    static void XMLCALL endElement(void* userData, const XML_Char*)
    {
        auto& self = from(userData);
        if (self.refused || self.complete || ! self.admitMarkup())
            return;

        if (--self.depth >= self.skippedFrom)
        {
            if (self.depth == self.skippedFrom)
                self.skippedFrom = notSkipping;
            return;
        }

        if (self.depth == 1 && self.onChild != nullptr && ! (*self.onChild)(self.open.back()))
        {
            self.refuse();
            return;
        }

        self.open.pop_back();
        if (self.depth == 0)
        {
            self.complete = true;
            XML_StopParser(self.parser, XML_FALSE);
        }
    }

    // Markup that adds nothing to the tree is still held whole by the parser until it ends.
    static void measureOnly(void* userData)
    {
        auto& self = from(userData);
        if (! self.refused && ! self.complete)
            self.admitMarkup();
    }

    static void XMLCALL comment(void* userData, const XML_Char*) { measureOnly(userData); }

    static void XMLCALL processingInstruction(void* userData, const XML_Char*, const XML_Char*)
    {
        measureOnly(userData);
    }

    static void XMLCALL xmlDeclaration(void* userData, const XML_Char*, const XML_Char*, int) { measureOnly(userData); }

    static void XMLCALL startDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        from(userData).refuse();
    }

    static void XMLCALL entityDeclaration(void* userData,
                                          const XML_Char*,
                                          int,
                                          const XML_Char*,
                                          int,
                                          const XML_Char*,
                                          const XML_Char*,
                                          const XML_Char*,
                                          const XML_Char*)
    {
        from(userData).refuse();
    }

    static constexpr size_t notSkipping = std::numeric_limits<size_t>::max();

    XML_Parser parser;
    const OutsideXml::Limits& limits;
    const OutsideXml::Content content;
    const OutsideXml::ChildHandler* const onChild;
    // Open elements, those left out included; the ones left out lie deeper than skippedFrom.
    size_t depth = 0;
    size_t skippedFrom = notSkipping;
    std::vector<juce::ValueTree> open;
    juce::ValueTree root;
    size_t elements = 0;
    size_t attributeTotal = 0;
    std::deque<std::string> unknownNameTexts;
    std::unordered_set<std::string_view> unknownNames;
    size_t elementsInChild = 0;
    bool childrenWanted = false;
    bool refused = false;
    bool complete = false;
};

bool isXmlWhitespace(juce::uint32 c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encodings a text reaches the parser in. Each is the parser's from its start, whatever
// the text's declaration says, as the framework's decoder never looked at it either.
enum class TextEncoding
{
    utf8,
    utf16LittleEndian,
    utf16BigEndian,
    windows1252
};

const char* encodingName(TextEncoding encoding) noexcept
{
    switch (encoding)
    {
        case TextEncoding::utf8: return "UTF-8";
        case TextEncoding::utf16LittleEndian: return "UTF-16LE";
        case TextEncoding::utf16BigEndian: return "UTF-16BE";
        // None of expat's own: it asks describeWindows1252 for it.
        case TextEncoding::windows1252: return "windows-1252";
    }
    return nullptr;
}

// Windows-1252 decoded by the parser itself, a byte to a character through the framework's
// own table, rather than converted beforehand into UTF-8 of up to three bytes for each.
int XMLCALL describeWindows1252(void*, const XML_Char*, XML_Encoding* info)
{
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = static_cast<int>(
            juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage(static_cast<juce::uint8>(byte)));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Text that has passed the byte cap, without what comes before its first markup and without
// a byte-order mark. The limits count the text's own bytes.
juce::ValueTree parseText(const char* text,
                          size_t numBytes,
                          TextEncoding encoding,
                          const OutsideXml::Limits& limits,
                          OutsideXml::Content content,
                          const OutsideXml::ChildHandler* onChild)
{
    if (numBytes > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};

    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser { XML_ParserCreate(encodingName(encoding)) };
    if (parser == nullptr)
        return {};
    if (encoding == TextEncoding::windows1252)
        XML_SetUnknownEncodingHandler(parser.get(), describeWindows1252, nullptr);

    // The salt of expat's hash tables, which keeps crafted names from colliding, is drawn
    // once per process rather than from the system for every file the browser lists.
    static const auto salt = []
    {
        std::random_device device;
        return (static_cast<unsigned long>(device()) << 32) ^ device();
    }();
    XML_SetHashSalt(parser.get(), salt);

    TreeBuilder builder { parser.get(), limits, content, onChild };
    return builder.parse(text, numBytes);
}

// Text of one byte a character (UTF-8 or Windows-1252) up to its first zero. The framework's
// parser let white space stand before the XML declaration, which expat takes for a
// declaration out of place.
juce::ValueTree parseByteText(const char* text,
                              size_t numBytes,
                              TextEncoding encoding,
                              const OutsideXml::Limits& limits,
                              OutsideXml::Content content,
                              const OutsideXml::ChildHandler* onChild)
{
    numBytes = ::strnlen(text, numBytes);
    while (numBytes > 0 && isXmlWhitespace(static_cast<unsigned char>(*text)))
    {
        ++text;
        --numBytes;
    }
    return parseText(text, numBytes, encoding, limits, content, onChild);
}

// UTF-16 after its byte-order mark, read as the framework read it (code units up to the first
// zero, an odd last byte left out) but with each surrogate pair one character. A surrogate
// without its other half is refused before the parser sees it: expat takes any unit after a
// high surrogate for its low half, and so would merge it, a quote included, into one
// character.
juce::ValueTree parseUtf16Text(const char* text,
                               size_t numBytes,
                               bool bigEndian,
                               const OutsideXml::Limits& limits,
                               OutsideXml::Content content,
                               const OutsideXml::ChildHandler* onChild)
{
    const auto unitAt = [&](size_t index) -> juce::uint32
    {
        const auto first = static_cast<juce::uint32>(static_cast<unsigned char>(text[2 * index]));
        const auto second = static_cast<juce::uint32>(static_cast<unsigned char>(text[2 * index + 1]));
        return bigEndian ? (first << 8u) | second : (second << 8u) | first;
    };
    const auto isHighSurrogate = [](juce::uint32 unit) { return unit >= 0xd800 && unit <= 0xdbff; };
    const auto isLowSurrogate = [](juce::uint32 unit) { return unit >= 0xdc00 && unit <= 0xdfff; };

    auto units = numBytes / 2;
    bool afterHighSurrogate = false;
    for (size_t i = 0; i < units; ++i)
    {
        const auto unit = unitAt(i);
        if (unit == 0)
        {
            units = i;
            break;
        }
        if (afterHighSurrogate != isLowSurrogate(unit))
            return {};
        afterHighSurrogate = isHighSurrogate(unit);
    }
    if (afterHighSurrogate)
        return {};

    size_t start = 0;
    while (start < units && isXmlWhitespace(unitAt(start)))
        ++start;

    return parseText(text + 2 * start,
                     2 * (units - start),
                     bigEndian ? TextEncoding::utf16BigEndian : TextEncoding::utf16LittleEndian,
                     limits,
                     content,
                     onChild);
}
} // namespace

const juce::Identifier& OutsideXml::unknownDocumentElement()
{
    return KnownNames::get().unknownDocumentElement;
}

juce::ValueTree OutsideXml::parseUtf8(const char* text, size_t numBytes, const Limits& limits)
{
    if (text == nullptr || numBytes > limits.maxBytes)
        return {};
    return parseByteText(text, numBytes, TextEncoding::utf8, limits, Content::wholeTree, nullptr);
}

namespace
{
juce::ValueTree decodeAndParse(const void* data,
                               size_t numBytes,
                               const OutsideXml::Limits& limits,
                               OutsideXml::Content content,
                               const OutsideXml::ChildHandler* onChild)
{
    if (data == nullptr || numBytes > limits.maxBytes)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    const auto* unsignedBytes = static_cast<const juce::uint8*>(data);

    // UTF-16 goes to expat as it is: the framework's decoder turned each half of a surrogate
    // pair into a character of its own.
    if (numBytes >= 2 && juce::CharPointer_UTF16::isByteOrderMarkBigEndian(unsignedBytes))
        return parseUtf16Text(bytes + 2, numBytes - 2, true, limits, content, onChild);
    if (numBytes >= 2 && juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(unsignedBytes))
        return parseUtf16Text(bytes + 2, numBytes - 2, false, limits, content, onChild);

    // Text that is UTF-8 after a byte-order mark, if there is one, is UTF-8; any other is
    // Windows-1252.
    const auto hasByteOrderMark = numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark(unsignedBytes);
    const auto* text = hasByteOrderMark ? bytes + 3 : bytes;
    const auto textBytes = hasByteOrderMark ? numBytes - 3 : numBytes;
    if (! juce::CharPointer_UTF8::isValidString(text, static_cast<int>(textBytes)))
        return parseByteText(text, textBytes, TextEncoding::windows1252, limits, content, onChild);

    // UTF-8 without a byte-order mark, as our files are, decodes to the same bytes: those are
    // parsed as they are. After a byte-order mark the text is what the framework's decoder
    // made of it (a copy of as many bytes).
    if (! hasByteOrderMark)
        return parseByteText(bytes, numBytes, TextEncoding::utf8, limits, content, onChild);

    const auto decoded = textBytes > 0 ? juce::String(juce::CharPointer_UTF8(text), juce::CharPointer_UTF8(text + textBytes))
                                       : juce::String();
    return parseByteText(decoded.toRawUTF8(), decoded.getNumBytesAsUTF8(), TextEncoding::utf8, limits, content, onChild);
}
} // namespace

juce::ValueTree OutsideXml::parseFileBytes(const void* data, size_t numBytes, const Limits& limits, Content content)
{
    return decodeAndParse(data, numBytes, limits, content, nullptr);
}

juce::ValueTree OutsideXml::parseFileBytes(const void* data, size_t numBytes, const Limits& limits, const ChildHandler& onChild)
{
    return decodeAndParse(data, numBytes, limits, Content::wholeTree, &onChild);
}
} // namespace ovk
