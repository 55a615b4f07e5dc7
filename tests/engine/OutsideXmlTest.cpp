// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutsideXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace
{
using ovk::OutsideXml;

juce::ValueTree parse(const std::string& text, const OutsideXml::Limits& limits = OutsideXml::presetFile)
{
    return OutsideXml::parseUtf8(text.data(), text.size(), limits);
}

juce::ValueTree parseFile(const std::string& bytes)
{
    return OutsideXml::parseFileBytes(bytes.data(), bytes.size(), OutsideXml::presetFile);
}

// The input mixes a declaration, CR LF breaks, a comment holding a tag, text, a CDATA section
// holding an element-like string and a processing instruction, so the checks below show which of
// these reach the tree and which do not.
TEST(OutsideXml, BuildsTheDocumentElementWithAttributesInOrderAndLeavesTextOut)
{
    const auto tree = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- <x> -->\r\n"
                            "<OrvaneQuellorVynPreset type=\"2\" name='1 &gt; 0 &amp; &#252;&#x41;&lt;&quot;&apos;'>lead"
                            "<PARAMETERS id=\"&#10;y\">inner<![CDATA[<z/>]]><?pi x?><PARAM/>more</PARAMETERS>tail"
                            "<PARAMETERS/></OrvaneQuellorVynPreset>\n");
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getType().toString(), "OrvaneQuellorVynPreset");
    // Exactly two properties, in the order the attributes appear in the source: type first, then
    // name.
    ASSERT_EQ(tree.getNumProperties(), 2);
    EXPECT_EQ(tree.getPropertyName(0).toString(), "type");
    EXPECT_EQ(tree.getPropertyName(1).toString(), "name");
    // The five predefined entities and both the decimal and the hexadecimal character reference
    // are replaced; &#x41; yields A, and &#252; yields the two UTF-8 bytes shown.
    EXPECT_EQ(tree.getProperty("name").toString(), juce::String::fromUTF8("1 > 0 & \xc3\xbc" "A<\"'"));
    // The value stays a string var; it is not converted to another type.
    EXPECT_TRUE(tree.getProperty("name").isString());

    // Only elements become children, at every depth.
    ASSERT_EQ(tree.getNumChildren(), 2);
    const auto child = tree.getChild(0);
    // The &#10; reference in the value comes back as a line feed.
    EXPECT_EQ(child.getProperty("id").toString(), "\ny");
    ASSERT_EQ(child.getNumChildren(), 1);
    EXPECT_EQ(child.getChild(0).getType().toString(), "PARAM");
    // The CDATA section's markup is text, so PARAM is the first PARAMETERS element's only child,
    // and PARAM has no children of its own.
    EXPECT_EQ(child.getChild(0).getNumChildren(), 0);
    EXPECT_EQ(tree.getChild(1).getNumChildren(), 0);
}

