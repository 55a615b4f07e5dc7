// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "UiTestSupport.h"
#include "engine/ParameterIds.h"
#include "support/ParameterHost.h"
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/HeaderBar.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

namespace
{
using ovk::test::TemporaryConfigHome;
using ovk::ui::BrowserPresetItem;

const std::vector<ovk::FactoryPreset>& factoryTable()
{
    static const auto table = ovk::makeFactoryPresets();
    return table;
}

TEST(BrowserItems, FactoryPresetsComeFirstInTableOrderThenOneItemPerFile)
{
    TemporaryConfigHome home;
    juce::Array<juce::File> files;
    for (const auto* name : { "a.vynp", "b.vynp", "c.vynp" })
        files.add(home.writePresetText(name, "not a preset"));

    const auto items = ovk::ui::makeBrowserItems(&factoryTable(), files);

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
        untyped.type = {};
        EXPECT_EQ(item.type, ovk::ui::getCharacterText(untyped));
        EXPECT_TRUE(item.type.isNotEmpty());
    }
    for (int k = 0; k < 3; ++k)
    {
        const auto& item = items[static_cast<size_t>(70 + k)];
        EXPECT_EQ(item.bank, 2);
        EXPECT_EQ(item.index, k);
        EXPECT_EQ(item.file, files[k].getFullPathName());
    }

    EXPECT_TRUE(ovk::ui::makeBrowserItems(nullptr, {}).empty());
}

TEST(BrowserItems, FactoryRatingsAreLimitedToZeroToFive)
{
    std::vector<ovk::FactoryPreset> table;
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

    TemporaryConfigHome home;
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        const auto file = home.writePresetText(c.fileName, c.text);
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
    const auto gone = home.presetsFolder().getChildFile("Gone Lead.vynp");
    const auto item = ovk::ui::makeUserBrowserItem(gone, 4);
    EXPECT_EQ(item.name, "Gone Lead");
    EXPECT_EQ(item.browserCategory, "Lead");
}

// A header over a parameter state, recording the factory presets it applies.
class HeaderBarBrowserTest : public testing::Test
{
protected:
    HeaderBarBrowserTest()
        : header(host.apvts, &factoryTable(), [this](int index) { applied.push_back(index); }, {}, {}, {})
    {
    }

    float drive() const { return host.apvts.getRawParameterValue(ovk::ParameterIds::drive)->load(); }
    void setDrive(float plain)
    {
        auto* parameter = host.apvts.getParameter(ovk::ParameterIds::drive);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    // A preset file holding the current state with drive at the given value.
    juce::File writePreset(const juce::String& fileName, const juce::String& name, float driveValue)
    {
        const auto before = drive();
        setDrive(driveValue);
        const auto xml = ovk::ui::createPresetTree(host.apvts.copyState(), name, "User", "").createXml();
        setDrive(before);
        return home.writePresetText(fileName, xml->toString());
    }

    // Lets any change message the boxes may have posted arrive.
    static void deliverPendingMessages() { ovk::test::runMessageLoop(30); }

    TemporaryConfigHome home;
    ovk::test::ParameterHost host;
    std::vector<int> applied;
    ovk::ui::HeaderBar header;
};

TEST_F(HeaderBarBrowserTest, FactoryChoiceSwitchesToTheFactoryBankAndAppliesOnce)
{
    header.bankBox.setSelectedId(2, juce::sendNotificationSync);
    ASSERT_EQ(header.presetBox.getNumItems(), 0);

    header.browserPresetChosen(ovk::test::browserItem(1, 5, "Any", "Any"));
    deliverPendingMessages();

    EXPECT_EQ(header.bankBox.getSelectedId(), 1);
    EXPECT_EQ(header.presetBox.getNumItems(), 70);
    EXPECT_EQ(header.presetBox.getSelectedId(), 6);
    EXPECT_EQ(applied, std::vector<int>({ 5 }));

    // Already on the factory bank: the box only moves.
    header.browserPresetChosen(ovk::test::browserItem(1, 69, "Any", "Any"));
    deliverPendingMessages();
    EXPECT_EQ(header.presetBox.getSelectedId(), 70);
    EXPECT_EQ(applied, std::vector<int>({ 5, 69 }));
}

TEST_F(HeaderBarBrowserTest, UserChoiceSwitchesToTheUserBankLoadsTheFileOnceAndClearsUndo)
{
    writePreset("a.vynp", "Alpha", 0.2f);
    const auto file = writePreset("b.vynp", "Beta", 0.7f);
    ASSERT_EQ(header.bankBox.getSelectedId(), 1);

    host.undoManager.beginNewTransaction();
    setDrive(0.5f);
    ASSERT_TRUE(host.undoManager.canUndo());

    auto item = ovk::ui::makeUserBrowserItem(file, 1);
    header.browserPresetChosen(item);

    EXPECT_EQ(header.bankBox.getSelectedId(), 2);
    EXPECT_EQ(header.presetBox.getSelectedId(), 2);
    EXPECT_EQ(header.presetBox.getText(), "Beta");
    EXPECT_NEAR(drive(), 0.7f, 1e-6f);
    EXPECT_FALSE(host.undoManager.canUndo());

    // A second load would undo this change.
    setDrive(0.1f);
    deliverPendingMessages();
    EXPECT_NEAR(drive(), 0.1f, 1e-6f);
    EXPECT_TRUE(applied.empty());
}

TEST_F(HeaderBarBrowserTest, AVanishedOrForeignFileChangesNoParameter)
{
    const auto file = writePreset("gone.vynp", "Gone", 0.9f);
    writePreset("kept.vynp", "Kept", 0.3f);
    header.bankBox.setSelectedId(2, juce::sendNotificationSync);
    const auto goneItem = ovk::ui::makeUserBrowserItem(file, 0);
    file.deleteFile();
    setDrive(0.45f);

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
        { "foreign", home.writePresetText("x.txt", "<SomethingElse/>").getFullPathName(), 2 },
        { "empty", {}, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        header.presetBox.setSelectedId(2, juce::dontSendNotification);
        auto item = goneItem;
        item.file = c.path;
        header.browserPresetChosen(item);
        deliverPendingMessages();

        EXPECT_NEAR(drive(), 0.45f, 1e-6f);
        EXPECT_EQ(header.bankBox.getSelectedId(), 2);
        EXPECT_EQ(header.presetBox.getSelectedId(), c.selectedId);
    }
    EXPECT_TRUE(applied.empty());
}
} // namespace
