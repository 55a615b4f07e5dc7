// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "engine/OutsideXml.h"
#include "engine/ParameterIds.h"
#include "support/TestDeliverable.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace
{
using Deliverable = ovk::PluginIdentity::Deliverable;
using Refusal = ovk::ui::ExpansionOutcome::Refusal;
using ovk::ui::maxPresetsPerExpansion;

// The declaration and empty line that every file written by the export or the import is expected
// to begin with; the expected texts below use CRLF line ends throughout, as this header does.
const juce::String xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// Each test starts with an empty Presets folder in a temporary configuration folder, in memory
// where the system offers it: some tests write tens of thousands of files.
class ExpansionFiles : public testing::Test
{
protected:
    // An ASSERT failing here ends SetUp at once and gtest then skips the test body. The Presets
    // and Banks folders come from configHome, so they are the folders the code under test reads
    // and writes while the fixture lives.
    void SetUp() override
    {
        ASSERT_TRUE(presets().createDirectory());
        ASSERT_TRUE(banks().createDirectory());
        ASSERT_TRUE(outside().createDirectory());
        // A name that escaped as a relative path would land here, where strayFiles sees it.
        ASSERT_TRUE(root.setAsCurrentWorkingDirectory());
    }

    // Puts back the working directory captured when the fixture was built, since SetUp moved it
    // into this test's folder.
    void TearDown() override { previousWorkingDirectory.setAsCurrentWorkingDirectory(); }

    // Both paths are asked of configHome on each call rather than stored, so they always match
    // what the code under test resolves.
    juce::File presets() const { return configHome.getPresetsPath(); }
    juce::File banks() const { return configHome.getBanksPath(); }
    // A folder of the test's own, for bank files and files that are not the user's.
    juce::File outside() const { return root.getChildFile("outside"); }

    // ASSERT_EQ inside a void helper returns only from the helper, not from the test, so a failed
    // write is reported but the caller goes on.
    static void writeText(const juce::File& file, const juce::String& text)
    {
        ovk::test::writeText(file, text);
        ASSERT_EQ(file.loadFileAsString(), text) << file.getFullPathName();
    }

    // Names of the files and folders directly in the Presets folder, sorted.
    juce::StringArray presetNames() const
    {
        // Not recursive: a sub-folder appears by its own name and its contents do not.
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(presets(), false, "*",
                                                               juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getFileName());
        // Case-sensitive, by character code: '.' sorts before '_' (what '/' becomes in an imported
        // name), which sorts before 'a' and '~', the order the expected lists below are written
        // in.
        names.sort(false);
        return names;
    }

    // Every file below the test's folder, relative to it, that lies neither in the Presets
    // folder itself nor in `outside`: what a write escaping the Presets folder would leave.
    juce::StringArray strayFiles() const
    {
        // Recursive and files only. Only the direct parent is compared with Presets, so a file in
        // a sub-folder of Presets counts as stray too.
        juce::StringArray stray;
        for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFiles))
        {
            const auto file = entry.getFile();
            if (file.getParentDirectory() != presets() && ! file.isAChildOf(outside()))
                stray.add(file.getRelativePathFrom(root));
        }
        return stray;
    }

    // An absolute path inside the test's folder: should such a name escape, it stays in sight.
    juce::String absoluteName(const juce::String& name) const { return root.getChildFile(name).getFullPathName(); }

    // Declared before root, since members are built in declaration order and root asks configHome
    // for its folder.
    ovk::test::ScopedConfigHome configHome { ovk::test::ScopedConfigHome::Storage::memory };
    const juce::File root = configHome.getFolder();
    // Captured when the fixture is built, before SetUp changes the working directory, so TearDown
    // can restore it.
    const juce::File previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
};

// A preset element as this system writes it, with one "PARAM" per given id.
juce::String presetElement(const juce::String& tag, const juce::String& attributes, const juce::String& params)
{
    // Attributes and children are pasted in as raw text, which lets tests put loose text, odd tags
    // or nothing between the PARAMETERS tags. For example presetElement("P", "name=\"K\"", {})
    // gives <P name="K"><PARAMETERS></PARAMETERS></P>.
    return "<" + tag + " " + attributes + "><PARAMETERS>" + params + "</PARAMETERS></" + tag + ">";
}

juce::String bankText(const juce::String& rootTag, const juce::String& children)
{
    // The root always carries name "B" and version "1.0.0" after a declaration with a plain line
    // feed; the children are pasted in as given, so a case can pass any text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " name=\"B\" version=\"1.0.0\">" + children
         + "</" + rootTag + ">\n";
}

// A preset file's text as the save writes it, with all fourteen parameters.
juce::String ordinaryPresetText(const juce::String& name)
{
    // Built with the framework's XmlElement and toString, so the text has the declaration and
    // layout a save produces.
    juce::XmlElement preset("OrvaneQuellorVynPreset");
    preset.setAttribute("name", name);
    preset.setAttribute("category", "User");
    preset.setAttribute("type", "");
    preset.setAttribute("version", "1.0.0");
    auto* parameters = preset.createNewChildElement("PARAMETERS");
    for (const auto* id : ovk::ParameterIds::all)
    {
        auto* parameter = parameters->createNewChildElement("PARAM");
        parameter->setAttribute("id", id);
        parameter->setAttribute("value", 0.123456789);
    }
    return preset.toString();
}

