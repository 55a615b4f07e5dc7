// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/BassForgeMode.h"

#include <algorithm>

namespace ovk::dsp
{
BassForgeMode::BassForgeMode() noexcept
{
    updateShapeConstants();
}

BassForgeMode::~BassForgeMode() = default;

void BassForgeMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);

    const double rate = params.sampleRate;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    auto& k = shapeConstants;

    // The sub band is always split off: with the low guard Off at 90 Hz.
    const float crossover = params.lowGuardHz > 0.0f ? clampValue(params.lowGuardHz, 70.0f, 140.0f) : 90.0f;
    k.crossoverCoefficient = clampedOnePoleCoefficient(crossover, rate);
    k.bodyCoefficient = clampedOnePoleCoefficient(180.0f + 520.0f * c, rate);
    k.bodyBandCoefficient = clampedOnePoleCoefficient(650.0f + 850.0f * c, rate);
    k.lowMidCoefficient = clampedOnePoleCoefficient(140.0f + 420.0f * c, rate);

    // Unlike the other modes' tone filters, this one follows the clamped one-pole rule.
    const float toneHz = 3600.0f + 1900.0f * clampValue(params.tone, -1.0f, 1.0f);
    k.toneFilterCoefficient = clampedOnePoleCoefficient(toneHz, rate);

    updateShapeConstants();
}

const char* BassForgeMode::getName() const
{
    return "Bass Forge";
}

// The drive is used as held wherever no clamp is written: the engine delivers it within
// 0..1.
void BassForgeMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);

    auto& k = shapeConstants;
    k.bodyBandWeight = 0.25f + 0.55f * c;
    k.bodyWeight = 0.65f + 0.75f * c;
    k.lowMidWeight = 0.25f + 0.35f * c;
    k.dynamics = clampValue(params.dynamics, 0.0f, 1.0f);
    k.driveGain = 1.0f + 9.5f * clampValue(drive, 0.0f, 1.0f);
    k.bias = clampValue(0.18f * params.bias, -0.18f, 0.18f);
    k.tanhDrive = clipDrive(1.0f + 6.5f * drive);
    k.rationalGain = 1.0f + 1.2f * c;
    k.rationalAmount = limitedAmount(0.25f + 0.75f * c);
    k.biasedDriveScale = 0.65f + 0.25f * c;
    k.biasedBias = limitedUnit(0.35f * k.bias);
    // Always positive, so with drive above 0 the positive half is shaped harder.
    k.asymmetry = limitedUnit(0.18f + 0.42f * c);
    k.cubicGain = 1.0f + 1.4f * c;
    k.tanhWeight = 0.18f + 0.38f * c;
    k.rationalWeight = 0.3f + 0.18f * c;
    k.cubicWeight = drive * (0.12f + 0.08f * c);
    k.biasedWeight = drive * (0.1f + 0.12f * c);
    k.bodyOut = 0.04f + 0.08f * c + 0.06f * drive;
    k.subOut = 0.99f - 0.015f * drive;
    k.wetOut = 0.3f + 0.34f * c + 0.54f * drive;
    k.transferWeight = 0.34f + 0.55f * drive + 0.3f * c;
    k.transferOffset = atanClip(k.bias, k.driveGain, 1.0f);
}

} // namespace ovk::dsp
