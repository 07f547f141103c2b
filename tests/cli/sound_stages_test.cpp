// SPDX-License-Identifier: GPL-3.0-or-later
// The sound options of tavik-cli, measured from the recordings they make: keying edges at their
// half-amplitude widths, the character speed, a free tone, the noise at its signal-to-noise
// ratio, the band's own seed; and the built-in values, given as options, change no byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cli_support.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"

namespace tavik::testing {
namespace {

constexpr double kRate = 8000.0;

// The run of `line` sent once in order (mode 2, no cues, no Farnsworth unless asked), with
// more options; the recording's samples as -1..1.
std::vector<float> recordLine(const TempDir& dir, const std::string& line,
                              const std::vector<std::string>& more, int* status = nullptr) {
    writeFile(dir.file("line.txt"), line + "\n");
    std::vector<std::string> args = {"--program-dir",
                                     dir.path().string(),
                                     "--no-config",
                                     "--text",
                                     dir.file("line.txt"),
                                     "--cues",
                                     "0",
                                     "--out",
                                     dir.file("run.wav"),
                                     "--force",
                                     "-q",
                                     "--seed",
                                     "5"};
    args.insert(args.end(), more.begin(), more.end());
    SimulatedOutput device;
    const CliResult r = runCli(args, device);
    if (status != nullptr) *status = r.status;
    if (r.status != 0) return {};
    std::vector<float> x;
    for (const std::uint8_t b : wavSamples(dir.file("run.wav"))) x.push_back((b - 127) / 127.0F);
    return x;
}

// The tone's amplitude around each sample: the signal turned down by the pitch and averaged
// over `periods` whole periods of it, with silence before and after the recording.
std::vector<double> envelope(const std::vector<float>& x, double pitch, int periods) {
    const auto length = static_cast<std::size_t>(std::lround(periods * kRate / pitch));
    const std::size_t pad = length;
    std::vector<double> i(x.size() + 2 * pad + 1, 0.0), q(i.size(), 0.0);
    for (std::size_t n = 0; n + 1 < i.size(); ++n) {
        const double v = n >= pad && n - pad < x.size() ? x[n - pad] : 0.0;
        const double phase = 2 * std::numbers::pi * pitch * static_cast<double>(n) / kRate;
        i[n + 1] = i[n] + v * std::cos(phase);
        q[n + 1] = q[n] + v * std::sin(phase);
    }
    // Sample n of the envelope is the window from sample n - pad of the recording.
    std::vector<double> env(i.size() - length, 0.0);
    for (std::size_t n = 0; n < env.size(); ++n) {
        const std::size_t a = n, b = a + length;
        const double di = i[b] - i[a], dq = q[b] - q[a];
        env[n] = 2.0 * std::sqrt(di * di + dq * dq) / static_cast<double>(length);
    }
    return env;
}

// Lengths between the crossings of half the peak: tone, silence, tone, ... from the first rise
// to the last fall, interpolated between samples.
std::vector<double> runsAtHalfAmplitude(const std::vector<double>& env) {
    const double half = *std::max_element(env.begin(), env.end()) / 2;
    std::vector<double> crossings;
    for (std::size_t n = 1; n < env.size(); ++n) {
        if ((env[n - 1] >= half) != (env[n] >= half)) {
            crossings.push_back(static_cast<double>(n - 1) +
                                (half - env[n - 1]) / (env[n] - env[n - 1]));
        }
    }
    std::vector<double> runs;
    for (std::size_t k = 1; k < crossings.size(); ++k)
        runs.push_back(crossings[k] - crossings[k - 1]);
    return runs;
}

// Key-down and key-up lengths of PARIS in dits, written out from its dots and dashes:
// P .--. A .- R .-. I .. S ...
std::vector<double> parisRunsInDits() {
    const std::vector<std::string> letters = {".--.", ".-", ".-.", "..", "..."};
    std::vector<double> runs;
    for (const std::string& letter : letters) {
        for (const char mark : letter) {
            runs.push_back(mark == '.' ? 1 : 3);
            runs.push_back(1);
        }
        runs.back() = 3;  // the gap between characters
    }
    runs.pop_back();
    return runs;
}

struct KeyingCase {
    const char* name;
    std::vector<std::string> options;
    double ditSamples;  // 1.2 s / WPM of the characters, at 8000 samples per second
    int overallWpm;     // with Farnsworth spacing, the overall speed; 0: none
};
void PrintTo(const KeyingCase& row, std::ostream* os) {
    *os << row.name;
}

class SoundKeying : public ::testing::TestWithParam<KeyingCase> {};

TEST_P(SoundKeying, ElementsAndGapsHaveTheirLengthsAtHalfAmplitude) {
    const KeyingCase& row = GetParam();
    TempDir dir;
    const std::vector<float> x = recordLine(dir, "PARIS", row.options);
    ASSERT_FALSE(x.empty());
    const std::vector<double> runs = runsAtHalfAmplitude(envelope(x, 600.0, 3));
    const std::vector<double> want = parisRunsInDits();
    // Farnsworth spacing stretches the gaps between characters to three spacing units: the 19
    // units of spacing in PARIS fill what its 31 units of elements leave of the word.
    const double charGap =
        row.overallWpm == 0
            ? 3 * row.ditSamples
            : 3 * std::floor((60.0 / row.overallWpm * kRate - 31 * row.ditSamples) / 19);
    ASSERT_EQ(runs.size(), want.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // Within 0.25 ms.
        const double length = want[k] == 3 && k % 2 == 1 ? charGap : want[k] * row.ditSamples;
        EXPECT_NEAR(runs[k], length, 2.0) << "run " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundKeying,
    ::testing::Values(
        KeyingCase{"Hard", {"--wpm", "20", "--farnsworth", "0"}, 480, 0},
        KeyingCase{"Cosine5ms", {"--wpm", "20", "--farnsworth", "0", "--keying", "cosine"}, 480, 0},
        KeyingCase{"Blackman10ms",
                   {"--wpm", "20", "--farnsworth", "0", "--keying", "blackman", "--ramp-ms", "10"},
                   480,
                   0},
        KeyingCase{
            "CosineAt40Wpm", {"--wpm", "40", "--farnsworth", "0", "--keying", "cosine"}, 240, 0},
        KeyingCase{"CharactersAt25Of12Wpm",
                   {"--wpm", "12", "--farnsworth", "1", "--char-wpm", "25"},
                   384,
                   12},
        KeyingCase{"CosineCharactersAt30Of10Wpm",
                   {"--wpm", "10", "--farnsworth", "1", "--char-wpm", "30", "--keying", "cosine"},
                   320,
                   10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundCharSpeed, TheWordTakesTheTimeOfTheOverallSpeed) {
    TempDir dir;
    const std::vector<float> x =
        recordLine(dir, "PARIS", {"--wpm", "12", "--farnsworth", "1", "--char-wpm", "25"});
    // "PARIS " and the two seconds after the text: the word at 12 WPM is 5 seconds, its word
    // gap seven spacing units as the standard formula has it, the units cut to whole samples.
    const double word = 60.0 / 12 * kRate;
    EXPECT_NEAR(static_cast<double>(x.size()) - 2 * kRate, word, 19.0);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> options;
};
void PrintTo(const RefusedCase& row, std::ostream* os) {
    *os << row.name;
}

class SoundCharSpeedRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SoundCharSpeedRefused, BelowTheOverallSpeedNothingRunsOrIsWritten) {
    TempDir dir;
    writeFile(dir.file("line.txt"), "PARIS\n");
    std::vector<std::string> args = {"--program-dir",    dir.path().string(),  "--no-config",
                                     "--text",           dir.file("line.txt"), "--out",
                                     dir.file("run.wav")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    SimulatedOutput device;
    const CliResult r = runCli(args, device);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be slower than the overall speed"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("run.wav")));
    EXPECT_EQ(device.calls().open, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundCharSpeedRefused,
    ::testing::Values(RefusedCase{"TenOfTwelve",
                                  {"--wpm", "12", "--farnsworth", "1", "--char-wpm", "10"}},
                      RefusedCase{"FifteenOfTwentyAskedFor",
                                  {"--wpm", "20", "--farnsworth", "1", "--char-wpm", "15"}},
                      RefusedCase{"FromTheSettings",
                                  {"--wpm", "30", "--farnsworth", "1", "--set", "CharWpm=20"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundTone, AnyToneIsHeardAtItsPitchOnEitherPath) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        double pitch;
    };
    const std::vector<Row> rows = {
        {"Freq", {"--freq", "800"}, 800},
        {"ToneOnTheClassicRenderer", {"--tone", "730"}, 730},
        {"ToneShaped", {"--tone", "1234", "--keying", "cosine"}, 1234},
        {"ToneOverFreq", {"--freq", "500", "--tone", "333"}, 333},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::vector<std::string> options = {"--wpm", "10", "--farnsworth", "0"};
        options.insert(options.end(), row.options.begin(), row.options.end());
        const std::vector<float> x = recordLine(dir, "TTTT", options);
        ASSERT_FALSE(x.empty());
        // The envelope is taken at 600 Hz: any other pitch shows as a beat, so the crossings
        // are counted where the tone is steady instead.
        std::size_t crossings = 0;
        const std::size_t dah = 3 * 960, element = 6 * 960;
        double span = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t from = k * element + 200, to = k * element + dah - 200;
            for (std::size_t n = from + 1; n < to; ++n) {
                if (x[n - 1] < 0 && x[n] >= 0) ++crossings;
            }
            span += static_cast<double>(to - from) / kRate;
        }
        EXPECT_NEAR(static_cast<double>(crossings) / span, row.pitch, 6.0);
    }
}

double meanPower(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t n = from; n < to; ++n) sum += static_cast<double>(x[n]) * x[n];
    return sum / static_cast<double>(to - from);
}

class SoundNoise : public ::testing::TestWithParam<int> {};

TEST_P(SoundNoise, TheKeyedToneStandsItsRatioAboveTheNoiseInFiveHundredHertz) {
    const int snr = GetParam();
    TempDir dir;
    // Forty dahs at 10 WPM without level control, then the two-second pause: the power of the
    // tone with the noise in the middle of the dahs, of the noise alone between them (after the
    // filter has rung out) and in the pause.
    constexpr std::size_t kDahs = 40;
    const std::vector<float> x = recordLine(
        dir, std::string(kDahs, 'T'),
        {"--wpm", "10", "--farnsworth", "0", "--snr", std::to_string(snr), "--agc", "off"});
    ASSERT_FALSE(x.empty());
    const std::size_t dit = 960, element = 6 * dit;
    double down = 0, up = 0;
    for (std::size_t k = 0; k < kDahs; ++k) {
        down += meanPower(x, k * element + 400, k * element + 2600);
        up += meanPower(x, k * element + 3 * dit + 400, (k + 1) * element - 100);
    }
    const std::size_t pause = kDahs * element + 3 * dit;
    const double noise = (up + kDahs * meanPower(x, pause + 2000, pause + 16000)) / (2 * kDahs);
    down /= kDahs;
    EXPECT_NEAR(10 * std::log10((down - noise) / noise), snr, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SoundNoise, ::testing::Values(-5, 0, 10, 20),
                         [](const auto& info) {
                             const int snr = info.param;
                             return (snr < 0 ? "SnrMinus" : "Snr") + std::to_string(std::abs(snr));
                         });

TEST(SoundBand, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    const std::vector<std::string> band = {"--snr", "5",     "--qsb", "flutter",  "--qrn",
                                           "heavy", "--qrm", "3",     "--keying", "cosine"};
    TempDir dir;
    auto run = [&](const std::string& seed) {
        std::vector<std::string> args = {"--program-dir",
                                         dir.path().string(),
                                         "--no-config",
                                         "--mode",
                                         "0",
                                         "--cues",
                                         "0",
                                         "--texts",
                                         "3",
                                         "--seed",
                                         seed,
                                         "--out",
                                         dir.file("run.wav"),
                                         "--force",
                                         "-q"};
        args.insert(args.end(), band.begin(), band.end());
        SimulatedOutput device;
        EXPECT_EQ(runCli(args, device).status, 0);
        return readBytes(dir.file("run.wav"));
    };
    const std::vector<std::uint8_t> first = run("7");
    EXPECT_EQ(run("7"), first);
    EXPECT_NE(run("8"), first);
}

TEST(SoundBand, OtherStationsAreHeardInThePauseAndTheTextStaysTheSame) {
    TempDir dir;
    auto shown = [&](const std::vector<std::string>& more, std::vector<float>* samples) {
        std::vector<std::string> args = {"--program-dir",
                                         dir.path().string(),
                                         "--no-config",
                                         "--mode",
                                         "0",
                                         "--cues",
                                         "0",
                                         "--texts",
                                         "4",
                                         "--seed",
                                         "3",
                                         "--out",
                                         dir.file("run.wav"),
                                         "--force",
                                         "-q",
                                         "--show"};
        args.insert(args.end(), more.begin(), more.end());
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        EXPECT_EQ(r.status, 0);
        if (samples != nullptr) {
            for (const std::uint8_t b : wavSamples(dir.file("run.wav")))
                samples->push_back((b - 127) / 127.0F);
        }
        return r.out;
    };
    std::vector<float> x;
    const std::string plain = shown({}, nullptr);
    EXPECT_EQ(shown({"--qrm", "3"}, &x), plain);
    // The last two seconds are the last text's pause: nothing of the wanted signal sounds.
    ASSERT_GT(x.size(), 16000u);
    const double pausePower = meanPower(x, x.size() - 16000, x.size());
    EXPECT_GT(pausePower, 1e-4);
}

}  // namespace
}  // namespace tavik::testing

namespace tavik::testing {
namespace {

struct WavInfo {
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint32_t frames = 0;
};

// The format fields and the data size of a WAV file, read chunk by chunk.
WavInfo wavInfo(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    WavInfo info;
    const auto le32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at),
                             b.begin() + static_cast<long>(at + 4));
        const std::uint32_t size = le32(at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            info.rate = le32(at + 12);
            info.bits = static_cast<std::uint16_t>(b[at + 22] | b[at + 23] << 8);
            EXPECT_EQ(le32(at + 16), info.rate * info.bits / 8) << path;
        } else if (id == "data") {
            EXPECT_EQ(size, b.size() - at - 8) << path;
            info.frames = info.bits == 0 ? 0 : size / (info.bits / 8);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return info;
}

// The rows of a CSV answer key: start and end in seconds, and the text.
struct KeyRow {
    double start, end;
    std::string text;
};
std::vector<KeyRow> keyRows(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    std::vector<KeyRow> rows;
    for (const std::string& line : lines(std::string(b.begin(), b.end()))) {
        const std::size_t a = line.find(','), c = line.find(',', a + 1);
        if (a == std::string::npos || c == std::string::npos || line.starts_with("start")) continue;
        rows.push_back({std::stod(line.substr(0, a)), std::stod(line.substr(a + 1, c - a - 1)),
                        line.substr(c + 1)});
    }
    return rows;
}

struct QualityCase {
    const char* name;
    std::vector<std::string> options;
    double keySlack;  // seconds the answer keys may differ by
};
void PrintTo(const QualityCase& row, std::ostream* os) {
    *os << row.name;
}

class SoundQuality : public ::testing::TestWithParam<QualityCase> {};

// The same run at both qualities: the high one is 48000 Hz 16-bit, exactly six times as many
// samples, and sends, shows and times the same texts.
TEST_P(SoundQuality, HighIsSixTimesTheSamplesAt16BitsOfTheSameRun) {
    TempDir dir;
    writeBytes(dir.file("v.iwv"), encodeVoiceFile(syntheticClips()));
    auto run = [&](const std::string& quality, const std::string& out, const std::string& key) {
        std::vector<std::string> args = {
            "--program-dir", dir.path().string(), "--no-config",     "--seed", "4",
            "--show",        "--voice-file",      dir.file("v.iwv"), "--out",  dir.file(out),
            "--key",         dir.file(key),       "--quality",       quality,  "-q"};
        args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string shownClassic = run("classic", "classic.wav", "classic.csv");
    const std::string shownHigh = run("high", "high.wav", "high.csv");
    const WavInfo classic = wavInfo(dir.file("classic.wav"));
    const WavInfo high = wavInfo(dir.file("high.wav"));
    EXPECT_EQ(classic.rate, 8000u);
    EXPECT_EQ(classic.bits, 8u);
    EXPECT_EQ(high.rate, 48000u);
    EXPECT_EQ(high.bits, 16u);
    EXPECT_GT(classic.frames, 0u);
    EXPECT_EQ(high.frames, 6 * classic.frames);
    EXPECT_EQ(shownHigh, shownClassic);
    // The same texts at the same times: to a sample of the classic rate with hard keying (the
    // classic tone starts at a sample of silence, the high quality's at full amplitude); soft
    // edges reach the first step of 8 bits later than that of 16.
    const std::vector<KeyRow> keyClassic = keyRows(dir.file("classic.csv"));
    const std::vector<KeyRow> keyHigh = keyRows(dir.file("high.csv"));
    ASSERT_EQ(keyHigh.size(), keyClassic.size());
    EXPECT_FALSE(keyClassic.empty());
    for (std::size_t i = 0; i < keyHigh.size(); ++i) {
        EXPECT_EQ(keyHigh[i].text, keyClassic[i].text);
        EXPECT_NEAR(keyHigh[i].start, keyClassic[i].start, GetParam().keySlack);
        EXPECT_NEAR(keyHigh[i].end, keyClassic[i].end, GetParam().keySlack);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundQuality,
    ::testing::Values(
        QualityCase{
            "GroupsWithVoiceCues", {"--mode", "0", "--cues", "1", "--texts", "4"}, 0.000126},
        QualityCase{
            "GroupsWithATimeLimit", {"--mode", "0", "--cues", "0", "--time-limit", "1"}, 0.000126},
        QualityCase{"ShapedKeying", {"--mode", "0", "--keying", "blackman", "--texts", "3"}, 0.002},
        QualityCase{"BandConditionsAndCues",
                    {"--mode", "0", "--cues", "1", "--snr", "30", "--qrm", "1", "--texts", "3"},
                    0.01}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundQuality, ExportsTakeTheRunsRateUnlessAskedForAnother) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        std::uint32_t rate;
        std::uint16_t bits;
    };
    const std::vector<Row> rows = {
        {"classic", {}, 8000, 8},
        {"high", {"--quality", "high"}, 48000, 16},
        {"high to 8 bits at 8000 Hz",
         {"--quality", "high", "--bits", "8", "--rate", "8000"},
         8000,
         8},
        {"high to 44100 Hz", {"--quality", "high", "--rate", "44100"}, 44100, 16},
    };
    TempDir dir;
    std::uint32_t classicFrames = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--program-dir",
                                         dir.path().string(),
                                         "--no-config",
                                         "--seed",
                                         "2",
                                         "--texts",
                                         "2",
                                         "--cues",
                                         "0",
                                         "--out",
                                         dir.file("run.wav"),
                                         "--force",
                                         "-q"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        SimulatedOutput device;
        ASSERT_EQ(runCli(args, device).status, 0);
        const WavInfo info = wavInfo(dir.file("run.wav"));
        EXPECT_EQ(info.rate, row.rate);
        EXPECT_EQ(info.bits, row.bits);
        if (classicFrames == 0) classicFrames = info.frames;
        // As long as the run, to the sample at the file's rate.
        EXPECT_EQ(info.frames, (std::uint64_t{classicFrames} * row.rate + 4000) / 8000);
    }
}

}  // namespace
}  // namespace tavik::testing

namespace tavik::testing {
namespace {

// The samples of an 8- or 16-bit WAV file as -1..1 (8 bits: 127 is silence, 127 steps each way;
// 16 bits: 32767 steps each way, so that a value of 1 is full scale).
std::vector<float> samplesOf(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    const WavInfo info = wavInfo(path);
    std::vector<float> x;
    const std::size_t size = info.bits / 8, start = b.size() - std::size_t{info.frames} * size;
    for (std::size_t at = start; at + size <= b.size(); at += size) {
        if (size == 1) {
            x.push_back((b[at] - 127.0F) / 127.0F);
        } else {
            x.push_back(static_cast<float>(static_cast<std::int16_t>(b[at] | b[at + 1] << 8)) /
                        32767.0F);
        }
    }
    return x;
}

// Clips that sound like a voice as far as levels go: a tone at full scale, rising and falling.
Clips fullScaleClips() {
    Clips clips;
    for (int i = 0; i < kCodeCount; ++i) {
        std::vector<std::uint8_t> clip(2400);
        for (std::size_t n = 0; n < clip.size(); ++n) {
            const double envelope = std::sin(std::numbers::pi * n / clip.size());
            const double v = envelope * std::sin(2 * std::numbers::pi * (250 + 10 * i) * n / kRate);
            clip[n] = static_cast<std::uint8_t>(std::lround(127 + 127 * v));
        }
        clips.push_back(clip);
    }
    return clips;
}

struct BandRunCase {
    const char* name;
    std::vector<std::string> options;
};
void PrintTo(const BandRunCase& row, std::ostream* os) {
    *os << row.name;
}

class SoundBandRun : public ::testing::TestWithParam<BandRunCase> {};

// Groups with voice cues through the band: between the fade-in at the start and the fade-out at
// the end the band never falls silent (not at the texts' ends, not under the cues), and nothing
// is clipped; at high quality every sample stays at or below -1 dBFS.
TEST_P(SoundBandRun, TheBandRunsOnThroughCuesWithoutSilenceOrClipping) {
    TempDir dir;
    writeBytes(dir.file("v.iwv"), encodeVoiceFile(fullScaleClips()));
    std::vector<std::string> args = {"--program-dir",
                                     dir.path().string(),
                                     "--no-config",
                                     "--mode",
                                     "0",
                                     "--cues",
                                     "1",
                                     "--texts",
                                     "3",
                                     "--seed",
                                     "6",
                                     "--voice-file",
                                     dir.file("v.iwv"),
                                     "--out",
                                     dir.file("run.wav"),
                                     "-q"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    SimulatedOutput device;
    const CliResult r = runCli(args, device);
    ASSERT_EQ(r.status, 0) << r.err;
    const WavInfo info = wavInfo(dir.file("run.wav"));
    const std::vector<float> x = samplesOf(dir.file("run.wav"));
    ASSERT_GT(x.size(), std::size_t{info.rate} * 5);
    const std::size_t fade = info.rate / 50;
    std::size_t longest = 0, run = 0;
    float peak = 0.0F;
    for (std::size_t n = fade; n + fade < x.size(); ++n) {
        run = x[n] == 0.0F ? run + 1 : 0;
        longest = std::max(longest, run);
        peak = std::max(peak, std::fabs(x[n]));
    }
    EXPECT_LT(longest, info.rate / 200);  // 5 ms
    EXPECT_LT(peak, 1.0F);
    if (info.bits == 16) {
        EXPECT_LE(peak, 0.8913F);  // -1 dBFS
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundBandRun,
    ::testing::Values(BandRunCase{"Classic", {"--snr", "20", "--keying", "cosine"}},
                      BandRunCase{"ClassicStrongNoiseAndStatic", {"--snr", "0", "--qrn", "heavy"}},
                      BandRunCase{"ClassicWithoutLevelControl", {"--snr", "40", "--agc", "off"}},
                      BandRunCase{"High",
                                  {"--quality", "high", "--snr", "20", "--keying", "blackman"}},
                      BandRunCase{"HighEverything",
                                  {"--quality", "high", "--snr", "3", "--qsb", "fast", "--qrn",
                                   "heavy", "--qrm", "3", "--bandwidth", "2400"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A QSO file waits for Next after every line; with band conditions the band goes on meanwhile
// (a quarter of a second in each buffer that comes back), so the recording never falls silent
// before the band fades out at the end (20 ms).
TEST(SoundBand, TheBandGoesOnWhileNextWaits) {
    TempDir dir;
    writeFile(dir.file("qsos.txt"), "CQ CQ DE DL1ABC K\nDL1ABC DE G4XYZ 599 K\n");
    auto record = [&](const std::vector<std::string>& more) {
        std::vector<std::string> args = {
            "--program-dir",      dir.path().string(), "--no-config", "--mode", "3", "--file",
            dir.file("qsos.txt"), "--texts",           "3",           "--seed", "2", "--out",
            dir.file("run.wav"),  "--force",           "-q"};
        args.insert(args.end(), more.begin(), more.end());
        SimulatedOutput device;
        EXPECT_EQ(runCli(args, device).status, 0);
        return samplesOf(dir.file("run.wav"));
    };
    const std::vector<float> plain = record({"--keying", "cosine"});
    const std::vector<float> band = record({"--keying", "cosine", "--snr", "20"});
    // Each of the three waits heard: two buffers of the band, a quarter of a second each; and
    // the fade-out.
    EXPECT_EQ(band.size(), plain.size() + 3 * 2 * 2000 + 160);
    std::size_t longest = 0, run = 0;
    for (std::size_t n = 160; n + 160 < band.size(); ++n) {
        run = band[n] == 0.0F ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 40u);  // 5 ms
}

// At high quality the tone is heard at one loudness with and without band conditions, with
// the level control or a fixed gain.
TEST(SoundBand, TheToneHasOneLevelWithAndWithoutBandConditions) {
    constexpr std::size_t f = 6;  // 48000 Hz
    auto toneLevel = [&](const std::vector<std::string>& more) {
        TempDir dir;
        std::vector<std::string> options = {"--wpm",     "10",   "--farnsworth", "0",
                                            "--quality", "high", "--keying",     "cosine"};
        options.insert(options.end(), more.begin(), more.end());
        writeFile(dir.file("line.txt"), "TTTTTTTTTT\n");
        // A seed of its own: the other station's calls and timing come from it.
        std::vector<std::string> args = {"--program-dir",
                                         dir.path().string(),
                                         "--no-config",
                                         "--seed",
                                         "11",
                                         "--text",
                                         dir.file("line.txt"),
                                         "--cues",
                                         "0",
                                         "--out",
                                         dir.file("run.wav"),
                                         "-q"};
        args.insert(args.end(), options.begin(), options.end());
        SimulatedOutput device;
        EXPECT_EQ(runCli(args, device).status, 0);
        const std::vector<float> x = samplesOf(dir.file("run.wav"));
        // The middle of each dah (3 dits of 960 samples at 8000 Hz, each T 6 dits long).
        double power = 0.0;
        for (std::size_t k = 0; k < 10; ++k) {
            power += meanPower(x, (k * 5760 + 700) * f, (k * 5760 + 2200) * f);
        }
        return 10 * std::log10(power / 10);
    };
    const double clean = toneLevel({});
    // The tone at the wanted level, 6 dB below full scale: a power of 0.5^2 / 2.
    EXPECT_NEAR(clean, 10 * std::log10(0.125), 0.5);
    for (const std::vector<std::string>& band :
         {std::vector<std::string>{"--snr", "30"}, std::vector<std::string>{"--snr", "20"},
          std::vector<std::string>{"--snr", "30", "--agc", "off"},
          std::vector<std::string>{"--snr", "25", "--bandwidth", "250"},
          std::vector<std::string>{"--snr", "30", "--bandwidth", "2400"}}) {
        SCOPED_TRACE(band[0] + " " + band[1]);
        EXPECT_NEAR(toneLevel(band), clean, 1.0);
    }
}

}  // namespace
}  // namespace tavik::testing