// Ordinary presets "User 00000", "User 00001" and so on, each in a file of its name. Tens of
// thousands of them: one text around the name, written by the standard library.
void writeOrdinaryPresets(const juce::File& folder, int count)
{
    // Made once with "@" as the name and cut at the first "@", which works because the name
    // attribute is the first place that character appears; each preset then costs only three
    // string writes.
    const auto text = ordinaryPresetText("@");
    const auto beforeName = text.upToFirstOccurrenceOf("@", false, false).toStdString();
    const auto afterName = text.fromFirstOccurrenceOf("@", false, false).toStdString();
    // Paths are joined with '/' by hand, since the standard library stream is given a plain
    // string.
    const auto folderPath = folder.getFullPathName().toStdString() + "/";
    for (int i = 0; i < count; ++i)
    {
        // Padded to five digits, so 7 gives "User 00007" and the names sort in numeric order up to
        // 99999.
        const auto name = ("User " + juce::String(i).paddedLeft('0', 5)).toStdString();
        // Each temporary stream is flushed and closed at the end of its statement, so only one
        // file is open at a time.
        std::ofstream(folderPath + name + ".vynp", std::ios::binary) << beforeName << name << afterName;
    }
}

// A bank of presets "P00000", "P00001" and so on, each with one parameter, under the root
// tag; cut short before the root's end tag unless complete.
juce::String numberedPresetsBank(const char* rootTag, int count, bool complete = true)
{
    // No XML declaration and no version on the root. With count 2 and complete, the text is <Root
    // name="Big"> followed by the P00000 and P00001 elements and </Root>; when not complete it
    // stops right after the last preset.
    juce::MemoryOutputStream text;
    text << "<" << rootTag << " name=\"Big\">";
    for (int i = 0; i < count; ++i)
        text << "<OrvaneQuellorVynPreset name=\"P" << juce::String(i).paddedLeft('0', 5)
             << "\"><PARAMETERS><PARAM id=\"drive\" value=\"1\"/></PARAMETERS></OrvaneQuellorVynPreset>";
    if (complete)
        text << "</" << rootTag << ">";
    return text.toUTF8();
}

// With an empty Presets folder the root has no children, so it is written as a self-closing
// element; its version follows the deliverable set for each case, while the name comes from the
// target file.
TEST_F(ExpansionFiles, AnEmptyUserBankExportsAsAnEmptyElementWithNameAndVersion)
{
    const std::pair<Deliverable, const char*> cases[] = { { Deliverable::clap, "1.0.0" },
                                                          { Deliverable::vst3, "0.9.0 Public-Preview" } };
    for (const auto& [deliverable, version] : cases)
    {
        // Lives until the end of this iteration, so each export sees only its own deliverable; the
        // same target is overwritten by the second case.
        const ovk::test::ScopedDeliverable scoped { deliverable };
        const auto target = banks().getChildFile("User Expansion.vynb");
        ASSERT_TRUE(ovk::ui::exportUserBankTo(target).succeeded());
        EXPECT_EQ(target.loadFileAsString(),
                  xmlHeader + "<OrvaneQuellorVynBank name=\"User Expansion\" version=\"" + version + "\"/>\r\n");
    }
}

TEST_F(ExpansionFiles, ExportKeepsEachPresetsTagAttributeOrderAndChildrenAndSkipsOtherFiles)
{
    // One preset file has a declaration and the next has none; both are carried, so the
    // declaration is not required.
    writeText(presets().getChildFile("A.vynp"),
              xmlHeader
                  + presetElement("OrvaneQuellorVynPreset",
                                  "name=\"Kick\" category=\"Drum Bus\" type=\"thump\" version=\"1.0.0\"",
                                  "<PARAM id=\"drive\" value=\"12.0\"/>text between<PARAM id=\"mix\" value=\"0.5\"/>"));
    writeText(presets().getChildFile("b.vynp"),
              presetElement("OrvaneClubQuellorPreset", "version=\"0.8\" name=\"Old\" category=\"Bass\"",
                            "<PARAM id=\"mode\" value=\"3\"/>"));
    // The next four are skipped by the export: text that is no XML, a file whose root is a bank, a
    // preset element in a file without the .vynp extension, and a .vynp file in a sub-folder.
    writeText(presets().getChildFile("c not xml.vynp"), "plain text");
    writeText(presets().getChildFile("d bank.vynp"), bankText("OrvaneQuellorVynBank", {}));
    writeText(presets().getChildFile("e.txt"), presetElement("OrvaneQuellorVynPreset", "name=\"Txt\"", {}));
    ASSERT_TRUE(presets().getChildFile("sub").createDirectory());
    writeText(presets().getChildFile("sub/f.vynp"), presetElement("OrvaneQuellorVynPreset", "name=\"Deep\"", {}));

    // The bank root takes the version of this deliverable, while each carried preset keeps its own
    // version attribute, such as "0.8".
    const ovk::test::ScopedDeliverable scoped { Deliverable::clap };
    const auto target = banks().getChildFile("Mixed.vynb");
    ASSERT_TRUE(ovk::ui::exportUserBankTo(target).succeeded());

    // The loose "text between" is gone, the older root tag and its attribute order (version, name,
    // category) are kept, and each element is indented by two spaces per level.
    EXPECT_EQ(target.loadFileAsString(),
              xmlHeader
                  + "<OrvaneQuellorVynBank name=\"Mixed\" version=\"1.0.0\">\r\n"
                    "  <OrvaneQuellorVynPreset name=\"Kick\" category=\"Drum Bus\" type=\"thump\" version=\"1.0.0\">\r\n"
                    "    <PARAMETERS>\r\n"
                    "      <PARAM id=\"drive\" value=\"12.0\"/>\r\n"
                    "      <PARAM id=\"mix\" value=\"0.5\"/>\r\n"
                    "    </PARAMETERS>\r\n"
                    "  </OrvaneQuellorVynPreset>\r\n"
                    "  <OrvaneClubQuellorPreset version=\"0.8\" name=\"Old\" category=\"Bass\">\r\n"
                    "    <PARAMETERS>\r\n"
                    "      <PARAM id=\"mode\" value=\"3\"/>\r\n"
                    "    </PARAMETERS>\r\n"
                    "  </OrvaneClubQuellorPreset>\r\n"
                    "</OrvaneQuellorVynBank>\r\n");
}

