// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/envelope_decoder.h"
#include "synth/spectrum.h"

namespace tavik {
namespace {

// Drives a simulated radio band from the outside and judges it by measuring the audio that comes
// out. A steady carrier or a keyed text goes in buffer by buffer, and the output is reduced to
// spectra, block powers or plain sample comparisons. A band object carries its state from one
// buffer to the next, so buffers must be fed in order and comparisons use a separate object for
// each run. Statistical checks run for many simulated seconds and allow tolerances, while the
// repeatability checks demand exact equality.
constexpr std::size_t kSecond = kBandModelRate;

// `seconds` of a steady key-down carrier of amplitude `level` through the band, one second
// per buffer.
std::vector<float> hearCarrier(const BandSettings& settings, double seconds, float level = 1.0F,
                               const StationText& text = {}) {
    // One band serves the whole run. Building it anew for each second would restart the fading,
    // the noise and the level control at every buffer.
    BandConditions band(settings, text);
    // A constant baseband value is a carrier at zero offset, so the tone is heard at
    // settings.pitchHz.
    const std::vector<Baseband> wanted(kSecond, Baseband(level, 0.0F));
    std::vector<float> out(kSecond * band.factor());
    std::vector<float> all;
    // The cast drops a fraction of a second, and anything below one second returns no samples,
    // which meanPower cannot average.
    for (int s = 0; s < static_cast<int>(seconds); ++s) {
        band.process(wanted, out);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

// Mean of the squares, widened to double before multiplying. The input must not be empty, since 0
// / 0 gives NaN.
double meanPower(std::span<const float> x) {
    double sum = 0.0;
    for (const float v : x) sum += static_cast<double>(v) * v;
    return sum / static_cast<double>(x.size());
}

// Powers of consecutive blocks of `block` samples.
std::vector<double> blockPowers(std::span<const float> x, std::size_t block) {
    std::vector<double> p;
    // A last block that is not full is dropped: 1000 samples in blocks of 400 give two powers and
    // leave 200 samples out. The block size must be above zero, or i never advances.
    for (std::size_t i = 0; i + block <= x.size(); i += block) {
        p.push_back(meanPower(x.subspan(i, block)));
    }
    return p;
}

// Taken by value because nth_element reorders its input. An even count gives the upper of the two
// middle values (index 2 of four), and the input must not be empty.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct NoiseCase {
    const char* name;
    double snrDb;
    std::uint16_t bandwidthHz;
};

class NoiseCalibration : public ::testing::TestWithParam<NoiseCase> {};

// Splits one spectrum into tone and noise: the noise density comes from bins beside the tone, and
// the tone is what its own bins hold above that density.
TEST_P(NoiseCalibration, ToneStandsTheSetRatioAboveTheNoise) {
    const NoiseCase& c = GetParam();
    BandSettings settings;
    settings.noise = true;
    settings.snrDb = c.snrDb;
    settings.bandwidthHz = c.bandwidthHz;
    settings.agc = false;
    settings.pitchHz = 625.0;  // bin 80 of 1024 at 8000 samples per second
    const std::vector<float> heard = hearCarrier(settings, 60);

    constexpr std::size_t kSize = 1024;
    const std::vector<double> p = test::powerSpectrum(heard, kSize);
    constexpr double kBinHz = 8000.0 / kSize;
    constexpr std::size_t kToneBin = 80;
    constexpr std::size_t kToneWidth = 3;  // the tone's main lobe: bins 77..83
    double noiseIn500 = 0.0;
    std::size_t noiseBins = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double f = static_cast<double>(k) * kBinHz;
        // Written with additions so that the unsigned index never goes below zero.
        const bool inTone = k + kToneWidth >= kToneBin && k <= kToneBin + kToneWidth;
        // With bins of 7.8125 Hz, the strict limit takes bins 49 to 111, as bin 112 lies exactly
        // 250 Hz away. Less the seven tone bins, 56 remain for the average.
        if (std::fabs(f - settings.pitchHz) < 250.0 && !inTone) {
            noiseIn500 += p[k];
            ++noiseBins;
        }
    }
    const double density = noiseIn500 / static_cast<double>(noiseBins);
    double tone = 0.0;
    for (std::size_t k = kToneBin - kToneWidth; k <= kToneBin + kToneWidth; ++k) {
        // Noise lies under the tone too, so each bin gives up its average share before it counts
        // as tone.
        tone += p[k] - density;
    }
    // Mixes a power taken from the samples with one taken from the spectrum, which holds only if
    // the bins of powerSpectrum add up to the mean power.
    const double allNoise = meanPower(heard) - tone;

    // A narrower filter would cut into the 500 Hz the density was averaged over, so the 250 Hz
    // case is judged by the heard ratio alone.
    if (c.bandwidthHz >= 500) {
        // Within 500 Hz around the tone the filter is flat: the set ratio itself.
        const double measured = test::decibels(tone / (density * 500.0 / kBinHz));
        EXPECT_NEAR(measured, c.snrDb, 1.0);
    }
    // What the filter lets through sets the ratio heard.
    const double heardRatio = test::decibels(tone / allNoise);
    // Noise power grows with the bandwidth: 1000 Hz turns a set 0 dB into about -3 dB, and 250 Hz
    // turns 10 dB into about 13 dB.
    EXPECT_NEAR(heardRatio, c.snrDb - test::decibels(c.bandwidthHz / 500.0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, NoiseCalibration,
                         ::testing::Values(NoiseCase{"Minus5", -5, 500}, NoiseCase{"Zero", 0, 500},
                                           NoiseCase{"Plus10", 10, 500},
                                           NoiseCase{"Plus20", 20, 500},
                                           NoiseCase{"Narrow250", 10, 250},
                                           NoiseCase{"Wide1000", 0, 1000},
                                           NoiseCase{"Voice2400", 10, 2400}),
                         [](const auto& info) { return std::string(info.param.name); });

BandSettings everythingOn(std::uint64_t seed, std::uint32_t rate) {
    BandSettings s;
    s.noise = true;
    s.snrDb = 3.0;
    s.qsb = Fading::Fast;
    s.qrn = Static::Heavy;
    s.qrm = 3;
    s.seed = seed;
    s.outputRate = rate;
    return s;
}

// Draws only on the generator it is handed, so the same seed yields the same texts. The order of
// the draws matters: remainders 4, 0 and 25 give "CQ DL4AZ K".
void callsign(BandRandom& random, std::string& text) {
    text = "CQ DL";
    text += static_cast<char>('0' + nextBandRandom(random) % 10);
    text += static_cast<char>('A' + nextBandRandom(random) % 26);
    text += static_cast<char>('A' + nextBandRandom(random) % 26);
    text += " K";
}

// A keyed text through the band, buffer by buffer.
std::vector<float> hearText(BandConditions& band, const std::string& text) {
    // A new keyer for each call makes the input depend on the text alone, so two bands given the
    // same calls hear identical keying.
    ShapedKeyer keyer =
        makeShapedKeyer(computeSendTiming(20, 0), KeyingShape::Cosine, 5.0, kBandModelRate, 600.0);
    std::vector<Baseband> wanted(65536);
    std::vector<float> out(65536 * band.factor());
    std::vector<float> all;
    for (const char c : text) {
        const std::uint32_t n = renderShapedCharacter(keyer, static_cast<std::uint8_t>(c), wanted);
        // Only the first n samples belong to this character; the rest of the buffer may still hold
        // a longer one sent before.
        band.process(std::span(wanted).first(n), std::span(out).first(n * band.factor()));
        all.insert(all.end(), out.begin(), out.begin() + n * band.factor());
    }
    return all;
}

TEST(BandConditions, SameSeedGivesTheSameSamples) {
    for (const std::uint32_t rate : {kClassicRate, kHighRate}) {
        BandConditions first(everythingOn(7, rate), callsign);
        BandConditions second(everythingOn(7, rate), callsign);
        BandConditions other(everythingOn(8, rate), callsign);
        const std::vector<float> a = hearText(first, "CQ CQ DE TEST K ");
        const std::vector<float> b = hearText(second, "CQ CQ DE TEST K ");
        const std::vector<float> c = hearText(other, "CQ CQ DE TEST K ");
        EXPECT_EQ(a, b) << rate;
        EXPECT_NE(a, c) << rate;
        EXPECT_EQ(a.size(), c.size());
    }
}

TEST(BandConditions, AClipIsHeardThroughTheBandWhichRunsOnBeneathIt) {
    BandSettings settings = everythingOn(3, kHighRate);
    settings.snrDb = 20.0;
    BandConditions band(settings, callsign);
    hearText(band, "TEST ");
    std::vector<float> clip(4800);
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = std::sin(0.05F * i) * kWantedLevel;
    std::vector<float> heard(clip.size());
    band.mixClip(clip, heard);
    // The clip is there, the band beneath it too: neither silence nor the clip alone.
    double clipPower = 0.0, rest = 0.0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        clipPower += clip[i] * clip[i];
        rest += (heard[i] - clip[i]) * (heard[i] - clip[i]);
    }
    EXPECT_GT(rest, 1e-4 * clipPower);
    EXPECT_LT(rest, clipPower);
    for (const float v : heard) EXPECT_LE(std::fabs(v), 0.8913F);
}

struct FadingCase {
    const char* name;
    Fading qsb;
    double seconds;
    double minRateHz;  // fades per second (upward crossings of the mean power)
    double maxRateHz;
};

class FadingRate : public ::testing::TestWithParam<FadingCase> {};

TEST_P(FadingRate, FadesAtItsRate) {
    const FadingCase& c = GetParam();
    BandSettings settings;
    settings.qsb = c.qsb;
    // The level control would even out the very fades being counted.
    settings.agc = false;
    settings.bandwidthHz = 2400;
    settings.pitchHz = 800.0;
    const std::vector<float> heard = hearCarrier(settings, c.seconds);
    // Whole cycles in each block keep the tone's own swing out of the block powers.
    const std::vector<double> p = blockPowers(heard, 40);  // 5 ms, four cycles of the tone
    const double mean = std::accumulate(p.begin(), p.end(), 0.0) / static_cast<double>(p.size());
    int crossings = 0;
    // Counting upward crossings only makes each dip below the mean count once. A block exactly at
    // the mean counts as above it.
    for (std::size_t i = 1; i < p.size(); ++i) crossings += p[i - 1] < mean && p[i] >= mean;
    const double rate = crossings / c.seconds;
    EXPECT_GE(rate, c.minRateHz);
    EXPECT_LE(rate, c.maxRateHz);
}

// The rates are bounds on a count over the whole run: Slow must cross 20 to 180 times in 400
// seconds, Flutter 60 to 1200 times in 30.
INSTANTIATE_TEST_SUITE_P(Rates, FadingRate,
                         ::testing::Values(FadingCase{"Slow", Fading::Slow, 400, 0.05, 0.45},
                                           FadingCase{"Fast", Fading::Fast, 200, 0.25, 0.9},
                                           FadingCase{"Flutter", Fading::Flutter, 30, 2, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandConditions, FadingIsRayleighLikeAndKeepsTheMeanPower) {
    BandSettings settings;
    settings.qsb = Fading::Fast;
    settings.agc = false;
    settings.bandwidthHz = 2400;
    settings.pitchHz = 800.0;
    // Differs from the faded settings in the fading alone, so the gain cancels out of the ratio of
    // the two powers.
    BandSettings steady = settings;
    steady.qsb = Fading::Off;
    const std::vector<float> faded = hearCarrier(settings, 400);
    const double reference = meanPower(hearCarrier(steady, 2));
    const std::vector<double> p = blockPowers(faded, 40);
    const double mean = std::accumulate(p.begin(), p.end(), 0.0) / static_cast<double>(p.size());
    EXPECT_NEAR(mean / reference, 1.0, 0.2);
    // A Rayleigh envelope is more than 10 dB down for 1 - exp(-0.1) = 9.5 % of the time.
    const auto deep = std::count_if(p.begin(), p.end(), [&](double v) { return v < 0.1 * mean; });
    EXPECT_NEAR(static_cast<double>(deep) / static_cast<double>(p.size()), 0.095, 0.04);
}

struct StaticCase {
    const char* name;
    Static qrn;
    double minPerMinute;
    double maxPerMinute;
};

class StaticCrashes : public ::testing::TestWithParam<StaticCase> {};

TEST_P(StaticCrashes, CrashEveryFewSecondsFarAboveTheNoise) {
    const StaticCase& c = GetParam();
    BandSettings settings;
    settings.noise = true;
    settings.snrDb = 30.0;  // the fixed gain then leaves the crashes their headroom
    settings.qrn = c.qrn;
    settings.agc = false;
    constexpr double kSeconds = 120;
    // A carrier of level zero leaves only noise and static in the output.
    const std::vector<float> heard = hearCarrier(settings, kSeconds, 0.0F);
    const std::vector<double> p = blockPowers(heard, 400);  // 50 ms
    // The median stays at the noise level as long as crashes fill less than half of the blocks; a
    // mean would be pulled up by them.
    const double floor = median(p);
    int crashes = 0;
    std::size_t longest = 0, run = 0, quiet = 0;
    double loudest = 0.0;
    for (const double v : p) {
        loudest = std::max(loudest, v);
        if (v > floor * 31.6) {  // 15 dB above the noise
            if (run == 0) ++crashes;
            // Quiet blocks inside a crash are added once it turns loud again: loud, quiet, quiet,
            // loud is one crash of 1 + (1 + 2) = 4 blocks.
            run += 1 + quiet;
            quiet = 0;
            longest = std::max(longest, run);
        } else if (run > 0 && ++quiet > 2) {
            // Reached at the third quiet block in a row, so the next loud block starts a new
            // crash. Those trailing quiet blocks never enter the length.
            run = 0;
            quiet = 0;
        }
    }
    const double perMinute = crashes * 60.0 / kSeconds;
    EXPECT_GE(perMinute, c.minPerMinute);
    EXPECT_LE(perMinute, c.maxPerMinute);
    // Without static there is no crash to measure, and the limits of 0 and 0 already demand that
    // none was counted.
    if (c.qrn != Static::Off) {
        EXPECT_GE(test::decibels(loudest / floor), 20.0);
        EXPECT_LE(static_cast<double>(longest) * 0.05, 1.2);  // up to a second long
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StaticCrashes,
                         ::testing::Values(StaticCase{"Off", Static::Off, 0, 0},
                                           StaticCase{"Light", Static::Light, 2, 15},
                                           StaticCase{"Heavy", Static::Heavy, 8, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OtherStations, SendTheirSourcesTextWithinThreeHundredHertz) {
    BandSettings settings;
    settings.qrm = 3;
    settings.bandwidthHz = 2400;
    settings.agc = false;
    settings.pitchHz = 1000.0;
    int texts = 0;
    const StationText counting = [&texts](BandRandom& random, std::string& text) {
        ++texts;
        callsign(random, text);
    };
    const std::vector<float> heard = hearCarrier(settings, 60, 0.0F, counting);
    // This is a total over the stations and does not show that each one asked for a text.
    EXPECT_GE(texts, 3);
    const std::vector<double> p = test::powerSpectrum(heard, 1024);
    double near = 0.0, total = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        total += p[k];
        // The carrier is silent, so all power here comes from the other stations. The 400 Hz leave
        // 100 Hz beyond the offset in the test's name for the spread of keyed signals.
        if (std::fabs(k * 8000.0 / 1024 - settings.pitchHz) <= 400.0) near += p[k];
    }
    // Stops the test before a silent output is used as a divisor.
    ASSERT_GT(total, 0.0);
    EXPECT_GE(near / total, 0.98);

    // Stations with nothing to send are silent, and none are heard when there are none.
    const StationText nothing = [](BandRandom&, std::string& text) { text.clear(); };
    // The second case leaves agc at its default, so it also shows that the level control makes no
    // sound out of silence.
    for (const std::vector<float>& silent :
         {hearCarrier(settings, 10, 0.0F, nothing),
          hearCarrier(BandSettings{.qrm = 0, .pitchHz = 1000.0}, 10, 0.0F, counting)}) {
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0F; }));
    }
}

TEST(LevelControl, BringsWeakAndStrongSignalsToOneLevel) {
    BandSettings settings;
    settings.pitchHz = 800.0;
    settings.hangSeconds = 0.5;  // then 20 dB of release at 6 dB per second
    const std::vector<float> strong = hearCarrier(settings, 6, 1.0F);
    const std::vector<float> weak = hearCarrier(settings, 6, 0.1F);
    const auto lastSecond = [](const std::vector<float>& x) {
        return meanPower(std::span(x).last(kSecond));
    };
    EXPECT_NEAR(test::decibels(lastSecond(strong) / lastSecond(weak)), 0.0, 1.0);
    // Without the level control the 20 dB between them stays.
    settings.agc = false;
    const double apart = test::decibels(lastSecond(hearCarrier(settings, 6, 1.0F)) /
                                        lastSecond(hearCarrier(settings, 6, 0.1F)));
    EXPECT_NEAR(apart, 20.0, 0.5);
}

TEST(LevelControl, NothingClipsInEightBits) {
    // The fixed gain is tried as well, since there no level control holds back the sum of noise,
    // static and stations.
    for (const bool agc : {true, false}) {
        BandSettings settings = everythingOn(11, kClassicRate);
        settings.snrDb = -10.0;
        settings.agc = agc;
        BandConditions band(settings, callsign);
        const std::vector<float> heard = hearText(band, "CQ CQ CQ DE DL1ABC DL1ABC PSE K ");
        // Sized beforehand because quantise8 gets a bare pointer and no length.
        std::vector<std::uint8_t> bytes(heard.size());
        quantise8(heard, bytes.data());
        const auto [low, high] = std::minmax_element(bytes.begin(), bytes.end());
        // Both limits are strict, so the samples must stay within 1 to 253.
        EXPECT_GT(*low, 0) << agc;
        EXPECT_LT(*high, 254) << agc;
    }
}

// A run as the sequencer plays it: texts of keyed characters, each followed by `pauseSeconds` of
// silence, through the band; where each text's first element begins in the output.
struct HeardRun {
    std::vector<float> samples;
    std::vector<std::size_t> textStarts;
};
HeardRun hearTexts(BandConditions& band, const std::vector<std::string>& texts, double pauseSeconds,
                   KeyingShape shape = KeyingShape::Blackman, float level = 1.0F) {
    ShapedKeyer keyer =
        makeShapedKeyer(computeSendTiming(20, 0), shape, 5.0, kBandModelRate, 600.0);
    std::vector<Baseband> wanted(65536);
    std::vector<float> out(65536 * band.factor());
    HeardRun run;
    auto play = [&](std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) wanted[i] *= level;
        band.process(std::span(wanted).first(n), std::span(out).first(n * band.factor()));
        run.samples.insert(run.samples.end(), out.begin(), out.begin() + n * band.factor());
    };
    for (const std::string& text : texts) {
        run.textStarts.push_back(run.samples.size());
        for (const char c : text)
            play(renderShapedCharacter(keyer, static_cast<std::uint8_t>(c), wanted));
        for (auto left = static_cast<std::uint32_t>(pauseSeconds * kSecond); left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, 8000);
            left -= n;
            std::fill_n(wanted.begin(), n, Baseband{});
            play(n);
        }
    }
    return run;
}

double peakOf(std::span<const float> x) {
    double peak = 0.0;
    for (const float v : x) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

struct OnsetCase {
    const char* name;
    std::uint32_t rate;
    double hangSeconds;
    double pauseSeconds;
};

class LevelControlOnset : public ::testing::TestWithParam<OnsetCase> {};

// The first 10 ms of every text are no louder than the text goes on: after a pause the control
// holds through, and after one long enough for it to have released, since it looks ahead.
TEST_P(LevelControlOnset, TheFirstElementIsNoLouderThanTheRest) {
    const OnsetCase& c = GetParam();
    BandSettings settings;
    settings.noise = true;
    settings.snrDb = 30.0;
    settings.hangSeconds = c.hangSeconds;
    settings.outputRate = c.rate;
    BandConditions band(settings, {});
    const HeardRun run = hearTexts(band, {"TEST ", "PARIS ", "MMM "}, c.pauseSeconds);
    const std::size_t f = band.factor();
    for (std::size_t t = 0; t < run.textStarts.size(); ++t) {
        // The sound of the text begins a few milliseconds late (the filter, the look-ahead).
        const std::size_t from = run.textStarts[t];
        const std::size_t ten = 80 * f, text = 8000 * f;
        const double first = peakOf(std::span(run.samples).subspan(from, 2 * ten));
        const double steady = peakOf(std::span(run.samples).subspan(from + 2 * ten, text));
        EXPECT_LE(first, 1.1 * steady) << "text " << t;
        EXPECT_NEAR(test::decibels(steady / kWantedLevel), 0.0, 1.5) << "text " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelControlOnset,
    ::testing::Values(OnsetCase{"ClassicAfterTwoSeconds", kClassicRate, 2.5, 2.0},
                      OnsetCase{"HighAfterTwoSeconds", kHighRate, 2.5, 2.0},
                      OnsetCase{"ClassicAfterTheRelease", kClassicRate, 0.3, 4.0},
                      OnsetCase{"HighAfterTheRelease", kHighRate, 0.3, 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The noise between the elements of a text and in the two-second pause after it: the control
// holds through the pause, so the noise keeps its level (it neither swells nor pumps).
TEST(LevelControl, HoldsTheNoiseLevelThroughThePause) {
    for (const std::uint32_t rate : {kClassicRate, kHighRate}) {
        BandSettings settings;
        settings.noise = true;
        settings.snrDb = 10.0;
        settings.outputRate = rate;
        BandConditions band(settings, {});
        const ShapedKeyer keyer = makeShapedKeyer(computeSendTiming(20, 0), KeyingShape::Cosine,
                                                  5.0, kBandModelRate, 600.0);
        // T, the gap after it and the word gap: 3 dits of tone and then 3 of silence, the first
        // text; its last gap runs into the pause.
        const HeardRun run =
            hearTexts(band, {"TTTTTTTTTT ", "TTTTTTTTTT "}, 2.0, KeyingShape::Cosine);
        const std::size_t f = band.factor();
        const std::size_t dit = keyer.timing.dit * f, margin = 40 * f;
        double gaps = 0.0;
        for (std::size_t k = 1; k < 10; ++k) {
            const std::size_t from = run.textStarts[1] + k * 6 * dit - 3 * dit + margin;
            gaps += meanPower(std::span(run.samples).subspan(from, 3 * dit - 2 * margin));
        }
        gaps /= 9;
        const std::size_t textEnd = run.textStarts[1] + 10 * 6 * dit + keyer.timing.wordSpace * f;
        const std::span<const float> pause =
            std::span(run.samples).subspan(textEnd + margin, 2 * kSecond * f - 2 * margin);
        for (const double p : blockPowers(pause, kSecond * f / 4)) {
            EXPECT_NEAR(test::decibels(p / gaps), 0.0, 3.0) << rate;
        }
    }
}

// With noise on the band never falls silent: not at the end of a text, not in the pause, not
// under a voice clip, and at 8 bits not even at a high signal-to-noise ratio without level
// control (the dither keeps the faint noise floor).
TEST(BandConditions, WithNoiseNoRunOfSilence) {
    for (const std::uint32_t rate : {kClassicRate, kHighRate}) {
        for (const bool agc : {true, false}) {
            BandSettings settings;
            settings.noise = true;
            settings.snrDb = 40.0;
            settings.agc = agc;
            settings.outputRate = rate;
            BandConditions band(settings, {});
            HeardRun run = hearTexts(band, {"CQ DE TEST ", "K "}, 2.0);
            std::vector<float> clip(9600 * band.factor(), 0.0F);
            std::vector<float> heard(clip.size());
            band.mixClip(clip, heard);
            run.samples.insert(run.samples.end(), heard.begin(), heard.end());
            const HeardRun after = hearTexts(band, {"E "}, 1.0);
            run.samples.insert(run.samples.end(), after.samples.begin(), after.samples.end());

            // After the fade-in at the start (20 ms).
            run.samples.erase(run.samples.begin(),
                              run.samples.begin() + static_cast<std::ptrdiff_t>(rate / 50));
            std::size_t longest = 0, zeros = 0;
            if (rate == kClassicRate) {
                std::vector<std::uint8_t> bytes(run.samples.size());
                band.quantise8(run.samples, bytes.data());
                for (const std::uint8_t b : bytes)
                    longest = std::max(longest, zeros = b == 127 ? zeros + 1 : 0);
            } else {
                std::vector<std::int16_t> words(run.samples.size());
                quantise16(run.samples, words.data());
                for (const std::int16_t w : words)
                    longest = std::max(longest, zeros = w == 0 ? zeros + 1 : 0);
            }
            // Less than 5 ms: at 8 bits a noise floor below one step rounds to silence at
            // random, now and then for a few samples on end.
            EXPECT_LT(longest, rate / 200) << rate << " agc " << agc;
        }
    }
}

struct FadeOutCase {
    const char* name;
    std::uint32_t rate;
    Static qrn;
    int qrm;
};

class BandFadeOut : public ::testing::TestWithParam<FadeOutCase> {};

// The band's end, straight after a second of key-down carrier: 20 ms that go on from the last
// sample without a step larger than the band's own, fall away and end on exact silence, at 8
// bits too (the dither fades with them).
TEST_P(BandFadeOut, GoesOnFromTheLastSampleAndFallsToExactSilence) {
    const FadeOutCase& c = GetParam();
    BandSettings settings;
    settings.noise = true;
    settings.snrDb = 10.0;
    settings.qrn = c.qrn;
    settings.qrm = c.qrm;
    settings.outputRate = c.rate;
    const StationText text = [](BandRandom&, std::string& t) { t = "CQ TEST "; };
    BandConditions band(settings, text);
    const std::vector<Baseband> wanted(kSecond, Baseband(1.0F, 0.0F));
    std::vector<float> heard(kSecond * band.factor());
    band.process(wanted, heard);
    const std::size_t fade = c.rate / 50;
    ASSERT_EQ(band.fadeOutLength(), fade);
    std::vector<float> end(2 * fade, 1.0F);
    ASSERT_EQ(band.fadeOut(end), fade);
    end.resize(fade);

    double own = 0.0, step = std::fabs(end[0] - heard.back()), power = 0.0;
    for (std::size_t n = 1; n < heard.size(); ++n)
        own = std::max(own, static_cast<double>(std::fabs(heard[n] - heard[n - 1])));
    for (std::size_t n = 1; n < fade; ++n)
        step = std::max(step, static_cast<double>(std::fabs(end[n] - end[n - 1])));
    EXPECT_LE(step, own);
    const std::size_t quarter = fade / 4;
    for (std::size_t n = fade - quarter; n < fade; ++n) power += end[n] * end[n];
    EXPECT_LT(power / static_cast<double>(quarter), meanPower(heard) / 20);
    EXPECT_EQ(end.back(), 0.0F);
    if (c.rate == kClassicRate) {
        std::vector<std::uint8_t> bytes(fade);
        band.quantise8(end, bytes.data());
        EXPECT_EQ(bytes.back(), 127);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandFadeOut,
                         ::testing::Values(FadeOutCase{"Classic", kClassicRate, Static::Off, 0},
                                           FadeOutCase{"High", kHighRate, Static::Off, 0},
                                           FadeOutCase{"HighWithStaticAndStations", kHighRate,
                                                       Static::Heavy, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The noise that the receiver lets through below 100 Hz of audio (where a filter too close to
// 0 Hz would fold its other side over) stands at least 30 dB below its passband.
TEST(ReceiverFilter, LetsNothingThroughBelowOneHundredHertz) {
    for (const std::uint16_t bandwidth : {250, 500, 1000, 2400}) {
        BandSettings settings;
        settings.noise = true;
        settings.snrDb = 0.0;
        settings.agc = false;
        settings.bandwidthHz = bandwidth;
        settings.pitchHz = 600.0;
        const std::vector<float> heard = hearCarrier(settings, 60, 0.0F);
        constexpr std::size_t kSize = 1024;
        const std::vector<double> p = test::powerSpectrum(heard, kSize);
        constexpr double kBinHz = 8000.0 / kSize;
        double low = 0.0, passband = 0.0;
        std::size_t lowBins = 0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (static_cast<double>(k) * kBinHz < 100.0) {
                low += p[k];
                ++lowBins;
            }
            passband = std::max(passband, p[k]);
        }
        EXPECT_LE(test::decibels(low / static_cast<double>(lowBins) / passband), -30.0)
            << bandwidth;
        // The tone itself stands inside the passband.
        EXPECT_GE(test::decibels(p[static_cast<std::size_t>(600.0 / kBinHz)] / passband), -3.0)
            << bandwidth;
    }
}

// Flutter fades as deeply as a signal over many paths does: a Rayleigh envelope is more than
// 20 dB below its mean power for 1 - exp(-0.01), about 1 % of the time.
TEST(BandConditions, FlutterFadesToRayleighDepth) {
    std::size_t deep = 0, total = 0;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        BandSettings settings;
        settings.qsb = Fading::Flutter;
        settings.agc = false;
        settings.bandwidthHz = 2400;
        settings.pitchHz = 800.0;  // one period in 10 samples
        settings.seed = seed;
        const std::vector<double> p = blockPowers(hearCarrier(settings, 100), 10);
        const double mean =
            std::accumulate(p.begin(), p.end(), 0.0) / static_cast<double>(p.size());
        deep += static_cast<std::size_t>(
            std::count_if(p.begin(), p.end(), [&](double v) { return v < 0.01 * mean; }));
        total += p.size();
    }
    EXPECT_GE(static_cast<double>(deep) / static_cast<double>(total), 0.007);
}

// Copy at 10 dB by a decoder of its own (it knows the pitch and the dit, nothing else): the
// level control, holding through the pauses, costs it no more characters than a fixed gain.
TEST(LevelControl, AnIndependentDecoderCopiesAsWellWithItAsWithout) {
    std::mt19937 random(24);
    constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> groups;
    std::string sent;
    for (int g = 0; g < 40; ++g) {
        std::string group;
        for (int c = 0; c < 5; ++c) group += kCharacters[random() % kCharacters.size()];
        groups.push_back(group + " ");
        sent += (sent.empty() ? "" : " ") + group;
    }
    auto copied = [&](bool noise, bool agc) {
        BandSettings settings;
        settings.noise = noise;
        settings.snrDb = 10.0;
        settings.agc = agc;
        settings.seed = 5;
        BandConditions band(settings, {});
        const HeardRun run = hearTexts(band, groups, 2.0, KeyingShape::Cosine);
        const std::string text = testing::decodeMorse(run.samples, kBandModelRate, 600.0, 0.06);
        return static_cast<double>(testing::editDistance(sent, text)) /
               static_cast<double>(sent.size());
    };
    EXPECT_EQ(copied(false, true), 0.0);  // the decoder itself copies a clean signal
    const double with = copied(true, true), without = copied(true, false);
    EXPECT_LT(without, 0.05);
    EXPECT_NEAR(with, without, 0.01);
}

TEST(SoftLimit, LinearBelowTheKneeAndBelowFullScaleAbove) {
    for (const float x : {0.0F, 0.3F, -0.69F, 0.7F}) EXPECT_EQ(softLimit(x), x);
    float previous = softLimit(0.7F);
    // From 0.71 up to about 47, each point a tenth above the one before.
    float x = 0.71F;
    for (int step = 0; step < 45; ++step) {
        const float y = softLimit(x);
        EXPECT_GT(y, previous - 1e-7F);
        EXPECT_LE(y, 0.8913F);  // -1 dBFS
        EXPECT_EQ(softLimit(-x), -y);
        previous = y;
        x *= 1.1F;
    }
}

}  // namespace
}  // namespace tavik
