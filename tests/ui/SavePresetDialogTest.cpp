// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FactoryPresets.h"
#include "presets/PresetTestSupport.h"
#include "ui/presets/SavePresetDialog.h"

#include <gtest/gtest.h>

namespace
{
using ovk::ui::PresetSaveFields;

// Bank ids passed to getSaveDialogPrefill: 1 selects the factory table and 2 the user file list.
// Any other id, such as 0 or 3, falls back to the box text, as the last prefill test shows.
constexpr int factoryBank = 1;
constexpr int userBank = 2;

// Compares the three fields one by one, so a failure names the field that differs.
void expectFields(const PresetSaveFields& actual, const PresetSaveFields& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.category, expected.category);
    EXPECT_EQ(actual.type, expected.type);
}

// A folder of its own for the files a test writes, removed with the fixture.
class SaveDialogPrefill : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh folder, so files from one test never appear in another test's
        // userFiles.
        folder = ovk::test::createUniqueTemporaryFolder("ovk-save-prefill");
        ASSERT_TRUE(folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Appends each written file to userFiles in call order. The n-th entry is the n-th write
    // unless other entries are added in between, as with gone.vynp and folder.vynp.
    juce::File writeFile(const juce::String& fileName, const juce::String& text)
    {
        const auto file = folder.getChildFile(fileName);
        EXPECT_TRUE(file.replaceWithText(text));
        userFiles.add(file);
        return file;
    }

    // Supplies the fixture's factory table and user list, so a test chooses only the bank, the
    // selected index and the text in the name box.
    PresetSaveFields prefill(int bankId, int index, const juce::String& boxText) const
    {
        return ovk::ui::getSaveDialogPrefill(bankId, index, boxText, &factoryPresets, userFiles);
    }

    juce::File folder;
    juce::Array<juce::File> userFiles;
    // The cases read indices 0 to 69 of this table, with 69 being back(). Index 70 lies past its
    // end and gets the box text.
    const std::vector<ovk::FactoryPreset> factoryPresets = ovk::makeFactoryPresets();
};

