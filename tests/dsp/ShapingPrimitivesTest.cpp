// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/ShapingPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using namespace ovk::dsp;

// Shared non-finite inputs for the sample and parameter cases below.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One named expectation. compute is a lambda, so the primitive runs inside checkCases, and a
// failure is reported with its what text.
struct Case
{
    const char* what;
    std::function<float()> compute;
    float expected;
    float tolerance = 0.0f; // 0: within 4 ulps
};

// Within 4 ulps rather than bit-exact: the compiler may fold a libm call on constants with
// more precision than the library uses at run time.

void checkCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        const float actual = c.compute();
        // A zero tolerance picks EXPECT_FLOAT_EQ's ulp comparison; any other value is an absolute
        // bound for cases where the expected value comes from a rounded or hand-worked figure.
        if (c.tolerance == 0.0f)
            EXPECT_FLOAT_EQ(actual, c.expected) << c.what;
        else
            EXPECT_NEAR(actual, c.expected, c.tolerance) << c.what;
    }
}

TEST(ShapingPrimitives, FiniteOrZero)
{
    // Only NaN and the two infinities become 0; every finite value, even the largest float, passes
    // unchanged.
    checkCases({
        { "finite stays", [] { return finiteOrZero(-3.5f); }, -3.5f },
        { "NaN", [] { return finiteOrZero(nan); }, 0.0f },
        { "+inf", [] { return finiteOrZero(inf); }, 0.0f },
        { "-inf", [] { return finiteOrZero(-inf); }, 0.0f },
        { "largest float stays", [] { return finiteOrZero(std::numeric_limits<float>::max()); },
          std::numeric_limits<float>::max() },
    });
}

TEST(ShapingPrimitives, EveryPrimitiveGivesZeroForANonFiniteSample)
{
    for (const float bad : { nan, inf, -inf })
    {
        // SCOPED_TRACE adds the offending value to any failure in this pass, since the
        // expectations themselves do not name it.
        SCOPED_TRACE(bad);
        EXPECT_EQ(hardClip(bad, 1.0f), 0.0f);
        EXPECT_EQ(tanhClip(bad, 2.0f, 1.0f), 0.0f);
        EXPECT_EQ(atanClip(bad, 2.0f, 1.0f), 0.0f);
        EXPECT_EQ(cubicClip(bad), 0.0f);
        EXPECT_EQ(rationalClip(bad, 0.5f), 0.0f);
        EXPECT_EQ(softKneeClip(bad, 1.0f, 0.1f), 0.0f);
        EXPECT_EQ(biasedTanh(bad, 2.0f, 0.0f, 0.0f), 0.0f);
        EXPECT_EQ(blendTanhAtan(bad, 2.0f, 1.0f, 0.5f), 0.0f);
    }
}

// A non-finite parameter does not fall back to its nearest limit. tanhClip with an infinite drive
// gives 0, not the drive-64 result, and a NaN ceiling or knee drops to the 1e-6 minimum.
TEST(ShapingPrimitives, NonFiniteParametersActAsZero)
{
    checkCases({
        { "hardClip ceiling NaN is the minimum ceiling", [] { return hardClip(0.5f, nan); }, 0.000001f },
        { "tanhClip drive inf is drive 0", [] { return tanhClip(0.5f, inf, 1.0f); }, 0.0f },
        { "atanClip drive NaN is drive 0", [] { return atanClip(0.5f, nan, 1.0f); }, 0.0f },
        { "rationalClip amount NaN is 0", [] { return rationalClip(0.5f, nan); }, 0.5f },
        { "softKneeClip knee NaN is the minimum knee", [] { return softKneeClip(0.5f, 1.0f, nan); }, 0.5f },
        { "biasedTanh bias NaN is 0", [] { return biasedTanh(0.5f, 2.0f, nan, 0.0f); }, std::tanh(1.0f) },
        { "blendTanhAtan weight NaN is 0 (tanh only)", [] { return blendTanhAtan(0.5f, 2.0f, 1.0f, nan); },
          tanhClip(0.5f, 2.0f, 1.0f) },
    });
}

TEST(ShapingPrimitives, HardClip)
{
    // The ceiling's sign is ignored and its magnitude is floored at 1e-6, so even a zero ceiling
    // leaves a tiny symmetric output range instead of collapsing to 0.
    checkCases({
        { "inside", [] { return hardClip(0.4f, 0.5f); }, 0.4f },
        { "above", [] { return hardClip(0.9f, 0.5f); }, 0.5f },
        { "below", [] { return hardClip(-0.9f, 0.5f); }, -0.5f },
        { "negative ceiling uses its magnitude", [] { return hardClip(0.9f, -0.5f); }, 0.5f },
        { "ceiling 0 limits to +1e-6", [] { return hardClip(3.0f, 0.0f); }, 0.000001f },
        { "ceiling 0 limits to -1e-6", [] { return hardClip(-3.0f, 0.0f); }, -0.000001f },
    });
}

