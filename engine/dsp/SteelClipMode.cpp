// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SteelClipMode.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
SteelClipMode::SteelClipMode() noexcept
{
    updateShapeConstants();
}

void SteelClipMode::setParameters(const ModeParameters& newParams)
{
    SaturationMode::setParameters(newParams);
    updateShapeConstants();
}

const char* SteelClipMode::getName() const
{
    return "Steel Clip";
}

// Full drive lowers the ceiling by 12 %; it never drops below 0.05 whatever the parameters.
float SteelClipMode::ceilingLevel() const noexcept
{
    float db = params.ceilingDb;
    if (! std::isfinite(db))
        db = -0.3f;
    else if (db < -24.0f)
        db = -24.0f;
    else if (db > 0.0f)
        db = 0.0f;

    const float level = std::pow(10.0f, db * 0.05f);
    return clampValue(level * (1.0f - 0.12f * clampValue(params.drive, 0.0f, 1.0f)), 0.05f, 1.0f);
}

// 0 dB at drive 0 up to +11.5 dB at drive 1.
float SteelClipMode::driveGain() const noexcept
{
    return std::pow(10.0f, 11.5f * clampValue(params.drive, 0.0f, 1.0f) * 0.05f);
}

float SteelClipMode::kneeWidth() const noexcept
{
    return 0.015f + 0.22f * clampValue(params.character, 0.0f, 1.0f);
}

// The arctangent share, its drive and the final divisor take the drive as it is held: the
// engine delivers it within 0..1.
void SteelClipMode::updateShapeConstants() noexcept
{
    const float drive = params.drive;
    auto& k = shapeConstants;
    const float ceiling = ceilingLevel();
    k.ceiling = clipCeiling(ceiling);
    k.gain = driveGain();
    k.knee = clipCeiling(kneeWidth());
    k.arctanDrive = clipDrive(3.0f * drive + 1.0f);
    k.arctanWeight = drive * (0.1f + 0.12f * clampValue(params.character, 0.0f, 1.0f));
    k.divisor = 1.0f + 0.08f * drive;
    k.limit = clipCeiling(1.04f * ceiling);
}
} // namespace ovk::dsp
