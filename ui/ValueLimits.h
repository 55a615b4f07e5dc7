// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace ovk::ui
{
// A value limited to lower..upper before it reaches a path, an angle or an integer
// conversion; an infinity goes to its end of the range and NaN to the lower end.
template <typename T>
T limitToRange(T value, T lower, T upper)
{
    if (std::isnan(value))
        return lower;

    return juce::jlimit(lower, upper, value);
}
} // namespace ovk::ui
