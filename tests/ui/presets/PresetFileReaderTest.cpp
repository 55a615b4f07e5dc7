// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "engine/OutsideXml.h"
#include "ui/presets/PresetFileReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{
using ovk::OutsideXml;
using ovk::ui::PresetFileReader;
using Kind = PresetFileReader::Kind;

// The limits come from OutsideXml, so the cases below follow them rather than fixed numbers.
constexpr auto maxDepth = static_cast<int>(OutsideXml::maxDepth);
constexpr auto maxPresetFileSize = static_cast<int>(OutsideXml::presetFile.maxBytes);
constexpr auto maxBankFileSize = static_cast<int>(OutsideXml::bankFile.maxBytes);

// For example, nested(2, "<leaf/>") gives "<e><e><leaf/></e></e>", three levels when the leaf is
// counted.
juce::String nested(int depth, const juce::String& innermost = {})
{
    // Built as std::string: appending to a juce::String this often takes minutes.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    text += innermost.toStdString();
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return juce::String(text);
}

// Text padded to exactly the given number of bytes. The padding is text between the tags:
// markup as long would be refused for its own length.
juce::String paddedTo(int bytes)
{
    const juce::String head { "<a>" };
    const juce::String tail { "</a>" };
    // head and tail are ASCII, so length equals bytes. For example, paddedTo(10) gives
    // "<a>xxx</a>", that is 3 + 3 + 4 bytes.
    return head + juce::String::repeatedString("x", bytes - head.length() - tail.length()) + tail;
}

class PresetFileReaderTest : public testing::Test
{
protected:
    juce::File fileWith(const juce::String& name, const juce::String& text) const
    {
        // Each test's files live in its own scoped config folder.
        const auto file = home.getFolder().getChildFile(name);
        ovk::test::writeText(file, text);
        return file;
    }

    ovk::test::ScopedConfigHome home;
};

TEST_F(PresetFileReaderTest, ReadsWellFormedTextIntoItsDocumentElement)
{
    // Combines a declaration, CRLF line ends, a comment holding tags, entity and character
    // references, single quotes and CDATA holding tags. None of these may add depth or end the
    // element early, and a bare ">" is allowed in a value.
    const auto file = fileWith("a.vynp",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- <x><x><x> -->\r\n"
                               "<OrvaneQuellorVynPreset name=\"1 &gt; 0 > -1\" type='&#252;'><![CDATA[<y><y>]]>"
                               "<PARAMETERS/></OrvaneQuellorVynPreset>\r\n");
    const auto root = PresetFileReader::read(file, Kind::preset);
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.getType().toString(), "OrvaneQuellorVynPreset");
    EXPECT_EQ(root.getProperty("name").toString(), "1 > 0 > -1");
    // The character reference must decode to the same character given here in UTF-8.
    EXPECT_EQ(root.getProperty("type").toString(), juce::String::fromUTF8("\xc3\xbc"));
    EXPECT_TRUE(root.getChildWithName("PARAMETERS").isValid());
}

TEST_F(PresetFileReaderTest, RefusesWhatCouldHangCrashOrReachOutside)
{
    const auto fifo = home.getFolder().getChildFile("pipe.vynp");
    // No writer ever opens the pipe, so a reader that opened and read it would block the test for
    // ever.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = home.getFolder().getChildFile("folder.vynp");
    ASSERT_TRUE(folder.createDirectory());

    struct Case
    {
        const char* label;
        juce::File file;
        Kind kind;
    };
    // The nesting cases go one level over each kind's limit. 200,000 levels are tried against the
    // bank kind, and /dev/zero would never end if read to the end.
    const Case cases[] = {
        { "missing", home.getFolder().getChildFile("missing.vynp"), Kind::preset },
        { "empty file", fileWith("empty.vynp", ""), Kind::preset },
        { "not XML", fileWith("text.vynp", "just some text"), Kind::preset },
        { "cut short", fileWith("short.vynp", "<Root><PARAMETERS><PARAM id=\"drive\""), Kind::preset },
        { "external DOCTYPE", fileWith("dtd.vynp", "<!DOCTYPE Root SYSTEM \"/dev/zero\"><Root/>"), Kind::preset },
        { "external entity",
          fileWith("entity.vynp", "<!DOCTYPE Root [<!ENTITY e SYSTEM \"/dev/zero\">]><Root>&e;</Root>"),
          Kind::preset },
        { "lower-case doctype", fileWith("lower.vynp", "<!doctype Root><Root/>"), Kind::preset },
        { "deep nesting", fileWith("deep.vynp", nested(maxDepth + 1)), Kind::preset },
        { "deep nesting in a bank",
          fileWith("deep.vynb", nested(static_cast<int>(OutsideXml::bankFile.maxDepth) + 1)),
          Kind::bank },
        { "very deep nesting", fileWith("deeper.vynp", nested(200000)), Kind::bank },
        { "oversize preset",
          fileWith("big.vynp", paddedTo(maxPresetFileSize + 1)),
          Kind::preset },
        { "a FIFO", fifo, Kind::preset },
        { "a folder", folder, Kind::preset },
        { "a device", juce::File("/dev/zero"), Kind::bank },
        { "the empty file", juce::File(), Kind::preset },
    };

    for (const auto& c : cases)
        EXPECT_FALSE(PresetFileReader::read(c.file, c.kind).isValid()) << c.label;
}

