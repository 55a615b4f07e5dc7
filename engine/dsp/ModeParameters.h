// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ovk::dsp
{
// What a saturation mode receives once per block. The seven floats arrive smoothed;
// lowGuardHz, sampleRate and numChannels arrive as they are. sampleRate is the rate the
// mode runs at: the host rate times the oversampling factor.
struct ModeParameters
{
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float dynamics = 0.2f;
    float ceilingDb = -0.3f;
    float mix = 1.0f; // carried along; no mode reads it
    float lowGuardHz = 60.0f;
    double sampleRate = 44100.0;
    int numChannels = 2;
};
} // namespace ovk::dsp
