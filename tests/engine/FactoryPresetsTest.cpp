// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "support/ParameterHost.h"
#include "support/ParameterEvents.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using ovk::FactoryPreset;
using ovk::test::ParameterEvents;
using ovk::test::ParameterHost;

// One row per preset, in the same order as the shared table, so that row i is checked against
// preset i.
struct ExpectedPreset
{
    const char* name;
    const char* category;
    float balancedOutput; // as the table lists it, three decimals
    float heldOutput;     // what the output parameter holds once the 0.01 step has snapped it
};

// 0.075 lies on a step boundary; in single precision the snap takes it up to 0.08.
const ExpectedPreset expectedPresets[] = {
    { "Init", "Init", 0.156f, 0.16f },
    { "Drum Warm Ceiling", "Drum Bus", 0.240f, 0.24f },
    { "808 Warm Weight", "Bass / 808", 0.880f, 0.88f },
    { "808 Heat Speaker Slam", "Bass / 808", 0.920f, 0.92f },
    { "Bass Warm Pressure", "Bass", 0.650f, 0.65f },
    { "Lead Heat Ceiling", "Lead Synth", 0.620f, 0.62f },
    { "Lead Alloy Push", "Lead Synth", 0.600f, 0.60f },
    { "Synth Warm Bloom", "Synth", 0.600f, 0.60f },
    { "Parallel Warm Crush", "Parallel Dirt", 0.786f, 0.79f },
    { "Kick Warm Thump", "Kick", 0.480f, 0.48f },
    { "Snare Warm Slam", "Snare", 0.240f, 0.24f },
    { "Mix Warm Ceiling", "Mix Bus", 0.600f, 0.60f },
    { "FX Heat Smoke", "FX", 1.800f, 1.80f },
    { "Lead Edge Cutter", "Lead Synth", 0.200f, 0.20f },
    { "Lead Focus Gloss", "Lead Synth", 0.600f, 0.60f },
    { "Lead Warm Clamp", "Lead Synth", 0.380f, 0.38f },
    { "Lead Wide Heat", "Lead Synth", 0.600f, 0.60f },
    { "Arp Bright Density", "Synth", 0.708f, 0.71f },
    { "Pad Ceiling Glue", "Synth", 1.200f, 1.20f },
    { "Pad Warm Alloy", "Synth", 0.600f, 0.60f },
    { "Synth Heat Stack", "Synth", 0.600f, 0.60f },
    { "Synth Stack Lift", "Synth", 0.176f, 0.18f },
    { "Drum Alloy Glue Hot", "Drum Bus", 0.600f, 0.60f },
    { "Drum Bus Steel Snap", "Drum Bus", 0.075f, 0.08f },
    { "Drum Heat Slam", "Drum Bus", 0.480f, 0.48f },
    { "Drum Loop Warm Push", "Drum Bus", 0.000f, 0.00f },
    { "Parallel Alloy Smear", "Parallel Dirt", 1.200f, 1.20f },
    { "Parallel Drum Dirt", "Parallel Dirt", 0.576f, 0.58f },
    { "Parallel Heat Return", "Parallel Dirt", 1.200f, 1.20f },
    { "Kick Ceiling Punch", "Kick", 0.000f, 0.00f },
    { "Kick Click Clip", "Kick", 0.100f, 0.10f },
    { "Kick Hard Safety", "Kick", 0.000f, 0.00f },
    { "Kick Heat Knock", "Kick", 0.270f, 0.27f },
    { "Kick Low Punch", "Kick", 0.600f, 0.60f },
    { "Snare Alloy Weight", "Snare", 0.600f, 0.60f },
    { "Snare Body Alloy", "Snare", 0.600f, 0.60f },
    { "Snare Crack Heat", "Snare", 0.069f, 0.07f },
    { "Snare Heat Crack", "Snare", 0.380f, 0.38f },
    { "Snare Parallel Bite", "Snare", 1.200f, 1.20f },
    { "Hat Alloy Smooth Clip", "Hi-Hat", 1.800f, 1.80f },
    { "Hat Grain Control", "Hi-Hat", 1.892f, 1.89f },
    { "Hat Heat Sizzle", "Hi-Hat", 1.800f, 1.80f },
    { "Hat Silk Bright", "Hi-Hat", 1.800f, 1.80f },
    { "Hat Transient Trim", "Hi-Hat", 1.200f, 1.20f },
    { "Hat Warm Sheen", "Hi-Hat", 1.800f, 1.80f },
    { "Bass Alloy Weight", "Bass", 0.760f, 0.76f },
    { "Bass Heat Growl Hot", "Bass", 0.820f, 0.82f },
    { "Bass Mid Growl", "Bass", 0.609f, 0.61f },
    { "Bass Solid Clip", "Bass", 0.600f, 0.60f },
    { "Bass Warm Glue", "Bass", 0.600f, 0.60f },
    { "808 Alloy Sub Push", "Bass / 808", 0.890f, 0.89f },
    { "808 Dirty Parallel", "Bass / 808", 1.200f, 1.20f },
    { "808 Speaker Growl", "Bass / 808", 0.650f, 0.65f },
    { "808 Sub Safe Lift", "Bass / 808", 0.690f, 0.69f },
    { "Acid Alloy Squelch", "Acid", 0.600f, 0.60f },
    { "Acid Gloss Lift", "Acid", 0.731f, 0.73f },
    { "Acid Heat Drive", "Acid", 0.630f, 0.63f },
    { "Acid Line Bite", "Acid", 0.600f, 0.60f },
    { "Acid Resonance Tamer", "Acid", 1.200f, 1.20f },
    { "Acid Warm Clamp", "Acid", 0.600f, 0.60f },
    { "Mix Alloy Glue Hot", "Mix Bus", 0.600f, 0.60f },
    { "Mix Bus Lift Safe", "Mix Bus", 0.416f, 0.42f },
    { "Mix Heat Forward", "Mix Bus", 0.600f, 0.60f },
    { "PreMaster Alloy Ceiling", "Pre-Master", 0.600f, 0.60f },
    { "PreMaster Heat Level", "Pre-Master", 0.600f, 0.60f },
    { "Pre-Master Steel Ceiling", "Pre-Master", 0.157f, 0.16f },
    { "PreMaster Warm Clip", "Pre-Master", 0.600f, 0.60f },
    { "FX Alloy Return", "FX", 1.200f, 1.20f },
    { "FX Return Smoke", "FX", 1.200f, 1.20f },
    { "FX Warm Bloom", "FX", 1.200f, 1.20f },
};