// Names of our own files come back, in one spelling each; any other name never becomes part
// of a tree, so a text of many distinct names costs no more than one of the same few.
TEST(OutsideXml, KeepsOnlyTheNamesOfOurFiles)
{
    // The root tag and the preset, parameters and Param tags are spelled in other cases. Foo is
    // unknown but holds elements with known names, rating and unit are unknown attributes, and bar
    // is an unknown element.
    const auto tree = parse("<orvanequellorvynBANK name=\"b\" Name=\"c\" other=\"x\">"
                            "<Foo name=\"f\"><OrvaneQuellorVynPreset name=\"inside\"/><PARAM id=\"drive\"/></Foo>"
                            "<orvaneclubquellorpreset name=\"p\" category=\"c\" type=\"t\" version=\"v\" rating=\"5\">"
                            "<parameters><Param id=\"drive\" value=\"0.5\" unit=\"dB\"/><bar/></parameters>"
                            "</orvaneclubquellorpreset><OrvaneQuellorVynPreset name=\"q\"/></orvanequellorvynBANK>",
                            OutsideXml::bankFile);
    ASSERT_TRUE(tree.isValid());
    // Tag names match without regard to case, and the tree always gets the one spelling shown.
    EXPECT_EQ(tree.getType().toString(), "OrvaneQuellorVynBank");
    // Of name, Name and other, only the lower-case name remains.
    ASSERT_EQ(tree.getNumProperties(), 1);
    EXPECT_EQ(tree.getProperty("name").toString(), "b");

    ASSERT_EQ(tree.getNumChildren(), 2) << "an element of another name goes with all it holds";
    const auto preset = tree.getChild(0);
    EXPECT_EQ(preset.getType().toString(), "OrvaneClubQuellorPreset") << "the older tag stays the older tag";
    // name, category, type and version remain, and rating is dropped.
    EXPECT_EQ(preset.getNumProperties(), 4);
    EXPECT_FALSE(preset.hasProperty("rating"));
    ASSERT_EQ(preset.getNumChildren(), 1);
    const auto parameters = preset.getChild(0);
    // The lower-case parameters tag comes back as PARAMETERS, and Param comes back as PARAM.
    EXPECT_EQ(parameters.getType().toString(), "PARAMETERS");
    // The unknown bar element is dropped, so PARAM is the only child.
    ASSERT_EQ(parameters.getNumChildren(), 1);
    const auto param = parameters.getChild(0);
    EXPECT_EQ(param.getType().toString(), "PARAM");
    // id and value remain, and the unit attribute is dropped.
    ASSERT_EQ(param.getNumProperties(), 2);
    EXPECT_EQ(param.getProperty("value").toString(), "0.5");
    // The known preset after Foo is the second child, so dropping Foo does not change the order of
    // the rest.
    EXPECT_EQ(tree.getChild(1).getProperty("name").toString(), "q");

    // A document element of another name keeps the attributes we know, for the callers that
    // read those alone, and nothing inside it.
    const auto foreign = parse("<SomethingElse name=\"n\" category=\"c\" colour=\"red\">"
                               "<OrvaneQuellorVynPreset name=\"inside\"/></SomethingElse>");
    ASSERT_TRUE(foreign.isValid());
    // An unknown root gets the type given by unknownDocumentElement(), not its own tag name.
    EXPECT_EQ(foreign.getType(), OutsideXml::unknownDocumentElement());
    // name and category remain, and colour is dropped.
    EXPECT_EQ(foreign.getNumProperties(), 2);
    EXPECT_EQ(foreign.getProperty("category").toString(), "c");
    EXPECT_EQ(foreign.getNumChildren(), 0);
    // The type for an unknown root must match no known name in any case, so a foreign document can
    // never read as one of our files.
    for (const auto* name : OutsideXml::knownElementNames)
        EXPECT_FALSE(foreign.getType().toString().equalsIgnoreCase(name));
}

TEST(OutsideXml, TheDocumentElementAloneIsCheckedWholeButHoldsNoChildren)
{
    // Content::documentElement asks for the root element alone, with its attributes.
    const auto parse = [](const std::string& text)
    {
        return OutsideXml::parseFileBytes(text.data(), text.size(), OutsideXml::presetFile,
                                          OutsideXml::Content::documentElement);
    };
    const auto tree = parse("<Root name=\"n\"><Child a=\"1\"><G/></Child></Root>");
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getProperty("name").toString(), "n");
    EXPECT_EQ(tree.getNumChildren(), 0);

    // The inner Child is never closed. The text is refused even though none of its content would
    // be kept, because the whole text is still read to its end.
    EXPECT_FALSE(parse("<Root name=\"n\"><Child></Root>").isValid());
    // One hundred nested tags that are never closed.
    EXPECT_FALSE(parse("<Root name=\"n\">" + juce::String::repeatedString("<a>", 100).toStdString()).isValid());
}

