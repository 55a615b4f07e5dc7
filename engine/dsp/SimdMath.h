// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Vectorised hyperbolic tangent and arctangent over arrays of samples, for the block paths of
// the saturation modes. The widest instruction set the CPU offers is picked at run time, so
// the shipped build keeps an SSE2 baseline. Every result is the C library's tanhf or atanf of
// the same value, to the bit (NaN stays NaN, an infinity gives the limit), so a mode's block
// path gives exactly what its scalar processSample gives.
//
// Everything that depends on the vector library in use stays behind these functions.

namespace ovk::dsp::simd
{
// values[i] = tanh(values[i]) for i below count; count may be anything from 0 up.
void tanhInPlace(float* values, int count) noexcept;

// values[i] = atan(values[i]) for i below count; count may be anything from 0 up.
void atanInPlace(float* values, int count) noexcept;

// The instruction set the two functions run with on this machine, for the benchmark's report.
const char* targetName() noexcept;
} // namespace ovk::dsp::simd