// Gives the parameter's current plain value, not its normalised one. The id must name a parameter
// of the host's tree, because the returned pointer is dereferenced directly.
float plainValue(ParameterHost& host, const char* id)
{
    return host.apvts.getRawParameterValue(id)->load();
}

// Searches the preset's list by string comparison, so with duplicate ids the first match wins. A
// missing id records a non-fatal failure and returns 0, so the rest of the test still runs.
float valueOf(const FactoryPreset& preset, const char* id)
{
    for (const auto& pair : preset.values)
        if (std::strcmp(pair.id, id) == 0)
            return pair.value;
    ADD_FAILURE() << preset.name << " has no " << id;
    return 0.0f;
}

// The table the instances read.
class FactoryPresetsTest : public testing::Test
{
protected:
    // Bound to the process-wide table, so later tests can compare addresses against this very
    // object.
    const std::vector<FactoryPreset>& presets = ovk::sharedFactoryPresets();
};

// Every preset must carry every parameter, in the order of ParameterIds::all, with a rating of 0.
// Its stored output must match the listed value to within half of the third decimal.
TEST_F(FactoryPresetsTest, HoldsTheSeventyPresetsInOrderWithBalancedOutputs)
{
    // An assert rather than an expect, because the loop below indexes expectedPresets with the
    // table's indices and must not run past its end.
    ASSERT_EQ(presets.size(), std::size(expectedPresets));
    ASSERT_EQ(ovk::getNumFactoryPresets(presets), 70);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto& expected = expectedPresets[i];
        SCOPED_TRACE(expected.name);

        EXPECT_STREQ(preset.name, expected.name);
        EXPECT_STREQ(preset.category, expected.category);
        EXPECT_EQ(preset.rating, 0);
        // A wrong count ends the test here, before values[p] or all[p] could be read out of range
        // in the loop that follows.
        ASSERT_EQ(preset.values.size(), static_cast<size_t>(ovk::ParameterIds::count));
        for (size_t p = 0; p < preset.values.size(); ++p)
            EXPECT_STREQ(preset.values[p].id, ovk::ParameterIds::all[p]);
        EXPECT_NEAR(valueOf(preset, ovk::ParameterIds::output), expected.balancedOutput, 0.0005f);
    }
}