TEST(OutsideXml, HandsTheDocumentElementsChildrenOverOneAtATime)
{
    // The bank holds three known presets with an unknown Other between them, and only the first
    // preset has a child.
    const std::string text = "<OrvaneQuellorVynBank name=\"b\"><OrvaneQuellorVynPreset name=\"1\"><PARAMETERS/>"
                             "</OrvaneQuellorVynPreset><Other name=\"x\"/><OrvaneQuellorVynPreset name=\"2\"/>"
                             "<OrvaneQuellorVynPreset name=\"3\"/></OrvaneQuellorVynBank>";
    // The callback records each child as "name:childCount" and returns false when the list reaches
    // refuseAt entries. With refuseAt 0 it never refuses, because the list holds at least one
    // entry by the time it is checked.
    const auto parseChildren = [&](int refuseAt, juce::StringArray& taken)
    {
        return OutsideXml::parseFileBytes(text.data(), text.size(), OutsideXml::bankFile,
                                          [&](const juce::ValueTree& child)
                                          {
                                              taken.add(child.getProperty("name").toString() + ":"
                                                        + juce::String(child.getNumChildren()));
                                              return taken.size() != refuseAt;
                                          });
    };

    juce::StringArray taken;
    // Other is never handed over. Each preset arrives with its own children, as 1:1 shows, and the
    // root that is returned keeps none of them.
    const auto root = parseChildren(0, taken);
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.getProperty("name").toString(), "b");
    EXPECT_EQ(root.getNumChildren(), 0);
    EXPECT_EQ(taken.joinIntoString(" "), "1:1 2:0 3:0");

    taken.clear();
    // With refuseAt 2 the second call returns false, the third preset is never seen, and the
    // result is invalid.
    EXPECT_FALSE(parseChildren(2, taken).isValid());
    EXPECT_EQ(taken.joinIntoString(" "), "1:1 2:0") << "a refusal stops the parse";

    // Children already taken when the rest turns out not to be well-formed: the result says so.
    const std::string cutShort = "<OrvaneQuellorVynBank><OrvaneQuellorVynPreset name=\"1\"/><P";
    taken.clear();
    // The callback accepted the first child, yet the result is still invalid.
    EXPECT_FALSE(OutsideXml::parseFileBytes(cutShort.data(), cutShort.size(), OutsideXml::bankFile,
                                            [&](const juce::ValueTree&) { return true; })
                     .isValid());
}

TEST(OutsideXml, RefusesWhatIsNotWellFormedOrDeclaresAnything)
{
    // 100000 unclosed tags, 300000 bytes, used both for the deep-nesting case and as a long run
    // between two quotes.
    const auto deep = juce::String::repeatedString("<a>", 100000).toStdString();
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Every DOCTYPE is refused, internal or external, so no declared entity ever expands. Only the
    // predefined entities in lower case and character references to real characters are accepted.
    // In the two quote cases the 300000 bytes sit between quotes where no value may begin.
    const Case cases[] = {
        { "nothing", "" },
        { "white space", " \r\n\t" },
        { "text", "just some text" },
        { "cut short", "<Root><PARAM id=\"drive\"" },
        { "left open", "<Root><a/>" },
        { "closed by another name", "<Root></root>" },
        { "closed crosswise", "<a><b></a></b>" },
        { "a DOCTYPE", "<!DOCTYPE Root><Root/>" },
        { "an external DOCTYPE", "<!DOCTYPE Root SYSTEM \"/dev/zero\"><Root/>" },
        { "an entity that refers to itself", "<!DOCTYPE Root [<!ENTITY e \"&&e;\">]><Root v=\"&e;\"/>" },
        { "entity expansion", "<!DOCTYPE Root [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Root v=\"&b;\"/>" },
        { "an entity never declared", "<Root v=\"&e;\"/>" },
        { "a predefined entity in other case", "<Root v=\"&AMP;\"/>" },
        { "a quote inside a closing tag", "<Root><x></x \"" + deep + "\"></Root>" },
        { "an unquoted value", "<Root><x y=z \"" + deep + "\"/></Root>" },
        { "a repeated attribute", "<Root a=\"1\" a=\"2\"/>" },
        { "a character reference cut short in a value", "<Root a=\"&#x" },
        { "a character reference cut short in text", "<Root>&#x" },
        { "a decimal reference cut short", "<Root>&#12" },
        { "a reference to no character", "<Root a=\"&#0;\"/>" },
        { "a byte that is no UTF-8", "<Root a=\"\xff\"/>" },
        { "a less-than sign in a value", "<Root a=\"<\"/>" },
        { "deep nesting", deep },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parse(c.text).isValid()) << c.what;
}

