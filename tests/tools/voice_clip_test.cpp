// SPDX-License-Identifier: GPL-3.0-or-later
// The chain that turns speech into voice-cue clips, on made-up recordings.
#ifdef TAVIK_HAVE_VOICE_CLIP

#include "tools/voicegen/voice_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "synth/code_table.h"

namespace tavik {
namespace {

// Feeds made-up signals to each step of the clip chain and then to makeVoiceClip, which takes
// speech at its own rate and returns 8-bit levels at 8000 Hz. tone, silence and joined build
// recordings whose length and level are known beforehand, and peakOf and rmsOf measure what comes
// out. The steps work on float samples around 0, with toUnsigned8 giving the bytes. Expected
// values follow from the signal, for example a sine's RMS or a count of samples, with tolerances
// where filtering or limiting changes them a little.
std::vector<float> tone(double frequency, double rate, double seconds, float amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency *
                                                             static_cast<double>(i) / rate));
    }
    return samples;
}

std::vector<float> silence(std::size_t count) {
    return std::vector<float>(count, 0.0f);
}

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// The sum is kept in double so that thousands of small squares do not lose precision. An empty
// clip gives 0 instead of dividing by zero.
float rmsOf(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

TEST(SpokenName, NamesEveryCodeIndexOnce) {
    for (bool phonetic : {false, true}) {
        // The set starts afresh for each alphabet, because names such as "zero" may be the same in
        // both.
        std::set<std::string> names;
        for (int i = 0; i < kCodeCount; ++i) {
            const std::string name = spokenName(i, phonetic);
            EXPECT_FALSE(name.empty()) << i;
            EXPECT_TRUE(names.insert(name).second) << "two characters spoken as " << name;
        }
    }
    EXPECT_EQ(spokenName(0, false), "A");
    EXPECT_EQ(spokenName(0, true), "Alfa");
    EXPECT_EQ(spokenName(35, true), "zero");  // the phonetic alphabet covers the letters only
    EXPECT_EQ(spokenName(kErrorCodeIndex, false), "error");
    // kCodeCount is one past the last index and must give an empty name, not a read beyond the
    // table.
    EXPECT_EQ(spokenName(kCodeCount, false), "");
}

TEST(ResampleToClipRate, KeepsWhatFitsBelow4kHzAndRemovesTheRest) {
    const double rate = 22050.0;
    const std::vector<float> low = resampleToClipRate(tone(440.0, rate, 1.0, 0.5f), rate);
    EXPECT_NEAR(static_cast<double>(low.size()), kClipRate, 2.0);
    // A 440 Hz tone keeps its level and crosses zero 880 times a second.
    const std::vector<float> middle(low.begin() + 400, low.end() - 400);
    // The RMS of a sine is its amplitude over the square root of 2, here about 0.354. The first
    // and last 400 samples, 50 ms each, are left out because the tone starts and stops abruptly
    // there.
    EXPECT_NEAR(rmsOf(middle), 0.5f / std::sqrt(2.0f), 0.01f);
    int crossings = 0;
    for (std::size_t i = 1; i < low.size(); ++i) crossings += (low[i - 1] < 0) != (low[i] < 0);
    EXPECT_NEAR(crossings, 880, 3);

    // 6 kHz cannot be held at 8000 Hz; dropping samples would fold it down to 2 kHz.
    const std::vector<float> high = resampleToClipRate(tone(6000.0, rate, 1.0, 0.5f), rate);
    const std::vector<float> highMiddle(high.begin() + 400, high.end() - 400);
    // The 6 kHz tone went in with an RMS of about 0.354, so staying below 0.005 means a cut by a
    // factor of more than 70.
    EXPECT_LT(rmsOf(highMiddle), 0.005f);

    EXPECT_TRUE(resampleToClipRate({}, rate).empty());
}

TEST(TrimSilence, CutsTheQuietEndsAndKeepsAMargin) {
    struct Case {
        const char* name;
        std::size_t before;
        std::size_t after;
        std::size_t expectedLength;
    };
    const std::size_t word = 2400;
    // The margins are 160 samples before the word and 320 after, so the first case gives 160 +
    // 2400 + 320 = 2880. Where less silence exists, the margin shrinks to it: 50 + 2400 + 100 =
    // 2550.
    const std::vector<Case> cases = {
        {"silence on both sides", 4000, 4000, 160 + word + 320},
        {"sound from the first sample", 0, 4000, word + 320},
        {"sound to the last sample", 4000, 0, 160 + word},
        {"margins wider than the silence", 50, 100, 50 + word + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sine that starts and ends at a peak, so the loud part has sharp edges.
        std::vector<float> burst(word);
        // Every sample is +0.4 or -0.4, far over the 0.02 threshold, so the word's first and last
        // samples are exactly where the loud part begins and ends.
        for (std::size_t i = 0; i < word; ++i) burst[i] = (i % 2 == 0) ? 0.4f : -0.4f;
        std::vector<float> hiss = silence(c.before);
        // The hiss peaks at 0.004, under the threshold, so it must be cut although it is not zero.
        for (std::size_t i = 0; i < hiss.size(); ++i) hiss[i] = (i % 3 == 0) ? 0.004f : 0.0f;
        const std::vector<float> trimmed =
            trimSilence(joined({hiss, burst, silence(c.after)}), 0.02f, 160, 320);
        EXPECT_EQ(trimmed.size(), c.expectedLength);
        // Half of the 2400 samples are +0.4, so finding 1200 of them shows that nothing of the
        // word was cut off.
        EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), 0.4f), long(word / 2));
    }
    EXPECT_TRUE(trimSilence(silence(1000)).empty());
    EXPECT_TRUE(trimSilence({}).empty());
}

