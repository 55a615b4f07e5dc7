// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string>

// Crafted host states, as a host hands over a session's bytes: each is refused whole while
// the session loads, and the processor keeps every value, its program and its undo history.
namespace
{
namespace id = ovk::ParameterIds;

// The block as the framework writes it: "VC2!", the text's length, the text and a zero.
juce::MemoryBlock stateBlock(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

const std::string goodParam = "<PARAM id=\"drive\" value=\"0.9\"/>";

TEST(HostileState, IsRefusedWholeAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const auto open = juce::String::repeatedString("<a>", 100000).toStdString();
    const auto close = juce::String::repeatedString("</a>", 100000).toStdString();
    const Case cases[] = {
        { "deep nesting", "<PARAMETERS>" + goodParam + open + close + "</PARAMETERS>" },
        { "deep nesting left open", "<PARAMETERS>" + goodParam + open },
        { "a DOCTYPE whose entity refers to itself",
          "<!DOCTYPE PARAMETERS [<!ENTITY e \"&&e;\">]><PARAMETERS><PARAM id=\"drive\" value=\"&e;\"/></PARAMETERS>" },
        { "an internal entity", "<!DOCTYPE PARAMETERS [<!ENTITY e \"0.9\">]><PARAMETERS><PARAM id=\"drive\" value=\"&e;\"/></PARAMETERS>" },
        { "a character reference cut short in a value", "<PARAMETERS><PARAM id=\"drive\" value=\"&#x" },
        { "a character reference cut short in text", "<PARAMETERS>" + goodParam + "&#x" },
        { "a quote inside a closing tag", "<PARAMETERS>" + goodParam + "<x></x \"" + open + "\"></PARAMETERS>" },
    };

    ovk::OrvaneClubQuellorAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        processor.loadFactoryPreset(13);
        processor.undoManager.beginNewTransaction();
        ovk::setParameterValue(processor.apvts, id::tone, 0.5f);
        processor.apvts.copyState();
        const auto before = processor.apvts.copyState().toXmlString();

        const auto block = stateBlock(c.text);
        EXPECT_FALSE(processor.restoreState(block.getData(), static_cast<int>(block.getSize())));
        processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

        EXPECT_EQ(processor.apvts.copyState().toXmlString(), before);
        EXPECT_EQ(processor.currentProgram.load(), 13);
        EXPECT_TRUE(processor.undoManager.canUndo());
    }
}
} // namespace
