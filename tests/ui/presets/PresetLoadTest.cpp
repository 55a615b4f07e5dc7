// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "ui/presets/PresetFileNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace ovk::ui;
namespace id = ovk::ParameterIds;

// Builds a preset document with fixed attributes; root and body go in unescaped, so a test can
// write any tag or broken text.
juce::String presetText(const juce::String& root, const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " name=\"P\" category=\"User\" type=\"\" version=\"1.0.0\">"
           + body + "</" + root + ">";
}

// tag lets a test spell the element in another case.
juce::String param(const juce::String& parameterId, const juce::String& value, const juce::String& tag = "PARAM")
{
    return "<" + tag + " id=\"" + parameterId + "\" value=\"" + value + "\"/>";
}

// Each test starts from a state away from the defaults, with undo history to show whether a load
// cleared it.
class PresetLoad : public testing::Test
{
protected:
    // Failed loads are checked against these values, and the "nan" cases expect them kept, e.g.
    // drive stays 0.37.
    void SetUp() override
    {
        // A state away from every default, with something to undo.
        f.set(id::drive, 0.37f);
        f.set(id::mode, 2.0f);
        f.set(id::input, -3.0f);
        f.set(id::ceiling, -1.5f);
        f.set(id::tone, 0.2f);
    }

    // Writes text into the presets folder and returns the file; reusing a name overwrites the
    // earlier text.
    juce::File fileWith(const juce::String& name, const juce::String& text) const
    {
        const auto file = f.presetsFolder().getChildFile(name);
        ovk::test::writeText(file, text);
        return file;
    }

    // The state's XML covers type, child order and every property, more than allValues compares.
    juce::String stateText() { return f.host.apvts.copyState().toXmlString(); }

    ovk::test::HeaderBarFixture f;
};

// Loading a saved preset restores every value, clears undo and redo, keeps the state's tag and
// leaves the bank and preset boxes as they were.
TEST_F(PresetLoad, AWrittenPresetRestoresAllFourteenValuesAndEmptiesTheUndoHistory)
{
    // Indexed by id::all; expected is read back after the sets, so any rounding is included.
    const float saved[] = { 4, 5.5f, 0.9f, 0.1f, -0.75f, -9, 0.3f, -12, 1, 1, 2, -0.25f, 0.6f, 4 };
    for (int i = 0; i < id::count; ++i)
        f.set(id::all[i], saved[i]);
    const auto expected = f.allValues();

    const auto file = getPresetFileForName("Round Trip");
    f.header->writePresetFile(file, "Round Trip", "User", "warm");

    // A second set of values, so the load has something to change.
    const float other[] = { 0, -20, 0.05f, 0.95f, 0.5f, -0.5f, 1, 6, 0, 0, 0, 0.75f, 0.1f, 0 };
    for (int i = 0; i < id::count; ++i)
        f.set(id::all[i], other[i]);
    ASSERT_NE(f.allValues(), expected);
    ASSERT_TRUE(f.host.undoManager.canUndo());

    const auto bankBefore = f.header->bankBox.getSelectedId();
    const auto presetBefore = f.header->presetBox.getSelectedId();
    // Loading a file directly does not touch the bank or preset selection.
    f.header->loadPresetFile(file);

    EXPECT_EQ(f.allValues(), expected);
    EXPECT_FALSE(f.host.undoManager.canUndo());
    EXPECT_FALSE(f.host.undoManager.canRedo());
    EXPECT_EQ(f.host.apvts.state.getType().toString(), "PARAMETERS");
    EXPECT_EQ(f.header->bankBox.getSelectedId(), bankBefore);
    EXPECT_EQ(f.header->presetBox.getSelectedId(), presetBefore);
}

