// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "ui/presets/PresetFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace ovk::ui;
using ovk::test::ScopedEnvironment;

// Path below the configuration base where the folders are kept; Presets and Banks are expected as
// its two children.
const char* const productPath = "Brennik/Orvane Series/Orvane Quellor Vyn";

// A temporary folder that also serves as HOME and the working directory, so that a folder
// created in the wrong place shows up inside it.
class PresetFolders : public testing::Test
{
protected:
    // Makes home and cwd as separate children of one unique root and makes cwd current, keeping
    // the old working directory so TearDown can restore it; an ASSERT here stops the test if
    // either folder cannot be made.
    void SetUp() override
    {
        root = ovk::test::createUniqueTemporaryFolder("ovk-folders");
        home = root.getChildFile("home");
        ASSERT_TRUE(home.createDirectory());
        workingDirectory = root.getChildFile("cwd");
        ASSERT_TRUE(workingDirectory.createDirectory());
        previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        workingDirectory.setAsCurrentWorkingDirectory();
    }

    // Restores the working directory before deleting root, so the process is not left in a removed
    // folder and later tests resolve relative paths as before.
    void TearDown() override
    {
        previousWorkingDirectory.setAsCurrentWorkingDirectory();
        root.deleteRecursively();
    }

    // True when cwd holds no visible entry and no .config; the hidden-file filter would skip
    // .config, so it is checked by name. A relative HOME or XDG_CONFIG_HOME joined to cwd would
    // fail this.
    bool nothingInWorkingDirectory() const
    {
        return workingDirectory.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 0
               && ! workingDirectory.getChildFile(".config").exists();
    }

    // root holds everything the test makes; home is handed to HOME by the tests that need it.
    juce::File root, home, workingDirectory, previousWorkingDirectory;
};

// Under a fixed absolute HOME, only an absolute XDG_CONFIG_HOME is taken as the base; a relative,
// empty or unset value falls back to HOME/.config.
TEST_F(PresetFolders, TheBaseFollowsXdgConfigHomeOnlyWhenItIsAbsolute)
{
    const auto configHome = root.getChildFile("xdg").getFullPathName();
    const auto viaHome = home.getChildFile(".config");

    struct Case
    {
        const char* label;
        const char* xdg; // null: unset
        juce::File expectedBase;
    };
    // The absolute case points into configHome's text, which stays alive for the whole loop.
    const Case cases[] = {
        { "set and absolute", configHome.toRawUTF8(), juce::File(configHome) },
        { "relative", "relative/config", viaHome },
        { "empty", "", viaHome },
        { "unset", nullptr, viaHome },
    };

    // HOME stays set for every case so the fallback is predictable; each ScopedEnvironment puts
    // the variable back when it leaves scope.
    const ScopedEnvironment homeVariable("HOME", home.getFullPathName().toRawUTF8());
    for (const auto& c : cases)
    {
        // Scoped inside the loop, so each case sets or unsets the variable afresh and the next
        // case does not inherit it.
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(getApplicationDataBase(), c.expectedBase) << c.label;

        // The getters create the folders along the whole path, .config included, as the
        // isDirectory checks below require, since home starts empty.
        const auto presets = getPresetsFolder();
        const auto banks = getBanksFolder();
        EXPECT_EQ(presets, c.expectedBase.getChildFile(productPath).getChildFile("Presets")) << c.label;
        EXPECT_EQ(banks, c.expectedBase.getChildFile(productPath).getChildFile("Banks")) << c.label;
        EXPECT_TRUE(presets.isDirectory()) << c.label;
        EXPECT_TRUE(banks.isDirectory()) << c.label;
        // Shows that the relative and empty values were not resolved against cwd.
        EXPECT_TRUE(nothingInWorkingDirectory()) << c.label;
    }
}