// Applying a preset snaps its output to the parameter's 0.01 step, so "Parallel Warm Crush" stores
// 0.786 and the host then holds 0.79.
TEST_F(FactoryPresetsTest, EveryAppliedOutputIsTheBalancedValueSnappedToItsStep)
{
    // One host serves every preset; each apply writes the output again, so nothing from a previous
    // preset can remain in the value checked.
    ParameterHost host;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE(expectedPresets[i].name);
        ovk::applyFactoryPreset(presets, host.apvts, static_cast<int>(i));
        EXPECT_NEAR(plainValue(host, ovk::ParameterIds::output), expectedPresets[i].heldOutput, 0.0001f);
    }
}

// Categories are counted in a vector searched linearly, which keeps them in order of first
// appearance. A map would sort them instead and hide an ordering change.
TEST_F(FactoryPresetsTest, CategoriesInOrderOfFirstAppearanceWithTheirCounts)
{
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& preset : presets)
    {
        auto found = std::find_if(counts.begin(),
                                  counts.end(),
                                  [&preset](const auto& entry) { return entry.first == preset.category; });
        if (found == counts.end())
            counts.emplace_back(preset.category, 1);
        else
            ++found->second;
    }

    // The counts add up to 70, matching the table size asserted above.
    const std::vector<std::pair<std::string, int>> expected = {
        { "Init", 1 },          { "Drum Bus", 5 }, { "Bass / 808", 6 }, { "Bass", 6 }, { "Lead Synth", 6 },
        { "Synth", 6 },         { "Parallel Dirt", 4 }, { "Kick", 6 }, { "Snare", 6 },  { "Mix Bus", 4 },
        { "FX", 4 },            { "Hi-Hat", 6 },   { "Acid", 6 },       { "Pre-Master", 4 },
    };
    EXPECT_EQ(counts, expected);
}

// On a fresh host, index 0 sets all fourteen parameters. Output reads 0.16 here, the snapped form
// of Init's stored 0.156.
TEST_F(FactoryPresetsTest, PresetZeroIsInitWithItsStoredValues)
{
    ParameterHost host;
    ovk::applyFactoryPreset(presets, host.apvts, 0);

    namespace id = ovk::ParameterIds;
    const std::pair<const char*, float> expected[] = {
        { id::mode, 4.0f },     { id::input, -1.2f },    { id::drive, 0.32f },       { id::character, 0.58f },
        { id::tone, -0.1f },    { id::ceiling, -0.6f },  { id::mix, 0.82f },         { id::output, 0.16f },
        { id::autoGain, 0.0f }, { id::bypass, 0.0f },    { id::oversampling, 1.0f }, { id::bias, 0.02f },
        { id::dynamics, 0.3f }, { id::lowGuard, 2.0f },
    };
    for (const auto& [parameterId, value] : expected)
        EXPECT_NEAR(plainValue(host, parameterId), value, 0.0001f) << parameterId;
}