TEST(ShapingPrimitives, TanhAndAtanClip)
{
    checkCases({
        { "tanh drive 0", [] { return tanhClip(0.7f, 0.0f, 1.0f); }, 0.0f },
        { "atan drive 0", [] { return atanClip(-0.7f, 0.0f, 1.0f); }, 0.0f },
        { "tanh", [] { return tanhClip(0.5f, 2.0f, 0.8f); }, 0.8f * std::tanh(0.5f * 2.0f / 0.8f) },
        { "atan", [] { return atanClip(0.5f, 2.0f, 0.8f); },
          std::atan(0.5f * 2.0f / 0.8f) * (0.8f * 0.63661975f) },
        { "tanh drive above 64 acts as 64", [] { return tanhClip(0.001f, 1000.0f, 1.0f); },
          tanhClip(0.001f, 64.0f, 1.0f) },
        { "atan drive above 64 acts as 64", [] { return atanClip(0.001f, 1000.0f, 1.0f); },
          atanClip(0.001f, 64.0f, 1.0f) },
        { "negative drive acts as 0", [] { return tanhClip(0.5f, -3.0f, 1.0f); }, 0.0f },
        { "atan approaches the ceiling", [] { return atanClip(1.0e6f, 64.0f, 0.5f); }, 0.5f, 1.0e-6f },
    });
}

TEST(ShapingPrimitives, CubicClipIsContinuousAtItsLimits)
{
    // Inside ±1 the curve is x - x³/3, so 0.5 gives 0.5 - 0.125/3. Beyond ±1 it holds ±2/3, the
    // polynomial's value at the limit.
    checkCases({
        { "+1 from the polynomial", [] { return cubicClip(1.0f); }, 1.0f - 1.0f / 3.0f },
        { "-1 from the polynomial", [] { return cubicClip(-1.0f); }, -1.0f + 1.0f / 3.0f },
        { "above 1", [] { return cubicClip(1.0001f); }, 2.0f / 3.0f },
        { "below -1", [] { return cubicClip(-7.0f); }, -2.0f / 3.0f },
        { "inside", [] { return cubicClip(0.5f); }, 0.5f - 0.125f / 3.0f },
    });
    // There is no jump where the polynomial hands over to the constant.
    EXPECT_NEAR(cubicClip(1.0f), cubicClip(1.0001f), 1.0e-6f);
}

TEST(ShapingPrimitives, RationalClip)
{
    // The cases fit x / (1 + amount·|x|), with amount limited to 0..1: 1 gives 0.5 and -3 gives
    // -0.75 at amount 1, and amount 0 is the identity.
    checkCases({
        { "amount 0 is the identity", [] { return rationalClip(2.0f, 0.0f); }, 2.0f },
        { "amount 1", [] { return rationalClip(1.0f, 1.0f); }, 0.5f },
        { "amount above 1 acts as 1", [] { return rationalClip(-3.0f, 5.0f); }, -0.75f },
        { "negative amount acts as 0", [] { return rationalClip(3.0f, -1.0f); }, 3.0f },
    });
}

TEST(ShapingPrimitives, SoftKneeClip)
{
    // With ceiling c = 1 and knee k = 0.1, the curve is linear below c - k = 0.9 and flat at c
    // from c + k = 1.1. At x = c, t = (1 - 0.9) / 0.2 = 0.5, so the output is (0.5 - 0.125) * 0.2
    // + 0.9 = 0.975. Zero ceiling and knee fall back to the 1e-6 minimum ceiling.
    checkCases({
        { "linear below the knee", [] { return softKneeClip(0.9f, 1.0f, 0.1f); }, 0.9f },
        { "linear below the knee, negative", [] { return softKneeClip(-0.5f, 1.0f, 0.1f); }, -0.5f },
        { "knee midpoint", [] { return softKneeClip(1.0f, 1.0f, 0.1f); }, 0.975f, 1.0e-6f },
        { "knee midpoint, negative", [] { return softKneeClip(-1.0f, 1.0f, 0.1f); }, -0.975f, 1.0e-6f },
        { "ceiling at c + k", [] { return softKneeClip(1.1f, 1.0f, 0.1f); }, 1.0f },
        { "ceiling above", [] { return softKneeClip(5.0f, 1.0f, 0.1f); }, 1.0f },
        { "ceiling below", [] { return softKneeClip(-5.0f, 1.0f, 0.1f); }, -1.0f },
        { "zero ceiling and knee", [] { return softKneeClip(1.0f, 0.0f, 0.0f); }, 0.000001f },
    });

    // The knee's value and slope join the line at c - k and the ceiling at c + k.
    EXPECT_NEAR(softKneeClip(0.9001f, 1.0f, 0.1f), 0.9001f, 1.0e-6f);
    // Just inside c + k the quadratic has already reached the ceiling to within 1e-6.
    EXPECT_NEAR(softKneeClip(1.0999f, 1.0f, 0.1f), 1.0f, 1.0e-6f);
}