TEST_F(SaveDialogPrefill, FactoryEntryOffersItsStoredNameAndCategoryWithItsDescriptorAsType)
{
    struct Case
    {
        int index;
        PresetSaveFields expected;
    };
    // Listed rows give the type the prefill derives. For the last entry only some non-blank type
    // is required.
    const Case cases[] = {
        { 0, { "Init", "Init", "warm / saturated / club" } },
        { 1, { "Drum Warm Ceiling", "Drum Bus", "warm / saturated / club" } },
        { 3, { "808 Heat Speaker Slam", "Bass / 808", "sub / speaker / growl" } },
        { 5, { "Lead Heat Ceiling", "Lead Synth", "forward / glossy / edge" } },
        { 69, { factoryPresets.back().name, factoryPresets.back().category, {} } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const auto fields = prefill(factoryBank, c.index, "shown text is not used");
        EXPECT_EQ(fields.name, c.expected.name);
        EXPECT_EQ(fields.category, c.expected.category);
        if (c.expected.type.isNotEmpty())
            EXPECT_EQ(fields.type, c.expected.type);
        else
            EXPECT_FALSE(fields.type.trim().isEmpty());
    }

    // Names and categories outside the keyword rows, and texts with blanks around them, as
    // stored.
    const std::vector<ovk::FactoryPreset> ownTable {
        { " Plain ", " Own Category ", {}, 0 },
        { "Steel One", "Mine", {}, 0 },
        { "Club Heat Kick", "Anything", {}, 0 },
    };
    // The type follows words in the name and not the category. "Steel" gives clean / clip / punch
    // and "Club Heat" gives thump / punch / ceiling. A name matching none, such as " Plain ", gets
    // the same type as Init.
    const PresetSaveFields expected[] = {
        { " Plain ", " Own Category ", "warm / saturated / club" },
        { "Steel One", "Mine", "clean / clip / punch" },
        { "Club Heat Kick", "Anything", "thump / punch / ceiling" },
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // With an empty user list, these results can come only from ownTable.
        expectFields(ovk::ui::getSaveDialogPrefill(factoryBank, i, "box", &ownTable, {}), expected[i]);
    }

    // A user file list of the same length does not stand in for a missing factory table.
    writeFile("user.vynp", R"(<OrvaneQuellorVynPreset name="From File"/>)");
    // With a null table, a factory index yields the box text and "User", even though userFiles
    // holds an entry at that index.
    expectFields(ovk::ui::getSaveDialogPrefill(factoryBank, 0, "Box", nullptr, userFiles), { "Box", "User", "" });
}

TEST_F(SaveDialogPrefill, UserEntryOffersTheFileAttributesThatArePresentEvenWhenEmpty)
{
    writeFile("full.vynp",
              R"(<OrvaneQuellorVynPreset name=" Night Drive " category="Lead" type=" edge " version="1.0.0"/>)");
    writeFile("empty.vynp", R"(<OrvaneQuellorVynPreset name="" category="" type=""/>)");
    // Without name, category or type attributes, the fields fall back to the trimmed box text ("
    // bare  " becomes "bare"), "User" and an empty type.
    writeFile("bare.vynp", R"(<OrvaneQuellorVynPreset version="1.0.0"><PARAMETERS/></OrvaneQuellorVynPreset>)");
    writeFile("broken.vynp", R"(<OrvaneQuellorVynPreset name="Half)");
    writeFile("bank.vynb", R"(<OrvaneQuellorVynBank name="Whole Bank" category="Bank Cat"/>)");
    // The root element has another name, yet case 5 expects its name and category to be read.
    writeFile("old.vynp", R"(<OrvaneClubQuellorPreset name="Old" category="Kick"/>)");
    // Listed but never written, so index 6 names a file that does not exist.
    const auto missing = folder.getChildFile("gone.vynp");
    userFiles.add(missing);
    // The document declares an entity, and case 7 expects the fallback fields rather than the
    // entity's text.
    writeFile("entity.vynp",
              R"(<?xml version="1.0"?><!DOCTYPE p [<!ENTITY e "Evil">]><OrvaneQuellorVynPreset name="&e;" category="x"/>)");
    // A directory with the preset extension, at index 8, which also yields the fallback.
    const auto folderNamedLikeAPreset = folder.getChildFile("folder.vynp");
    ASSERT_TRUE(folderNamedLikeAPreset.createDirectory());
    userFiles.add(folderNamedLikeAPreset);

    struct Case
    {
        int index;
        const char* boxText;
        PresetSaveFields expected;
    };
    const Case cases[] = {
        { 0, "Night Drive", { " Night Drive ", "Lead", " edge " } }, // attribute values are not trimmed
        { 1, "empty", { "", "", "" } },
        { 2, "  bare  ", { "bare", "User", "" } },
        { 3, "broken", { "broken", "User", "" } },
        { 4, "bank", { "Whole Bank", "Bank Cat", "" } }, // whatever the root is called
        { 5, "Old", { "Old", "Kick", "" } },
        { 6, "gone", { "gone", "User", "" } },
        { 7, "entity", { "entity", "User", "" } }, // refused by the reader
        { 8, "folder", { "folder", "User", "" } },
        { 9, "past the list", { "past the list", "User", "" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Index 9 is one past the nine listed entries, 0 to 8.
        expectFields(prefill(userBank, c.index, c.boxText), c.expected);
    }
}

TEST_F(SaveDialogPrefill, NothingSelectedOrAnUnknownBankOffersTheBoxTextOrUntitled)
{
    writeFile("user.vynp", R"(<OrvaneQuellorVynPreset name="From File" category="Lead"/>)");

    struct Case
    {
        int bankId;
        int index;
        const char* boxText;
        PresetSaveFields expected;
    };
    // Index -1 means nothing is selected, and a blank or whitespace-only box gives "Untitled".
    // Banks 0 and 3 are unknown, so index 0 there ignores the user file written above.
    const Case cases[] = {
        { factoryBank, -1, "", { "Untitled", "User", "" } },
        { userBank, -1, "", { "Untitled", "User", "" } },
        { userBank, -1, " \t ", { "Untitled", "User", "" } },
        { factoryBank, 70, "Beyond", { "Beyond", "User", "" } },
        { 0, 0, "No Bank", { "No Bank", "User", "" } },
        { 3, 0, "", { "Untitled", "User", "" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.bankId) + " / " + juce::String(c.index));
        expectFields(prefill(c.bankId, c.index, c.boxText), c.expected);
    }
}

TEST(SaveDialogResult, TrimsTheFieldsAndFillsABlankNameAndCategory)
{
    struct Case
    {
        PresetSaveFields entered;
        PresetSaveFields expected;
    };
    // Whitespace around all three fields is removed, but only a blank name or category gets a
    // default. The type stays empty. The last row shows that "~", ".." and "." pass through
    // unchanged.
    const Case cases[] = {
        { { "", "", "" }, { "Untitled", "User", "" } },
        { { "  \t", " \n ", "   " }, { "Untitled", "User", "" } },
        { { " Kick 2.5 ", " Kick ", " thump / punch / ceiling " }, { "Kick 2.5", "Kick", "thump / punch / ceiling" } },
        { { "~", "..", "." }, { "~", "..", "." } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entered.name);
        expectFields(ovk::ui::getConfirmedSaveFields(c.entered), c.expected);
    }
}
} // namespace