TEST(NormaliseLoudness, BringsEveryClipToOneLevelWithoutClipping) {
    struct Case {
        const char* name;
        std::vector<float> clip;
        bool reachesTarget;  // a clip of lone clicks is held down by its peaks instead
    };
    const std::vector<Case> cases = {
        {"whisper", tone(300.0, kClipRate, 0.4, 0.01f), true},
        {"normal", tone(300.0, kClipRate, 0.4, 0.3f), true},
        {"shout", tone(300.0, kClipRate, 0.4, 1.0f), true},
        {"two words with a pause",
         joined(
             {tone(300.0, kClipRate, 0.3, 0.2f), silence(4000), tone(500.0, kClipRate, 0.3, 0.2f)}),
         true},
        {"clicks over a murmur",
         [] {
             std::vector<float> clip = tone(200.0, kClipRate, 0.4, 0.02f);
             // One full-scale sample in every 400 over a murmur of 0.02: a gain that lifted the
             // murmur to the target would push the clicks past the ceiling, so only the peak is
             // checked.
             for (std::size_t i = 0; i < clip.size(); i += 400) clip[i] = 1.0f;
             return clip;
         }(),
         false},
    };
    const LoudnessTarget target;
    // Taken by value because normaliseLoudness changes the clip in place and the cases are const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        normaliseLoudness(c.clip, target);
        EXPECT_LE(peakOf(c.clip), target.ceiling);
        // The soft limiter takes a little off the peaks of the loudest shapes.
        if (c.reachesTarget) {
            EXPECT_NEAR(spokenLoudness(c.clip), target.rms, target.rms * 0.15f);
        }
    }
    std::vector<float> quiet = silence(100);
    normaliseLoudness(quiet, target);
    // Silence has no level to scale from and must come back unchanged, with no division by zero.
    EXPECT_EQ(quiet, silence(100));
}

TEST(ToUnsigned8, CentresOn127AndStaysWithin0To254) {
    struct Case {
        float sample;
        std::uint8_t level;
    };
    // The level is 127 plus 127 times the sample, with halves rounded away from the centre: 63.5
    // becomes 64, so 0.5 gives 191 and -0.5 gives 63. Samples beyond full scale are held at 0 or
    // 254, and 255 does not occur.
    const std::vector<Case> cases = {
        {0.0f, 127}, {1.0f, 254}, {-1.0f, 0}, {0.5f, 191}, {-0.5f, 63}, {3.0f, 254}, {-3.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUnsigned8({c.sample}), std::vector<std::uint8_t>{c.level}) << c.sample;
    }
}

TEST(MakeVoiceClip, GivesATrimmedUnclippedClipAt8000Hz) {
    const double rate = 22050.0;
    // Half a second each of silence, tone and silence. Without trimming the clip would be about
    // 12000 samples long, far over the limit of 4960 below.
    const std::vector<float> speech =
        joined({silence(11025), tone(250.0, rate, 0.5, 0.9f), silence(11025)});
    const std::vector<std::uint8_t> clip = makeVoiceClip(speech, rate);
    ASSERT_FALSE(clip.empty());
    EXPECT_LT(clip.size(), 4000 + 2 * 480u);  // half a second at 8000 Hz and the margins
    // Up to 80 samples, 10 ms, may be missing, since the tone rises from zero and its first
    // samples can fall under the threshold.
    EXPECT_GT(clip.size(), 4000u - 80u);
    EXPECT_NEAR(clip.front(), 127, 2);
    EXPECT_NEAR(clip.back(), 127, 2);
    const auto [low, high] = std::minmax_element(clip.begin(), clip.end());
    // Levels 0 and 254 are the two ends of the scale, so staying strictly inside them shows that
    // no peak was cut flat.
    EXPECT_GT(*low, 0);
    EXPECT_LT(*high, 254);
}

}  // namespace
}  // namespace tavik

#endif  // TAVIK_HAVE_VOICE_CLIP