// The cases trace the naming rule: a different extension is replaced ("Club.xml" becomes
// "Club.vynb"), the expansion extension in other letter case is kept ("Club.VYNB"), and in "Club
// 2.1" the ".1" counts as an extension, giving "Club 2.vynb". A name that is only ".vynb" is kept
// whole as both file name and name attribute.
TEST_F(ExpansionFiles, TheChosenNameGetsTheExpansionExtensionInTheChosenFolder)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* nameAttribute;
    };
    const Case cases[] = {
        { "Name", "Name.vynb", "Name" },
        { "Club.xml", "Club.vynb", "Club" },
        { "Club.VYNB", "Club.VYNB", "Club" },
        { "Club 2.1", "Club 2.vynb", "Club 2" },
        { "User Expansion.vynb", "User Expansion.vynb", "User Expansion" },
        { "~Club", "~Club.vynb", "~Club" },
        { ".vynb", ".vynb", ".vynb" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        // Joined as text: the framework's getChildFile would take "~Club" for a home folder.
        const auto target = ovk::ui::getExpansionFileForChoice(
            juce::File(outside().getFullPathName() + "/" + c.chosen));
        // The chosen folder is kept; only the file name changes.
        EXPECT_EQ(target.getParentDirectory(), outside());
        EXPECT_EQ(target.getFileName(), c.written);

        ASSERT_TRUE(ovk::ui::exportUserBankTo(target).succeeded());
        const auto xml = juce::parseXML(target);
        ASSERT_NE(xml, nullptr);
        // The "(missing)" default makes an absent name attribute show as a mismatch rather than an
        // empty string.
        EXPECT_EQ(xml->getStringAttribute("name", "(missing)"), c.nameAttribute);
    }
    // An empty choice gives an empty file, not a file in some folder.
    EXPECT_EQ(ovk::ui::getExpansionFileForChoice({}), juce::File());
}

// A preset is present so each failure comes from writing, not from an empty user bank. The targets
// fail in three ways: the parent is a file, the parent does not exist, and the target itself is a
// folder.
TEST_F(ExpansionFiles, AFailedExportReportsItAndLeavesNothingBehind)
{
    writeText(presets().getChildFile("Kick.vynp"), presetElement("OrvaneQuellorVynPreset", "name=\"Kick\"", {}));
    writeText(outside().getChildFile("a file"), "not a folder");
    ASSERT_TRUE(outside().getChildFile("Folder.vynb").createDirectory());
    writeText(outside().getChildFile("Folder.vynb/inside"), "a folder's file");

    const char* targets[] = { "a file/Club.vynb", "missing folder/Club.vynb", "Folder.vynb" };
    for (const auto* name : targets)
    {
        SCOPED_TRACE(name);
        // After each failure outside() must hold exactly what it held before: no partial or
        // temporary file, and the folder and file in the way untouched.
        EXPECT_EQ(ovk::ui::exportUserBankTo(outside().getChildFile(name)).refusal, Refusal::notWritten);

        juce::StringArray left;
        for (const auto& entry : juce::RangedDirectoryIterator(outside(), true, "*",
                                                               juce::File::findFilesAndDirectories))
            left.add(entry.getFile().getRelativePathFrom(outside()));
        // Ignoring case, "a file" sorts before "Folder.vynb", and a folder sorts before its own
        // contents because its path is their prefix.
        left.sort(true);
        EXPECT_EQ(left.joinIntoString("|"), "a file|Folder.vynb|Folder.vynb/inside");
        EXPECT_EQ(outside().getChildFile("a file").loadFileAsString(), "not a folder");
    }
}

