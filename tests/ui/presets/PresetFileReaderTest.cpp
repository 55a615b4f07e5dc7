// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "ui/presets/PresetFileReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{
using ovk::ui::PresetFileReader;
using Kind = PresetFileReader::Kind;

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

// Text padded with a comment to exactly the given number of bytes.
juce::String paddedTo(int bytes)
{
    const juce::String head { "<a>" };
    const juce::String tail { "</a>" };
    const auto commentOverhead = 7; // "<!--" and "-->"
    return head + "<!--" + juce::String::repeatedString("x", bytes - head.length() - tail.length() - commentOverhead)
           + "-->" + tail;
}

class PresetFileReaderTest : public testing::Test
{
protected:
    juce::File fileWith(const juce::String& name, const juce::String& text) const
    {
        const auto file = home.getFolder().getChildFile(name);
        ovk::test::writeText(file, text);
        return file;
    }

    ovk::test::ScopedConfigHome home;
};

TEST_F(PresetFileReaderTest, ReadsWellFormedTextIntoItsDocumentElement)
{
    const auto file = fileWith("a.vynp",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- <x><x><x> -->\r\n"
                               "<Root a=\"1 &gt; 0 > -1\" b='&#252;'><![CDATA[<y><y>]]><Child/></Root>\r\n");
    const auto root = PresetFileReader::read(file, Kind::preset);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Root");
    EXPECT_EQ(root->getStringAttribute("a"), "1 > 0 > -1");
    EXPECT_EQ(root->getStringAttribute("b"), juce::String::fromUTF8("\xc3\xbc"));
    EXPECT_NE(root->getChildByName("Child"), nullptr);
}

TEST_F(PresetFileReaderTest, RefusesWhatCouldHangCrashOrReachOutside)
{
    const auto fifo = home.getFolder().getChildFile("pipe.vynp");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = home.getFolder().getChildFile("folder.vynp");
    ASSERT_TRUE(folder.createDirectory());

    struct Case
    {
        const char* label;
        juce::File file;
        Kind kind;
    };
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
        { "deep nesting", fileWith("deep.vynp", nested(PresetFileReader::maxElementDepth + 1)), Kind::bank },
        { "very deep nesting", fileWith("deeper.vynp", nested(200000)), Kind::bank },
        { "oversize preset",
          fileWith("big.vynp", paddedTo(static_cast<int>(PresetFileReader::maxPresetFileSize) + 1)),
          Kind::preset },
        { "a FIFO", fifo, Kind::preset },
        { "a folder", folder, Kind::preset },
        { "a device", juce::File("/dev/zero"), Kind::bank },
        { "the empty file", juce::File(), Kind::preset },
    };

    for (const auto& c : cases)
        EXPECT_EQ(PresetFileReader::read(c.file, c.kind), nullptr) << c.label;
}

TEST_F(PresetFileReaderTest, TheLimitsAdmitWhatLiesWithinThem)
{
    const auto maxPreset = static_cast<int>(PresetFileReader::maxPresetFileSize);

    struct Case
    {
        const char* label;
        juce::File file;
        Kind kind;
    };
    const Case cases[] = {
        { "depth at the limit", fileWith("deep.vynp", nested(PresetFileReader::maxElementDepth, "<leaf/>")), Kind::preset },
        { "preset at its cap", fileWith("cap.vynp", paddedTo(maxPreset)), Kind::preset },
        { "bank past the preset cap", fileWith("bank.vynb", paddedTo(maxPreset * 2)), Kind::bank },
        { "siblings do not add depth", fileWith("wide.vynp", "<a>" + juce::String::repeatedString("<b><c/></b>", 5000) + "</a>"), Kind::preset },
    };

    for (const auto& c : cases)
        EXPECT_NE(PresetFileReader::read(c.file, c.kind), nullptr) << c.label;

    EXPECT_EQ(PresetFileReader::read(fileWith("bank2.vynb", paddedTo(static_cast<int>(PresetFileReader::maxBankFileSize) + 1)), Kind::bank),
              nullptr);
}

TEST(PresetFileReaderText, DeclarationsDepthAndUnpairedTagsAreFoundOutsideQuotesAndComments)
{
    struct Case
    {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        { "<a/>", false },
        { "<a b=\"<!DOCTYPE\"/>", false },
        { "<a><!-- <!DOCTYPE x> --></a>", false },
        { "<a><![CDATA[<!ENTITY]]></a>", false },
        { "<?xml version=\"1.0\"?><!DOCTYPE a><a/>", true },
        { "<a><!ENTITY x \"y\"></a>", true },
        { "<a><!ELEMENT x ANY></a>", true },
        { "<a><b x='>'/><b></b></a>", false },
        { "<a><b></a>", true },
        { "<a></b>", true },
        { "<a>", true },
        { "<a><b", true },
        { "<a><!-- open", true },
        { "</a>", true },
        { "  ", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetFileReader::isRefusedText(c.text), c.refused) << c.text;
}
} // namespace
