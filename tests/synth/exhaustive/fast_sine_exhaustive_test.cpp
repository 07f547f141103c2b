// SPDX-License-Identifier: GPL-3.0-or-later
// Every tone kernel against the C library's sine over the phases tones really run through:
// ten million samples of each tone's running phase from 0, and ten million random phases.
// Built optimised even in a Debug build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "synth/fast_sine.h"

namespace tavik {
namespace {

constexpr std::size_t kSamplesPerSweep = 10'000'000;
constexpr std::size_t kBlock = 4096;

std::uint8_t librarySample(double phase) {
    return static_cast<std::uint8_t>((std::sin(phase) + 1.0) * 127.0);
}

struct Tally {
    std::size_t mismatches = 0;
    std::size_t repaired = 0;
    double firstMismatch = 0;
};

// Feeds blocks of phases from `next` to every polynomial kernel; one tally per kernel.
template <typename NextPhase>
std::vector<std::pair<SineKernel, Tally>> sweep(NextPhase next) {
    std::vector<std::pair<SineKernel, Tally>> tallies;
    for (SineKernel k : {SineKernel::Baseline, SineKernel::Avx2Fma}) {
        if (sineKernelAvailable(k)) tallies.push_back({k, {}});
    }
    std::vector<double> phases(kBlock);
    std::vector<std::uint8_t> expected(kBlock), got(kBlock);
    for (std::size_t done = 0; done < kSamplesPerSweep; done += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            phases[i] = next();
            expected[i] = librarySample(phases[i]);
        }
        for (auto& [kernel, tally] : tallies) {
            tally.repaired += toneSamplesWith(kernel, phases.data(), kBlock, got.data());
            for (std::size_t i = 0; i < kBlock; ++i) {
                if (got[i] != expected[i] && tally.mismatches++ == 0)
                    tally.firstMismatch = phases[i];
            }
        }
    }
    return tallies;
}

void expectNoMismatch(const std::vector<std::pair<SineKernel, Tally>>& tallies) {
    ASSERT_FALSE(tallies.empty()) << "no polynomial kernel on this processor";
    for (const auto& [kernel, tally] : tallies) {
        EXPECT_EQ(tally.mismatches, 0U)
            << sineKernelName(kernel) << ", first at phase " << tally.firstMismatch;
        ::testing::Test::RecordProperty(std::string(sineKernelName(kernel)) + "_library_calls",
                                        std::to_string(tally.repaired));
    }
}

// The tones of the output dialog, the no-code sign's 200 Hz, and a spread of the other whole
// tones a tone setting can take: neighbours of the dialog's, primes, and the ends.
class ToneSweep : public ::testing::TestWithParam<int> {};

TEST_P(ToneSweep, RunningPhaseGivesTheLibrarysSamples) {
    if (!sineKernelAvailable(SineKernel::Baseline)) GTEST_SKIP() << "the library alone renders";
    const double step = GetParam() * 0.0007853975;
    double phase = 0.0;
    expectNoMismatch(sweep([&] {
        const double now = phase;
        phase += step;
        if (phase > 6.28318) phase -= 6.28318;
        return now;
    }));
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneSweep,
                         ::testing::Values(500, 600, 800, 1000, 200, 201, 257, 333, 400, 441, 499,
                                           501, 599, 601, 700, 750, 799, 801, 997, 999, 1001, 1200,
                                           1234, 1500, 1600, 1777, 1999, 2000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Hz";
                         });

TEST(RandomPhaseSweep, AnyPhaseOfTheWrappedRangeGivesTheLibrarysSamples) {
    if (!sineKernelAvailable(SineKernel::Baseline)) GTEST_SKIP() << "the library alone renders";
    std::mt19937_64 random(20240917);
    // A phase just before the wrap plus a step of up to 2000 Hz.
    std::uniform_real_distribution<double> phase(0.0, 6.28318 + 2000 * 0.0007853975);
    expectNoMismatch(sweep([&] { return phase(random); }));
}

}  // namespace
}  // namespace tavik
