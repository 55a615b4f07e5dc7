// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rules every mode with per-channel state follows: the static curve before it is
// prepared, channel limiting, sizing and clearing of its records, and non-finite samples.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
using namespace ovk::dsp;
using ovk::test::parametersAt48k;

// A typed fixture: every TYPED_TEST below runs once for each mode in Modes, and State is that
// mode's own per-channel record.
template <typename Mode>
class StatefulModes : public ::testing::Test
{
protected:
    using State = typename Mode::ChannelState;

    // Lively settings with a bias, so every state field moves.
    static ModeParameters lively()
    {
        // The 48 kHz defaults from the test support, with each shaping parameter set away from its
        // default.
        auto p = parametersAt48k();
        p.drive = 0.7f;
        p.character = 0.6f;
        p.tone = 0.3f;
        p.bias = 0.4f;
        p.dynamics = 0.8f;
        p.lowGuardHz = 80.0f;
        return p;
    }

    // Field by field, so that -0 counts as 0.
    static bool isZero(const State& s)
    {
        // This relies on State being nothing but floats, which RecordsHoldOnlyFloats enforces.
        // Comparing each float with == treats -0 as zero, while any NaN field counts as nonzero.
        float fields[sizeof(State) / sizeof(float)];
        std::memcpy(fields, &s, sizeof(State));
        return std::all_of(std::begin(fields), std::end(fields), [](float v) { return v == 0.0f; });
    }

    static bool same(const State& a, const State& b)
    {
        // Bitwise comparison, unlike isZero: -0 and 0 differ, and an identical NaN pattern
        // compares equal.
        return std::memcmp(&a, &b, sizeof(State)) == 0;
    }
};

using Modes = ::testing::Types<OrvaneLiftMode, ClubHeatMode, BassForgeMode, TapeAlloyMode>;
TYPED_TEST_SUITE(StatefulModes, Modes);

TYPED_TEST(StatefulModes, RecordsHoldOnlyFloats)
{
    // Orvane Lift 4, Club Heat 6, Bass Forge 7, Tape Alloy 6.
    constexpr size_t expected = std::is_same_v<TypeParam, OrvaneLiftMode>  ? 4
                                : std::is_same_v<TypeParam, BassForgeMode> ? 7
                                                                           : 6;
    // An exact size match rules out padding and non-float fields, so isZero and same cover every
    // byte of the record.
    static_assert(sizeof(typename TypeParam::ChannelState) == expected * sizeof(float));
}

TYPED_TEST(StatefulModes, BeforePrepareProcessSampleIsTheStaticCurve)
{
    TypeParam mode;
    const auto signal = ovk::test::testSignal(200, 1.5f, 11u);

    for (const bool withParameters : { false, true })
    {
        if (withParameters)
            mode.setParameters(this->lively());
        for (size_t i = 0; i < signal.size(); ++i)
        {
            const float expected = mode.transfer(signal[i]);
            // Channel i % 4 - 1 cycles through -1, 0, 1 and 2, including indices that are out of
            // range. With no records, every index must give the static curve, and processSample
            // must change nothing that transfer reads.
            ASSERT_EQ(mode.processSample(signal[i], static_cast<int>(i % 4) - 1), expected) << i;
            ASSERT_EQ(mode.transfer(signal[i]), expected) << "transfer changed something";
        }
    }

    // Prepared for no channel at all: the same.
    mode.prepare({ 48000.0, 64, 0 });
    EXPECT_TRUE(mode.getChannelStates().empty());
    EXPECT_EQ(mode.processSample(0.4f, 0), mode.transfer(0.4f));
}

TYPED_TEST(StatefulModes, PrepareSizesAndClearsResetClears)
{
    TypeParam mode;
    mode.prepare({ 48000.0, 64, 3 });
    // Parameters are set after prepare so that lively's 48 kHz rate and two channels do not decide
    // the record count.
    mode.setParameters(this->lively());
    ASSERT_EQ(mode.getChannelStates().size(), 3u);

    for (int c = 0; c < 3; ++c)
        ovk::test::feed(mode, 0.5f, 10, c);
    // Ten samples of 0.5 with lively settings must move every field of every record away from
    // zero.
    for (const auto& s : mode.getChannelStates())
        EXPECT_FALSE(this->isZero(s));

    // reset zeroes the records but keeps their number.
    mode.reset();
    ASSERT_EQ(mode.getChannelStates().size(), 3u);
    for (const auto& s : mode.getChannelStates())
        EXPECT_TRUE(this->isZero(s));

    ovk::test::feed(mode, 0.5f, 10, 0);
    const float coefficientBefore = mode.getToneFilterCoefficient();
    mode.prepare({ 96000.0, 64, 1 });
    ASSERT_EQ(mode.getChannelStates().size(), 1u);
    EXPECT_TRUE(this->isZero(mode.getChannelStates()[0]));
    // The rate doubles, yet the tone coefficient stays as it was: prepare resizes and zeroes
    // records and stores rate and channels, but recomputes no coefficient.
    EXPECT_EQ(mode.getToneFilterCoefficient(), coefficientBefore) << "prepare touched a coefficient";
    EXPECT_EQ(mode.getParameters().sampleRate, 96000.0);
    EXPECT_EQ(mode.getParameters().numChannels, 1);

    // Growing again from one record to two also works.
    mode.prepare({ 48000.0, 64, 2 });
    ASSERT_EQ(mode.getChannelStates().size(), 2u);
}

