// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystemCalls.h"
#include "PresetTestSupport.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/FileReplacementBatch.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace
{
using ovk::ui::writeXmlFileReplacing;

using Failure = ovk::test::fileSystemCalls::Failure;

class PresetFileWriterOnDisk : public testing::Test
{
protected:
    // Runs the action while recording the file-system calls it makes as text such as "fsync
    // <path>", optionally making calls fail as failure describes.
    static std::vector<juce::String> recordedCalls(const std::function<void()>& action, Failure failure = {})
    {
        return ovk::test::fileSystemCalls::record(action, failure);
    }

    // A bank of presets of these names, each with one parameter, in the test's folder.
    juce::File writeBank(const juce::StringArray& names) const
    {
        // Each preset sets drive to 2, and the bank is written to the test's folder rather than
        // the presets folder.
        juce::String text = "<OrvaneQuellorVynBank name=\"B\">";
        for (const auto& name : names)
            text << "<OrvaneQuellorVynPreset name=\"" << name
                 << "\"><PARAMETERS><PARAM id=\"drive\" value=\"2\"/></PARAMETERS></OrvaneQuellorVynPreset>";
        const auto bank = folder.getChildFile("bank.vynb");
        ovk::test::writeText(bank, text + "</OrvaneQuellorVynBank>");
        return bank;
    }

    // The names of the files and folders in the folder, hidden ones included, sorted.
    static juce::String namesIn(const juce::File& inside)
    {
        juce::StringArray names;
        // The listing is non-recursive, covers files and folders, and is sorted without ignoring
        // case. A leftover hidden temporary would therefore show up in the result.
        for (const auto& entry : juce::RangedDirectoryIterator(inside, false, "*", juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names.joinIntoString("|");
    }

    ovk::test::ScopedConfigHome home;
    const juce::File folder = home.getFolder();
    // An empty element is written as a self-closing tag, which tells new content apart from the
    // "old" text already on disk.
    const juce::XmlElement element { "OrvaneQuellorVynPreset" };
};

TEST_F(PresetFileWriterOnDisk, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    const auto target = folder.getChildFile("Kick.vynp");
    ovk::test::writeText(target, "old");

    bool written = false;
    // Exactly three calls are expected. The temporary is synced so its data is on disk before the
    // rename makes it visible, and the folder is synced afterwards so the rename itself is kept.
    const auto seen = recordedCalls([&] { written = writeXmlFileReplacing(element, target); });
    ASSERT_TRUE(written);
    ASSERT_EQ(seen.size(), 3u) << juce::StringArray(seen.data(), static_cast<int>(seen.size())).joinIntoString("\n");

    // The temporary's path is read from the first call, because the writer chooses its name. It
    // must sit in the target's folder, since a rename only replaces a file atomically within one
    // file system.
    const auto temporary = seen[0].fromFirstOccurrenceOf("fsync ", false, false);
    EXPECT_EQ(juce::File(temporary).getParentDirectory(), folder);
    EXPECT_NE(temporary, target.getFullPathName());
    EXPECT_EQ(seen[1], "rename " + temporary + " " + target.getFullPathName());
    EXPECT_EQ(seen[2], "fsync " + folder.getFullPathName());
    EXPECT_TRUE(target.loadFileAsString().contains("<OrvaneQuellorVynPreset/>"));
}

TEST_F(PresetFileWriterOnDisk, NamesAsLongAsTheFileSystemAllowsAreWrittenAndImported)
{
    // The most bytes a name may have: 255 in ASCII, 254 in characters of three bytes.
    const auto ascii = juce::String::repeatedString("k", 250);
    const auto cjk = juce::String::repeatedString(juce::String::fromUTF8("\xe9\x9f\xb3"), 83);
    for (const auto& name : { ascii, cjk })
    {
        const auto fileName = name + ".vynp";
        ASSERT_GE(fileName.getNumBytesAsUTF8(), 254u);
        const auto target = folder.getChildFile(fileName);
        EXPECT_TRUE(writeXmlFileReplacing(element, target));
        EXPECT_TRUE(target.existsAsFile());
    }
    // Only the two targets remain, so each write removed or renamed its temporary.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file is left";

    // An expansion holding presets of such names brings each one in.
    const auto bank = folder.getChildFile("long.vynb");
    // The import must derive file names for these presets that still fit the limit.
    ovk::test::writeText(bank, "<OrvaneQuellorVynBank><OrvaneQuellorVynPreset name=\"" + ascii
                                   + "\"/><OrvaneQuellorVynPreset name=\"" + cjk + "\"/></OrvaneQuellorVynBank>");
    ASSERT_TRUE(ovk::ui::getPresetsFolder().isDirectory());
    EXPECT_EQ(ovk::ui::importExpansionFrom(bank).written.size(), 2);
    EXPECT_EQ(ovk::ui::listUserBankFiles().size(), 2);
}

// A sync per file waits for our own files alone; one syncfs, cheaper for many files, waits for
// every other program's unwritten data on the disk as well.
TEST_F(PresetFileWriterOnDisk, AnImportSyncsEachOfAFewFilesOrTheFileSystemOnceBeforeItsRenamesAndTheFolderAfterThem)
{
    const auto presets = ovk::ui::getPresetsFolder();
    ASSERT_TRUE(presets.isDirectory());
    const auto oneByOne = static_cast<int>(ovk::ui::maxFilesSyncedOneByOne);

    // Counts up to and including maxFilesSyncedOneByOne sync each file. One more switches to a
    // single syncfs.
    for (const auto count : { 1, 3, oneByOne, oneByOne + 1 })
    {
        SCOPED_TRACE(count);
        ASSERT_TRUE(presets.deleteRecursively() && presets.createDirectory());
        juce::StringArray names;
        for (int i = 0; i < count; ++i)
            names.add("P" + juce::String(i).paddedLeft('0', 3));
        const auto bank = writeBank(names);

        ovk::ui::ExpansionOutcome outcome;
        const auto seen = recordedCalls([&] { outcome = ovk::ui::importExpansionFrom(bank); });
        ASSERT_EQ(outcome.written.size(), count);
        const auto syncedOneByOne = count <= oneByOne;
        const auto syncs = syncedOneByOne ? static_cast<size_t>(count) : 1u;
        // With 3 files, 3 fsyncs, 3 renames and 1 folder fsync give 7 calls. Past the threshold it
        // is 1 syncfs, then the renames, then 1 folder fsync.
        ASSERT_EQ(seen.size(), syncs + static_cast<size_t>(count) + 1)
            << juce::StringArray(seen.data(), static_cast<int>(seen.size())).joinIntoString("\n");

        const auto temporaries = presets.getFullPathName() + "/.partial-";
        for (int i = 0; i < count; ++i)
        {
            const auto& rename = seen[syncs + static_cast<size_t>(i)];
            const auto target = presets.getChildFile(names[i] + ".vynp").getFullPathName();
            ASSERT_TRUE(rename.startsWith("rename " + temporaries) && rename.endsWith(" " + target)) << rename;
            // "rename " is 7 characters, and the target follows one space, so the text between
            // them is the temporary's path.
            const auto temporary = rename.substring(7, rename.length() - target.length() - 1);
            if (syncedOneByOne)
            {
                // The i-th sync must be for the file the i-th rename moves, and every sync comes
                // before the first rename.
                EXPECT_EQ(seen[static_cast<size_t>(i)], "fsync " + temporary);
            }
        }
        if (! syncedOneByOne)
        {
            EXPECT_EQ(seen[0], "syncfs " + presets.getFullPathName());
        }
        EXPECT_EQ(seen.back(), "fsync " + presets.getFullPathName());
    }
}

TEST_F(PresetFileWriterOnDisk, ASyncTheFileSystemDoesNotOfferCountsAsDone)
{
    const auto target = folder.getChildFile("Kick.vynp");
    const auto bank = writeBank({ "Kick", "Snare" });
    const auto presets = ovk::ui::getPresetsFolder();

    // Each error is injected in the same form as the EIO case below. A sync the file system does
    // not offer must still let the save and the import complete.
    for (const auto error : { EINVAL, ENOTSUP })
    {
        SCOPED_TRACE(error);
        ovk::test::writeText(target, "old");
        ASSERT_TRUE(presets.deleteRecursively() && presets.createDirectory());

        bool written = false;
        ovk::ui::ExpansionOutcome outcome;
        recordedCalls(
            [&]
            {
                written = writeXmlFileReplacing(element, target);
                outcome = ovk::ui::importExpansionFrom(bank);
            },
            { error, 0 });

        EXPECT_TRUE(written);
        EXPECT_TRUE(target.loadFileAsString().contains("<OrvaneQuellorVynPreset/>"));
        EXPECT_TRUE(outcome.succeeded());
        // Both presets arrive and no temporary file is left behind.
        EXPECT_EQ(namesIn(presets), "Kick.vynp|Snare.vynp");
    }
}

TEST_F(PresetFileWriterOnDisk, AFailureBeforeTheRenamesLeavesTheUserBankAsItWas)
{
    const auto bank = writeBank({ "Kick", "Snare", "Hat" });
    const auto presets = ovk::ui::getPresetsFolder();

    const std::pair<const char*, Failure> cases[] = {
        { "the disk fails to sync", { EIO, 0 } },
        { "the disk fills up at the second preset", { 0, 2 } },
    };
    for (const auto& [what, failure] : cases)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(presets.deleteRecursively() && presets.createDirectory());
        ovk::test::writeText(presets.getChildFile("Kick.vynp"), "an older Kick");
        ovk::test::writeText(presets.getChildFile("Keep.vynp"), "stays");

        ovk::ui::ExpansionOutcome outcome;
        recordedCalls([&] { outcome = ovk::ui::importExpansionFrom(bank); }, failure);

        // Both failures come before any rename. The outcome is notWritten, nothing is reported
        // written, every temporary is gone, and the older Kick is untouched.
        EXPECT_EQ(outcome.refusal, ovk::ui::ExpansionOutcome::Refusal::notWritten);
        EXPECT_TRUE(outcome.written.isEmpty());
        EXPECT_EQ(namesIn(presets), "Keep.vynp|Kick.vynp") << "no preset and no temporary file is added";
        EXPECT_EQ(presets.getChildFile("Kick.vynp").loadFileAsString(), "an older Kick");
    }

    // A single save whose sync fails leaves its target too.
    const auto target = presets.getChildFile("Kick.vynp");
    // written starts true, so the false checked below must come from the call itself.
    bool written = true;
    recordedCalls([&] { written = writeXmlFileReplacing(element, target); }, { EIO, 0 });
    EXPECT_FALSE(written);
    EXPECT_EQ(target.loadFileAsString(), "an older Kick");
    EXPECT_EQ(namesIn(presets), "Keep.vynp|Kick.vynp");
}
} // namespace
