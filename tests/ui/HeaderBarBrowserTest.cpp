// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "support/MessageLoopWait.h"
#include "ui/presets/HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

namespace
{
using ovk::test::ScopedConfigHome;
using ovk::ui::BrowserPresetItem;
namespace id = ovk::ParameterIds;

// A function-local static: the table is built on the first call and shared by every test. The
// pointer given to makeBrowserItems and the entries the test compares against therefore come from
// the same table.
const std::vector<ovk::FactoryPreset>& factoryTable()
{
    static const auto table = ovk::makeFactoryPresets();
    return table;
}

// Writes into the presets folder of the scoped config home and returns the file, so tests can
// compare its full path with an item's.
juce::File writePresetText(const ScopedConfigHome& home, const juce::String& fileName, const juce::String& text)
{
    const auto file = home.getPresetsPath().getChildFile(fileName);
    ovk::test::writeText(file, text);
    return file;
}

TEST(BrowserItems, FactoryPresetsComeFirstInTableOrderThenOneItemPerFile)
{
    ScopedConfigHome home;
    juce::Array<juce::File> files;
    // The contents are not presets. Only the order and the bank and index, which come from a
    // file's place in the list, are checked here.
    for (const auto* name : { "a.vynp", "b.vynp", "c.vynp" })
        files.add(writePresetText(home, name, "not a preset"));

    const auto items = ovk::ui::makeBrowserItems(&factoryTable(), files);

    // 70 factory entries plus 3 files gives 73 items.
    ASSERT_EQ(items.size(), 73u);
    for (int i = 0; i < 70; ++i)
    {
        SCOPED_TRACE(i);
        const auto& item = items[static_cast<size_t>(i)];
        const auto& preset = factoryTable()[static_cast<size_t>(i)];
        EXPECT_EQ(item.bank, 1);
        EXPECT_EQ(item.index, i);
        EXPECT_EQ(item.name, preset.name);
        EXPECT_EQ(item.category, preset.category);
        EXPECT_EQ(item.browserCategory, ovk::ui::getBrowserCategory(preset.name, preset.category));
        EXPECT_TRUE(item.file.isEmpty());
        EXPECT_EQ(item.rating, 0);

        // The type is the fixed descriptor, worked out from an item without a type.
        BrowserPresetItem untyped = item;
        // Clearing the type and deriving it again checks that the stored type is exactly what
        // getCharacterText gives for this item.
        untyped.type = {};
        EXPECT_EQ(item.type, ovk::ui::getCharacterText(untyped));
        EXPECT_TRUE(item.type.isNotEmpty());
    }
    // User items come after the factory ones, in bank 2. Their index starts again at 0 and follows
    // the order of the files passed in.
    for (int k = 0; k < 3; ++k)
    {
        const auto& item = items[static_cast<size_t>(70 + k)];
        EXPECT_EQ(item.bank, 2);
        EXPECT_EQ(item.index, k);
        EXPECT_EQ(item.file, files[k].getFullPathName());
    }

    // A null table with no files is accepted and yields no items.
    EXPECT_TRUE(ovk::ui::makeBrowserItems(nullptr, {}).empty());
}

TEST(BrowserItems, FactoryRatingsAreLimitedToZeroToFive)
{
    std::vector<ovk::FactoryPreset> table;
    // Out-of-range ratings are clamped: -3, 0, 3, 5 and 9 become 0, 0, 3, 5 and 5.
    for (const auto rating : { -3, 0, 3, 5, 9 })
        table.push_back({ "Kick", "Drums", {}, rating });

    const auto items = ovk::ui::makeBrowserItems(&table, {});

    std::vector<int> ratings;
    for (const auto& item : items)
        ratings.push_back(item.rating);
    EXPECT_EQ(ratings, std::vector<int>({ 0, 0, 3, 5, 5 }));
}

TEST(BrowserItems, UserFilesGiveTheirAttributesOrTheDefaults)
{
    struct Case
    {
        const char* fileName;
        const char* text;
        const char* name;
        const char* category;
        const char* type;
        const char* browserCategory;
    };
    // An attribute that is present but empty stays empty, while a missing one takes its default.
    // The type is kept verbatim, spaces included. The older root tag and a lower-case root tag are
    // both read. Bank tags, foreign tags, unreadable text and a document with an entity fall back
    // to the file name. The browser category can come from a keyword in the name or file name,
    // such as "Big Kick" giving Kick.
    const Case cases[] = {
        { "full.vynp", R"(<OrvaneQuellorVynPreset name="Sub Heat" category="Bass" type=" dark "/>)",
          "Sub Heat", "Bass", " dark ", "Bass" },
        { "keyword.vynp", R"(<OrvaneQuellorVynPreset name="Big Kick" category="Mine"/>)", "Big Kick", "Mine", "", "Kick" },
        { "missing.vynp", R"(<OrvaneQuellorVynPreset name="Wobble"/>)", "Wobble", "User", "", "User" },
        { "empty.vynp", R"(<OrvaneQuellorVynPreset name="" category="" type=""/>)", "", "", "", "" },
        { "no name.vynp", R"(<OrvaneQuellorVynPreset category="Lead Synth"/>)", "no name", "Lead Synth", "", "Lead Synth" },
        { "older.vynp", R"(<OrvaneClubQuellorPreset name="Old Snare"/>)", "Old Snare", "User", "", "Snare" },
        { "case.vynp", R"(<orvanequellorvynpreset name="Lower"/>)", "Lower", "User", "", "User" },
        // Unreadable or foreign files are listed under their file names.
        { "Garbage Kick.vynp", "garbage", "Garbage Kick", "User", "", "Kick" },
        { "blank.vynp", "", "blank", "User", "", "User" },
        { "foreign.vynp", R"(<SomethingElse name="X" category="Y" type="Z"/>)", "foreign", "User", "", "User" },
        { "bank.vynp", R"(<OrvaneQuellorVynBank name="X"/>)", "bank", "User", "", "User" },
        { "entity.vynp", R"(<!DOCTYPE x [<!ENTITY e "Evil">]><OrvaneQuellorVynPreset name="&e;"/>)", "entity", "User", "", "User" },
    };

    ScopedConfigHome home;
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        const auto file = writePresetText(home, c.fileName, c.text);
        // The running index is passed in and must come back unchanged on the item.
        const auto item = ovk::ui::makeUserBrowserItem(file, index);

        EXPECT_EQ(item.bank, 2);
        EXPECT_EQ(item.index, index);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.category, c.category);
        EXPECT_EQ(item.type, c.type);
        EXPECT_EQ(item.browserCategory, c.browserCategory);
        EXPECT_EQ(item.file, file.getFullPathName());
        EXPECT_EQ(item.rating, 0);
        ++index;
    }

    // A file that has gone is listed with the defaults too.
    const auto item = ovk::ui::makeUserBrowserItem(home.getPresetsPath().getChildFile("Gone Lead.vynp"), 4);
    // A file that no longer exists still gets its name from the file name, and Lead from the
    // keyword in that name.
    EXPECT_EQ(item.name, "Gone Lead");
    EXPECT_EQ(item.browserCategory, "Lead");
}