TEST(OutsideXml, LimitsStopTheParseAndAdmitWhatLiesWithinThem)
{
    // With these limits, the "bytes at the limit" case is "<a>" plus 193 x plus "</a>": 3 + 193 +
    // 4 = 200 bytes. The next case is one byte longer.
    constexpr OutsideXml::Limits limits { 200, 3, 6, 2, 4, 40, 3, 5 };
    struct Case
    {
        const char* what;
        std::string text;
        bool admitted;
    };
    // a, b and c are three levels and d is a fourth. a plus five b is six elements. b, c and c are
    // three elements inside one child, and a fourth c passes the limit. x, x+y and z are four
    // attributes. a, b, c, d and x are five distinct unknown names, and y makes six, while PARAM,
    // id and name are not counted.
    const Case cases[] = {
        { "depth at the limit", "<a><b><c/></b></a>", true },
        { "depth beyond", "<a><b><c><d/></c></b></a>", false },
        { "siblings add no depth", "<a><b/><b><c/></b><b/></a>", true },
        { "elements at the limit", "<a><b/><b/><b/><b/><b/></a>", true },
        { "elements beyond", "<a><b/><b/><b/><b/><b/><b/></a>", false },
        { "attributes at the limit", "<a x=\"1\" y=\"2\"><b x=\"1\" y=\"2\"/></a>", true },
        { "attributes beyond", "<a x=\"1\" y=\"2\" z=\"3\"/>", false },
        { "elements in one child at the limit", "<a><b><c/><c/></b><b/></a>", true },
        { "elements in one child beyond", "<a><b><c/><c/><c/></b></a>", false },
        { "attributes in the document at the limit", "<a x=\"1\"><b x=\"1\" y=\"2\"/><b z=\"3\"/></a>", true },
        { "attributes in the document beyond", "<a x=\"1\"><b x=\"1\" y=\"2\"/><b z=\"3\"/><b/><b z=\"3\"/></a>", false },
        { "distinct unknown names at the limit", "<a><b/><c x=\"1\"/><d x=\"1\"/><b x=\"1\"/></a>", true },
        { "distinct unknown names beyond", "<a><b/><c x=\"1\"/><d y=\"1\"/></a>", false },
        { "known names are not counted", "<a><b/><c/><PARAM id=\"1\"/><d name=\"1\"/></a>", true },
        { "bytes at the limit", "<a>" + std::string(200 - 7, 'x') + "</a>", true },
        { "bytes beyond", "<a>" + std::string(200 - 6, 'x') + "</a>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text, limits).isValid(), c.admitted) << c.what;

    // A name as long as any typed one passes the limits of our files.
    const auto longName = juce::String::repeatedString(juce::String::fromUTF8("\xe2\x82\xac"), 10000);
    const auto preset = juce::String("<OrvaneQuellorVynPreset name=\"") + longName + "\" category=\"" + longName
                        + "\" type=\"" + longName + "\"><PARAMETERS/></OrvaneQuellorVynPreset>";
    const auto tree = parse(preset.toStdString());
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getProperty("type").toString(), longName);
}

// Each kind of markup the parser holds whole until it ends, as `bytes` bytes of text.
struct MarkupKind
{
    const char* what;
    // make returns markup exactly `bytes` long; every make needs at least 9 bytes so that its
    // subtraction stays positive.
    std::string (*make)(size_t bytes);
};
// Start tag: 6 + (bytes - 9) + 3. End tag: "</b" is 3 bytes, then bytes - 4 spaces, then ">" is 1,
// with the "<b>" before it counted as a tag of its own. Comment: 4 + (bytes - 7) + 3. Processing
// instruction: 4 + (bytes - 6) + 2.
const MarkupKind markupKinds[] = {
    { "a start tag", [](size_t bytes) { return "<b x=\"" + std::string(bytes - 9, '1') + "\"/>"; } },
    { "an end tag", [](size_t bytes) { return "<b></b" + std::string(bytes - 4, ' ') + ">"; } },
    { "a comment", [](size_t bytes) { return "<!--" + std::string(bytes - 7, 'x') + "-->"; } },
    { "a processing instruction", [](size_t bytes) { return "<?p " + std::string(bytes - 6, 'x') + "?>"; } },
};

// The text is fed to the parser in pieces as long as the limit on markup; markup within the
// limit passes wherever it falls against them, and one byte more never does.
TEST(OutsideXml, MarkupAsLongAsTheLimitPassesWhereverItFallsAndOneByteMoreNever)
{
    constexpr size_t limit = 40;
    // The byte limit of 1000 is far above any of these texts, so only the markup limit of 40
    // decides each case.
    constexpr OutsideXml::Limits limits { 1000, 3, 6, 2, 4, limit, 3, 5 };
    for (const auto& kind : markupKinds)
    {
        SCOPED_TRACE(kind.what);
        // Offsets run from 0 to 81, more than twice the limit, so the start of the markup passes
        // every position within a 40-byte piece at least twice.
        for (size_t offset = 0; offset <= 2 * limit + 1; ++offset)
        {
            SCOPED_TRACE(offset);
            // The markup begins `offset` bytes after the first piece's start.
            const auto placed = [&](size_t bytes) { return "<a>" + std::string(offset, 'x') + kind.make(bytes) + "</a>"; };
            EXPECT_TRUE(parse(placed(limit), limits).isValid());
            EXPECT_FALSE(parse(placed(limit + 1), limits).isValid());
        }
    }

    // "<?xml version=\"1.0\"" is 19 bytes; bytes - 21 spaces plus "?>" make the declaration
    // exactly `bytes` long, so the declaration counts as markup too.
    const auto declaration = [](size_t bytes) { return "<?xml version=\"1.0\"" + std::string(bytes - 21, ' ') + "?><a/>"; };
    EXPECT_TRUE(parse(declaration(limit), limits).isValid());
    EXPECT_FALSE(parse(declaration(limit + 1), limits).isValid());
    // 150 bytes of text pass the markup limit of 40, and the whole text, 157 bytes, is within the
    // byte limit of 1000.
    EXPECT_TRUE(parse("<a>" + std::string(150, 'x') + "</a>", limits).isValid()) << "text is no markup";
}

// Our files' limit on markup: 256 KiB for one tag or comment, wherever it falls.
TEST(OutsideXml, OurFilesAdmitMarkupOf256KiBAndNoMore)
{
    // 256 << 10 = 262144 bytes.
    constexpr size_t limit = 256u << 10;
    ASSERT_EQ(OutsideXml::presetFile.maxMarkupBytes, limit);
    ASSERT_EQ(OutsideXml::bankFile.maxMarkupBytes, limit);
    for (const auto& kind : markupKinds)
    {
        SCOPED_TRACE(kind.what);
        // Offsets put the markup at the start, one byte in, halfway, 40 bytes short of the limit
        // and 7 bytes past a whole limit of text.
        for (const size_t offset : { size_t { 0 }, size_t { 1 }, limit / 2, limit - 40, limit + 7 })
        {
            SCOPED_TRACE(offset);
            const auto placed = [&](size_t bytes)
            { return "<OrvaneQuellorVynPreset>" + std::string(offset, 'x') + kind.make(bytes) + "</OrvaneQuellorVynPreset>"; };
            EXPECT_TRUE(parseFile(placed(limit)).isValid());
            EXPECT_FALSE(parseFile(placed(limit + 1)).isValid());
        }
    }
}

// The text with a byte-order mark in front.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    // The byte-order mark is written in the same byte order as the units that follow.
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const auto unit : text)
    {
        // The shift gives the unit's upper byte, and the mask gives its lower byte.
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xff);
        // Big-endian writes the upper byte first, and little-endian writes the lower byte first.
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Files and states that the framework's own parser read keep reading the same; UTF-16 beyond
// the Basic Multilingual Plane, which it refused, reads too.
TEST(OutsideXml, ReadsTextAsTheFrameworksParserDidBeforeIt)
{
    const auto emoji = juce::String::fromUTF8("\xf0\x9f\x98\x80");
    // A refused tree is invalid and has no properties, so the default "(refused)" comes back.
    const auto name = [](const juce::ValueTree& tree) { return tree.getProperty("name", "(refused)").toString(); };

    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String name;
    };
    // The explicit lengths keep the zero bytes inside the literals: 2 mark bytes + 13 units × 2 =
    // 28, and 13 bytes + "\0<" = 15. The cases show that a declared encoding gives way to the
    // bytes themselves, an odd last byte is dropped, and a zero unit that cuts "/>" leaves the
    // root unclosed, so that text is refused.
    const Case cases[] = {
        { "UTF-8", "<P name=\"K\xc3\xa4se\"/>", juce::String::fromUTF8("K\xc3\xa4se") },
        { "UTF-8 with its byte-order mark", "\xef\xbb\xbf<P name=\"a\"/>", "a" },
        { "UTF-16 little-endian", std::string("\xff\xfe<\0P\0 \0n\0a\0m\0e\0=\0\"\0\xe4\0\"\0/\0>\0", 28), juce::String::fromUTF8("\xc3\xa4") },
        { "UTF-16 big-endian", std::string("\xfe\xff\0<\0P\0 \0n\0a\0m\0e\0=\0\"\0\xe4\0\"\0/\0>", 28), juce::String::fromUTF8("\xc3\xa4") },
        { "bytes that are no UTF-8, as Windows-1252", "<P name=\"\xe9\x80\"/>", juce::String::fromUTF8("\xc3\xa9\xe2\x82\xac") },
        { "a declared encoding that is not the text's", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P name=\"\xc3\xa4\"/>", juce::String::fromUTF8("\xc3\xa4") },
        { "white space before the declaration", "\r\n  <?xml version=\"1.0\"?><P name=\"w\"/>", "w" },
        { "text after the document element", "<P name=\"t\"/>\nleft over", "t" },
        { "elements after the document element", "<P name=\"e\"/><Q name=\"x\">", "e" },
        { "a zero ends the text", std::string("<P name=\"z\"/>\0<", 15), "z" },
        { "UTF-16 little-endian beyond the Basic Multilingual Plane", utf16(u"<P name=\"\U0001F600\"/>", false), emoji },
        { "UTF-16 big-endian beyond the Basic Multilingual Plane", utf16(u"<P name=\"\U0001F600\"/>", true), emoji },
        { "UTF-16 with white space before a declaration of another encoding",
          utf16(u"\r\n <?xml version=\"1.0\" encoding=\"UTF-8\"?><P name=\"w\"/>", false), "w" },
        { "UTF-16 ends at its first zero code unit", utf16(std::u16string(u"<P name=\"z\"/\0>", 14), false), "(refused)" },
        { "UTF-16 without its odd last byte", utf16(u"<P name=\"z\"/>", true) + "x", "z" },
        { "a lone surrogate in UTF-16", utf16(u"<P name=\"" + std::u16string(1, char16_t(0xd83d)) + u"\"/>", false), "(refused)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(parseFile(c.bytes)), c.name) << c.what;

    // A host state's text is UTF-8 alone.
    EXPECT_EQ(name(parse("<P name=\"\xe9\"/>")), "(refused)");
    // A zero byte ends the text in this entry as well.
    EXPECT_EQ(name(parse(std::string("<P name=\"z\"/>\0<", 15))), "z");
}

// A high surrogate takes the unit after it for its low half, whatever that is; a low one
// stands after a high one only. Anywhere before the text's end, the file is refused.
TEST(OutsideXml, UTF16WithASurrogateWithoutItsOtherHalfIsRefused)
{
    const std::u16string high(1, char16_t(0xd83d));
    const std::u16string low(1, char16_t(0xde00));
    struct Case
    {
        const char* what;
        std::u16string text;
    };
    // Every case is tried in both byte orders.
    const Case cases[] = {
        { "a high surrogate before a letter", u"<P name=\"" + high + u"A\"/>" },
        // Merged into one character with the quote, it would end the value at the next quote.
        { "a high surrogate before the closing quote", u"<P name=\"" + high + u"\" type=\" category=\"x\"/>" },
        { "two high surrogates", u"<P name=\"" + high + high + low + u"\"/>" },
        { "a low surrogate first", u"<P name=\"" + low + high + u"\"/>" },
        { "a high surrogate in a name", u"<P" + high + u"A name=\"x\"/>" },
        { "a high surrogate in text", u"<P name=\"x\">" + high + u"A</P>" },
        { "a high surrogate last", u"<P name=\"x\"/>" + high },
        { "a high surrogate before the zero that ends the text", u"<P name=\"x\"/>" + high + std::u16string(1, u'\0') + low },
        { "a low surrogate after the document element", u"<P name=\"x\"/>" + low },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto bigEndian : { false, true })
            EXPECT_FALSE(parseFile(utf16(c.text, bigEndian)).isValid()) << (bigEndian ? "big-endian" : "little-endian");
    }

    // The high unit followed by its low unit is the one accepted form, and it yields the four-byte
    // UTF-8 character checked below.
    const auto pair = parseFile(utf16(u"<P name=\"" + high + low + u"\"/>", false));
    ASSERT_TRUE(pair.isValid());
    EXPECT_EQ(pair.getProperty("name").toString(), juce::String::fromUTF8("\xf0\x9f\x98\x80"));
}