// Values are read from the stored lists, not from a host. That is why preset 40 expects its
// unsnapped output of 1.892.
TEST_F(FactoryPresetsTest, EveryStoredValueReachesTheParameterItIsNamedFor)
{
    // Rows whose values differ from column to column, so that any two parameters swapped
    // would show.
    namespace id = ovk::ParameterIds;
    struct Expected
    {
        int preset;
        const char* parameterId;
        float value;
    };
    const Expected expected[] = {
        { 13, id::mode, 0.0f },         { 13, id::input, -1.5f },   { 13, id::drive, 0.42f },
        { 13, id::character, 0.24f },   { 13, id::tone, 0.22f },    { 13, id::ceiling, -0.7f },
        { 13, id::mix, 0.86f },         { 13, id::output, 0.2f },   { 13, id::oversampling, 2.0f },
        { 13, id::dynamics, 0.16f },    { 13, id::lowGuard, 2.0f }, { 40, id::mode, 2.0f },
        { 40, id::input, -5.0f },       { 40, id::drive, 0.15f },   { 40, id::character, 0.36f },
        { 40, id::tone, 0.18f },        { 40, id::ceiling, -0.8f }, { 40, id::mix, 0.54f },
        { 40, id::output, 1.892f },     { 40, id::autoGain, 0.0f }, { 40, id::bypass, 0.0f },
        { 40, id::oversampling, 1.0f }, { 40, id::bias, 0.08f },    { 40, id::dynamics, 0.12f },
        { 40, id::lowGuard, 0.0f },     { 61, id::bias, 0.0f },     { 61, id::dynamics, 0.28f },
    };
    // Presets 13, 40 and 61 are "Lead Edge Cutter", "Hat Grain Control" and "Mix Bus Lift Safe".
    for (const auto& e : expected)
        EXPECT_NEAR(valueOf(presets[static_cast<size_t>(e.preset)], e.parameterId), e.value, 0.0005f)
            << presets[static_cast<size_t>(e.preset)].name << ": " << e.parameterId;
}

// Indices below 0 give the first preset and indices past 69 give the last, for both lookup and
// apply.
TEST_F(FactoryPresetsTest, IndicesOutsideTheTableAreClamped)
{
    EXPECT_STREQ(ovk::getFactoryPreset(presets, -1).name, "Init");
    EXPECT_STREQ(ovk::getFactoryPreset(presets, 0).name, "Init");
    EXPECT_STREQ(ovk::getFactoryPreset(presets, 1).name, "Drum Warm Ceiling");
    EXPECT_STREQ(ovk::getFactoryPreset(presets, 69).name, "FX Warm Bloom");
    EXPECT_STREQ(ovk::getFactoryPreset(presets, 500).name, "FX Warm Bloom");

    // Told apart by their input levels: "Init" -1.2, "Lead Edge Cutter" -1.5, "FX Warm Bloom" -3.8.
    const std::pair<int, float> applied[] = { { -5, -1.2f }, { 13, -1.5f }, { 69, -3.8f }, { 70, -3.8f }, { 1000, -3.8f } };
    // Each index gets a fresh host, so a clamped apply is judged against the defaults rather than
    // the value left by the previous case.
    for (const auto& [index, input] : applied)
    {
        ParameterHost host;
        ovk::applyFactoryPreset(presets, host.apvts, index);
        EXPECT_NEAR(plainValue(host, ovk::ParameterIds::input), input, 0.0001f) << index;
    }
}