// Every file the reader refuses leaves the state text, the values and the undo history as they
// were.
TEST_F(PresetLoad, FilesThatAreNoPresetOrAreRefusedChangeNothing)
{
    const auto validBody = "<PARAMETERS>" + param(id::drive, "0.9") + "</PARAMETERS>";
    const auto fifo = f.presetsFolder().getChildFile("pipe.vynp");
    // A FIFO with no writer: opening it to read would wait for a writer, so the test would hang if
    // the loader read it.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = f.presetsFolder().getChildFile("folder.vynp");
    ASSERT_TRUE(folder.createDirectory());

    // 50000 nested opening tags, far deeper than any preset.
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "<PARAMETERS>";

    struct Case
    {
        const char* label;
        juce::File file;
    };
    // "cut short" loses its last 30 characters and so its closing tags; "no PARAMETERS" puts PARAM
    // straight under the root; the DOCTYPE names an external file; "oversize" adds a comment of 1
    // << 20 = 1048576 characters.
    const Case cases[] = {
        { "missing", f.presetsFolder().getChildFile("missing.vynp") },
        { "not XML", fileWith("text.vynp", "drive = 0.9") },
        { "cut short", fileWith("short.vynp", presetText("OrvaneQuellorVynPreset", validBody).dropLastCharacters(30)) },
        { "a bank root", fileWith("bank.vynp", presetText("OrvaneQuellorVynBank", presetText("OrvaneQuellorVynPreset", validBody))) },
        { "another root", fileWith("other.vynp", presetText("SomethingElse", validBody)) },
        { "no PARAMETERS", fileWith("empty.vynp", presetText("OrvaneQuellorVynPreset", param(id::drive, "0.9"))) },
        { "an external DOCTYPE",
          fileWith("dtd.vynp", "<!DOCTYPE OrvaneQuellorVynPreset SYSTEM \"/dev/zero\">"
                                   + presetText("OrvaneQuellorVynPreset", validBody).fromFirstOccurrenceOf("\n", false, false)) },
        { "deep nesting", fileWith("deep.vynp", presetText("OrvaneQuellorVynPreset", validBody + juce::String(deep))) },
        { "oversize",
          fileWith("big.vynp", presetText("OrvaneQuellorVynPreset", validBody + "<!--" + juce::String::repeatedString("x", 1 << 20) + "-->")) },
        { "a FIFO", fifo },
        { "a folder", folder },
        { "the empty file", juce::File() },
    };

    // Taken once: since no case applies anything, each is compared with the same state.
    const auto before = stateText();
    const auto values = f.allValues();
    for (const auto& c : cases)
    {
        f.header->loadPresetFile(c.file);
        EXPECT_EQ(stateText(), before) << c.label;
        EXPECT_EQ(f.allValues(), values) << c.label;
        // The history from SetUp is still there, so nothing was applied.
        EXPECT_TRUE(f.host.undoManager.canUndo()) << c.label;
    }
}

// A loaded value is clamped into its parameter's range, and a NaN is skipped, so no value ends
// non-finite or out of range.
TEST_F(PresetLoad, EveryValueEndsFiniteAndInRange)
{
    struct Case
    {
        const char* label;
        const char* parameterId;
        juce::String value;
        float expected;
    };
    // Expected values are plain values: infinite and huge values land on the range ends, e.g.
    // input "inf" gives 24 and mode "17" gives 4, while "warm" reads as zero.
    const Case cases[] = {
        { "NaN keeps the current value", id::drive, "nan", 0.37f },
        { "-NaN too", id::ceiling, "-nan", -1.5f },
        { "+inf is the top", id::input, "inf", 24.0f },
        { "-inf is the bottom", id::output, "-inf", -24.0f },
        { "huge is the top", id::character, "1e300", 1.0f },
        { "huge negative is the bottom", id::tone, "-1e300", -1.0f },
        { "above a choice", id::mode, "17", 4.0f },
        { "below a choice", id::oversampling, "-3", 0.0f },
        { "text reads as zero", id::bias, "warm", 0.0f },
        { "a switch far out", id::bypass, "1e9", 1.0f },
    };

    for (const auto& c : cases)
    {
        // The same file is rewritten for each case; each file names one parameter, so the others
        // keep their last values.
        const auto file = fileWith("values.vynp",
                                   presetText("OrvaneQuellorVynPreset", "<PARAMETERS>" + param(c.parameterId, c.value) + "</PARAMETERS>"));
        f.header->loadPresetFile(file);
        EXPECT_FLOAT_EQ(f.plain(c.parameterId), c.expected) << c.label;
        EXPECT_TRUE(f.allFiniteAndInRange()) << c.label;
    }
}

