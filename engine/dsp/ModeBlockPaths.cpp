// SPDX-License-Identifier: GPL-3.0-or-later

// The modes' block paths. Highway compiles this file once per instruction set it supports,
// each version calling that set's tanh and atan directly; a mode's block path runs the
// version the run-time choice picks (SimdMath.h), which tests can force.
#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes the file named here once per instruction set, so this must name
// this file itself.
#define HWY_TARGET_INCLUDE "engine/dsp/ModeBlockPaths.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/dsp/BassForgeBlockPath.h"
#include "engine/dsp/ClubHeatBlockPath.h"
#include "engine/dsp/OrvaneLiftBlockPath.h"
#include "engine/dsp/SimdMath-inl.h"
#include "engine/dsp/SteelClipBlockPath.h"
#include "engine/dsp/TapeAlloyBlockPath.h"

// Code up to HWY_AFTER_NAMESPACE is compiled for the instruction set of the current pass.
HWY_BEFORE_NAMESPACE();
namespace ovk::dsp::HWY_NAMESPACE
{
using simd::HWY_NAMESPACE::Curves;

// Steel Clip takes one channel's samples. The other modes take channel pointers, their per-channel
// states and a lane count, and each wrapper passes them on unchanged.
void SteelClipBlockPath(SteelClipMode& mode, float* samples, int numSamples)
{
    mode.processSamples<Curves>(samples, numSamples);
}

// Instantiates the mode's lane template with this pass's Curves, so its tanh and atan calls become
// that instruction set's own.
void OrvaneLiftBlockPath(OrvaneLiftMode& mode, float* const* samples, OrvaneLiftChannelState* const* states, int lanes,
                         int numSamples)
{
    OrvaneLiftMode::processLanesWith<Curves>(mode, samples, states, lanes, numSamples);
}

void ClubHeatBlockPath(ClubHeatMode& mode, float* const* samples, ClubHeatChannelState* const* states, int lanes,
                       int numSamples)
{
    ClubHeatMode::processLanesWith<Curves>(mode, samples, states, lanes, numSamples);
}

void BassForgeBlockPath(BassForgeMode& mode, float* const* samples, BassForgeChannelState* const* states, int lanes,
                        int numSamples)
{
    BassForgeMode::processLanesWith<Curves>(mode, samples, states, lanes, numSamples);
}

void TapeAlloyBlockPath(TapeAlloyMode& mode, float* const* samples, TapeAlloyChannelState* const* states, int lanes,
                        int numSamples)
{
    TapeAlloyMode::processLanesWith<Curves>(mode, samples, states, lanes, numSamples);
}
} // namespace ovk::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ovk::dsp
{
// Each export builds a table of this function's versions, one per compiled instruction set. This
// runs only in the HWY_ONCE pass.
HWY_EXPORT(SteelClipBlockPath);
HWY_EXPORT(OrvaneLiftBlockPath);
HWY_EXPORT(ClubHeatBlockPath);
HWY_EXPORT(BassForgeBlockPath);
HWY_EXPORT(TapeAlloyBlockPath);

// The channel index is unused. HWY_DYNAMIC_DISPATCH picks the version for the running CPU,
// detecting the CPU on the first call.
void SteelClipMode::processChannel(float* samples, int numSamples, int) noexcept
{
    HWY_DYNAMIC_DISPATCH(SteelClipBlockPath)(*this, samples, numSamples);
}

// Each stateful mode's runBlockPath dispatches the same way as processChannel, passing its
// arguments on untouched.
void OrvaneLiftMode::runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH(OrvaneLiftBlockPath)(*this, samples, states, lanes, numSamples);
}

void ClubHeatMode::runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH(ClubHeatBlockPath)(*this, samples, states, lanes, numSamples);
}

void BassForgeMode::runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH(BassForgeBlockPath)(*this, samples, states, lanes, numSamples);
}

void TapeAlloyMode::runBlockPath(float* const* samples, ChannelState* const* states, int lanes, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH(TapeAlloyBlockPath)(*this, samples, states, lanes, numSamples);
}

// These explicit instantiations match the extern template declarations in the mode headers.
// StatefulMode's members, block paths included, are therefore compiled in this file alone.
template class StatefulMode<OrvaneLiftMode, OrvaneLiftChannelState>;
template class StatefulMode<ClubHeatMode, ClubHeatChannelState>;
template class StatefulMode<BassForgeMode, BassForgeChannelState>;
template class StatefulMode<TapeAlloyMode, TapeAlloyChannelState>;
} // namespace ovk::dsp
#endif