// With no absolute base anywhere, each getter returns the default File and no folder is made.
TEST_F(PresetFolders, WithoutAnAbsoluteBaseThereIsNoFolderAndNothingIsCreated)
{
    struct Case
    {
        const char* label;
        const char* home;
        const char* xdg;
    };
    // "relative home" shows HOME must be absolute as well; the last case shows an empty HOME and a
    // relative config value cannot stand in for each other.
    const Case cases[] = {
        { "both unset", nullptr, nullptr },
        { "relative home", "somewhere", nullptr },
        { "empty home, relative config", "", "config" },
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironment homeVariable("HOME", c.home);
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        // The default juce::File is what the getters return to mean there is no folder.
        EXPECT_EQ(getApplicationDataBase(), juce::File()) << c.label;
        EXPECT_EQ(getPresetsFolder(), juce::File()) << c.label;
        EXPECT_EQ(getBanksFolder(), juce::File()) << c.label;
        // No folder means an empty list rather than a listing of cwd.
        EXPECT_TRUE(listUserBankFiles().isEmpty()) << c.label;
        EXPECT_TRUE(nothingInWorkingDirectory()) << c.label;
        // Catches the product path being joined to an empty base and created at the filesystem
        // root.
        EXPECT_FALSE(juce::File("/Brennik").exists()) << c.label;
    }
}

// Each call checks the folder again: a deleted one is made anew at the same path, and one blocked
// by a file yields the default File.
TEST_F(PresetFolders, ADeletedFolderIsCreatedAgainAndOneThatCannotBeCreatedIsNone)
{
    const ovk::test::ScopedConfigHome configHome;
    const auto presets = getPresetsFolder();
    ASSERT_TRUE(presets.isDirectory());

    // Deleting the first component of the product path takes Presets with it.
    ASSERT_TRUE(configHome.getFolder().getChildFile("Brennik").deleteRecursively());
    ASSERT_FALSE(presets.exists());
    EXPECT_EQ(getPresetsFolder(), presets);
    EXPECT_TRUE(presets.isDirectory());

    // A file where the product's folder should be.
    ASSERT_TRUE(configHome.getFolder().getChildFile("Brennik").deleteRecursively());
    // A regular file in place of that folder makes creating the folders below it impossible.
    ovk::test::writeText(configHome.getFolder().getChildFile("Brennik"), "not a folder");
    EXPECT_EQ(getPresetsFolder(), juce::File());
    EXPECT_EQ(getBanksFolder(), juce::File());
    EXPECT_TRUE(listUserBankFiles().isEmpty());
}

// Only regular files directly in Presets whose extension is vynp, in any case, are listed, in a
// fixed order.
TEST_F(PresetFolders, TheUserBankListsRegularPresetFilesInAStableOrder)
{
    const ovk::test::ScopedConfigHome configHome;
    const auto presets = getPresetsFolder();

    // b.vynp, A.VYNP, .vynp and c.Vynp should be listed; note.txt, vynp with no dot, x.vynpx and
    // the name with a suffix after .vynp should not.
    for (const auto* name : { "b.vynp", "A.VYNP", ".vynp", "c.Vynp", "note.txt", ".b.vynp.partial-12ab", "vynp", "x.vynpx" })
        ovk::test::writeText(presets.getChildFile(name), "<x/>");
    // A folder, a FIFO and a file in a subfolder all end in .vynp, but none is a regular file
    // directly in Presets.
    ASSERT_TRUE(presets.getChildFile("folder.vynp").createDirectory());
    ASSERT_EQ(::mkfifo(presets.getChildFile("pipe.vynp").getFullPathName().toRawUTF8(), 0600), 0);
    ovk::test::writeText(presets.getChildFile("sub/inner.vynp"), "<x/>");

    juce::StringArray names;
    for (const auto& file : listUserBankFiles())
        names.add(file.getFileName());

    // ".vynp" sorts first because '.' comes before letters; for A, b and c, byte order and
    // case-blind order agree.
    EXPECT_EQ(names.joinIntoString("|"), ".vynp|A.VYNP|b.vynp|c.Vynp");
}
} // namespace
