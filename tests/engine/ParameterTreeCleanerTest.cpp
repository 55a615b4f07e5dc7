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

// Builds one child element carrying an id and a value property, the two a parameter entry of the
// state holds; the type is passed in so that tests can vary its spelling.
juce::ValueTree param(const juce::String& type, const juce::String& parameterId, const juce::var& value)
{
    return juce::ValueTree(type, { { "id", parameterId }, { "value", value } });
}

// What the tree keeps is what the state writes back with every later save: our parameters
// alone, under the state's own names, whatever else an accepted file carried beside them.
TEST(ParameterTreeCleaner, KeepsOurParametersAloneUnderTheStatesOwnNames)
{
    // A bare parameter host stands in for the processor; drive and tone are moved off their
    // defaults so that a kept value can be told from a default.
    ovk::test::ParameterHost host;
    ovk::setParameterValue(host.apvts, id::drive, 0.6f);
    ovk::setParameterValue(host.apvts, id::tone, -0.4f);

    // The tree mixes the kinds of entry the cleaner meets: a root attribute, a lowercase type, a
    // foreign type with an extra attribute and a nested child of its own, an unknown id, an id no
    // parameter has, an entry with no value, one with no id, and a second entry for mix.
    juce::ValueTree tree("parameters");
    tree.setProperty("name", "a root attribute", nullptr);
    tree.appendChild(param("param", id::drive, "nan"), nullptr);
    auto mix = param("Whatever", id::mix, 5.0);
    mix.setProperty("name", "\"\"\"", nullptr);
    mix.appendChild(param("PARAM", id::input, 3.0), nullptr);
    tree.appendChild(mix, nullptr);
    tree.appendChild(param("PARAM", "unknown", "inf"), nullptr);
    tree.appendChild(param("PARAM", juce::String::fromUTF8("\xc3\xa9\xc3\xa9"), juce::String::fromUTF8("\xc3\xa9")), nullptr);
    juce::ValueTree noValue("PARAM");
    noValue.setProperty("id", id::bias, nullptr);
    tree.appendChild(noValue, nullptr);
    tree.appendChild(juce::ValueTree("Note"), nullptr);
    tree.appendChild(param("PARAM", id::mix, 0.25), nullptr);

    ovk::sanitiseParameterTree(host.apvts, tree);

    EXPECT_EQ(tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ(tree.getNumProperties(), 0) << "the root's attributes are not ours";

    // The parameters the children name first, in the order of their first children, then the
    // missing ones in id order; nothing else.
    const char* expectedIds[] = { id::drive, id::mix, id::bias, id::autoGain, id::bypass, id::ceiling, id::character,
                                  id::dynamics, id::input, id::lowGuard, id::mode, id::output, id::oversampling, id::tone };
    // Worked order: drive, mix and bias are named by kept children in that order, with mix only at
    // its first place; the other eleven follow sorted by id, autoGain to tone, so the count is
    // id::count, 14.
    ASSERT_EQ(tree.getNumChildren(), id::count);
    for (int i = 0; i < id::count; ++i)
    {
        const auto child = tree.getChild(i);
        SCOPED_TRACE(expectedIds[i]);
        EXPECT_EQ(child.getType().toString(), "PARAM");
        EXPECT_EQ(child.getProperty("id").toString(), expectedIds[i]);
        // Each child must hold exactly id then value, in that order, so extra attributes such as
        // the name set on the mix entry do not survive.
        ASSERT_EQ(child.getNumProperties(), 2);
        EXPECT_EQ(child.getPropertyName(0).toString(), "id");
        EXPECT_EQ(child.getPropertyName(1).toString(), "value");
        EXPECT_EQ(child.getNumChildren(), 0);
    }

    const auto valueOf = [&tree](const char* parameterId)
    { return static_cast<float>(tree.getChildWithProperty("id", parameterId).getProperty("value")); };
    EXPECT_FLOAT_EQ(valueOf(id::drive), 0.6f) << "NaN keeps the current value";
    EXPECT_FLOAT_EQ(valueOf(id::mix), 0.25f) << "the last child naming a parameter sets it";
    EXPECT_FLOAT_EQ(valueOf(id::bias), 0.0f) << "no value gives the default, as the framework would";
    EXPECT_FLOAT_EQ(valueOf(id::input), 0.0f) << "a child's own children are no parameters of ours";
    EXPECT_FLOAT_EQ(valueOf(id::tone), -0.4f) << "a missing parameter keeps its current value";
}

// Goes through the processor's full restore rather than the cleaner alone: a lowercase root, child
// types in two other spellings, a NaN for drive and a negative infinity for input.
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

    // Read as the exact normalised float, since a NaN must leave the parameter untouched, not
    // merely close.
    const auto driveBefore = processor.apvts.getParameter(id::drive)->getValue();
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_EQ(processor.apvts.getParameter(id::drive)->getValue(), driveBefore);
    // Negative infinity is limited to the bottom of input's range, -24.
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue(id::input)->load(), -24.0f);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue(id::ceiling)->load(), -2.0f) << "absent, so unchanged";

    // The saved state is read back to show that the write-back uses the upper-case names and a
    // finite value for each of the 14 parameters.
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