// The order expected is begin, set and end for each parameter, closing one parameter's gesture
// before the next opens, in ParameterIds order. That makes three times count events in all, with
// no extra or repeated events.
TEST_F(FactoryPresetsTest, ApplyingSendsOneCompleteGesturePerParameterInListOrder)
{
    ParameterHost host;
    ParameterEvents events(host);
    // Index 5 is "Lead Heat Ceiling"; any preset would do, since every one lists every parameter.
    ovk::applyFactoryPreset(presets, host.apvts, 5);

    std::vector<ParameterEvents::Event> expected;
    for (int index = 0; index < ovk::ParameterIds::count; ++index)
    {
        expected.push_back({ ParameterEvents::Kind::begin, index });
        expected.push_back({ ParameterEvents::Kind::set, index });
        expected.push_back({ ParameterEvents::Kind::end, index });
    }
    EXPECT_EQ(events.events, expected);
}

// The shared table must equal a freshly built one. Each instance must refer to that single object
// rather than a copy.
TEST_F(FactoryPresetsTest, TheSharedTableIsTheTableMadeAnewEveryInstanceReadsIt)
{
    const auto made = ovk::makeFactoryPresets();
    ASSERT_EQ(presets.size(), made.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE(made[i].name);
        EXPECT_STREQ(presets[i].name, made[i].name);
        EXPECT_STREQ(presets[i].category, made[i].category);
        EXPECT_EQ(presets[i].rating, made[i].rating);
        ASSERT_EQ(presets[i].values.size(), made[i].values.size());
        for (size_t p = 0; p < made[i].values.size(); ++p)
        {
            EXPECT_STREQ(presets[i].values[p].id, made[i].values[p].id);
            // The floats are compared byte for byte, so a zero of the other sign or a differently
            // rounded value counts as a difference that EXPECT_EQ on floats could let pass.
            EXPECT_EQ(std::memcmp(&presets[i].values[p].value, &made[i].values[p].value, sizeof(float)), 0)
                << made[i].values[p].id;
        }
    }

    const ovk::OrvaneClubQuellorAudioProcessor first, second;
    // Taking the address of the member yields the same address as the shared table. So the
    // instances hold a reference to it, not a copy.
    EXPECT_EQ(&first.factoryPresets, &presets);
    EXPECT_EQ(&second.factoryPresets, &presets);
    EXPECT_EQ(&ovk::sharedFactoryPresets(), &presets);
}

// Hosts may create instances on several threads at once; whichever comes first makes the
// table, and all of them read that one.
TEST(SharedFactoryPresets, InstancesCreatedOnSeveralThreadsAtOnceShareOneTable)
{
    // Four threads each build an instance at the same moment, so that the first construction of
    // the shared table is raced.
    constexpr size_t threads = 4;
    std::array<const std::vector<FactoryPreset>*, threads> seen {};
    // Works as a start barrier: each thread decrements it and then spins until all four have
    // arrived, so the constructors start together.
    std::atomic<size_t> waiting { threads };
    std::vector<std::thread> creators;

    for (size_t t = 0; t < threads; ++t)
        creators.emplace_back([t, &seen, &waiting] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            const ovk::OrvaneClubQuellorAudioProcessor instance;
            // Each thread writes only its own slot. join() below makes these writes visible to the
            // main thread before they are read.
            seen[t] = &instance.factoryPresets;
            EXPECT_EQ(instance.factoryPresets.size(), std::size(expectedPresets));
        });
    for (auto& creator : creators)
        creator.join();

    // Only the stored pointer values are compared, after the instances are gone; this works
    // because they point at the shared table, not at the instances.
    for (const auto* table : seen)
        EXPECT_EQ(table, &ovk::sharedFactoryPresets());
}

// Wraps a value list in a one-off preset named "Test" with rating 0, for feeding
// balanceFactoryOutputLevels directly.
FactoryPreset presetWith(ovk::ParameterValueList values)
{
    return { "Test", "Test", std::move(values), 0 };
}