// File names derive from the name attribute: each '/' becomes '_' and the part from the last dot
// on is dropped. So "../../escape" becomes ".._.._escape", cut to ".._." and written as
// ".._..vynp"; ".." becomes "." and then "..vynp"; "Bass 1.2" becomes "Bass 1.vynp". A missing
// name gives "Imported Preset" and an empty one "Untitled". Only preset tags directly under a bank
// root count, matched ignoring case; other children are skipped, and a file that is no bank, no
// XML, has an external DOCTYPE or nests 100000 levels deep writes nothing.
TEST_F(ExpansionFiles, ImportWritesEachPresetElementUnderItsNameInsidePresets)
{
    const auto preset = [](const juce::String& attributes)
    { return presetElement("OrvaneQuellorVynPreset", attributes, "<PARAM id=\"drive\" value=\"1\"/>"); };

    struct Case
    {
        const char* what;
        juce::String bank;
        juce::String files;
    };
    const Case cases[] = {
        { "current root", bankText("OrvaneQuellorVynBank", preset("name=\"Kick\"") + preset("name=\"Snare\"")),
          "Kick.vynp|Snare.vynp" },
        { "older root and preset tag",
          bankText("OrvaneClubQuellorBank", presetElement("OrvaneClubQuellorPreset", "name=\"Old\"", {})),
          "Old.vynp" },
        { "roots in other letter case",
          bankText("orvanequellorvynBANK", presetElement("ORVANEQUELLORVYNPRESET", "name=\"Loud\"", {})),
          "Loud.vynp" },
        { "no name, then an empty one", bankText("OrvaneQuellorVynBank", preset("category=\"A\"") + preset("name=\"\"")),
          "Imported Preset.vynp|Untitled.vynp" },
        { "a name with a dot", bankText("OrvaneQuellorVynBank", preset("name=\"Bass 1.2\"")), "Bass 1.vynp" },
        { "children that are no presets",
          bankText("OrvaneQuellorVynBank",
                   "loose text<PARAMETERS name=\"P\"/><OrvaneQuellorVynBank name=\"Inner\"/><Foo name=\"F\"/>"
                       + preset("name=\"Only\"")),
          "Only.vynp" },
        { "hostile names",
          bankText("OrvaneQuellorVynBank",
                   preset("name=\"~x\"") + preset("name=\"..\"") + preset("name=\"a/b\"")
                       + preset("name=\"../../escape\"") + preset("name=\"" + absoluteName("abs") + "\"")),
          ".._..vynp|..vynp|" + absoluteName("abs").replaceCharacter('/', '_') + ".vynp|a_b.vynp|~x.vynp" },
        { "a preset file, not a bank", preset("name=\"Single\""), "" },
        { "not XML", "<OrvaneQuellorVynBank><OrvaneQuellorVynPreset name=\"Cut\"", "" },
        { "an external DOCTYPE",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE OrvaneQuellorVynBank SYSTEM \"/dev/zero\">\n"
              + bankText("OrvaneQuellorVynBank", preset("name=\"Doc\"")).fromFirstOccurrenceOf("\n", false, false),
          "" },
        { "deep nesting",
          bankText("OrvaneQuellorVynBank",
                   preset("name=\"Deep\"").replace("<PARAMETERS>",
                                                   juce::String::repeatedString("<a>", 100000)
                                                       + juce::String::repeatedString("</a>", 100000)
                                                       + "<PARAMETERS>")),
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty Presets folder, so presetNames shows only what this case
        // wrote; && stops before creating if the delete fails.
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        // The bank lies in outside(), which strayFiles ignores, so the bank itself never counts as
        // a stray file.
        const auto bank = outside().getChildFile("bank.vynb");
        writeText(bank, c.bank);

        const auto written = ovk::ui::importExpansionFrom(bank).written;

        EXPECT_EQ(presetNames().joinIntoString("|"), c.files);
        // Every reported file must lie directly in Presets, not merely somewhere below it.
        for (const auto& file : written)
            EXPECT_EQ(file.getParentDirectory(), presets()) << file.getFullPathName();
        // With the working directory at root, a name that escaped as a relative or absolute path
        // would leave a file here.
        EXPECT_EQ(strayFiles().joinIntoString("|"), "");
    }
}

// An existing file of the same name is replaced, and other files stay. The two nameless presets
// both map to "Imported Preset.vynp", so the second replaces the first and only "second" remains.
// The loose "text" inside PARAMETERS is dropped and the element is written again with the header
// and two-space indentation.
TEST_F(ExpansionFiles, ImportedFilesHoldTheElementAsItStoodAndReplaceFilesOfTheSameName)
{
    writeText(presets().getChildFile("Kick.vynp"), "an older Kick");
    writeText(presets().getChildFile("Other.vynp"), "stays");
    const auto bank = outside().getChildFile("bank.vynb");
    writeText(bank, bankText("OrvaneQuellorVynBank",
                             "<OrvaneClubQuellorPreset version=\"0.8\" name=\"Kick\"><PARAMETERS>text"
                             "<PARAM id=\"drive\" value=\"2\"/></PARAMETERS></OrvaneClubQuellorPreset>"
                             "<OrvaneQuellorVynPreset category=\"first\"/>"
                             "<OrvaneQuellorVynPreset category=\"second\"/>"));

    ovk::ui::importExpansionFrom(bank);

    EXPECT_EQ(presets().getChildFile("Kick.vynp").loadFileAsString(),
              xmlHeader
                  + "<OrvaneClubQuellorPreset version=\"0.8\" name=\"Kick\">\r\n"
                    "  <PARAMETERS>\r\n"
                    "    <PARAM id=\"drive\" value=\"2\"/>\r\n"
                    "  </PARAMETERS>\r\n"
                    "</OrvaneClubQuellorPreset>\r\n");
    EXPECT_EQ(presets().getChildFile("Imported Preset.vynp").loadFileAsString(),
              xmlHeader + "<OrvaneQuellorVynPreset category=\"second\"/>\r\n");
    EXPECT_EQ(presets().getChildFile("Other.vynp").loadFileAsString(), "stays");
    EXPECT_EQ(presetNames().joinIntoString("|"), "Imported Preset.vynp|Kick.vynp|Other.vynp");
}

TEST_F(ExpansionFiles, ABankLargerThanAPresetImportsWhileOneBeyondTheBankLimitDoesNot)
{
    const auto bank = outside().getChildFile("big.vynb");
    const auto preset = presetElement("OrvaneQuellorVynPreset", "name=\"Big\"", {});
    // 2 << 20 is 2,097,152 bytes (2 MiB) and 17 << 20 is 17,825,792 bytes (17 MiB) of padding; the
    // first must import and the second must write nothing, so the bank limit has to lie between
    // them.
    const std::pair<int, const char*> cases[] = { { 2 << 20, "Big.vynp" }, { 17 << 20, "" } };

    for (const auto& [padding, files] : cases)
    {
        // Traces the padding as a number, which tells the two rounds apart.
        SCOPED_TRACE(padding);
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        // Padded with text between the tags: a tag as long would be refused for its own length.
        writeText(bank, "<OrvaneQuellorVynBank>" + juce::String::repeatedString("x", padding) + preset
                            + "</OrvaneQuellorVynBank>");
        ovk::ui::importExpansionFrom(bank);
        EXPECT_EQ(presetNames().joinIntoString("|"), files);
    }
}

TEST_F(ExpansionFiles, MissingOrEmptyChoicesImportNothing)
{
    // An empty file, a file that does not exist and a folder are each refused as no bank, with
    // nothing written.
    for (const auto& file : { juce::File(), outside().getChildFile("missing.vynb"), outside() })
    {
        const auto outcome = ovk::ui::importExpansionFrom(file);
        EXPECT_EQ(outcome.refusal, Refusal::notABank) << file.getFullPathName();
        EXPECT_TRUE(outcome.written.isEmpty()) << file.getFullPathName();
        EXPECT_TRUE(presetNames().isEmpty());
    }
}

// Presets are saved with XmlElement::writeTo under a preview version, exported under one
// deliverable, deleted, and imported under the other; every file must come back byte for byte.
// "Kick / Snare" lives in "Kick _ Snare.vynp", the very name the import derives from it, so the
// comparison by file name holds.
TEST_F(ExpansionFiles, AnExpansionOfEitherDeliverableRestoresTheUserBankInTheOther)
{
    const std::pair<Deliverable, Deliverable> directions[] = { { Deliverable::vst3, Deliverable::clap },
                                                               { Deliverable::clap, Deliverable::vst3 } };
    for (const auto& [exporter, importer] : directions)
    {
        SCOPED_TRACE(exporter == Deliverable::vst3 ? "from VST3 to CLAP" : "from CLAP to VST3");
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());

        // Files as the save writes them: named by their name, in the framework's text format.
        const std::pair<const char*, const char*> presetsToKeep[] = { { "Kick _ Snare.vynp", "Kick / Snare" },
                                                                      { "Old.vynp", "Old" },
                                                                      { "Wide.vynp", "Wide" } };
        std::map<juce::String, juce::String> before;
        for (const auto& [file, name] : presetsToKeep)
        {
            // "Old.vynp" gets the older root tag, so the round trip covers both tags.
            juce::XmlElement preset { juce::String(file) == "Old.vynp" ? "OrvaneClubQuellorPreset"
                                                                       : "OrvaneQuellorVynPreset" };
            preset.setAttribute("name", name);
            preset.setAttribute("category", "User");
            preset.setAttribute("type", "");
            preset.setAttribute("version", "0.9.0 Public-Preview");
            auto* params = preset.createNewChildElement("PARAMETERS");
            auto* param = params->createNewChildElement("PARAM");
            param->setAttribute("id", "drive");
            param->setAttribute("value", 7.5);
            ASSERT_TRUE(preset.writeTo(presets().getChildFile(file)));
            // Recorded after writing, so the comparison is against the exact bytes on disk.
            before[file] = presets().getChildFile(file).loadFileAsString();
        }

        const auto bank = banks().getChildFile("User Expansion.vynb");
        {
            const ovk::test::ScopedDeliverable scoped { exporter };
            ASSERT_TRUE(ovk::ui::exportUserBankTo(bank).succeeded());
        }
        // Only once all three files are gone can the import be shown to recreate them.
        ovk::ui::deleteUserBankFiles();
        ASSERT_TRUE(presetNames().isEmpty());
        {
            const ovk::test::ScopedDeliverable scoped { importer };
            EXPECT_EQ(ovk::ui::importExpansionFrom(bank).written.size(), 3);
        }

        std::map<juce::String, juce::String> after;
        for (const auto& name : presetNames())
            after[name] = presets().getChildFile(name).loadFileAsString();
        // Comparing the maps checks file names and file texts together.
        EXPECT_EQ(after, before);
    }
}