// A negative index uses the first record, one past the end the last; the other record
// stays untouched.
TYPED_TEST(StatefulModes, ChannelIndexIsLimitedToThePreparedRecords)
{
    struct Case
    {
        int channel;
        int uses;
    };
    // With two records, -1 and -100 map to record 0, and 2 and 5 map to record 1.
    for (const auto& c : { Case { -1, 0 }, Case { -100, 0 }, Case { 2, 1 }, Case { 5, 1 } })
    {
        TypeParam mode;
        TypeParam reference;
        ovk::test::prepareStereo(mode, this->lively());
        ovk::test::prepareStereo(reference, this->lively());

        for (const float x : ovk::test::testSignal(300, 1.2f, 5u))
            ASSERT_EQ(mode.processSample(x, c.channel), reference.processSample(x, c.uses)) << "channel " << c.channel;

        const auto used = static_cast<size_t>(c.uses);
        EXPECT_TRUE(this->same(mode.getChannelStates()[used], reference.getChannelStates()[used]));
        // Only the record the index maps to may change; the other must stay zeroed.
        EXPECT_TRUE(this->isZero(mode.getChannelStates()[1 - used])) << "channel " << c.channel;
    }
}

// Every shape is 0 at 0 without a bias, so nothing stirs.
TYPED_TEST(StatefulModes, SilenceInGivesSilenceOutWithoutBias)
{
    // The four low bits of variant pick the extremes of drive, character, tone and low guard, so
    // all 16 combinations are covered at full dynamics.
    for (int variant = 0; variant < 16; ++variant)
    {
        auto p = parametersAt48k();
        p.drive = (variant & 1) != 0 ? 1.0f : 0.0f;
        p.character = (variant & 2) != 0 ? 1.0f : 0.0f;
        p.tone = (variant & 4) != 0 ? 1.0f : -1.0f;
        p.lowGuardHz = (variant & 8) != 0 ? 120.0f : 0.0f;
        p.dynamics = 1.0f;
        p.bias = 0.0f;

        TypeParam mode;
        ovk::test::prepareStereo(mode, p);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(mode.processSample(0.0f, 1), 0.0f) << "variant " << variant;
        // Silence must also leave the record at zero, so no field drifts.
        EXPECT_TRUE(this->isZero(mode.getChannelStates()[1])) << "variant " << variant;
    }
}

// A non-finite sample is processed as 0: the output stays finite and what follows is the
// same as after a 0.
TYPED_TEST(StatefulModes, NonFiniteSamplesActAsZero)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
    {
        TypeParam mode;
        TypeParam reference;
        ovk::test::prepareStereo(mode, this->lively());
        ovk::test::prepareStereo(reference, this->lively());

        const auto signal = ovk::test::testSignal(400, 1.0f, 9u);
        for (size_t i = 0; i < signal.size(); ++i)
        {
            // Samples 17, 67, …, 367 are replaced, eight in all, each followed by ordinary samples
            // that expose any state left by the bad value.
            const bool replaced = i % 50 == 17;
            const float y = mode.processSample(replaced ? bad : signal[i], 1);
            ASSERT_TRUE(std::isfinite(y)) << i;
            ASSERT_EQ(y, reference.processSample(replaced ? 0.0f : signal[i], 1)) << i;
        }
        // After the run, the record is bitwise the same as one fed zeros at those points.
        EXPECT_TRUE(this->same(mode.getChannelStates()[1], reference.getChannelStates()[1]));
        // The static curve also treats a non-finite input as 0, unlike Steel Clip, which returns 0
        // even where transfer(0) is not 0.
        EXPECT_EQ(mode.transfer(bad), mode.transfer(0.0f));
    }
}
} // namespace
