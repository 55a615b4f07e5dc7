// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a test once for each instruction set the run-time choice of the vector code can take
// (engine/dsp/SimdMath.h), each forced in turn. A set this CPU lacks is skipped with its name
// in the message: a machine without AVX-512 reports its AVX3 cases as skipped.
//
//   class MyTest : public ovk::test::OnEachInstructionSet {};
//   TEST_P(MyTest, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(, MyTest, ovk::test::everyInstructionSet(), ovk::test::instructionSetName);

#include "engine/dsp/SimdMath.h"

#include <gtest/gtest.h>

#include <string>

namespace ovk::test
{
class OnEachInstructionSet : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const auto set = dsp::simd::instructionSet(GetParam());
        if (! set.onThisCpu)
            GTEST_SKIP() << "this CPU has no " << set.name;
        ASSERT_TRUE(dsp::simd::forceInstructionSet(GetParam()));
        ASSERT_STREQ(dsp::simd::targetName(), set.name);
    }

    void TearDown() override { dsp::simd::forceInstructionSet(-1); }
};

inline auto everyInstructionSet()
{
    return ::testing::Range(0, dsp::simd::instructionSetCount());
}

inline std::string instructionSetName(const ::testing::TestParamInfo<int>& info)
{
    return dsp::simd::instructionSet(info.param).name;
}
} // namespace ovk::test
