// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/TapeAlloyMode.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
namespace
{
const ToneRange tapeAlloyTone { 2600.0, 1500.0, 700.0, 6500.0 };
}

TapeAlloyMode::TapeAlloyMode() noexcept
{
    updateShapeConstants();
}

TapeAlloyMode::~TapeAlloyMode() = default;

void TapeAlloyMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);

    const double rate = params.sampleRate;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    auto& k = shapeConstants;

    k.lowCoefficient = onePoleCoefficient(params.lowGuardHz, rate);
    k.bodyCoefficient = clampedOnePoleCoefficient(260.0f + 220.0f * c, rate);
    k.toneFilterCoefficient = toneCoefficient(toneFrequency(params.tone, tapeAlloyTone), rate);

    // A memory time of 4 ms (character 0) to 18 ms (character 1) at the rate the mode runs
    // at, oversampling included.
    const double samples = (14.0 * static_cast<double>(c) + 4.0) * rate * 0.001;
    k.memoryCoefficient = std::min(static_cast<float>(std::exp(-1.0 / std::max(1.0, samples))), 0.9999f);

    updateShapeConstants();
}

const char* TapeAlloyMode::getName() const
{
    return "Tape Alloy";
}

// The drive and the bias offset are used as held wherever no clamp is written: the engine
// delivers them within range.
void TapeAlloyMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    const float c = clampValue(params.character, 0.0f, 1.0f);
    const float t = clampValue(params.tone, -1.0f, 1.0f);

    auto& k = shapeConstants;
    k.lowGain = params.lowGuardHz > 0.0f ? 0.55f : 1.0f;
    k.presence = 0.03f + 0.1f * std::max(t, 0.0f);
    // From a tone of 0.35 on, the body's share drops to 72 %.
    k.bodyShare = (0.04f + 0.13f * c) * (t >= 0.35f ? 0.72f : 1.0f);
    k.memoryDepth = c * 0.12f;
    k.memoryDrive = (0.16f + 0.32f * drive) * c;
    k.bias = clampValue(0.12f * params.bias, -0.12f, 0.12f);
    k.driveGain = 1.0f + 8.5f * clampValue(drive, 0.0f, 1.0f);
    k.tanhDrive = clipDrive(k.driveGain);
    k.compression = clampValue(params.dynamics, 0.0f, 1.0f) * (0.55f + 0.48f * c);
    k.atanDrive = clipDrive((0.55f + 0.18f * c) * k.driveGain);
    k.rationalGain = 1.0f + 0.75f * c;
    k.rationalAmount = limitedAmount(0.14f + 0.46f * c);
    k.biasedDrive = clipDrive((0.42f + 0.22f * c) * k.driveGain);
    k.memoryBias = 0.035f * c;
    k.asymmetry = limitedUnit(0.06f + 0.2f * c);
    k.atanWeight = 0.34f + 0.38f * c;
    k.rationalWeight = drive * (0.05f + 0.1f * c);
    k.biasedWeight = drive * (0.07f + 0.12f * c);
    k.biasOffset = tanhClip(k.bias, k.driveGain, 1.0f);
    // A negative tone darkens by up to 0.74 of the way to the low-pass, any other by 0.1 to 0.21.
    k.darkening = t < 0.0f ? 0.4f * std::abs(t) + 0.22f + 0.12f * c : 0.1f + 0.11f * c;
    k.wetShare = 0.54f + 0.4f * c;
    k.bodyOut = 0.035f * c;
    k.knee = clipCeiling(0.12f + 0.08f * c);
}

} // namespace ovk::dsp