TEST_F(PresetLoad, ElementsSpelledInOtherCaseComeOutUnderTheStatesOwnNames)
{
    // The framework applies any child with an "id", and takes a root that differs only in
    // case as the state's type.
    const auto file = fileWith("lower.vynp",
                               presetText("OrvaneQuellorVynPreset",
                                          "<parameters>" + param(id::drive, "nan", "param") + param(id::mix, "7", "Param")
                                              + param("unknown", "nan", "param") + "</parameters>"));
    f.header->loadPresetFile(file);

    // drive keeps 0.37 from SetUp because its value is NaN; mix "7" is clamped to 1.
    EXPECT_FLOAT_EQ(f.plain(id::drive), 0.37f);
    EXPECT_FLOAT_EQ(f.plain(id::mix), 1.0f);
    EXPECT_TRUE(f.allFiniteAndInRange());

    const auto state = f.host.apvts.copyState();
    EXPECT_EQ(state.getType().toString(), "PARAMETERS");
    // Only the known parameters remain, so the unknown child was dropped.
    ASSERT_EQ(state.getNumChildren(), id::count) << "the unknown child is no parameter of ours";
    for (const auto& child : state)
    {
        // Each child is "PARAM" although the file spelled it "param" or "Param".
        EXPECT_EQ(child.getType().toString(), "PARAM") << child.getProperty("id").toString();
        EXPECT_NE(f.host.apvts.getParameter(child.getProperty("id").toString()), nullptr);
    }

    const auto saved = getPresetFileForName("Again");
    f.header->writePresetFile(saved, "Again", "User", "");
    // The next save writes the state's own spelling and nothing of the unknown child.
    EXPECT_TRUE(saved.loadFileAsString().contains("<PARAMETERS>"));
    EXPECT_FALSE(saved.loadFileAsString().contains("unknown"));
}

// A file can bring much beside our parameters that the reader accepts: attributes of ours on
// elements where we never write them, full of characters the writer escapes, and children that
// name no parameter. None of it reaches the next preset saved, which loads again.
TEST_F(PresetLoad, APresetSavedAfterACraftedOneIsSmallAndLoadsAgain)
{
    // Built as std::string: appending to a juce::String this often is slow.
    const std::string quotes(60000, '"');
    // A two-byte UTF-8 sequence repeated 40 times, text the writer would have to encode.
    std::string accented;
    for (int i = 0; i < 40; ++i)
        accented += "\xc3\xa9";
    // A 60000-quote name attribute on PARAMETERS, where the writer never puts one; each quote
    // would be escaped on writing, so carrying it over would swell the next save.
    std::string body = "<PARAMETERS name='" + quotes + "'>" + param(id::drive, "0.8").toStdString();
    body += "<PARAM id=\"" + std::string(id::tone) + "\" value=\"0.5\" category='" + quotes + "'/>";
    // 2000 children whose ids name no parameter.
    for (int i = 0; i < 2000; ++i)
        body += "<PARAM id=\"" + accented + std::to_string(i) + "\" value=\"" + accented + "\"/>";
    const auto crafted = fileWith("crafted.vynp", presetText("OrvaneQuellorVynPreset", juce::String::fromUTF8(body.c_str()) + "</PARAMETERS>"));
    // Over 200000 bytes, so the size limit below shows the extras were dropped.
    ASSERT_GT(crafted.getSize(), 200000);

    f.header->loadPresetFile(crafted);
    ASSERT_FLOAT_EQ(f.plain(id::drive), 0.8f);
    ASSERT_FLOAT_EQ(f.plain(id::tone), 0.5f);
    const auto loaded = f.allValues();

    const auto saved = getPresetFileForName("After Crafted");
    f.header->writePresetFile(saved, "After Crafted", "User", "");
    // Under 4096 bytes: only the parameters were saved.
    EXPECT_LT(saved.getSize(), 4096);

    f.set(id::drive, 0.1f);
    f.set(id::tone, -0.5f);
    f.header->loadPresetFile(saved);
    // The saved file restores exactly what the crafted one loaded.
    EXPECT_EQ(f.allValues(), loaded);
}

