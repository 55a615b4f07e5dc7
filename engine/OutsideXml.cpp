// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutsideXml.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace ovk
{
namespace
{
struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};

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
        // The DOCTYPE stops the parse before its declarations are read; an entity
        // declaration refuses the text too, so that no entity is ever declared whatever
        // the order of expat's callbacks.
        XML_SetStartDoctypeDeclHandler(parser, startDoctype);
        XML_SetEntityDeclHandler(parser, entityDeclaration);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    juce::ValueTree parse(const char* text, size_t numBytes)
    {
        const auto status = XML_Parse(parser, text, static_cast<int>(numBytes), XML_TRUE);
        // Stopping at the end of the document element is the one stop that is no refusal.
        if (refused || ! complete || (status != XML_STATUS_OK && XML_GetErrorCode(parser) != XML_ERROR_ABORTED))
            return {};
        return root;
    }

private:
    void refuse()
    {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }

    static TreeBuilder& from(void* userData) { return *static_cast<TreeBuilder*>(userData); }

    static void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = from(userData);
        if (self.refused || self.complete)
            return;

        size_t attributeCount = 0;
        while (attributes[2 * attributeCount] != nullptr)
            ++attributeCount;

        if (++self.elements > self.limits.maxElements || self.depth >= self.limits.maxDepth
            || attributeCount > self.limits.maxAttributesPerElement)
        {
            self.refuse();
            return;
        }

        // Below the document element, elements are only checked when the caller needs no more.
        if (self.depth++ > 0 && self.content == OutsideXml::Content::documentElement)
            return;

        // The properties are set before the element joins its parent, so that no change
        // travels up the tree; the parser has already refused repeated attribute names.
        juce::ValueTree element { juce::String::fromUTF8(name) };
        for (size_t i = 0; i < attributeCount; ++i)
            element.setProperty(juce::String::fromUTF8(attributes[2 * i]),
                                juce::String::fromUTF8(attributes[2 * i + 1]),
                                nullptr);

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
        if (self.refused || self.complete)
            return;

        if (--self.depth > 0 && self.content == OutsideXml::Content::documentElement)
            return;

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

    XML_Parser parser;
    const OutsideXml::Limits& limits;
    const OutsideXml::Content content;
    const OutsideXml::ChildHandler* const onChild;
    size_t depth = 0;
    std::vector<juce::ValueTree> open;
    juce::ValueTree root;
    size_t elements = 0;
    bool refused = false;
    bool complete = false;
};

bool isXmlWhitespace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text that has passed the byte cap, up to its first zero.
juce::ValueTree parseText(const char* text,
                          size_t numBytes,
                          const OutsideXml::Limits& limits,
                          OutsideXml::Content content,
                          const OutsideXml::ChildHandler* onChild)
{
    numBytes = ::strnlen(text, numBytes);

    // The framework's parser let white space stand before the XML declaration, which
    // expat takes for a declaration out of place.
    while (numBytes > 0 && isXmlWhitespace(*text))
    {
        ++text;
        --numBytes;
    }

    if (numBytes > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};

    // The text is decoded as UTF-8 whatever its declaration says, as it always was.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser { XML_ParserCreate("UTF-8") };
    if (parser == nullptr)
        return {};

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
} // namespace

juce::ValueTree OutsideXml::parseUtf8(const char* text, size_t numBytes, const Limits& limits)
{
    if (text == nullptr || numBytes > limits.maxBytes)
        return {};
    return parseText(text, numBytes, limits, Content::wholeTree, nullptr);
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

    // UTF-8 without a byte-order mark, as our files are, decodes to the same bytes: those are
    // parsed as they are.
    const auto* bytes = static_cast<const char*>(data);
    const auto* unsignedBytes = static_cast<const juce::uint8*>(data);
    const auto hasByteOrderMark = numBytes >= 2
                                  && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(unsignedBytes)
                                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(unsignedBytes)
                                      || (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark(unsignedBytes)));
    if (! hasByteOrderMark && juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(numBytes)))
        return parseText(bytes, numBytes, limits, content, onChild);

    // Text from UTF-16 may take more bytes as UTF-8 than the file did: the cap is the file's.
    // The framework's decoder reads the byte after a text that is only a byte-order mark:
    // it finds a zero there.
    juce::MemoryBlock terminated { data, numBytes };
    terminated.append("", 1);
    const auto text = juce::String::createStringFromData(terminated.getData(), static_cast<int>(numBytes));
    return parseText(text.toRawUTF8(), text.getNumBytesAsUTF8(), limits, content, onChild);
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