TEST(ShapingPrimitives, SoftKneeWiderThanTheCeilingHasNoLinearPart)
{
    const float c = 0.2f;
    const float k = 0.5f;
    const float lo = c - k;
    const float t0 = (k - c) / (2.0f * k);
    // With c = 0.2 and k = 0.5, lo = -0.3 and t0 = 0.3, so atZero = (0.3 - 0.045) * 1.0 - 0.3 =
    // -0.045.
    const float atZero = (t0 - 0.5f * t0 * t0) * (2.0f * k) + lo;

    // The quadratic starts below zero here, so silence comes out as an offset.
    EXPECT_NEAR(softKneeClip(0.0f, c, k), atZero, 1.0e-7f);
    EXPECT_NEAR(softKneeClip(0.0f, c, k), -0.045f, 1.0e-6f);

    // A small negative input gives the mirrored value.
    EXPECT_NEAR(softKneeClip(-1.0e-7f, c, k), -softKneeClip(1.0e-7f, c, k), 1.0e-6f);
    // Mirroring by sign makes the output jump from -0.045 to +0.045 across zero when the knee is
    // wider than the ceiling.
    EXPECT_NEAR(softKneeClip(-1.0e-7f, c, k), 0.045f, 1.0e-6f);
}

TEST(ShapingPrimitives, BiasedTanh)
{
    // The positive half's drive is scaled by 1 + asymmetry, and the negative half's by 1 +
    // |asymmetry| when asymmetry is negative. Asymmetry is limited to ±1. Bias shifts the input by
    // bias / 2 and subtracts the curve's value there: 0.4 gives tanh(2 * 0.3) - tanh(2 * 0.2).
    checkCases({
        { "zero in, no asymmetry", [] { return biasedTanh(0.0f, 3.0f, 0.7f, 0.0f); }, 0.0f },
        { "zero in, no asymmetry, bias -1", [] { return biasedTanh(0.0f, 10.0f, -1.0f, 0.0f); }, 0.0f },
        { "symmetric", [] { return biasedTanh(0.5f, 2.0f, 0.0f, 0.0f); }, std::tanh(1.0f) },
        { "positive asymmetry steepens the positive half",
          [] { return biasedTanh(0.25f, 2.0f, 0.0f, 0.5f); }, std::tanh(1.5f * 2.0f * 0.25f) },
        { "positive asymmetry leaves the negative half",
          [] { return biasedTanh(-0.25f, 2.0f, 0.0f, 0.5f); }, std::tanh(2.0f * -0.25f) },
        { "negative asymmetry steepens the negative half",
          [] { return biasedTanh(-0.25f, 2.0f, 0.0f, -1.0f); }, std::tanh(2.0f * 2.0f * -0.25f) },
        { "bias shifts the operating point",
          [] { return biasedTanh(0.1f, 2.0f, 0.4f, 0.0f); },
          std::tanh(2.0f * (0.1f + 0.2f)) - std::tanh(0.2f * 2.0f) },
        { "asymmetry beyond 1 acts as 1",
          [] { return biasedTanh(0.25f, 2.0f, 0.0f, 9.0f); }, std::tanh(2.0f * 2.0f * 0.25f) },
    });

    // With a nonzero asymmetry, a bias leaves an offset at zero input.
    EXPECT_NE(biasedTanh(0.0f, 2.0f, 0.4f, 0.5f), 0.0f);
}

TEST(ShapingPrimitives, BlendTanhAtan)
{
    const float x = 0.4f;
    const float t = tanhClip(x, 3.0f, 0.9f);
    const float a = atanClip(x, 3.0f, 0.9f);
    // The result is t + weight * (a - t), with weight limited to 0..1, so out-of-range weights
    // give pure tanh or pure atan.
    checkCases({
        { "weight 0 is tanh", [=] { return blendTanhAtan(x, 3.0f, 0.9f, 0.0f); }, t },
        { "weight 1 is atan", [=] { return blendTanhAtan(x, 3.0f, 0.9f, 1.0f); }, t + (a - t) },
        { "weight 0.25", [=] { return blendTanhAtan(x, 3.0f, 0.9f, 0.25f); }, t + 0.25f * (a - t) },
        { "weight above 1 acts as 1", [=] { return blendTanhAtan(x, 3.0f, 0.9f, 4.0f); }, t + (a - t) },
        { "weight below 0 acts as 0", [=] { return blendTanhAtan(x, 3.0f, 0.9f, -4.0f); }, t },
    });
}
} // namespace
