// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/ClubHeatMode.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
namespace
{
const ToneRange clubHeatTone { 1800.0, 900.0, 500.0, 4500.0 };
}

ClubHeatMode::ClubHeatMode() noexcept
{
    updateShapeConstants();
}

ClubHeatMode::~ClubHeatMode() = default;

void ClubHeatMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);
    shapeConstants.toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, clubHeatTone), params.sampleRate);
    shapeConstants.lowCoefficient = onePoleCoefficient(params.lowGuardHz, params.sampleRate);
    updateShapeConstants();
}

const char* ClubHeatMode::getName() const
{
    return "Club Heat";
}

// Drive, bias and dynamics are used as held wherever no clamp is written: the engine
// delivers them within range.
void ClubHeatMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    const float t = clampValue(params.tone, -1.0f, 1.0f);

    auto& k = shapeConstants;
    k.lowGain = params.lowGuardHz > 0.0f ? 0.45f : 1.0f;
    // Above the tone frequency: +6 % at tone 0, +24 % at +1, -12 % at -1.
    k.tilt = 0.06f + 0.18f * t;
    k.curvature = 0.08f * t;
    k.driveGain = 1.0f + 11.5f * clampValue(drive, 0.0f, 1.0f);
    k.dynamics = params.dynamics;
    // Both limited as biasedTanh limits them (which leaves their values as they are).
    k.bias = limitedUnit((0.08f + 0.22f * c) * clampValue(params.bias, -1.0f, 1.0f));
    k.asymmetry = limitedUnit(clampValue(0.2f * std::abs(params.bias) + 0.85f * c, 0.0f, 1.0f));
    k.rationalGain = 1.0f + 1.5f * c;
    k.rationalAmount = limitedAmount(0.25f + 0.65f * c);
    k.cubicGain = 1.0f + 0.75f * c;
    k.cubicWeight = c * 0.3f;
    k.rationalWeight = drive * (0.08f + 0.12f * c);
    k.knee = clipCeiling(0.12f + 0.1f * c);
    k.smoothing = t < 0.0f ? 0.35f * std::abs(t) : 0.08f + 0.08f * c;
}

} // namespace ovk::dsp
