// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace ovk::dsp
{
// One block's settings, filled by the processor from the parameters; the defaults are the
// parameters' defaults.
struct EngineSettings
{
    int mode = 0;          // 0 Steel Clip, 1 Orvane Lift, 2 Club Heat, 3 Bass Forge, 4 Tape Alloy
    float inputDb = 0.0f;
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float dynamics = 0.2f;
    float ceilingDb = -0.3f;
    float mix = 1.0f;
    float outputDb = 0.0f;
    bool autoGain = false;
    bool bypass = false;
    int oversampling = 1;  // 0 off, 1 two times, 2 four times
    int lowGuard = 2;      // 0 off, 1 40 Hz, 2 60 Hz, 3 80 Hz, 4 120 Hz
};

// The levels the audio thread publishes once per block for the editor's meters, linear.
struct MeterValues
{
    std::atomic<float> inputPeak { 0.0f };  // after input gain and DC blocker
    std::atomic<float> outputPeak { 0.0f }; // after output gain, before the ceiling
};
} // namespace ovk::dsp
