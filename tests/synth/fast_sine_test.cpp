// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/fast_sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

namespace tavik {
namespace {

std::uint8_t librarySample(double phase) {
    return static_cast<std::uint8_t>((std::sin(phase) + 1.0) * 127.0);
}

std::vector<SineKernel> availableKernels() {
    std::vector<SineKernel> kernels;
    for (SineKernel k : {SineKernel::Libm, SineKernel::Baseline, SineKernel::Avx2Fma}) {
        if (sineKernelAvailable(k)) kernels.push_back(k);
    }
    return kernels;
}

struct KernelRun {
    std::vector<std::uint8_t> samples;
    std::size_t repaired;
};

KernelRun run(SineKernel kernel, const std::vector<double>& phases) {
    KernelRun r{std::vector<std::uint8_t>(phases.size()), 0};
    r.repaired = toneSamplesWith(kernel, phases.data(), phases.size(), r.samples.data());
    return r;
}

std::vector<std::uint8_t> libraryRun(const std::vector<double>& phases) {
    std::vector<std::uint8_t> out;
    for (double p : phases) out.push_back(librarySample(p));
    return out;
}

class FastSine : public ::testing::TestWithParam<SineKernel> {};

// The bound on which the margin rests: checked against an extended-precision sine over the
// whole fast range, the real phases near every quadrant boundary included.
TEST_P(FastSine, PolynomialStaysWithinItsErrorBound) {
    if (GetParam() == SineKernel::Libm) GTEST_SKIP() << "no polynomial";
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> anywhere(0.0, kFastPhaseLimit);
    std::vector<double> phases;
    for (int i = 0; i < 200000; ++i) phases.push_back(anywhere(random));
    for (int quarter = 0; quarter < 40; ++quarter) {
        const double centre = quarter * 1.5707963267948966;
        for (double d : {0.0, 1e-15, 1e-9, 1e-6, 0.3, 0.785, 0.7854}) {
            if (centre - d >= 0) phases.push_back(centre - d);
            phases.push_back(centre + d);
        }
    }
    double worst = 0;
    for (double p : phases) {
        const long double exact = (sinl(static_cast<long double>(p)) + 1.0L) * 127.0L;
        const double error =
            static_cast<double>(fabsl(polynomialScaledSine(GetParam(), p) - exact));
        worst = std::max(worst, error);
        ASSERT_LE(error, kScaledSineErrorBound) << "phase " << p;
    }
    std::ostringstream text;
    text << worst;
    RecordProperty("worst_scaled_error", text.str());
}

// Phases whose sample lies on a truncation boundary, for every code from 1 to 253: each is
// inside the margin, so the library decides it.
TEST_P(FastSine, PhasesOnATruncationBoundaryAreLeftToTheLibrary) {
    std::vector<double> phases;
    for (int code = 1; code <= 253; ++code) {
        const long double a = asinl(code / 127.0L - 1.0L);
        const long double pi = 3.14159265358979323846264338327950288L;
        phases.push_back(static_cast<double>(a < 0 ? a + 2 * pi : a));
        phases.push_back(static_cast<double>(pi - a));
    }
    const KernelRun r = run(GetParam(), phases);
    EXPECT_EQ(r.samples, libraryRun(phases));
    EXPECT_EQ(r.repaired, phases.size());
}

// Phases away from every boundary stay with the polynomial; the library's count is all.
TEST_P(FastSine, PhasesBetweenBoundariesNeedNoLibraryCall) {
    std::vector<double> phases;
    for (int code = 0; code <= 253; ++code) {
        const long double a = asinl((code + 0.5L) / 127.0L - 1.0L);
        phases.push_back(static_cast<double>(a < 0 ? a + 6.283185307179586476925L : a));
    }
    const KernelRun r = run(GetParam(), phases);
    EXPECT_EQ(r.samples, libraryRun(phases));
    EXPECT_EQ(r.repaired, GetParam() == SineKernel::Libm ? phases.size() : 0U);
}

// What the renderer can meet beyond the usual phases: the very first phase 0, the wrap value,
// the crest and trough, phases past the fast range (a tone above 8000 Hz never wraps back),
// and any count of samples, so that the lanes' tails are covered.
TEST_P(FastSine, UnusualPhasesAndCountsGiveTheLibrarysSamples) {
    const std::vector<double> edges = {0.0,
                                       -0.0,
                                       5e-324,
                                       1e-300,
                                       6.28318,
                                       6.28318 + 0.47,
                                       1.5707963267948966,
                                       4.71238898038469,
                                       3.141592653589793,
                                       63.99999999999999,
                                       64.0,
                                       64.5,
                                       1000.25,
                                       1e6,
                                       1e15,
                                       -1e-9,
                                       -3.0};
    for (std::size_t count = 0; count <= edges.size(); ++count) {
        const std::vector<double> phases(edges.begin(), edges.begin() + count);
        EXPECT_EQ(run(GetParam(), phases).samples, libraryRun(phases)) << "count " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastSine, ::testing::ValuesIn(availableKernels()),
                         [](const auto& info) { return std::string(sineKernelName(info.param)); });

TEST(FastSineDispatch, ActiveKernelIsAvailableAndTheFastestOne) {
    const SineKernel active = activeSineKernel();
    EXPECT_TRUE(sineKernelAvailable(active));
    if (sineKernelAvailable(SineKernel::Avx2Fma)) {
        EXPECT_EQ(active, SineKernel::Avx2Fma);
    }
    std::vector<double> phases;
    for (int i = 0; i < 1000; ++i) phases.push_back(i * 0.4712385);
    std::vector<std::uint8_t> out(phases.size());
    toneSamples(phases.data(), phases.size(), out.data());
    EXPECT_EQ(out, libraryRun(phases));
}

}  // namespace
}  // namespace tavik