// The three .vynp files directly in Presets, including one whose name starts with a dot and one
// with a capital letter, must go. Other extensions, a file in a sub-folder and a folder named like
// a preset stay. Whether link.vynp itself goes is not checked; only that its target keeps its
// text.
TEST_F(ExpansionFiles, DeleteRemovesOnlyTheTopLevelPresetFiles)
{
    const auto target = outside().getChildFile("linked.vynp");
    writeText(target, "the link's target");
    for (const auto* name : { "a.vynp", "B.vynp", ".hidden.vynp", "note.txt", "a.vynp.bak" })
        writeText(presets().getChildFile(name), name);
    ASSERT_TRUE(presets().getChildFile("sub").createDirectory());
    writeText(presets().getChildFile("sub/c.vynp"), "in a sub-folder");
    ASSERT_TRUE(presets().getChildFile("folder.vynp").createDirectory());
    // The link is made at Presets/link.vynp pointing to the file in outside(); true replaces
    // anything already of that name.
    ASSERT_TRUE(target.createSymbolicLink(presets().getChildFile("link.vynp"), true));

    ovk::ui::deleteUserBankFiles();

    const auto left = presetNames();
    for (const auto* gone : { "a.vynp", "B.vynp", ".hidden.vynp" })
        EXPECT_FALSE(left.contains(gone)) << gone;
    for (const auto* kept : { "note.txt", "a.vynp.bak", "sub", "folder.vynp" })
        EXPECT_TRUE(left.contains(kept)) << kept;
    EXPECT_EQ(presets().getChildFile("sub/c.vynp").loadFileAsString(), "in a sub-folder");
    EXPECT_EQ(target.loadFileAsString(), "the link's target");
}

