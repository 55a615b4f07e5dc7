// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "engine/PluginProcessor.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace id = ovk::ParameterIds;

juce::ValueTree param(const juce::String& type, const juce::String& parameterId, const juce::var& value)
{
    return juce::ValueTree(type, { { "id", parameterId }, { "value", value } });
}

TEST(ParameterTreeCleaner, NamesTheRootAndEveryParameterChildAsTheStateDoes)
{
    ovk::test::ParameterHost host;
    ovk::setParameterValue(host.apvts, id::drive, 0.6f);
    ovk::setParameterValue(host.apvts, id::tone, -0.4f);

    juce::ValueTree tree("parameters");
    tree.setProperty("extra", "kept", nullptr);
    tree.appendChild(param("param", id::drive, "nan"), nullptr);
    tree.appendChild(param("Whatever", id::mix, 5.0), nullptr);
    tree.appendChild(param("PARAM", "unknown", "inf"), nullptr);
    juce::ValueTree noValue("PARAM");
    noValue.setProperty("id", id::bias, nullptr);
    tree.appendChild(noValue, nullptr);
    tree.appendChild(juce::ValueTree("Note"), nullptr);

    ovk::sanitiseParameterTree(host.apvts, tree);

    EXPECT_EQ(tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ(tree.getProperty("extra").toString(), "kept");

    // The given children first, in their order, then the missing parameters in id order.
    const char* expectedIds[] = { id::drive, id::mix, "unknown", id::bias, "", id::autoGain, id::bypass, id::ceiling, id::character,
                                  id::dynamics, id::input, id::lowGuard, id::mode, id::output, id::oversampling, id::tone };
    ASSERT_EQ(tree.getNumChildren(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tree.getChild(i).getProperty("id").toString(), expectedIds[i]) << i;

    EXPECT_EQ(tree.getChild(0).getType().toString(), "PARAM");
    EXPECT_FLOAT_EQ(static_cast<float>(tree.getChild(0).getProperty("value")), 0.6f) << "NaN keeps the current value";
    EXPECT_EQ(tree.getChild(1).getType().toString(), "PARAM");
    EXPECT_FLOAT_EQ(static_cast<float>(tree.getChild(1).getProperty("value")), 1.0f);
    EXPECT_EQ(tree.getChild(2).getType().toString(), "PARAM");
    EXPECT_EQ(tree.getChild(2).getProperty("value").toString(), "inf") << "what names no parameter stays as it is";
    EXPECT_FALSE(tree.getChild(3).hasProperty("value")) << "the framework gives it its default";
    EXPECT_EQ(tree.getChild(4).getType().toString(), "Note");
    EXPECT_FLOAT_EQ(static_cast<float>(tree.getChildWithProperty("id", id::tone).getProperty("value")), -0.4f)
        << "a missing parameter keeps its current value";
}

TEST(ParameterTreeCleaner, AHostStateSpelledInOtherCaseRestoresUnderTheStatesOwnNames)
{
    ovk::OrvaneClubQuellorAudioProcessor processor;
    ovk::setParameterValue(processor.apvts, id::ceiling, -2.0f);

    juce::XmlElement state("parameters");
    auto* drive = state.createNewChildElement("param");
    drive->setAttribute("id", id::drive);
    drive->setAttribute("value", "nan");
    auto* input = state.createNewChildElement("Param");
    input->setAttribute("id", id::input);
    input->setAttribute("value", "-inf");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(state, block);

    const auto driveBefore = processor.apvts.getParameter(id::drive)->getValue();
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_EQ(processor.apvts.getParameter(id::drive)->getValue(), driveBefore);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue(id::input)->load(), -24.0f);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue(id::ceiling)->load(), -2.0f) << "absent, so unchanged";

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    int children = 0;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "PARAM");
        const auto value = child->getDoubleAttribute("value");
        EXPECT_TRUE(std::isfinite(value)) << child->getStringAttribute("id");
        ++children;
    }
    EXPECT_EQ(children, id::count);
}
} // namespace
