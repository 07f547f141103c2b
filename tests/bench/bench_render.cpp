// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the tone renderer beside the floor of a renderer that calls the C library's
// sine for every tone sample, and of each tone kernel alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "synth/code_table.h"
#include "synth/fast_sine.h"
#include "synth/renderer.h"
#include "synth/timing.h"

namespace {

using tavik::RendererState;
using tavik::SampleBuffer;

// Practice text as it is sent: calls, reports, numbers and plain words with their spaces.
constexpr std::string_view kPracticeText =
    "CQ CQ CQ DE DL1ABC DL1ABC K GM OM TNX FER CALL UR RST 599 599 NAME IS JOE QTH NR BERLIN "
    "RIG IS 100W ANT DIPOLE WX SUNNY 22C HW CPY 73 ES GL SK QRZ 5NN TU EE THE QUICK BROWN FOX "
    "JUMPS OVER THE LAZY DOG 1234567890 ";

// Tone samples in one pass of the practice text: one dit per dit, three per dah.
std::int64_t toneSamplesPerPass(const tavik::SendTiming& timing) {
    std::int64_t tone = 0;
    for (const char c : kPracticeText) {
        if (c == ' ') continue;
        std::uint16_t pattern = tavik::codeRow(static_cast<std::uint8_t>(c)).pattern;
        for (; (pattern & 3U) != 0; pattern = static_cast<std::uint16_t>(pattern >> 2)) {
            tone += (pattern & 3U) == 1 ? timing.dit : 3 * timing.dit;
        }
    }
    return tone;
}

struct Setup {
    const char* label;
    std::uint16_t wpm;
    int farnsworth;
};

constexpr Setup kSetups[] = {{"13wpm_farnsworth", 13, 1}, {"20wpm_plain", 20, 0}};

void BM_RenderCharacter(benchmark::State& bench) {
    const Setup& setup = kSetups[bench.range(0)];
    bench.SetLabel(setup.label);
    RendererState state{tavik::computeSendTiming(setup.wpm, setup.farnsworth)};
    auto buffer = std::make_unique<SampleBuffer>();
    std::int64_t samples = 0;
    for (auto _ : bench) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        for (const char c : kPracticeText) {
            tavik::renderCharacter(state, static_cast<std::uint8_t>(c), *buffer, 600);
            benchmark::DoNotOptimize(buffer->samples.data());
            benchmark::ClobberMemory();
            samples += buffer->fill;
        }
    }
    bench.SetItemsProcessed(samples);
    // The same time charged to the tone samples alone: the figure to hold against the floor,
    // since silence needs no sine.
    bench.counters["tone_per_second"] =
        benchmark::Counter(static_cast<double>(toneSamplesPerPass(state.timing)) *
                               static_cast<double>(bench.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: one sine per sample of a running, wrapped phase, converted and stored.
void BM_SineFloor(benchmark::State& bench) {
    auto buffer = std::make_unique<SampleBuffer>();
    const double step = 600 * 0.0007853975;
    double phase = 0.0;
    for (auto _ : bench) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        std::uint8_t* out = buffer->samples.data();
        for (std::uint32_t i = 0; i < tavik::kSampleBufferSize; ++i) {
            out[i] = static_cast<std::uint8_t>((std::sin(phase) + 1.0) * 127.0);
            phase += step;
            if (phase > 6.28318) phase -= 6.28318;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * tavik::kSampleBufferSize);
}
BENCHMARK(BM_SineFloor)->Unit(benchmark::kMicrosecond);

// Each tone kernel alone over a buffer of running 600 Hz phases laid out beforehand; the renderer
// uses the one that activeSineKernel() names.
void BM_ToneKernel(benchmark::State& bench) {
    const auto kernel = static_cast<tavik::SineKernel>(bench.range(0));
    if (!tavik::sineKernelAvailable(kernel)) {
        bench.SkipWithError("not on this processor");
        return;
    }
    bench.SetLabel(std::string(tavik::sineKernelName(kernel)) +
                   (kernel == tavik::activeSineKernel() ? " (active)" : ""));
    std::vector<double> phases(tavik::kSampleBufferSize);
    double phase = 0.0;
    for (double& p : phases) {
        p = phase;
        phase += 600 * 0.0007853975;
        if (phase > 6.28318) phase -= 6.28318;
    }
    auto buffer = std::make_unique<SampleBuffer>();
    for (auto _ : bench) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        tavik::toneSamplesWith(kernel, phases.data(), phases.size(), buffer->samples.data());
        benchmark::DoNotOptimize(buffer->samples.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * tavik::kSampleBufferSize);
}
BENCHMARK(BM_ToneKernel)
    ->Arg(static_cast<int>(tavik::SineKernel::Libm))
    ->Arg(static_cast<int>(tavik::SineKernel::Baseline))
    ->Arg(static_cast<int>(tavik::SineKernel::Avx2Fma))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