// Damaged and hostile bank files, made from one good bank by a seeded random choice of
// flipped bytes, cuts and repeated tags: none may crash the import or write outside Presets.
TEST_F(ExpansionFiles, DamagedBanksNeverCrashTheImportNorWriteOutsidePresets)
{
    // The undamaged bank already holds names with "../", "~" and an absolute path, so even rounds
    // whose edits miss them test escapes.
    const auto good = bankText(
        "OrvaneQuellorVynBank",
        presetElement("OrvaneQuellorVynPreset", "name=\"Kick\" category=\"Drum Bus\" type=\"\" version=\"1.0.0\"",
                      "<PARAM id=\"drive\" value=\"12\"/><PARAM id=\"mix\" value=\"0.5\"/>")
            + presetElement("OrvaneClubQuellorPreset", "name=\"../up\"", "<PARAM id=\"mode\" value=\"2\"/>")
            + presetElement("OrvaneQuellorVynPreset", "name=\"~home\"", {})
            + presetElement("OrvaneQuellorVynPreset", "name=\"" + absoluteName("abs") + "\"", {}));
    // Fragments that start a preset, break a name or tag, or declare and use an entity naming a
    // file inside the test's folder.
    const juce::String fragments[] = { "<OrvaneQuellorVynPreset name=\"", "/", "..", "~", "\"", "<", ">", "&",
                                       "<!ENTITY e SYSTEM \"" + absoluteName("entity") + "\">", "&e;", "\\" };

    const auto bank = outside().getChildFile("damaged.vynb");
    // A fixed seed makes the 400 rounds the same on every run, so a failing round number points at
    // one exact text.
    juce::Random random { 20261214 };

    for (int round = 0; round < 400; ++round)
    {
        auto text = good;
        // One to four edits per round: nextInt(4) gives 0 to 3.
        const int edits = 1 + random.nextInt(4);
        for (int e = 0; e < edits; ++e)
        {
            // The position is counted in characters, while a flipped byte below is chosen by byte
            // index.
            const int at = random.nextInt(text.length());
            switch (random.nextInt(4))
            {
                case 0: // a flipped byte
                {
                    const auto size = text.getNumBytesAsUTF8();
                    auto bytes = juce::MemoryBlock(text.toRawUTF8(), size + 1); // with the terminating zero
                    // 1 << nextInt(8) picks one of the eight bits: flipping bit 5 turns 'K' (0x4B)
                    // into 'k' (0x6B).
                    bytes[(size_t) random.nextInt((int) size)] ^= (char) (1 << random.nextInt(8));
                    // The flip may leave bytes that are no UTF-8, which String::fromUTF8 takes
                    // for a mistake of its caller: decoded leniently as it would decode them.
                    const auto* start = static_cast<const char*>(bytes.getData());
                    text = juce::String(juce::CharPointer_UTF8(start), juce::CharPointer_UTF8(start + size));
                    break;
                }
                case 1: // cut short
                    text = text.substring(0, at);
                    break;
                case 2: // a stretch repeated
                    // Repeats up to 79 characters starting at the position; substring stops at the
                    // end of the text, and a length of zero changes nothing. With "abcdef",
                    // position 2 and length 3 the result is "abcdecdef".
                    text = text.substring(0, at) + text.substring(at, at + random.nextInt(80)) + text.substring(at);
                    break;
                default: // a hostile fragment inserted
                    text = text.substring(0, at) + fragments[random.nextInt((int) std::size(fragments))]
                         + text.substring(at);
                    break;
            }
            // A cut at position 0 can leave no text, and nextInt needs a positive range for the
            // next position.
            if (text.isEmpty())
                break;
        }

        // Written as UTF-8 without a byte order mark; the null line ending leaves the text's own
        // line ends as they are.
        ASSERT_TRUE(bank.replaceWithText(text, false, false, nullptr));
        // ASSERT stops at the first file outside Presets and reports its round.
        for (const auto& file : ovk::ui::importExpansionFrom(bank).written)
            ASSERT_EQ(file.getParentDirectory(), presets()) << "round " << round << ": " << file.getFullPathName();
        // Presets is not cleared between rounds, so files accumulate; any stray file fails the
        // round that left it, and the text of that round is printed.
        ASSERT_EQ(strayFiles().joinIntoString("|"), "") << "round " << round << ":\n" << text;
    }

    // Guards the test's own damage rate: if no round imported anything, only the refusal paths
    // would have run.
    EXPECT_FALSE(presetNames().isEmpty()) << "no damaged bank imported anything: the damage is too heavy";
}