// A tree in full: its type, its properties in order and its children, or "(refused)".
juce::String describe(const juce::ValueTree& tree)
{
    // Both sides describe a refusal in the same way, so two refusals compare equal.
    if (! tree.isValid())
        return "(refused)";
    auto text = "<" + tree.getType().toString();
    for (int i = 0; i < tree.getNumProperties(); ++i)
        text << " " << tree.getPropertyName(i).toString() << "=[" << tree.getProperty(tree.getPropertyName(i)).toString() << "]";
    text << ">";
    for (const auto& child : tree)
        text << describe(child);
    return text + "</>";
}

// How a file's bytes were decoded before the parser decoded single-byte text itself: by the
// framework, into a text that was parsed as UTF-8.
juce::ValueTree parseAsTheFrameworkDecodedIt(const std::string& bytes)
{
    // The copy gets one zero byte appended; the size given to createStringFromData leaves that
    // byte out, so the zero only ends the block.
    juce::MemoryBlock terminated { bytes.data(), bytes.size() };
    terminated.append("", 1);
    const auto text = juce::String::createStringFromData(terminated.getData(), static_cast<int>(bytes.size()));
    // The framework's decoded String goes back out as UTF-8 and is parsed with the preset limits.
    return OutsideXml::parseUtf8(text.toRawUTF8(), text.getNumBytesAsUTF8(), OutsideXml::presetFile);
}

