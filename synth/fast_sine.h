// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tone samples from phases: out[i] = whole part of (sin(phase[i]) + 1.0) * 127.0, with the
// double-precision sine of the C library, byte for byte.
//
// Where the processor allows, a polynomial sine computes four samples at once. It is trusted
// only where its result lies farther than kSampleMargin from a whole number (the sample's
// truncation boundary); everywhere else, and for any phase outside [0, kFastPhaseLimit), the
// sample is computed with std::sin itself. The margin is derived in fast_sine.cpp from the
// polynomial's error bound; the kernels are chosen once, at run time.
#include <cstddef>
#include <cstdint>

namespace tavik {

// Error bound of the polynomial kernels on the scaled value (sin(p) + 1) * 127, for phases in
// [0, kFastPhaseLimit), including every rounding; and the distance from a whole number below
// which a sample is handed to std::sin.
inline constexpr double kScaledSineErrorBound = 1.0e-13;
inline constexpr double kSampleMargin = 1.0e-12;
inline constexpr double kFastPhaseLimit = 64.0;

enum class SineKernel {
    Libm,      // std::sin for every sample
    Baseline,  // polynomial, two lanes of the x86-64 baseline (SSE2, no FMA)
    Avx2Fma,   // polynomial, four lanes with fused multiply-add
};

// The kernel that toneSamples uses on this processor.
SineKernel activeSineKernel();
bool sineKernelAvailable(SineKernel kernel);
const char* sineKernelName(SineKernel kernel);

// One tone sample per phase, with the active kernel.
void toneSamples(const double* phases, std::size_t count, std::uint8_t* out);
// The same with a chosen kernel, which must be available. Returns how many samples were handed
// to std::sin.
std::size_t toneSamplesWith(SineKernel kernel, const double* phases, std::size_t count,
                            std::uint8_t* out);

// The scaled value (sin(phase) + 1) * 127 before truncation as a kernel (which must be
// available) computes it, for a phase in [0, kFastPhaseLimit); for checking its error bound.
double polynomialScaledSine(SineKernel kernel, double phase);

}  // namespace tavik