// Each case begins with an older P00000 and an unrelated Keep. A bank of exactly
// maxPresetsPerExpansion presets imports, one more is refused whole, and the same excess under a
// root that is no bank's, or in a bank cut short, is refused as no bank.
TEST_F(ExpansionFiles, ABankOfAsManyPresetsAsOneCarriesImportsWhileOneMoreWritesNothing)
{
    struct Case
    {
        const char* what;
        juce::String bank;
        Refusal refusal;
    };
    const Case cases[] = {
        { "as many as one carries", numberedPresetsBank("OrvaneQuellorVynBank", maxPresetsPerExpansion), Refusal::none },
        { "one more", numberedPresetsBank("OrvaneQuellorVynBank", maxPresetsPerExpansion + 1), Refusal::tooManyPresets },
        // The count is told only of a file that reads as a bank otherwise.
        { "one more, under a root that is no bank's",
          numberedPresetsBank("OrvaneQuellorVynPresets", maxPresetsPerExpansion + 1), Refusal::notABank },
        { "one more, cut short", numberedPresetsBank("OrvaneQuellorVynBank", maxPresetsPerExpansion + 1, false),
          Refusal::notABank },
    };

    const auto bank = outside().getChildFile("big.vynb");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        writeText(presets().getChildFile("P00000.vynp"), "an older P00000");
        writeText(presets().getChildFile("Keep.vynp"), "stays");
        writeText(bank, c.bank);

        const auto outcome = ovk::ui::importExpansionFrom(bank);

        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_EQ(presets().getChildFile("Keep.vynp").loadFileAsString(), "stays");
        // Refusals are all or nothing: no file written and the older P00000 untouched.
        if (c.refusal == Refusal::none)
        {
            EXPECT_EQ(outcome.written.size(), maxPresetsPerExpansion);
            // With a limit of N, the import writes P00000 to P(N-1); P00000 replaces the older
            // file rather than adding one, so with Keep there are N + 1 entries.
            EXPECT_EQ(presets().getNumberOfChildFiles(juce::File::findFilesAndDirectories), maxPresetsPerExpansion + 1);
            EXPECT_TRUE(presets().getChildFile("P00000.vynp").loadFileAsString().contains("name=\"P00000\""));
            EXPECT_TRUE(presets().getChildFile("P09999.vynp").existsAsFile());
        }
        else
        {
            EXPECT_TRUE(outcome.written.isEmpty());
            EXPECT_EQ(presetNames().joinIntoString("|"), "Keep.vynp|P00000.vynp");
            EXPECT_EQ(presets().getChildFile("P00000.vynp").loadFileAsString(), "an older P00000");
        }
    }
}

TEST_F(ExpansionFiles, APresetWhoseOwnFileThePresetReaderWouldRefuseIsLeftOut)
{
    // The limits that a preset file read on its own is held to.
    const auto& presetLimits = ovk::OutsideXml::presetFile;
    // Each value is half of maxMarkupBytes, so each PARAM tag stays below the per-tag limit.
    const auto bigValue = juce::String::repeatedString("x", (int) (presetLimits.maxMarkupBytes / 2));
    struct Case
    {
        const char* what;
        juce::String preset;
        Refusal refusal;
    };
    // In the first two cases only the oversized preset is left out, so Kick and Snare around it
    // still import; the third refuses the whole bank.
    const Case cases[] = {
        // No one tag beyond what the parser holds at once, but more than a preset file in all.
        { "more bytes than a preset file may have",
          "<OrvaneQuellorVynPreset name=\"Big\"><PARAMETERS>"
              + juce::String::repeatedString("<PARAM id=\"drive\" value=\"" + bigValue + "\"/>",
                                             (int) presetLimits.maxBytes / bigValue.length() + 1)
              + "</PARAMETERS></OrvaneQuellorVynPreset>",
          Refusal::none },
        // Small in the bank, but every quote is written as "&quot;". (The name, category and
        // type would be shortened; the version is written as it stood.)
        { "more bytes than a preset file may have once written",
          "<OrvaneQuellorVynPreset name=\"Quoted\" version='"
              + juce::String::repeatedString("\"", (int) presetLimits.maxBytes / 5) + "'/>",
          Refusal::none },
        // The reader holds one child of a bank at a time, and no more of it than of a preset
        // file: such a bank is refused whole.
        { "more elements than a preset file may have",
          "<OrvaneQuellorVynPreset name=\"Many\"><PARAMETERS>"
              + juce::String::repeatedString("<PARAM/>", (int) presetLimits.maxElements) + "</PARAMETERS></OrvaneQuellorVynPreset>",
          Refusal::notABank },
    };

    const auto bank = outside().getChildFile("bank.vynb");
    const auto preset = [](const char* name)
    { return presetElement("OrvaneQuellorVynPreset", "name=\"" + juce::String(name) + "\"", "<PARAM id=\"drive\" value=\"1\"/>"); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        writeText(bank, bankText("OrvaneQuellorVynBank", preset("Kick") + c.preset + preset("Snare")));

        const auto outcome = ovk::ui::importExpansionFrom(bank);

        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_EQ(presetNames().joinIntoString("|"), c.refusal == Refusal::none ? "Kick.vynp|Snare.vynp" : "");
        // Each file written must read back through the preset reader as a preset root, so the
        // import writes nothing the reader would then reject.
        for (const auto& file : outcome.written)
            EXPECT_TRUE(ovk::ui::isPresetRoot(ovk::ui::PresetFileReader::read(file, ovk::ui::PresetFileReader::Kind::preset)))
                << file.getFileName();
    }
}

