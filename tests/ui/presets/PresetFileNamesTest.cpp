// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFolders.h"

#include <gtest/gtest.h>

namespace
{
using namespace ovk::ui;

// Every name must give a file whose parent is the presets folder and whose full path is that
// folder plus "/" and the file name, so no name can point anywhere else.
TEST(PresetFileNames, EveryNameGivesAFileDirectlyInsideThePresetsFolder)
{
    const ovk::test::ScopedConfigHome home;
    const auto presets = getPresetsFolder();
    // Under the scoped config home, the presets folder is the path the scope reports.
    ASSERT_EQ(presets, home.getPresetsPath());

    struct Case
    {
        const char* name;
        const char* fileName;
    };
    const Case cases[] = {
        { "Kick / Snare", "Kick _ Snare.vynp" },
        { "   ", "Untitled.vynp" },
        { "", "Untitled.vynp" },
        { "???", "___.vynp" },
        { "\\/:*?\"<>|", "_________.vynp" },
        { "  Lead  ", "Lead.vynp" },
        { "Bass 1.2", "Bass 1.vynp" },
        { "Bass 1.7", "Bass 1.vynp" },
        { "Kick 2.5", "Kick 2.vynp" },
        { "name.", "name.vynp" },
        { ".", ".vynp" },
        { "..", "..vynp" },
        { "...", "...vynp" },
        // The framework would read these as paths of their own.
        { "~x", "~x.vynp" },
        { "~", "~.vynp" },
        { "~/x", "~_x.vynp" },
        { "~root", "~root.vynp" },
        { "../../etc/passwd", ".._..vynp" },
        { "/tmp/evil", "_tmp_evil.vynp" },
        { "C:\\Users\\x", "C__Users_x.vynp" },
        { "$HOME", "$HOME.vynp" },
        { "Ünïcode \xe2\x9c\x93", "Ünïcode \xe2\x9c\x93.vynp" },
    };

    for (const auto& c : cases)
    {
        // Both sides are decoded as UTF-8, so the non-ASCII case compares characters rather than
        // bytes.
        const auto name = juce::String::fromUTF8(c.name);
        const auto file = getPresetFileForName(name);
        EXPECT_EQ(file.getFileName(), juce::String::fromUTF8(c.fileName)) << c.name;
        EXPECT_EQ(file.getParentDirectory(), presets) << c.name;
        // Comparing the whole path also catches a name the framework would expand on its own, such
        // as one starting with a tilde.
        EXPECT_EQ(file.getFullPathName(), presets.getFullPathName() + "/" + juce::String::fromUTF8(c.fileName))
            << c.name;
    }
}

// A file name takes at most 255 bytes of UTF-8 on Linux's file systems (fewer on some); the
// name is cut between characters, before the extension.
TEST(PresetFileNames, ANameTooLongForOneFileNameIsCutBetweenCharactersBeforeTheExtension)
{
    const auto repeated = [](const char* text, int times) { return juce::String::repeatedString(juce::String::fromUTF8(text), times); };
    struct Case
    {
        const char* what;
        juce::String name;
        size_t maxBytes;
        juce::String fileName;
    };
    // The budget is maxBytes minus 5 bytes for ".vynp". ASCII keeps 250 bytes. Three-byte
    // characters keep 83 (249 bytes), because 84 would need 252. Four-byte characters keep 62 (248
    // bytes). With a 10-byte limit, "Bass 1.2" has 5 bytes left, "Bass ", which trims to "Bass". A
    // space left at the cut is trimmed in the same way.
    const Case cases[] = {
        { "fits", repeated("k", 250), 255, repeated("k", 250) + ".vynp" },
        { "ASCII", repeated("k", 300), 255, repeated("k", 250) + ".vynp" },
        { "three bytes a character", repeated("\xe9\x9f\xb3", 100), 255, repeated("\xe9\x9f\xb3", 83) + ".vynp" },
        { "four bytes a character", repeated("\xf0\x9f\x98\x80", 70), 255, repeated("\xf0\x9f\x98\x80", 62) + ".vynp" },
        { "a dot past the cut", repeated("k", 300) + ".2", 255, repeated("k", 250) + ".vynp" },
        { "white space at the cut", repeated("k", 249) + "  tail", 255, repeated("k", 249) + ".vynp" },
        { "a file system of shorter names", "Bass 1.2", 10, "Bass.vynp" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto fileName = getPresetFileNameForName(c.name, c.maxBytes);
        EXPECT_EQ(fileName, c.fileName);
        // The byte limit is checked on its own as well, so every case stays within it whatever its
        // expected text.
        EXPECT_LE(fileName.getNumBytesAsUTF8(), c.maxBytes);
    }
}

// Unlike the file name, the cleaned name keeps its dots ("a.b.c", "Bass 1.2"), trims white space
// including tabs, and turns a blank name into "Untitled".
TEST(PresetFileNames, SafeNamesReplaceOnlyTheNineCharactersAndTrim)
{
    struct Case
    {
        const char* name;
        const char* safe;
    };
    const Case cases[] = {
        { "Kick / Snare", "Kick _ Snare" }, { " \t ", "Untitled" }, { "a.b.c", "a.b.c" },
        { " ~x ", "~x" },                   { "|a|", "_a_" },      { "Bass 1.2", "Bass 1.2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeSafeFileName(c.name), c.safe) << c.name;
}

TEST(PresetFileNames, TheTextJoinRefusesWhatWouldLeaveTheFolder)
{
    const juce::File folder("/some/folder");
    // A name with a leading tilde, or made of dots plus the extension, is joined as plain text
    // beneath the folder.
    EXPECT_EQ(joinFileNameToFolder(folder, "~x.vynp"), juce::File("/some/folder/~x.vynp"));
    EXPECT_EQ(joinFileNameToFolder(folder, "..vynp"), juce::File("/some/folder/..vynp"));
    EXPECT_EQ(joinFileNameToFolder(juce::File("/"), "a.vynp"), juce::File("/a.vynp"));

    // An empty name, ".", "..", or any name holding a slash gives a File with an empty path, as
    // does joining to an empty folder.
    for (const auto* refused : { "", "..", ".", "a/b.vynp", "../x.vynp" })
        EXPECT_EQ(joinFileNameToFolder(folder, refused).getFullPathName(), "") << refused;
    EXPECT_EQ(joinFileNameToFolder(juce::File(), "a.vynp"), juce::File());

    // Only a direct child counts: a grandchild or a file in another folder does not.
    EXPECT_TRUE(isDirectlyInside(juce::File("/some/folder/a"), folder));
    EXPECT_FALSE(isDirectlyInside(juce::File("/some/folder/a/b"), folder));
    EXPECT_FALSE(isDirectlyInside(juce::File("/some/a"), folder));
}

TEST(PresetFileNames, WithoutAPresetsFolderThereIsNoFile)
{
    // With neither variable set, no presets folder can be found, so no file is returned.
    const ovk::test::ScopedEnvironment noConfig("XDG_CONFIG_HOME", nullptr);
    const ovk::test::ScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(getPresetFileForName("Kick"), juce::File());
}
} // namespace
