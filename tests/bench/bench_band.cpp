// SPDX-License-Identifier: GPL-3.0-or-later
// Fast-forward rendering with shaped keying and every band condition on: the keyer, the band
// (noise, fading, static, three other stations, the filter, the level control, interpolation
// to the output rate, the pitch, the limit) and the quantiser (dithered at 8 bits), character by
// character as a run plays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "synth/band.h"
#include "synth/keying.h"
#include "synth/timing.h"

namespace {

using namespace tavik;

// Measures how much faster than real time audio can be rendered, once through the whole band and
// once with keying and pitch alone. Both loops take this text a character at a time: the keyer
// fills the front of a fixed buffer and returns the sample count, and later stages work on just
// that many samples. Buffers, keyer and band or oscillator are made before timing starts and are
// reused across iterations.
constexpr std::string_view kPracticeText =
    "CQ CQ CQ DE DL1ABC DL1ABC K GM OM TNX FER CALL UR RST 599 599 NAME IS JOE QTH NR BERLIN "
    "RIG IS 100W ANT DIPOLE WX SUNNY 22C HW CPY 73 ES GL SK QRZ 5NN TU EE THE QUICK BROWN FOX "
    "JUMPS OVER THE LAZY DOG 1234567890 ";

// Handed to the band as its source of texts for other stations. It draws from the band's own
// generator, so the fixed seed also fixes the choice. A draw of 6 gives 6 % 4 = 2, the QRZ text;
// the 4 must match the array's length.
void stationText(BandRandom& random, std::string& text) {
    static constexpr std::string_view kTexts[] = {"CQ TEST DL1ABC", "599 001 TU", "QRZ? DE G4XYZ",
                                                  "R 5NN 014 73"};
    text = kTexts[nextBandRandom(random) % 4];
}

BandSettings allConditions(std::uint32_t rate, Fading qsb) {
    BandSettings s;
    s.noise = true;
    s.snrDb = 6.0;
    s.bandwidthHz = 500;
    s.qsb = qsb;
    s.qrn = Static::Heavy;
    s.qrm = 3;
    s.agc = true;
    s.seed = 42;
    s.pitchHz = 600.0;
    s.outputRate = rate;
    return s;
}

// range(0): the output rate; range(1): the fading.
void BM_BandConditions(benchmark::State& bench) {
    const auto rate = static_cast<std::uint32_t>(bench.range(0));
    const auto qsb = static_cast<Fading>(bench.range(1));
    BandConditions band(allConditions(rate, qsb), stationText);
    ShapedKeyer keyer =
        makeShapedKeyer(computeSendTiming(20, 0), KeyingShape::Cosine, 5.0, kBandModelRate, 600.0);
    std::vector<Baseband> wanted(65536);
    std::vector<float> audio(65536 * band.factor());
    std::vector<std::uint8_t> bytes(audio.size());
    std::vector<std::int16_t> words(audio.size());
    std::int64_t samples = 0;
    for (auto _ : bench) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        for (const char c : kPracticeText) {
            const std::uint32_t n =
                renderShapedCharacter(keyer, static_cast<std::uint8_t>(c), wanted);
            const std::span<float> out = std::span(audio).first(n * band.factor());
            band.process(std::span(wanted).first(n), out);
            if (rate == kClassicRate) {
                band.quantise8(out, bytes.data());  // dithered, as the noise is on
                benchmark::DoNotOptimize(bytes.data());
            } else {
                quantise16(out, words.data());
                benchmark::DoNotOptimize(words.data());
            }
            benchmark::ClobberMemory();
            samples += static_cast<std::int64_t>(out.size());
        }
    }
    bench.SetItemsProcessed(samples);
    bench.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BandConditions)
    ->ArgNames({"rate", "qsb"})
    ->Args({kClassicRate, static_cast<int>(Fading::Slow)})
    ->Args({kClassicRate, static_cast<int>(Fading::Flutter)})
    ->Args({kHighRate, static_cast<int>(Fading::Slow)})
    ->Args({kHighRate, static_cast<int>(Fading::Flutter)})
    ->Unit(benchmark::kMillisecond);

// Shaped keying alone at the high rate, brought to the pitch and quantised: the path without
// band conditions.
void BM_ShapedKeying(benchmark::State& bench) {
    const auto rate = static_cast<std::uint32_t>(bench.range(0));
    ShapedKeyer keyer =
        makeShapedKeyer(computeSendTiming(20, 0), KeyingShape::Cosine, 5.0, rate, 600.0);
    PitchOscillator pitch = makePitchOscillator(600.0, rate);
    // Here the keyer works at the output rate itself, so the buffer for one character is six times
    // the model-rate one above.
    std::vector<Baseband> wanted(6 * 65536);
    std::vector<float> audio(wanted.size());
    std::vector<std::int16_t> words(audio.size());
    std::int64_t samples = 0;
    for (auto _ : bench) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        for (const char c : kPracticeText) {
            const std::uint32_t n =
                renderShapedCharacter(keyer, static_cast<std::uint8_t>(c), wanted);
            bringToPitch(pitch, std::span(wanted).first(n), std::span(audio).first(n));
            // Both rates are quantised to 16 bits here, whereas the band benchmark uses 8 bits at
            // the classic rate.
            quantise16(std::span(audio).first(n), words.data());
            benchmark::DoNotOptimize(words.data());
            benchmark::ClobberMemory();
            samples += n;
        }
    }
    bench.SetItemsProcessed(samples);
    bench.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShapedKeying)
    ->ArgName("rate")
    ->Arg(kClassicRate)
    ->Arg(kHighRate)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
