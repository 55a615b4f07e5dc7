// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "support/TestDeliverable.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

namespace
{
using namespace ovk::ui;
using ovk::PluginIdentity;
namespace id = ovk::ParameterIds;

// The framework's XML text format: declaration, an empty line, CRLF line breaks, two spaces
// per level, and the parameters in the state tree's own order (sorted by id in a state that
// was never replaced).
const char* const goldenPreset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<OrvaneQuellorVynPreset name=\"Kick / Snare\" category=\"User\" type=\"\" version=\"0.9.0 Public-Preview\">\r\n"
    "  <PARAMETERS>\r\n"
    "    <PARAM id=\"autoGain\" value=\"1.0\"/>\r\n"
    "    <PARAM id=\"bias\" value=\"0.5000001192092896\"/>\r\n"
    "    <PARAM id=\"bypass\" value=\"0.0\"/>\r\n"
    "    <PARAM id=\"ceiling\" value=\"-6.0\"/>\r\n"
    "    <PARAM id=\"character\" value=\"0.25\"/>\r\n"
    "    <PARAM id=\"drive\" value=\"0.5\"/>\r\n"
    "    <PARAM id=\"dynamics\" value=\"0.7500000596046448\"/>\r\n"
    "    <PARAM id=\"input\" value=\"-6.0\"/>\r\n"
    "    <PARAM id=\"lowGuard\" value=\"2.0\"/>\r\n"
    "    <PARAM id=\"mix\" value=\"0.7500000596046448\"/>\r\n"
    "    <PARAM id=\"mode\" value=\"3.0\"/>\r\n"
    "    <PARAM id=\"output\" value=\"3.0\"/>\r\n"
    "    <PARAM id=\"oversampling\" value=\"2.0\"/>\r\n"
    "    <PARAM id=\"tone\" value=\"-0.5\"/>\r\n"
    "  </PARAMETERS>\r\n"
    "</OrvaneQuellorVynPreset>\r\n";

// Sets every parameter, saves through the header bar, compares the file with goldenPreset byte for
// byte, then checks that the save changed no value and left the history.
TEST(PresetFormat, AWrittenPresetMatchesTheGoldenFileByteForByteAndIsSelected)
{
    ovk::test::HeaderBarFixture f;
    // Indexed by id::all, the host order, not the golden file's alphabetical order: values[2] =
    // 0.5 is drive, matching drive="0.5" above.
    const float values[] = { 3, -6, 0.5f, 0.25f, -0.5f, -6, 0.75f, 3, 1, 0, 2, 0.5f, 0.75f, 2 };
    for (int i = 0; i < id::count; ++i)
        f.set(id::all[i], values[i]);
    // Taken after the sets, so the later comparison includes any rounding the parameters apply.
    const auto before = f.allValues();

    const auto file = getPresetFileForName("Kick / Snare");
    f.header->writePresetFile(file, "Kick / Snare", "User", "");

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // Together with the length check below, this pins every byte, each CRLF included.
    EXPECT_EQ(bytes.toString(), juce::String(goldenPreset));
    EXPECT_EQ(bytes.getSize(), std::strlen(goldenPreset));

    // Shown in the User Bank under its name, selected, and nothing loaded or changed.
    EXPECT_EQ(f.header->bankBox.getSelectedId(), 2);
    // The combo shows the preset's name as typed, slash included.
    EXPECT_EQ(f.header->presetBox.getText(), "Kick / Snare");
    EXPECT_EQ(f.header->userPresetFiles.size(), 1);
    // Saving only reads the values.
    EXPECT_EQ(f.allValues(), before);
    // The history from the sets above survives a save.
    EXPECT_TRUE(f.host.undoManager.canUndo());

    // The temporary file is gone: the folder holds the preset alone.
    EXPECT_EQ(f.presetsFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

// The root's attributes move to a new line once the line grows past a width; the two names differ
// just enough to fall on either side of it.
TEST(PresetFormat, LongAttributeListsWrapPastSixtyCharacters)
{
    const ovk::test::ScopedConfigHome home;
    // An empty state, so the child is written as "<PARAMETERS/>".
    const juce::ValueTree state { "PARAMETERS" };

    struct Case
    {
        const char* name;
        const char* firstLine;
        const char* secondLine; // empty: the root's attributes stay on one line
    };
    const Case cases[] = {
        { "Ten Chars!",
          "<OrvaneQuellorVynPreset name=\"Ten Chars!\" category=\"User\" type=\"thump / punch / ceiling\"",
          // 23 spaces of indentation, then the attribute with its leading space.
          "                        version=\"0.9.0 Public-Preview\">" },
        { "Five!",
          "<OrvaneQuellorVynPreset name=\"Five!\" category=\"User\" type=\"thump / punch / ceiling\" version=\"0.9.0 Public-Preview\">",
          "" },
    };

    for (const auto& c : cases)
    {
        const auto file = getPresetFileForName(c.name);
        // The long type value brings the root line near the wrap width.
        const auto xml = createPresetTree(state, c.name, "User", "thump / punch / ceiling").createXml();
        ASSERT_TRUE(writeXmlFileReplacing(*xml, file));

        juce::StringArray lines;
        // Splitting on "\n" keeps each "\r", so the expected lines add it; lines[0] is the
        // declaration, lines[1] the empty line and lines[2] the root.
        lines.addTokens(file.loadFileAsString(), "\n", {});
        ASSERT_GE(lines.size(), 4) << c.name;
        EXPECT_EQ(lines[2], juce::String(c.firstLine) + "\r") << c.name;
        if (*c.secondLine != 0)
            EXPECT_EQ(lines[3], juce::String(c.secondLine) + "\r") << c.name;
        else
            EXPECT_EQ(lines[3], "  <PARAMETERS/>\r") << c.name;
    }
}

// The root carries the preset tag, exactly four string attributes in this order with the version
// of the current deliverable, and a copy of the state as its only child.
TEST(PresetFormat, ThePresetTreeCarriesEachDeliverablesVersionAroundACopyOfTheState)
{
    juce::ValueTree state { "PARAMETERS" };
    state.appendChild(juce::ValueTree("PARAM", { { "id", "drive" }, { "value", 0.5 } }), nullptr);

    const std::pair<PluginIdentity::Deliverable, const char*> cases[] = {
        { PluginIdentity::Deliverable::clap, "1.0.0" },
        { PluginIdentity::Deliverable::vst3, "0.9.0 Public-Preview" },
    };
    for (const auto& [deliverable, version] : cases)
    {
        // ScopedDeliverable switches the deliverable for this iteration only.
        const ovk::test::ScopedDeliverable scoped(deliverable);
        const auto preset = createPresetTree(state, "N", "C", "");

        EXPECT_EQ(preset.getType().toString(), "OrvaneQuellorVynPreset");
        ASSERT_EQ(preset.getNumProperties(), 4);
        const char* names[] = { "name", "category", "type", "version" };
        const char* texts[] = { "N", "C", "", version };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(preset.getPropertyName(i).toString(), names[i]);
            EXPECT_EQ(preset.getProperty(names[i]).toString(), texts[i]);
            // An empty type must still be stored as a string.
            EXPECT_TRUE(preset.getProperty(names[i]).isString()) << names[i];
        }

        ASSERT_EQ(preset.getNumChildren(), 1);
        EXPECT_TRUE(preset.getChild(0).isEquivalentTo(state));
        // ValueTree's != compares identity, so this shows createPresetTree copied the state rather
        // than sharing it.
        EXPECT_NE(preset.getChild(0), state) << "a copy, not the state itself";
    }

    // The hosts still see the plain version.
    EXPECT_STREQ(PluginIdentity::vst3VersionString, "0.9.0");
    EXPECT_STREQ(PluginIdentity::clapVersionString, "1.0.0");
}

// The current and the older tag match in any case; a plural, a shortened tag or the state's tag
// match neither.
TEST(PresetFormat, RootTagsAreRecognisedIgnoringCase)
{
    struct Case
    {
        const char* tag;
        bool preset;
        bool bank;
    };
    const Case cases[] = {
        { "OrvaneQuellorVynPreset", true, false },  { "OrvaneClubQuellorPreset", true, false },
        { "orvanequellorvynpreset", true, false },  { "ORVANECLUBQUELLORPRESET", true, false },
        { "OrvaneQuellorVynBank", false, true },    { "OrvaneClubQuellorBank", false, true },
        { "orvaneQUELLORvynBANK", false, true },    { "PARAMETERS", false, false },
        { "OrvaneQuellorVynPresets", false, false }, { "OrvaneQuellorPreset", false, false },
    };
    for (const auto& c : cases)
    {
        const juce::ValueTree element { c.tag };
        EXPECT_EQ(isPresetRoot(element), c.preset) << c.tag;
        EXPECT_EQ(isBankRoot(element), c.bank) << c.tag;
    }
    // An invalid ValueTree is neither a preset nor a bank.
    EXPECT_FALSE(isPresetRoot(juce::ValueTree()));
    EXPECT_FALSE(isBankRoot(juce::ValueTree()));
}

// readAttribute falls back to its default only when the attribute is absent: a present but empty
// name stays empty.
TEST(PresetFormat, AnAttributeThatIsPresentWinsEvenWhenEmpty)
{
    juce::ValueTree element { "OrvaneQuellorVynPreset" };
    element.setProperty("name", "", nullptr);
    element.setProperty("type", "warm", nullptr);
    EXPECT_EQ(readAttribute(element, "name", "file name"), "");
    EXPECT_EQ(readAttribute(element, "type", ""), "warm");
    EXPECT_EQ(readAttribute(element, "category", "User"), "User");
}

// Characters XML 1.0 cannot carry, such as control characters other than tab, lone surrogates,
// U+FFFE, U+FFFF and values beyond U+10FFFF, are dropped on writing, so the file parses again and
// the rest of the text survives.
TEST(PresetFormat, NamesWithCharactersXmlCannotHoldAreWrittenWithoutThemAndLoadAgain)
{
    const ovk::test::ScopedConfigHome home;
    const auto folder = home.getFolder();
    // A name pasted into the save dialog, or a file's name, may hold any of these.
    // A file name that is no UTF-8 decodes to lone surrogates or values beyond U+10FFFF.
    const auto pasted = juce::String("Kick") + juce::String::charToString(0x01) + "\tBass"
                        + juce::String::charToString(0x1f) + juce::String::charToString(0xffff)
                        + juce::String::charToString(0xe9) + juce::String::charToString(0xd800)
                        + juce::String::charToString(0xdfff) + juce::String::charToString(0xfffd)
                        + juce::String::charToString(0x1f600) + juce::String::charToString(0x110000)
                        + juce::String::charToString(0x10ffff) + juce::String::charToString(0xfffe);
    const auto kept = juce::String("Kick\tBass") + juce::String::charToString(0xe9) + juce::String::charToString(0xfffd)
                      + juce::String::charToString(0x1f600) + juce::String::charToString(0x10ffff);

    const auto presetFile = folder.getChildFile("pasted.vynp");
    // The same text goes into all three attributes, so each is filtered.
    const auto preset = createPresetTree(juce::ValueTree("PARAMETERS"), pasted, pasted, pasted);
    ASSERT_TRUE(writeXmlFileReplacing(*preset.createXml(), presetFile));
    // Read back through the loader's reader, so the written file must pass its checks.
    const auto readPreset = PresetFileReader::read(presetFile, PresetFileReader::Kind::preset);
    ASSERT_TRUE(isPresetRoot(readPreset)) << presetFile.loadFileAsString();
    for (const auto* attribute : { "name", "category", "type" })
        EXPECT_EQ(readAttribute(readPreset, attribute, {}), kept) << attribute;

    const auto bankFile = folder.getChildFile("bank.vynb");
    // The bank name is filtered the same way; the one preset file becomes the bank's single child.
    ASSERT_TRUE(writeXmlFileReplacing(*createExpansionXml(pasted, { presetFile }), bankFile));
    const auto readBank = PresetFileReader::read(bankFile, PresetFileReader::Kind::bank);
    ASSERT_TRUE(isBankRoot(readBank)) << bankFile.loadFileAsString();
    EXPECT_EQ(readAttribute(readBank, "name", {}), kept);
    EXPECT_EQ(readBank.getNumChildren(), 1);
}

// A name taken from a file name whose bytes are no UTF-8 (here a lone surrogate's encoding).
TEST(PresetFormat, ANameFromAFileNameThatIsNoUtf8IsSavedListedLoadedExportedAndImported)
{
    ovk::test::HeaderBarFixture f;
    const juce::String name { juce::CharPointer_UTF8("\xed\xa0\x80Kick") };
    // The first character decodes as a lone surrogate, which XML cannot hold.
    ASSERT_EQ(name[0], 0xd800);

    f.set(id::drive, 0.9f);
    const auto file = getPresetFileForName(name);
    f.header->writePresetFile(file, name, name, "");
    ASSERT_TRUE(file.existsAsFile());
    // Listed as "Kick": the surrogate was dropped from the stored name.
    EXPECT_EQ(f.presetEntries(), "Kick");

    f.set(id::drive, 0.1f);
    // Loading must bring back the 0.9 that was saved.
    f.header->loadPresetFile(file);
    EXPECT_FLOAT_EQ(f.plain(id::drive), 0.9f);

    const auto bank = f.configHome.getFolder().getChildFile(name + ".vynb");
    // The export goes to a file whose own name still holds the odd name.
    ASSERT_TRUE(exportUserBankTo(bank).succeeded());
    // The preset is deleted so the import must write it anew; written lists the files the import
    // made.
    ASSERT_TRUE(file.deleteFile());
    const auto imported = importExpansionFrom(bank).written;
    ASSERT_EQ(imported.size(), 1);
    // The category, taken from the odd name, comes back without the surrogate.
    EXPECT_EQ(readAttribute(PresetFileReader::readDocumentElement(imported[0]), "category", {}), "Kick");
}

// On failure writeXmlFileReplacing returns false and leaves neither the target changed nor a
// temporary file behind.
TEST(PresetFileWriter, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    const ovk::test::ScopedConfigHome home;
    const auto folder = home.getFolder();
    const juce::XmlElement element("OrvaneQuellorVynPreset");

    // The target is a folder: the rename fails.
    const auto blocked = folder.getChildFile("blocked.vynp");
    ASSERT_TRUE(blocked.createDirectory());
    EXPECT_FALSE(writeXmlFileReplacing(element, blocked));
    // The folder in the target's place is left as it was.
    EXPECT_TRUE(blocked.isDirectory());

    // The folder is missing.
    EXPECT_FALSE(writeXmlFileReplacing(element, folder.getChildFile("missing/a.vynp")));
    // The default File has no path to write to.
    EXPECT_FALSE(writeXmlFileReplacing(element, juce::File()));

    // findFiles counts files only, so the blocking folder does not count; zero means no failed
    // write left a temporary file.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);

    // An existing file is replaced whole.
    const auto target = folder.getChildFile("a.vynp");
    ovk::test::writeText(target, juce::String::repeatedString("old ", 1000));
    // The 4000 bytes of old text are replaced whole, with no tail left over after the shorter new
    // content.
    ASSERT_TRUE(writeXmlFileReplacing(element, target));
    EXPECT_EQ(target.loadFileAsString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OrvaneQuellorVynPreset/>\r\n");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}
} // namespace
