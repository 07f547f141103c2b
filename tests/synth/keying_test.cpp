// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/keying.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "synth/morse_rows.h"
#include "synth/spectrum.h"
#include "synth/timing.h"

namespace tavik {
namespace {

// A recording of `text` rendered buffer by buffer, quantised to 8 bits at the classic rate and
// to 16 bits at the high rate, read back as -1..1.
std::vector<float> record(ShapedKeyer& keyer, std::string_view text, double pitchHz) {
    std::vector<Baseband> buffer(6 * 65536);
    std::vector<float> audio(buffer.size());
    PitchOscillator osc = makePitchOscillator(pitchHz, keyer.sampleRate);
    std::vector<float> recording;
    for (const char c : text) {
        const std::uint32_t n = renderShapedCharacter(keyer, static_cast<std::uint8_t>(c), buffer);
        EXPECT_EQ(n, shapedCharacterLength(keyer, static_cast<std::uint8_t>(c)));
        bringToPitch(osc, std::span(buffer).first(n), std::span(audio).first(n));
        if (keyer.sampleRate == kClassicRate) {
            std::vector<std::uint8_t> bytes(n);
            quantise8(std::span(audio).first(n), bytes.data());
            for (const std::uint8_t b : bytes) recording.push_back((b - 127) / 127.0F);
        } else {
            std::vector<std::int16_t> words(n);
            quantise16(std::span(audio).first(n), words.data());
            for (const std::int16_t w : words) recording.push_back(w / 32767.0F);
        }
    }
    return recording;
}

// The lengths of key-down and key-up in `text` from the hand-written dots and dashes, in
// samples of the keyer's rate: tone, silence, tone, ..., without the silence at the end.
std::vector<double> expectedRuns(const SendTiming& t, std::string_view text, unsigned factor) {
    std::vector<double> runs;
    auto addSilence = [&](double samples) {
        if (!runs.empty() && runs.size() % 2 == 0) runs.back() += samples;
    };
    for (const char c : text) {
        if (c == ' ') {
            addSilence(t.wordSpace * factor);
            continue;
        }
        const auto row = std::find_if(test::kMorseRows.begin(), test::kMorseRows.end(),
                                      [c](const test::MorseRow& r) { return r.character == c; });
        for (const char mark : row->morse) {
            runs.push_back((mark == '.' ? 1.0 : 3.0) * t.dit * factor);
            runs.push_back(1.0 * t.dit * factor);
        }
        runs.back() += t.extraGap * factor;
    }
    runs.pop_back();
    return runs;
}

// The lengths between the crossings of half the key-down amplitude, interpolated between
// samples: tone, silence, tone, ... from the first rise to the last fall.
std::vector<double> measuredRuns(const std::vector<double>& env) {
    const double peak = *std::max_element(env.begin(), env.end());
    const double half = peak / 2;
    std::vector<double> crossings;
    for (std::size_t n = 1; n < env.size(); ++n) {
        const bool before = env[n - 1] >= half;
        const bool now = env[n] >= half;
        if (before != now) {
            crossings.push_back(static_cast<double>(n - 1) +
                                (half - env[n - 1]) / (env[n] - env[n - 1]));
        }
    }
    std::vector<double> runs;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        runs.push_back(crossings[i] - crossings[i - 1]);
    }
    return runs;
}

struct WidthCase {
    const char* name;
    KeyingShape shape;
    double edgeMs;
    std::uint16_t wpm;
    std::uint32_t rate;
};

class HalfAmplitudeWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(HalfAmplitudeWidth, EveryElementAndGapKeepsItsLength) {
    const WidthCase& c = GetParam();
    const SendTiming timing = computeSendTiming(c.wpm, 0);
    constexpr double kPitch = 800.0;  // a whole number of samples per cycle at both rates
    ShapedKeyer keyer = makeShapedKeyer(timing, c.shape, c.edgeMs, c.rate, kPitch);
    constexpr std::string_view kText = "PARIS 0E TA ";
    const std::vector<float> rec = record(keyer, kText, kPitch);

