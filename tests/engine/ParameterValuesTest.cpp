// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "support/ParameterEvents.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ovk::test::ParameterEvents;
using ovk::test::ParameterHost;
namespace id = ovk::ParameterIds;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

// The arguments 1 to 14 come back as pairs in the host's parameter order, each value being its
// position plus one.
TEST(MakeParameterValues, BuildsFourteenPairsInHostOrder)
{
    const auto values = ovk::makeParameterValues(
        1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f);

    const char* const expectedIds[] = { "mode", "input",    "drive",        "character", "tone",
                                        "ceiling", "mix",   "output",       "autoGain",  "bypass",
                                        "oversampling", "bias", "dynamics", "lowGuard" };
    ASSERT_EQ(values.size(), std::size(expectedIds));
    // No spare capacity: the vector holds exactly the fourteen pairs.
    EXPECT_EQ(values.capacity(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_STREQ(values[i].id, expectedIds[i]);
        EXPECT_EQ(values[i].value, static_cast<float>(i + 1));
    }
}

// Each test gets a fresh host; plain reads the atomic value the audio side reads, in the
// parameter's own units, and normalised reads the host-facing value in 0 to 1.
class SetParameterValueTest : public testing::Test
{
protected:
    ParameterHost host;

    float plain(const char* parameterId) { return host.apvts.getRawParameterValue(parameterId)->load(); }
    float normalised(const char* parameterId) { return host.apvts.getParameter(parameterId)->getValue(); }
};

TEST_F(SetParameterValueTest, SnapsToTheRangeAndStep)
{
    struct Case
    {
        const char* parameterId;
        float given;
        float expectedPlain;
        float expectedNormalised;
    };
    // Worked: mode runs 0 to 4, so 2.6 snaps to 3, which is 3/4 = 0.75 normalised; drive lands
    // 0.12345 on 0.123; input, ceiling and output values past their ends are held at -24, 0 and
    // 12.
    const Case cases[] = {
        { id::drive, 1.5f, 1.0f, 1.0f },
        { id::drive, 0.12345f, 0.123f, 0.123f },
        { id::drive, -3.0f, 0.0f, 0.0f },
        { id::mode, 4.0f, 4.0f, 1.0f },
        { id::mode, 2.6f, 3.0f, 0.75f },
        { id::mode, 9.0f, 4.0f, 1.0f },
        { id::input, -30.0f, -24.0f, 0.0f },
        { id::ceiling, 2.0f, 0.0f, 1.0f },
        { id::output, 40.0f, 12.0f, 1.0f },
        { id::bypass, 1.0f, 1.0f, 1.0f },
        { id::lowGuard, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parameterId << " " << c.given);
        ovk::setParameterValue(host.apvts, c.parameterId, c.given);
        EXPECT_NEAR(plain(c.parameterId), c.expectedPlain, 1e-6f);
        EXPECT_NEAR(normalised(c.parameterId), c.expectedNormalised, 1e-6f);
    }
}

TEST_F(SetParameterValueTest, ANaNKeepsTheParameterWhereItIsAndAnInfinityIsLimitedToTheRange)
{
    struct Case
    {
        float given;
        float drive;
        float mode;
    };
    // A NaN leaves drive and mode at the 0.4 and 3 set just before; positive infinity goes to the
    // tops, 1 and 4; negative infinity to the bottoms, 0 and 0.
    const Case cases[] = { { nan, 0.4f, 3.0f }, { infinity, 1.0f, 4.0f }, { -infinity, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        // Both are set back before each case, so the NaN case shows the value of this round and
        // not one left by an earlier infinity.
        ovk::setParameterValue(host.apvts, id::drive, 0.4f);
        ovk::setParameterValue(host.apvts, id::mode, 3.0f);
        ovk::setParameterValue(host.apvts, id::drive, c.given);
        ovk::setParameterValue(host.apvts, id::mode, c.given);
        EXPECT_FLOAT_EQ(plain(id::drive), c.drive) << c.given;
        EXPECT_FLOAT_EQ(plain(id::mode), c.mode) << c.given;
    }
}

TEST_F(SetParameterValueTest, FallsBackToTheDefaultWhenTheParameterItselfIsNotFinite)
{
    // What a host's non-finite value leaves behind through an adapter that hands normalised
    // values straight over: the plain value the block reads is NaN. (The parameter object
    // itself cannot be handed or asked for such a value without tripping the framework's
    // range checks, so that is where it is planted.)
    host.apvts.getRawParameterValue(id::dynamics)->store(nan);
    ASSERT_TRUE(std::isnan(plain(id::dynamics)));

    // With the current value itself NaN there is nothing to keep, so the request falls back to
    // dynamics' default, 0.2 in plain units.
    ovk::setParameterValue(host.apvts, id::dynamics, nan);
    EXPECT_FLOAT_EQ(plain(id::dynamics), 0.2f);
    EXPECT_FLOAT_EQ(normalised(id::dynamics), host.apvts.getParameter(id::dynamics)->getDefaultValue());

    // Planted again because the call above left a finite value; the tree cleaner must reach the
    // same default for a NaN entry.
    host.apvts.getRawParameterValue(id::dynamics)->store(nan);
    juce::ValueTree tree("PARAMETERS");
    tree.appendChild(juce::ValueTree("PARAM", { { "id", id::dynamics }, { "value", "nan" } }), nullptr);
    ovk::sanitiseParameterTree(host.apvts, tree);
    EXPECT_FLOAT_EQ(static_cast<float>(tree.getChild(0).getProperty("value")), 0.2f);
}

TEST_F(SetParameterValueTest, EachCallIsOneCompleteGestureAndAnUnknownIdSendsNothing)
{
    ParameterEvents events(host);

    // Ids are matched exactly: neither an unknown id nor drive spelled with a capital sends any
    // event.
    ovk::setParameterValue(host.apvts, "no such parameter", 0.5f);
    ovk::setParameterValue(host.apvts, "Drive", 0.5f);
    EXPECT_TRUE(events.events.empty());

    ovk::setParameterValue(host.apvts, id::tone, 0.5f);
    // Index 4 is tone's place in host order: mode 0, input 1, drive 2, character 3, tone 4; one
    // call gives begin, set and end for it.
    const std::vector<ParameterEvents::Event> expected = {
        { ParameterEvents::Kind::begin, 4 },
        { ParameterEvents::Kind::set, 4 },
        { ParameterEvents::Kind::end, 4 },
    };
    EXPECT_EQ(events.events, expected);
}

TEST(SanitiseParameterTree, ReplacesNaNAndLimitsTheRest)
{
    ParameterHost host;
    ovk::setParameterValue(host.apvts, id::drive, 0.7f);
    ovk::setParameterValue(host.apvts, id::mode, 3.0f);

    juce::ValueTree tree("PARAMETERS");
    const auto addParam = [&tree](const juce::String& parameterId, const juce::var& value)
    {
        juce::ValueTree param("PARAM");
        param.setProperty("id", parameterId, nullptr);
        param.setProperty("value", value, nullptr);
        tree.appendChild(param, nullptr);
    };
    addParam(id::drive, "nan");
    addParam(id::mode, "inf");
    addParam(id::input, 100.0);
    addParam(id::output, -1.0e30);
    addParam(id::tone, 0.25);
    addParam(id::ceiling, "-inf");
    addParam("unknown", "nan");

    // Worked: drive's NaN keeps the host's 0.7; mode's infinity goes to 4; input 100 to 24; output
    // -1e30 to -24; ceiling's negative infinity to -12; tone's 0.25 lies in range and stays.
    ovk::sanitiseParameterTree(host.apvts, tree);

    const auto valueOf = [&tree](int child) { return static_cast<float>(tree.getChild(child).getProperty("value")); };
    EXPECT_FLOAT_EQ(valueOf(0), 0.7f);
    EXPECT_FLOAT_EQ(valueOf(1), 4.0f) << "an infinity is limited like any value outside the range";
    EXPECT_FLOAT_EQ(valueOf(2), 24.0f);
    EXPECT_FLOAT_EQ(valueOf(3), -24.0f);
    EXPECT_FLOAT_EQ(valueOf(4), 0.25f);
    EXPECT_FLOAT_EQ(valueOf(5), -12.0f);
    // The unknown entry is removed from the tree, not merely left unchanged.
    EXPECT_FALSE(tree.getChildWithProperty("id", "unknown").isValid()) << "an unknown id is no parameter of ours";
}
} // namespace