TEST_F(PresetFileReaderTest, TheLimitsAdmitWhatLiesWithinThem)
{

    struct Case
    {
        const char* label;
        juce::File file;
        Kind kind;
    };
    // maxDepth - 1 wrappers around the leaf make exactly maxDepth levels, one fewer than the
    // refused case. 2000 siblings at depth three show that width does not count.
    const Case cases[] = {
        { "depth at the limit", fileWith("deep.vynp", nested(maxDepth - 1, "<leaf/>")), Kind::preset },
        { "preset at its cap", fileWith("cap.vynp", paddedTo(maxPresetFileSize)), Kind::preset },
        { "bank past the preset cap", fileWith("bank.vynb", paddedTo(maxPresetFileSize * 2)), Kind::bank },
        { "siblings do not add depth", fileWith("wide.vynp", "<a>" + juce::String::repeatedString("<b><c/></b>", 2000) + "</a>"), Kind::preset },
    };

    for (const auto& c : cases)
        EXPECT_TRUE(PresetFileReader::read(c.file, c.kind).isValid()) << c.label;

    // One byte over the bank cap is refused, like the preset one byte over its own cap.
    EXPECT_FALSE(PresetFileReader::read(fileWith("bank2.vynb", paddedTo(maxBankFileSize + 1)), Kind::bank).isValid());
}

// UTF-16 little-endian with its byte-order mark.
juce::MemoryBlock utf16(const std::u16string& text)
{
    juce::MemoryOutputStream bytes;
    // FF FE is the byte-order mark for UTF-16 little-endian, and writeShort writes each unit low
    // byte first.
    bytes.writeByte(static_cast<char>(0xff));
    bytes.writeByte(static_cast<char>(0xfe));
    for (const auto unit : text)
        bytes.writeShort(static_cast<short>(unit));
    return bytes.getMemoryBlock();
}

// A high surrogate without its low half took the unit after it for that half: a quote so taken
// ended the name at the next quote, and the file read with a name that had swallowed the next
// attribute's. Such a file is unreadable to every reader; a pair reads as one character.
TEST_F(PresetFileReaderTest, UTF16WithAHighSurrogateAloneIsUnreadable)
{
    const std::u16string high(1, char16_t(0xd83d));
    const auto presetWithName = [](const std::u16string& name)
    {
        return u"<OrvaneQuellorVynPreset name=\"" + name
               + u"\" category=\"User\"><PARAMETERS><PARAM id=\"drive\" value=\"0.7\"/></PARAMETERS></OrvaneQuellorVynPreset>";
    };
    const auto fileOf = [&](const char* name, const std::u16string& text)
    {
        const auto file = home.getFolder().getChildFile(name);
        const auto bytes = utf16(text);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    };

    // A quote follows the lone high surrogate, so a decoder that paired them would take the quote
    // in, and the name would run on into " type=".
    const auto swallowing = fileOf("quote.vynp", presetWithName(high + u"\" type="));
    // Here a letter follows, which a pairing decoder would merge with the surrogate into a single
    // wrong character.
    const auto merging = fileOf("letter.vynp", presetWithName(high + u"A"));
    const auto bank = fileOf("bank.vynb", u"<OrvaneQuellorVynBank>" + presetWithName(high + u"\" type=") + u"</OrvaneQuellorVynBank>");
    for (const auto& file : { swallowing, merging })
    {
        SCOPED_TRACE(file.getFileName());
        EXPECT_FALSE(PresetFileReader::read(file, Kind::preset).isValid());
        // Both entry points must refuse the file, and the bank case below shows the same holds
        // when the preset is nested in a bank.
        EXPECT_FALSE(PresetFileReader::readDocumentElement(file).isValid());
    }
    EXPECT_FALSE(PresetFileReader::read(bank, Kind::bank).isValid());

    // A high surrogate followed by a low one is a proper pair and reads as one character of four
    // UTF-8 bytes.
    const auto pair = PresetFileReader::read(fileOf("pair.vynp", presetWithName(high + u"\xde00")), Kind::preset);
    ASSERT_TRUE(pair.isValid());
    EXPECT_EQ(pair.getProperty("name").toString(), juce::String::fromUTF8("\xf0\x9f\x98\x80"));
}
} // namespace