// Every byte value, in every place of a document, in texts that are UTF-8 and in texts that a
// byte elsewhere makes Windows-1252, with and without a UTF-8 byte-order mark; and texts mixed
// from valid and broken UTF-8, Windows-1252, zeros, line breaks and declarations.
TEST(OutsideXml, DecodesEveryTextAsTheFrameworksDecoderDid)
{
    // expectSame fails with the text's bytes in hex when the two descriptions differ, and it
    // returns whether the file parser accepted the text.
    const auto expectSame = [](const std::string& bytes)
    {
        const auto expected = describe(parseAsTheFrameworkDecodedIt(bytes));
        const auto actual = describe(parseFile(bytes));
        if (actual != expected)
            ADD_FAILURE() << "bytes " << juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()))
                          << "\n  read as " << actual << "\n  were read as " << expected;
        return actual != "(refused)";
    };

    // The byte is placed inside a value, after the tag name, in content, inside an attribute name,
    // before the root and after the root.
    const std::function<std::string(const std::string&)> places[] = {
        [](const std::string& b) { return "<OrvaneQuellorVynPreset name=\"" + b + "\" category=\"c\"/>"; },
        [](const std::string& b) { return "<OrvaneQuellorVynPreset" + b + " name=\"n\"/>"; },
        [](const std::string& b) { return "<OrvaneQuellorVynPreset name=\"n\">" + b + "<PARAMETERS/></OrvaneQuellorVynPreset>"; },
        [](const std::string& b) { return "<OrvaneQuellorVynPreset n" + b + "=\"v\" name=\"n\"/>"; },
        [](const std::string& b) { return b + "<OrvaneQuellorVynPreset name=\"n\"/>"; },
        [](const std::string& b) { return "<OrvaneQuellorVynPreset name=\"n\"/>" + b; },
    };
    int readBack = 0;
    // 256 values × 6 places × 2 marks × 2 variants make 6144 documents, plus each byte alone. In
    // the second variant, the comment's byte makes the whole text read as Windows-1252.
    for (int value = 0; value < 256; ++value)
    {
        const std::string byte(1, static_cast<char>(value));
        expectSame(byte);
        for (const auto& place : places)
            for (const auto* byteOrderMark : { "", "\xef\xbb\xbf" })
                for (const auto* elsewhere : { "", "<!-- \xe9 -->" })
                    readBack += expectSame(byteOrderMark + std::string(elsewhere) + place(byte)) ? 1 : 0;
    }
    // Only accepted documents are counted, and more than 1000 of the 6144 must be accepted.
    EXPECT_GT(readBack, 1000) << "most places read most bytes";

    // Pieces mix ASCII, line breaks, references, valid and broken UTF-8, lone high bytes, a
    // byte-order mark, a zero, quotes and angle brackets.
    const std::string pieces[] = {
        "a", "Z", " ", "\r\n", "\t", "\r", "&amp;", "&#233;", "&#x20AC;", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
        "\xe9", "\x80", "\x81", "\x9f", "\xa0", "\xff", "\xc3", "\xa9", "\xc0\xa0", "\xed\xa0\x80", "\xf4\x90\x80\x80",
        "\xf8\x88\x80\x80\x80", "\xef\xbb\xbf", std::string(1, '\0'), "\"", "'", "<", ">",
    };
    const std::string openings[] = {
        "", "\xef\xbb\xbf", " \r\n", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
    };
    // The fixed seed 27 builds the same 4000 texts on every run.
    std::mt19937 random(27);
    const auto some = [&](size_t most)
    {
        std::string text;
        // The piece count runs from 0 to `most`, inclusive.
        for (auto count = random() % (most + 1); count > 0; --count)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    for (int i = 0; i < 4000; ++i)
    {
        auto text = openings[random() % std::size(openings)];
        text += "<OrvaneQuellorVynPreset name=\"" + some(6) + "\" type='" + some(6) + "'>" + some(8);
        text += "<PARAMETERS id=\"" + some(3) + "\"/>" + some(4) + "</OrvaneQuellorVynPreset>" + some(2);
        expectSame(text);
    }
}