    const auto period = static_cast<std::size_t>(c.rate / kPitch);
    const std::vector<double> measured = measuredRuns(test::toneEnvelope(rec, period));
    const std::vector<double> expected = expectedRuns(timing, kText, keyer.factor);
    ASSERT_EQ(measured.size(), expected.size());
    const double tolerance = 0.25e-3 * c.rate;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(measured[i], expected[i], tolerance) << (i % 2 == 0 ? "tone " : "gap ") << i;
    }
    EXPECT_LE(edgeSamples(keyer), timing.dit * keyer.factor / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HalfAmplitudeWidth,
    ::testing::Values(
        WidthCase{"Hard5Classic", KeyingShape::Hard, 5, 5, kClassicRate},
        WidthCase{"Hard40High", KeyingShape::Hard, 5, 40, kHighRate},
        WidthCase{"Cosine5msAt5Classic", KeyingShape::Cosine, 5, 5, kClassicRate},
        WidthCase{"Cosine5msAt20Classic", KeyingShape::Cosine, 5, 20, kClassicRate},
        WidthCase{"Cosine5msAt40Classic", KeyingShape::Cosine, 5, 40, kClassicRate},
        WidthCase{"Cosine10msAt40High", KeyingShape::Cosine, 10, 40, kHighRate},
        WidthCase{"Cosine1msAt20High", KeyingShape::Cosine, 1, 20, kHighRate},
        WidthCase{"Blackman5msAt5High", KeyingShape::Blackman, 5, 5, kHighRate},
        WidthCase{"Blackman5msAt20High", KeyingShape::Blackman, 5, 20, kHighRate},
        WidthCase{"Blackman10msAt40Classic", KeyingShape::Blackman, 10, 40, kClassicRate},
        // A dit of 8 ms takes an edge of at most 4 ms, however long the setting.
        WidthCase{"EdgeCutToHalfADit", KeyingShape::Cosine, 10, 150, kClassicRate},
        WidthCase{"EdgeCutToHalfAnOddDit", KeyingShape::Blackman, 10, 137, kHighRate}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpectrumCase {
    const char* name;
    KeyingShape shape;
    std::uint32_t rate;
    double distanceHz;  // from here on away from the tone
    bool quiet;         // whether everything there is 40 dB below the tone's peak
};

class KeyingSpectrum : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(KeyingSpectrum, SidebandsFortyDecibelsDownFromTheDistance) {
    const SpectrumCase& c = GetParam();
    constexpr double kPitch = 600.0;
    ShapedKeyer keyer = makeShapedKeyer(computeSendTiming(20, 0), c.shape, 5.0, c.rate, kPitch);
    std::string text;
    while (text.size() < 60) text += "PARIS CQ TEST ";
    const std::vector<float> rec = record(keyer, text, kPitch);
    const std::size_t size = c.rate == kClassicRate ? 4096 : 16384;
    const std::vector<double> p = test::powerSpectrum(rec, size);
    const double binHz = static_cast<double>(c.rate) / static_cast<double>(size);
    const double peak = *std::max_element(p.begin(), p.end());
    double loudest = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        if (std::fabs(static_cast<double>(k) * binHz - kPitch) >= c.distanceHz) {
            loudest = std::max(loudest, p[k]);
        }
    }
    const double db = test::decibels(loudest / peak);
    if (c.quiet) {
        EXPECT_LE(db, -40.0);
    } else {
        EXPECT_GT(db, -40.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KeyingSpectrum,
    ::testing::Values(
        SpectrumCase{"CosineClassicFrom175Hz", KeyingShape::Cosine, kClassicRate, 175, true},
        SpectrumCase{"CosineHighFrom175Hz", KeyingShape::Cosine, kHighRate, 175, true},
        // The Blackman-Harris edge of the same full rise is steeper in its middle:
        // its sidebands fall later, but further.
        SpectrumCase{"BlackmanClassicFrom250Hz", KeyingShape::Blackman, kClassicRate, 250, true},
        SpectrumCase{"HardClassicFrom425Hz", KeyingShape::Hard, kClassicRate, 425, true},
        // Hard keying clicks: at 175 Hz its sidebands are well above that.
        SpectrumCase{"HardClassicLoudAt175Hz", KeyingShape::Hard, kClassicRate, 175, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapedKeyer, CharacterWithoutCodeIsALowDahOffThePitch) {
    // The no-code sign sounds at 200 Hz whatever the pitch: at baseband it turns at 200 - pitch.
    constexpr double kPitch = 600.0;
    ShapedKeyer keyer =
        makeShapedKeyer(computeSendTiming(20, 0), KeyingShape::Cosine, 5.0, kClassicRate, kPitch);
    const std::vector<float> rec = record(keyer, "%", kPitch);
    const std::vector<double> p = test::powerSpectrum(rec, 1024);
    const auto loudest = static_cast<double>(std::max_element(p.begin(), p.end()) - p.begin());
    EXPECT_NEAR(loudest * kClassicRate / 1024.0, 200.0, 2 * kClassicRate / 1024.0);
    EXPECT_EQ(rec.size(), (4U * 480 + 960));
}

TEST(Quantise, HoldsFullScaleAndCentresSilence) {
    const std::vector<float> in = {0.0F, 1.0F, -1.0F, 2.0F, -3.0F, 0.5F};
    std::vector<std::uint8_t> bytes(in.size());
    std::vector<std::int16_t> words(in.size());
    quantise8(in, bytes.data());
    quantise16(in, words.data());
    const std::vector<std::uint8_t> expectedBytes = {127, 254, 0, 254, 0, 191};
    const std::vector<std::int16_t> expectedWords = {0, 32767, -32767, 32767, -32767, 16384};
    EXPECT_EQ(bytes, expectedBytes);
    EXPECT_EQ(words, expectedWords);
}

}  // namespace
}  // namespace tavik
