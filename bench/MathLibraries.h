// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The candidate vector libraries for the modes' tanh and atan, each run in place over an
// array at the same width (AVX2, eight lanes), so their costs and errors compare directly.
// MathLibraries.cpp is compiled with AVX2 enabled: call these only when the CPU has it.

namespace ovk::bench::math
{
bool cpuHasAvx2() noexcept;

void highwayTanh(float* values, int count) noexcept;
void highwayAtan(float* values, int count) noexcept;
void sleefTanhU10(float* values, int count) noexcept;
void sleefTanhU35(float* values, int count) noexcept;
void sleefAtanU10(float* values, int count) noexcept;
void sleefAtanU35(float* values, int count) noexcept;
void xsimdTanh(float* values, int count) noexcept;
void xsimdAtan(float* values, int count) noexcept;
} // namespace ovk::bench::math
