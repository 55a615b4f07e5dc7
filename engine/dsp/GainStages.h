// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Smoothed gains and level measurement: the per-sample loops the engine runs several times
// per block.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovk::dsp
{
using GainRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

// The quietest gain the dB scale knows; anything at or below -100 dB is silence.
inline constexpr float silenceDb = -100.0f;
inline constexpr float quietestGain = 0.00001f;

// A ramp's length in whole samples at a rate; none at a rate that is not positive, so the
// value jumps straight to each new target.
inline int rampSteps(double sampleRate, double seconds) noexcept
{
    return sampleRate > 0.0 ? static_cast<int>(std::floor(sampleRate * seconds)) : 0;
}

// The rate the mixer and the auto gain time their ramps by when they are given none.
inline constexpr double fallbackSampleRate = 44100.0;

inline float dbToGain(float db) noexcept
{
    return db > silenceDb ? std::pow(10.0f, db * 0.05f) : 0.0f;
}

// setTargetValue for a multiplicative ramp that may start from silence. The framework ramps
// by a constant factor, which from a current value of 0 is infinite and turns every value of
// the ramp into NaN; such a ramp starts from the quietest gain instead, so it still fades in
// over its full length. A ramp to silence would reach 0 at its first step anyway, so the
// gain goes there at once. Every other change is the framework's own.
void setGainTarget(GainRamp& gain, float target) noexcept;

// Multiplies every sample by the ramp, one value per sample index for all channels alike, so
// a ramp keeps the channels' balance, lasts its length in samples whatever the channel count,
// and runs on without a jump from one block into the next.
void applySmoothedGain(GainRamp& gain, juce::AudioBuffer<float>& buffer) noexcept;

// Largest absolute sample (a NaN never raises it) and RMS over every channel, the squares
// summed in double precision; both 0 for a buffer without samples.
void measureLevels(const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept;

// The peak alone and the RMS alone, as measureLevels gives them.
float measurePeak(const juce::AudioBuffer<float>& buffer) noexcept;
float measureRms(const juce::AudioBuffer<float>& buffer) noexcept;
} // namespace ovk::dsp
