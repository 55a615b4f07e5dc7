// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Vectorised hyperbolic tangent and arctangent over arrays of samples, for the block paths of
// the saturation modes. The widest instruction set the CPU offers is picked at run time, so
// the shipped build keeps an SSE2 baseline. Every result is the C library's tanhf or atanf of
// the same value, to the bit (a NaN comes out quiet, an infinity gives the limit), so a
// mode's block path gives exactly what its scalar processSample gives.
//
// The modes' block paths are compiled once per instruction set as well and follow the same
// run-time choice (SimdMath-inl.h). Everything that depends on the vector library in use
// stays behind these functions.

namespace ovk::dsp::simd
{
// values[i] = tanh(values[i]) for i below count; count may be anything from 0 up.
void tanhInPlace(float* values, int count) noexcept;

// values[i] = atan(values[i]) for i below count; count may be anything from 0 up.
void atanInPlace(float* values, int count) noexcept;

// The instruction set the two functions run with on this machine, for the benchmark's report.
const char* targetName() noexcept;

// For tests, which run the vector code with each instruction set the run-time choice can
// take: they are numbered from the baseline (0) up to the widest.
struct InstructionSet
{
    const char* name;
    bool onThisCpu;
};

int instructionSetCount() noexcept;
InstructionSet instructionSet(int index) noexcept;

// From now on the run-time choice takes the instruction set of this number, which this CPU
// must have (otherwise nothing changes and the answer is false); -1 gives the choice back.
// Not while audio runs on another thread.
bool forceInstructionSet(int index) noexcept;
} // namespace ovk::dsp::simd