// The older root tag and case variants of the root and state tags load like the current spelling.
TEST_F(PresetLoad, OlderAndCaseVariantRootsLoadLikeCurrentOnes)
{
    struct Case
    {
        const char* root;
        juce::String state;
    };
    const Case cases[] = {
        { "OrvaneQuellorVynPreset", "PARAMETERS" },
        { "OrvaneClubQuellorPreset", "PARAMETERS" },
        { "orvanequellorvynpreset", "parameters" },
        { "ORVANECLUBQUELLORPRESET", "Parameters" },
    };
    // drive rises by 0.1 per case, so each load must change it; a value left from the last case
    // would fail.
    float drive = 0.1f;
    for (const auto& c : cases)
    {
        drive += 0.1f;
        const auto file = fileWith("root.vynp",
                                   presetText(c.root,
                                              "<" + c.state + ">" + param(id::drive, juce::String(drive)) + "</"
                                                  + c.state + ">"));
        f.header->loadPresetFile(file);
        // The tolerance covers the float's trip through text.
        EXPECT_NEAR(f.plain(id::drive), drive, 1.0e-6f) << c.root << " " << c.state;
    }
}

// A file naming one parameter changes only that one; several states in one root apply in order,
// later ones overriding earlier ones.
TEST_F(PresetLoad, APartialFileLeavesTheRestAndSeveralStatesApplyInTurn)
{
    const auto before = f.allValues();
    f.header->loadPresetFile(fileWith("partial.vynp", presetText("OrvaneQuellorVynPreset", "<PARAMETERS>" + param(id::drive, "0.8") + "</PARAMETERS>")));

    auto expected = before;
    expected[2] = 0.8f; // drive, third in host order
    EXPECT_EQ(f.allValues(), expected);
    EXPECT_EQ(f.host.apvts.state.getNumChildren(), id::count) << "the missing parameters are appended";
    // A partial load still clears the history.
    EXPECT_FALSE(f.host.undoManager.canUndo());

    f.header->loadPresetFile(fileWith("two.vynp",
                                      presetText("OrvaneQuellorVynPreset",
                                                 "<PARAMETERS>" + param(id::drive, "0.1") + param(id::tone, "0.5")
                                                     + "</PARAMETERS><Other/><PARAMETERS>" + param(id::drive, "0.6")
                                                     + "</PARAMETERS>")));
    EXPECT_FLOAT_EQ(f.plain(id::drive), 0.6f);
    EXPECT_FLOAT_EQ(f.plain(id::tone), 0.5f) << "set by the first state, kept by the second";
}

// Names with path characters become file names in the presets folder, never paths resolved against
// cwd or a home tilde.
TEST_F(PresetLoad, HostileNamesAreSavedInsideThePresetsFolder)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto scratch = f.configHome.getFolder().getChildFile("cwd");
    ASSERT_TRUE(scratch.createDirectory());
    // cwd is set to an empty scratch folder so a name taken as a relative path would show up
    // there.
    scratch.setAsCurrentWorkingDirectory();

    // "../escape" is stored as "..vynp" like "..", and replaces it.
    for (const auto* name : { "~x", "..", ".", "../escape", "~/home" })
        f.header->writePresetFile(getPresetFileForName(name), name, "User", "");

    // Restored before the checks, so whatever follows runs in the old working directory.
    cwd.setAsCurrentWorkingDirectory();

    juce::StringArray names;
    for (const auto& file : f.header->userPresetFiles)
        names.add(file.getFileName());
    // Four files for five names, since "../escape" replaced ".."; the slash in "~/home" became
    // "_".
    EXPECT_EQ(names.joinIntoString("|"), "..vynp|.vynp|~x.vynp|~_home.vynp");
    EXPECT_EQ(scratch.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // The list shows each preset's stored name, not its file name.
    EXPECT_EQ(f.presetEntries(), "../escape|.|~x|~/home") << "listed under their own names";
}
} // namespace