class HeaderBarBrowserTest : public testing::Test
{
protected:
    // A preset file holding the current state with drive at the given value.
    juce::File writePreset(const juce::String& fileName, const juce::String& name, float driveValue)
    {
        // Drive is saved and restored around the write, so only the file holds driveValue and the
        // fixture's state is left as it was.
        const auto before = f.plain(id::drive);
        f.set(id::drive, driveValue);
        const auto xml = ovk::ui::createPresetTree(f.host.apvts.copyState(), name, "User", "").createXml();
        f.set(id::drive, before);
        return writePresetText(f.configHome, fileName, xml->toString());
    }

    ovk::test::HeaderBarFixture f;
};

TEST_F(HeaderBarBrowserTest, FactoryChoiceSwitchesToTheFactoryBankAndAppliesOnce)
{
    auto& header = *f.header;
    // Switching synchronously to the user bank, which has no files yet, leaves the preset box
    // empty.
    header.bankBox.setSelectedId(2, juce::sendNotificationSync);
    ASSERT_EQ(header.presetBox.getNumItems(), 0);

    // Box IDs are the index plus one, so factory index 5 selects ID 6. Pending messages are then
    // dispatched, so any queued second apply would show up in the recorded list.
    header.browserPresetChosen(ovk::test::browserItem(1, 5, "Any", "Any"));
    ovk::test::dispatchPendingMessages();

    EXPECT_EQ(header.bankBox.getSelectedId(), 1);
    EXPECT_EQ(header.presetBox.getNumItems(), 70);
    EXPECT_EQ(header.presetBox.getSelectedId(), 6);
    EXPECT_EQ(f.factoryPresetsSelected, std::vector<int>({ 5 }));

    // Already on the factory bank: the box only moves.
    header.browserPresetChosen(ovk::test::browserItem(1, 69, "Any", "Any"));
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(header.presetBox.getSelectedId(), 70);
    EXPECT_EQ(f.factoryPresetsSelected, std::vector<int>({ 5, 69 }));
}