TEST_F(ExpansionFiles, AnExportTheImportWouldRefuseWritesNoFileAndSaysWhy)
{
    using ovk::OutsideXml;
    const auto write = [this](const juce::String& fileName, const juce::String& text)
    { ovk::test::writeText(presets().getChildFile(fileName), text); };
    const auto repeated = [](const char* text, size_t times) { return juce::String::repeatedString(text, (int) times); };

    // A preset as deeply nested as a preset file may be, which takes one level more inside a
    // bank.
    const auto levelsInside = OutsideXml::presetFile.maxDepth - 1;
    // Presets of a few hundred kilobytes, more than a bank may hold together.
    const auto largePresetBytes = OutsideXml::presetFile.maxBytes / 8;
    // One more preset than fit in bankFile.maxBytes by the type attribute alone, so together they
    // pass the bank's limit.
    const auto largePresets = static_cast<int>(OutsideXml::bankFile.maxBytes / largePresetBytes) + 1;
    // Presets of as many elements as a preset file may have, more than a bank may hold together.
    const auto elementsPerPreset = OutsideXml::presetFile.maxElements;
    // Each preset below has elementsPerPreset - 2 PARAMs, plus PARAMETERS and its root, making
    // exactly presetFile.maxElements; one more preset than bankFile.maxElements divides by passes
    // the bank's limit.
    const auto manyElementPresets = static_cast<int>(OutsideXml::bankFile.maxElements / elementsPerPreset) + 1;

    struct Case
    {
        const char* what;
        std::function<void()> fillUserBank;
        Refusal refusal;
        juce::String presetName;
    };
    const Case cases[] = {
        { "23,000 ordinary presets", [&] { writeOrdinaryPresets(presets(), 23000); }, Refusal::tooManyPresets, {} },
        { "presets of more bytes together than a bank may have",
          [&]
          {
              for (int i = 0; i < largePresets; ++i)
                  write("Large " + juce::String(i) + ".vynp",
                        "<OrvaneQuellorVynPreset name=\"Large\" type=\"" + repeated("x", largePresetBytes) + "\"/>");
          },
          Refusal::tooLarge, {} },
        { "a preset of more bytes than a preset file may have once written",
          [&]
          {
              writeOrdinaryPresets(presets(), 2);
              // Two ordinary presets come first, so the refusal must name the one preset that is
              // not carried, "Quoted", rather than the first.
              write("Quoted.vynp", "<OrvaneQuellorVynPreset name=\"Quoted\" type='"
                                       + repeated("\"", OutsideXml::presetFile.maxBytes / 5) + "'/>");
          },
          Refusal::presetNotCarried, "Quoted" },
        { "presets of more elements together than a bank may hold",
          [&]
          {
              for (int i = 0; i < manyElementPresets; ++i)
                  write("Many " + juce::String(i) + ".vynp", "<OrvaneQuellorVynPreset name=\"Many\"><PARAMETERS>"
                                                                + repeated("<PARAM/>", elementsPerPreset - 2)
                                                                + "</PARAMETERS></OrvaneQuellorVynPreset>");
          },
          Refusal::presetNotCarried, {} },
        { "a preset as deeply nested as a preset file may be",
          [&]
          {
              write("Deep.vynp", "<OrvaneQuellorVynPreset name=\"Deep\">" + repeated("<PARAMETERS>", levelsInside)
                                     + repeated("</PARAMETERS>", levelsInside) + "</OrvaneQuellorVynPreset>");
          },
          Refusal::none, {} },
    };

    const auto target = banks().getChildFile("Club.vynb");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        c.fillUserBank();
        // An older expansion sits at the target, so a refused export can be shown to leave it
        // unchanged.
        writeText(target, "an older expansion");

        const auto outcome = ovk::ui::exportUserBankTo(target);

        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_EQ(outcome.presetName, c.presetName);
        if (c.refusal == Refusal::none)
        {
            // When the export succeeds, importing it back must write one file per user bank file.
            EXPECT_EQ(ovk::ui::importExpansionFrom(target).written.size(), ovk::ui::listUserBankFiles().size());
            continue;
        }
        EXPECT_EQ(target.loadFileAsString(), "an older expansion");
        // The Banks folder began empty and holds only the target, so a count above one means a
        // temporary file was left behind.
        EXPECT_EQ(banks().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "no temporary file is left";
    }
}

TEST_F(ExpansionFiles, AUserBankOfAsManyPresetsAsOneExpansionCarriesComesBackWhole)
{
    // "User 00000" onward are all distinct names, so the count after the import shows that each
    // preset came back to a file of its own.
    writeOrdinaryPresets(presets(), maxPresetsPerExpansion);
    const auto target = banks().getChildFile("All.vynb");
    ASSERT_TRUE(ovk::ui::exportUserBankTo(target).succeeded());

    ovk::ui::deleteUserBankFiles();
    // Imports into the Presets folder that deleteUserBankFiles has just emptied of .vynp files.
    const auto outcome = ovk::ui::importExpansionFrom(target);

    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.written.size(), maxPresetsPerExpansion);
    EXPECT_EQ(ovk::ui::listUserBankFiles().size(), maxPresetsPerExpansion);
}
} // namespace