// A preset's limits hold for its own bytes, in whichever encoding: a tag as long as the limit
// passes in Windows-1252 as in UTF-8, although as UTF-8 it would take three times as many.
TEST(OutsideXml, TheLimitsCountTheFilesOwnBytesInEveryEncoding)
{
    const auto limit = OutsideXml::presetFile.maxMarkupBytes;
    // "<OrvaneQuellorVynPreset" is 23 bytes, " name=\"" is 7 and "\">" is 2, 32 in all, so tag(n)
    // is exactly n bytes.
    const auto tag = [](size_t bytes, char filler)
    { return "<OrvaneQuellorVynPreset name=\"" + std::string(bytes - 32, filler) + "\">"; };
    // 'e' keeps the file valid UTF-8, while '\x80' is no UTF-8 and makes the file read as
    // Windows-1252.
    for (const auto filler : { 'e', '\x80' })
    {
        SCOPED_TRACE(filler == 'e' ? "UTF-8" : "Windows-1252");
        const auto atTheLimit = parseFile(tag(limit, filler) + "</OrvaneQuellorVynPreset>");
        ASSERT_TRUE(atTheLimit.isValid());
        // Each filler byte gives one character in both encodings, so the name has limit - 32
        // characters.
        EXPECT_EQ(atTheLimit.getProperty("name").toString().length(), static_cast<int>(limit - 32));
        EXPECT_FALSE(parseFile(tag(limit + 1, filler) + "</OrvaneQuellorVynPreset>").isValid());
    }
    // The single byte 0x80 reads as the three-byte UTF-8 character shown.
    EXPECT_EQ(parseFile("<P name=\"\x80\"/>").getProperty("name").toString(), juce::String::fromUTF8("\xe2\x82\xac"));
}
} // namespace
