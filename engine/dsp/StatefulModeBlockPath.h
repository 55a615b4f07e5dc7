// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Included only by the source of a mode built on StatefulMode, which instantiates the
// template there (`template class StatefulMode<Mode, State>;`) once its processLanes is
// defined. Other files see only the declarations, so the loops are compiled once, with the
// mode's own flags.

#include "engine/dsp/StatefulMode.h"

namespace ovk::dsp
{
template <typename Mode, typename State>
void StatefulMode<Mode, State>::processChannel(float* samples, int numSamples, int channel) noexcept
{
    auto* s = stateForChannel(channels, channel);
    if (s == nullptr)
    {
        auto& mode = static_cast<Mode&>(*this);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = mode.transfer(samples[i]);
        return;
    }
    processOneLane(samples, s, numSamples);
}

template <typename Mode, typename State>
void StatefulMode<Mode, State>::processChannelPair(float* first, float* second, int numSamples,
                                                   int firstChannel) noexcept
{
    auto* a = stateForChannel(channels, firstChannel);
    auto* b = stateForChannel(channels, firstChannel + 1);
    // Without records, or with both channels on one record, the two cannot run as lanes.
    if (a == nullptr || a == b)
    {
        processChannel(first, numSamples, firstChannel);
        processChannel(second, numSamples, firstChannel + 1);
        return;
    }
    float* samples[] = { first, second };
    State* states[] = { a, b };
    processTwoLanes(samples, states, numSamples);
}

template <typename Mode, typename State>
OVK_WIDEST_CPU void StatefulMode<Mode, State>::processOneLane(float* samples, State* state, int numSamples) noexcept
{
    static_cast<Mode&>(*this).template processLanes<1>(&samples, &state, numSamples);
}

template <typename Mode, typename State>
OVK_WIDEST_CPU void StatefulMode<Mode, State>::processTwoLanes(float* const* samples, State* const* states,
                                                              int numSamples) noexcept
{
    static_cast<Mode&>(*this).template processLanes<2>(samples, states, numSamples);
}
} // namespace ovk::dsp
