// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/SavePresetDialog.h"

#include <gtest/gtest.h>

#include <string>

// Crafted preset and expansion files dropped where the plug-in reads them: every path that
// reads the user's files refuses them whole, and none of them crashes the host.
namespace
{
namespace id = ovk::ParameterIds;

// what labels the case for SCOPED_TRACE, and text holds the exact bytes written to disk.
struct HostileText
{
    const char* what;
    std::string text;
};

// Texts that a scan of the tags and a recursive parser read differently, or that end where
// a parser that trusts its text's terminator reads past it. The same tricks work inside a
// preset file and inside an expansion.
std::vector<HostileText> hostileContents()
{
    // 100,000 opening tags. They are left unclosed when hidden in a quote or an attribute value,
    // and closed by a matching run in the plain case.
    const auto deep = juce::String::repeatedString("<a>", 100000).toStdString();
    return {
        { "a quote inside a closing tag hides deep nesting", "<x></x \"" + deep + "\">" },
        { "an unquoted attribute value hides deep nesting", "<x y=z \"" + deep + "\"/>" },
        { "plain deep nesting", deep + juce::String::repeatedString("</a>", 100000).toStdString() },
        { "a DOCTYPE whose entity refers to itself",
          "<!DOCTYPE x [<!ENTITY e \"&&e;\">]><x value=\"&e;\"/>" },
    };
}

// Places the given content inside an otherwise ordinary preset element, so a bank carries it one
// level down inside a preset rather than directly under its root.
std::string presetElementWith(const std::string& inside)
{
    return "<OrvaneQuellorVynPreset name=\"Hostile\" category=\"Bass\">"
           "<PARAMETERS><PARAM id=\"drive\" value=\"0.9\"/></PARAMETERS>"
           + inside + "</OrvaneQuellorVynPreset>";
}

// Files whose text ends inside a character reference, after the document element has closed
// as a scan of the tags sees it.
std::vector<HostileText> hostileFiles(const std::string& root)
{
    std::vector<HostileText> files;
    for (auto& content : hostileContents())
        files.push_back({ content.what, "<" + root + " name=\"Hostile\">" + content.text + "</" + root + ">" });
    // The file ends on "&#x", so a reader that takes the digits of a reference without checking
    // for the end of the text would run past the last byte.
    files.push_back({ "a character reference cut short at the end",
                      "<" + root + " name=\"Hostile\"><x></x \"><a>\"></" + root + ">&#x" });
    // The text stops inside an attribute value, with no closing quote and no closing tag.
    files.push_back({ "a character reference cut short in a value", "<" + root + " name=\"&#x" });
    return files;
}

class HostilePresetFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // One readable preset must still be listed beside each crafted file. The two sets leave
        // undo history in place, which the first test later checks is still there.
        ovk::test::writeText(f.presetsFolder().getChildFile("Good.vynp"),
                             "<OrvaneQuellorVynPreset name=\"Good\" category=\"Drum Bus\" type=\"warm\">"
                             "<PARAMETERS><PARAM id=\"drive\" value=\"0.25\"/></PARAMETERS></OrvaneQuellorVynPreset>");
        f.set(id::drive, 0.5f);
        f.set(id::tone, -0.5f);
    }

    juce::File writeFile(const juce::String& name, const std::string& text) const
    {
        const auto file = f.presetsFolder().getChildFile(name);
        // Writes the raw bytes of the std::string, so the crafted content reaches disk unchanged.
        file.replaceWithData(text.data(), text.size());
        return file;
    }

    ovk::test::HeaderBarFixture f;
};

