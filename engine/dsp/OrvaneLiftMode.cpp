// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/OrvaneLiftMode.h"

#include <algorithm>

namespace ovk::dsp
{
namespace
{
// Base 2200 Hz, span 900 Hz, limits 800 to 6000 Hz. Tone -1..1 gives 1300 to 3100 Hz, so the
// limits never bind: tone 0.5 gives 2650 Hz.
const ToneRange orvaneLiftTone { 2200.0, 900.0, 800.0, 6000.0 };
}

OrvaneLiftMode::OrvaneLiftMode() noexcept
{
    // Fills the constants from the default parameters so processSample works before any
    // setParameters. lowCoefficient and toneFilterCoefficient keep their defaults, 1 and 0.1.
    updateShapeConstants();
}

OrvaneLiftMode::~OrvaneLiftMode() = default;

void OrvaneLiftMode::setParameters(const ModeParameters& newParams)
{
    // The base stores params first, and the coefficients below read them.
    SaturationMode::setParameters(newParams);
    // A low guard of 0 Hz (off) gives coefficient 1, so the low band follows the input whole.
    shapeConstants.lowCoefficient = onePoleCoefficient(params.lowGuardHz, params.sampleRate);
    shapeConstants.toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, orvaneLiftTone), params.sampleRate);
    updateShapeConstants();
}

const char* OrvaneLiftMode::getName() const
{
    return "Orvane Lift";
}

float OrvaneLiftMode::driveGain() const noexcept
{
    // Drive 0..1 maps to a gain of 1 to 9.5.
    return 1.0f + 8.5f * clampValue(params.drive, 0.0f, 1.0f);
}

// The blend weight, the rational gain and weight and the divisor take the drive as it is
// held (the engine delivers it within 0..1); the rest clamps it.
void OrvaneLiftMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    const float dy = clampValue(params.dynamics, 0.0f, 1.0f);
    // Only a positive tone raises the presence lift and de-harshing: tone 1 gives 0.30 and 0.16.
    const float brightTone = std::max(0.0f, params.tone);

    auto& k = shapeConstants;
    const bool lowGuardOn = params.lowGuardHz > 0.0f;
    // With the guard off, lowGain 1 and duckDepth 0 leave the band untouched and the drive
    // unducked.
    k.lowGain = lowGuardOn ? 0.35f : 1.0f;
    k.duckDepth = lowGuardOn ? 1.0f : 0.0f;
    k.presenceLift = 0.08f + 0.22f * brightTone;
    k.deharsh = 0.04f + 0.12f * brightTone;
    k.driveGain = driveGain();
    k.dynamics = dy;
    k.liftDepth = 1.4f * dy * c;
    // The bias is limited to ±0.25, then scaled to at most ±0.03.
    k.bias = clampValue(params.bias, -0.25f, 0.25f) * 0.12f;
    // For example, character 0.5 and drive 0.25 give 0.35 + 0.2 + 0.05 = 0.6.
    k.blendWeight = clampValue(0.35f + 0.4f * c + 0.2f * drive, 0.0f, 1.0f);
    k.rationalGain = 1.0f + 2.0f * drive;
    k.rationalAmount = limitedAmount(0.25f + 0.65f * c);
    k.cubicGain = 1.0f + 1.2f * c;
    k.cubicWeight = 0.26f * c;
    k.rationalWeight = drive * (0.1f + 0.1f * c);
    k.divisor = 1.0f + 0.1f * drive;
    k.knee = clipCeiling(0.08f + 0.08f * c);
}

} // namespace ovk::dsp
