// SPDX-License-Identifier: GPL-3.0-or-later
// The voice cue file the build speaks, read back by the program's own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "playback/voice_bank.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#ifdef TAVIK_HAVE_VOICE_CLIP
#include "tools/voicegen/voice_clip.h"
#endif

namespace tavik {
namespace {

#ifdef TAVIK_VOICE_FILE
// Loads the voice file named by the build through readVoiceBank and checks each character's clip
// for length, flat peaks, quiet ends and loudness. The fixture reads the bank anew for every test,
// and clipOf copies one clip out of it into a SampleBuffer. Without a voice file the path is null
// and the tests are skipped. The loudness comparison is compiled only where the clip tools are
// available, as it uses their spokenLoudness.
constexpr const char* kVoiceFile = TAVIK_VOICE_FILE;
#else
constexpr const char* kVoiceFile = nullptr;
#endif

std::size_t longestRunAt(const SampleBuffer& clip, std::uint8_t level) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::uint32_t i = 0; i < clip.fill; ++i) {
        run = clip.samples[i] == level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class BuiltVoiceFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, so the null path never
        // reaches the loader.
        if (kVoiceFile == nullptr) GTEST_SKIP() << "built without espeak-ng: no voice file";
        load = readVoiceBank(bank, kVoiceFile);
    }

    // The bank is asked by character, not by index, so the lookup from character to clip is tested
    // as well.
    SampleBuffer clipOf(int codeIndex) const {
        SampleBuffer clip;
        copyVoiceClip(bank, static_cast<std::uint8_t>(CODE_ALPHABET[codeIndex]), clip);
        return clip;
    }

    VoiceBank bank;
    VoiceLoad load;
};

TEST_F(BuiltVoiceFile, LoadsWithoutComplaint) {
    EXPECT_TRUE(bank.loaded);
    EXPECT_TRUE(load.ok()) << static_cast<int>(load.kind) << " " << load.path << " " << load.reason;
}

TEST_F(BuiltVoiceFile, EveryCharacterHasAClipThatFitsABufferAndIsNotClipped) {
    ASSERT_TRUE(bank.loaded);
    for (int i = 0; i < kCodeCount; ++i) {
        SCOPED_TRACE(std::string("clip of ") + CODE_ALPHABET[i]);
        // Clip i lies between two neighbouring offsets, so the table needs kCodeCount + 1 entries.
        // The difference is unsigned: offsets out of order would wrap to a huge length and fail
        // the size check too.
        const std::uint32_t length = bank.offsets[i + 1] - bank.offsets[i];
        EXPECT_GT(bank.offsets[i + 1], bank.offsets[i]);
        EXPECT_LT(length, kSampleBufferSize);
        const SampleBuffer clip = clipOf(i);
        EXPECT_EQ(clip.fill, length);
        EXPECT_GT(clip.fill, 800u) << "shorter than a tenth of a second";
        // A peak may touch an end of the scale for up to three samples; a longer flat run is taken
        // as clipping.
        EXPECT_LE(longestRunAt(clip, 0), 3u);
        EXPECT_LE(longestRunAt(clip, 254), 3u);
        // Trimmed to the word, it starts and ends near silence, so it does not click.
        EXPECT_NEAR(clip.samples[0], kSilence, 8);
        EXPECT_NEAR(clip.samples[clip.fill - 1], kSilence, 8);
    }
}

#ifdef TAVIK_HAVE_VOICE_CLIP
TEST_F(BuiltVoiceFile, EveryClipIsEquallyLoud) {
    ASSERT_TRUE(bank.loaded);
    std::vector<float> loudness;
    for (int i = 0; i < kCodeCount; ++i) {
        const SampleBuffer clip = clipOf(i);
        std::vector<float> samples;
        for (std::uint32_t s = 0; s < clip.fill; ++s) {
            // Turns levels back into samples: 0 gives -1, 127 gives 0 and 254 gives 1.
            samples.push_back((clip.samples[s] - 127) / 127.0f);
        }
        loudness.push_back(spokenLoudness(samples));
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    // A floor is needed as well as the ratio, since clips that are all equally faint would pass
    // the ratio alone.
    EXPECT_GT(*quietest, 0.05f);
    // Within 3 dB of one another.
    EXPECT_LT(*loudest / *quietest, std::sqrt(2.0f))
        << "quietest " << CODE_ALPHABET[quietest - loudness.begin()] << ", loudest "
        << CODE_ALPHABET[loudest - loudness.begin()];
}
#endif

}  // namespace
}  // namespace tavik