// The cases fix the rule at its edges. An input of -1 and a ceiling of -0.8 add nothing. Inputs of
// -2, -3 and -4 raise the output to floors of 0.6, 1.2 and 1.8. A stored output above 3.2 is
// capped. Missing mix, ceiling, input and drive read as 1, -0.3, 0 and 0.
TEST(BalanceFactoryOutputLevels, FollowsTheRuleAtItsLimitsAndFallbacks)
{
    namespace id = ovk::ParameterIds;
    struct Case
    {
        const char* what;
        ovk::ParameterValueList values;
        float expectedOutput;
    };
    // Worked example: with no ceiling, input 0, drive 0.5, mix 1 and output 0, the result is
    // 0.125. In the last case, the input of -1.5 is written as 0.5 × 0.35 and the ceiling of -0.4
    // as 0.4 × 0.25.
    const Case cases[] = {
        { "input of exactly -1 adds nothing", { { id::input, -1.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, 0.25f } }, 0.25f },
        { "ceiling of exactly -0.8 adds nothing", { { id::input, 0.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -0.8f }, { id::output, 0.0f } }, 0.0f },
        { "input of exactly -2 gets the floor 0.6", { { id::input, -2.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, -1.0f } }, 0.6f },
        { "input of exactly -3 gets the floor 1.2", { { id::input, -3.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, -1.0f } }, 1.2f },
        { "input of exactly -4 gets the floor 1.8", { { id::input, -4.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, -1.0f } }, 1.8f },
        { "a stored output above 3.2 is capped", { { id::input, 0.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, 5.0f } }, 3.2f },
        { "no mix reads as 1", { { id::input, 0.0f }, { id::drive, 0.5f }, { id::ceiling, -1.0f }, { id::output, 0.5f } }, 0.5f },
        { "no ceiling reads as -0.3", { { id::input, 0.0f }, { id::drive, 0.5f }, { id::mix, 1.0f }, { id::output, 0.0f } }, 0.125f },
        { "no input or drive reads as 0", { { id::mix, 1.0f }, { id::ceiling, -1.0f }, { id::output, 0.0f } }, 0.24f },
        { "every term adds up", { { id::input, -1.5f }, { id::drive, 0.2f }, { id::mix, 0.75f }, { id::ceiling, -0.4f }, { id::output, 0.1f } }, 0.5f * 0.35f + 0.1f + 0.1f * 1.2f + 0.1f * 0.8f + 0.4f * 0.25f },
    };

    for (const auto& c : cases)
    {
        // A one-preset list, because the function balances a whole list in place.
        std::vector<FactoryPreset> presets { presetWith(c.values) };
        ovk::balanceFactoryOutputLevels(presets);
        EXPECT_NEAR(valueOf(presets[0], id::output), c.expectedOutput, 1e-5f) << c.what;
    }
}

// A preset without an output entry keeps its list exactly as it was. When output appears twice,
// only the first entry is rewritten and the second keeps its stored 0.5.
TEST(BalanceFactoryOutputLevels, LeavesAListWithoutOutputUnchangedAndWritesTheFirstOutput)
{
    namespace id = ovk::ParameterIds;
    std::vector<FactoryPreset> presets {
        presetWith({ { id::input, -6.0f }, { id::mix, 0.2f } }),
        presetWith({ { id::input, -6.0f }, { id::output, 0.0f }, { id::output, 0.5f }, { id::drive, 0.5f }, { id::ceiling, -1.0f } }),
    };
    ovk::balanceFactoryOutputLevels(presets);

    ASSERT_EQ(presets[0].values.size(), 2u);
    EXPECT_EQ(presets[0].values[0].value, -6.0f);
    EXPECT_EQ(presets[0].values[1].value, 0.2f);
    // Index 1 is the first output entry. With an input of -6, drive 0.5 and ceiling -1, it is
    // written as 1.8.
    EXPECT_EQ(presets[1].values[1].value, 1.8f);
    EXPECT_EQ(presets[1].values[2].value, 0.5f);
}
} // namespace