TEST_F(HostilePresetFiles, TheListingTheBrowserTheSaveDialogAndExportListThemOnlyByFileName)
{
    for (const auto& [what, text] : hostileFiles("OrvaneQuellorVynPreset"))
    {
        SCOPED_TRACE(what);
        const auto hostile = writeFile("hostile.vynp", text);

        // Switching to bank 1 and back to 2 with synchronous notification makes the header rebuild
        // its list before the next line reads it.
        f.header->bankBox.setSelectedId(1, juce::sendNotificationSync);
        f.header->bankBox.setSelectedId(2, juce::sendNotificationSync);
        // The crafted file is listed under its file name, never under its "Hostile" name
        // attribute.
        EXPECT_EQ(f.presetEntries(), "Good|hostile");

        const auto files = ovk::ui::listUserBankFiles();
        ASSERT_EQ(files.size(), 2);
        // With no factory table the items come from the user files alone. The crafted file falls
        // back to category "User" and no type.
        const auto items = ovk::ui::makeBrowserItems(nullptr, files);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].name, "Good");
        EXPECT_EQ(items[1].name, "hostile");
        EXPECT_EQ(items[1].category, "User");
        EXPECT_EQ(items[1].type, "");

        // The prefill keeps the text typed in the box and the fallback category rather than
        // reading any attribute of the crafted file.
        const auto prefill = ovk::ui::getSaveDialogPrefill(2, 1, "in the box", nullptr, files);
        EXPECT_EQ(prefill.name, "in the box");
        EXPECT_EQ(prefill.category, "User");

        const auto bank = f.configHome.getFolder().getChildFile("export.vynb");
        // Export still succeeds with the readable preset. The crafted file's "Hostile" name
        // attribute must be absent, which shows its content was not carried over.
        ASSERT_TRUE(ovk::ui::exportUserBankTo(bank).succeeded());
        const auto exported = bank.loadFileAsString();
        EXPECT_TRUE(exported.contains("name=\"Good\"")) << exported;
        EXPECT_FALSE(exported.contains("Hostile")) << exported;

        const auto before = f.allValues();
        // Loading the crafted file changes no parameter and leaves the undo history from SetUp in
        // place.
        f.header->loadPresetFile(hostile);
        EXPECT_EQ(f.allValues(), before);
        EXPECT_TRUE(f.host.undoManager.canUndo());
    }
}

// Exponents too long for an int overflowed the framework's number reader.
TEST_F(HostilePresetFiles, ValuesWithExponentsOfAnyLengthLoadAtTheEndsOfTheirRanges)
{
    // mix starts at 0.5 so that ending at 0 shows the tiny exponent was actually applied.
    f.set(id::mix, 0.5f);
    const auto file = writeFile("exponents.vynp",
                                "<OrvaneQuellorVynPreset name=\"E\"><PARAMETERS>"
                                "<PARAM id=\"input\" value=\"1e4294967297\"/><PARAM id=\"tone\" value=\"-1e9999999999\"/>"
                                "<PARAM id=\"mix\" value=\"1e-99999999999999999999\"/></PARAMETERS></OrvaneQuellorVynPreset>");
    // Exponents far beyond a float's range clamp to the range ends: the huge positive input gives
    // 24, the huge negative tone gives -1, and the vanishing mix gives 0.
    f.header->loadPresetFile(file);
    EXPECT_FLOAT_EQ(f.plain(id::input), 24.0f);
    EXPECT_FLOAT_EQ(f.plain(id::tone), -1.0f);
    EXPECT_FLOAT_EQ(f.plain(id::mix), 0.0f);
    EXPECT_TRUE(f.allFiniteAndInRange());
}

TEST_F(HostilePresetFiles, AnExpansionHidingThemImportsNothing)
{
    // Bank files carry each trick directly under the bank root, and also inside a preset within
    // the bank.
    auto banks = hostileFiles("OrvaneQuellorVynBank");
    for (auto& content : hostileContents())
        banks.push_back({ content.what, "<OrvaneQuellorVynBank name=\"B\">" + presetElementWith(content.text)
                                            + "</OrvaneQuellorVynBank>" });

    const auto bank = f.configHome.getFolder().getChildFile("hostile.vynb");
    for (const auto& [what, text] : banks)
    {
        SCOPED_TRACE(what);
        bank.replaceWithData(text.data(), text.size());
        // Nothing may be written, and the user folder still holds only Good.vynp. The bank itself
        // sits in the config home, outside that folder.
        EXPECT_TRUE(ovk::ui::importExpansionFrom(bank).written.isEmpty());
        EXPECT_EQ(ovk::ui::listUserBankFiles().size(), 1);
    }
}
} // namespace