TEST_F(HeaderBarBrowserTest, UserChoiceSwitchesToTheUserBankLoadsTheFileOnceAndClearsUndo)
{
    auto& header = *f.header;
    // Two files are written, so the chosen file sits second in the user list, at index 1 and ID 2.
    writePreset("a.vynp", "Alpha", 0.2f);
    const auto file = writePreset("b.vynp", "Beta", 0.7f);
    ASSERT_EQ(header.bankBox.getSelectedId(), 1);

    f.set(id::drive, 0.5f);
    // Undo history exists before the load, so the test can see the load clear it.
    ASSERT_TRUE(f.host.undoManager.canUndo());

    header.browserPresetChosen(ovk::ui::makeUserBrowserItem(file, 1));

    EXPECT_EQ(header.bankBox.getSelectedId(), 2);
    EXPECT_EQ(header.presetBox.getSelectedId(), 2);
    EXPECT_EQ(header.presetBox.getText(), "Beta");
    EXPECT_NEAR(f.plain(id::drive), 0.7f, 1e-6f);
    EXPECT_FALSE(f.host.undoManager.canUndo());

    // A second load, from a change message of the preset box, would undo this change.
    f.set(id::drive, 0.1f);
    ovk::test::dispatchPendingMessages();
    EXPECT_NEAR(f.plain(id::drive), 0.1f, 1e-6f);
    EXPECT_TRUE(f.factoryPresetsSelected.empty());
}

TEST_F(HeaderBarBrowserTest, AVanishedOrForeignFileChangesNoParameter)
{
    auto& header = *f.header;
    const auto file = writePreset("gone.vynp", "Gone", 0.9f);
    writePreset("kept.vynp", "Kept", 0.3f);
    header.bankBox.setSelectedId(2, juce::sendNotificationSync);
    const auto goneItem = ovk::ui::makeUserBrowserItem(file, 0);
    // The header listed both files before this delete, so its box still holds an entry for the
    // vanished file.
    file.deleteFile();
    f.set(id::drive, 0.45f);

    // The vanished path selects its own entry at ID 1. The relative, foreign and empty paths leave
    // the ID 2 that each case sets beforehand.
    struct Case
    {
        const char* what;
        juce::String path;
        int selectedId;
    };
    // The header's list was made before the file went: it still selects the file's entry.
    const Case cases[] = {
        { "vanished", goneItem.file, 1 },
        { "relative", "gone.vynp", 2 },
        { "foreign", writePresetText(f.configHome, "x.txt", "<SomethingElse/>").getFullPathName(), 2 },
        { "empty", {}, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The selection is reset without notification, so the box sends no change message of its
        // own.
        header.presetBox.setSelectedId(2, juce::dontSendNotification);
        auto item = goneItem;
        item.file = c.path;
        header.browserPresetChosen(item);
        ovk::test::dispatchPendingMessages();

        // No case reaches the parameters: drive stays at the 0.45 set after the delete.
        EXPECT_NEAR(f.plain(id::drive), 0.45f, 1e-6f);
        EXPECT_EQ(header.bankBox.getSelectedId(), 2);
        EXPECT_EQ(header.presetBox.getSelectedId(), c.selectedId);
    }
    // None of the user choices applies a factory preset.
    EXPECT_TRUE(f.factoryPresetsSelected.empty());
}
} // namespace
