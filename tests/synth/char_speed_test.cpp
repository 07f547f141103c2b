// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/char_speed.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

// The samples of "PARIS " as the renderer sends it: two dits of time per dit, four per dah
// (each element with its dit of silence), the extra gap after each character, the word space.
std::uint32_t parisSamples(const SendTiming& t) {
    constexpr std::uint32_t kDitsInParis = 10;  // P .--. A .- R .-. I .. S ...
    constexpr std::uint32_t kDahsInParis = 4;
    return kDitsInParis * 2 * t.dit + kDahsInParis * 4 * t.dit + 5 * t.extraGap + t.wordSpace;
}

// The standard formula's gaps differ from the classic Farnsworth timing only in the word gap,
// which the classic timing makes one dit longer.
TEST(CharSpeedTiming, AtFifteenItIsTheClassicTimingWithoutItsExtraDit) {
    for (std::uint16_t wpm = 5; wpm < 15; ++wpm) {
        const CharSpeedTiming got = computeCharSpeedTiming(wpm, 15);
        const SendTiming classic = computeSendTiming(wpm, 1);
        ASSERT_EQ(got.error, CharSpeedError::None) << wpm;
        EXPECT_EQ(got.timing.dit, classic.dit) << wpm;
        EXPECT_EQ(got.timing.extraGap, classic.extraGap) << wpm;
        EXPECT_EQ(got.timing.wordSpace, classic.wordSpace - classic.dit) << wpm;
        EXPECT_EQ(got.timing.pause, classic.pause) << wpm;
    }
}

struct SpeedCase {
    const char* name;
    std::uint16_t wpm;
    std::uint16_t charWpm;
};

class CharSpeedCase : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(CharSpeedCase, CharactersAtTheirSpeedAndParisAtTheOverallSpeed) {
    const SpeedCase& c = GetParam();
    const CharSpeedTiming got = computeCharSpeedTiming(c.wpm, c.charWpm);
    ASSERT_EQ(got.error, CharSpeedError::None);
    // A dit of 1.2 seconds at 1 WPM, rounded to whole samples at 8000 per second.
    EXPECT_NEAR(got.timing.dit, 9600.0 / c.charWpm, 0.5);
    // The word takes 60 / wpm seconds, the spacing unit cut to whole samples (at most 19
    // samples short); seven units between words. Where plain timing applies (charWpm == wpm)
    // the word gap is one dit short of the standard word instead.
    const double word = 480000.0 / c.wpm;
    // Plain timing rounds the dit instead: 49 dits of half a sample each at most.
    const bool plain = c.wpm == c.charWpm;
    const double extra = plain ? -got.timing.dit : 0.0;
    EXPECT_NEAR(parisSamples(got.timing), word + extra, plain ? 49 * 0.5 : 19.0);
    // Gaps only ever stretch: never shorter than at the character speed.
    EXPECT_GE(got.timing.extraGap, 2 * got.timing.dit);
    EXPECT_GE(got.timing.wordSpace, 3 * got.timing.dit);
    EXPECT_EQ(got.timing.pause, 16000);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, CharSpeedCase,
    ::testing::Values(SpeedCase{"Slowest", 5, 60}, SpeedCase{"Chars20Text10", 10, 20},
                      SpeedCase{"Chars18Text12", 12, 18}, SpeedCase{"Chars25Text20", 20, 25},
                      SpeedCase{"Chars30Text29", 29, 30}, SpeedCase{"Chars60Text40", 40, 60},
                      SpeedCase{"Chars7Text5", 5, 7}, SpeedCase{"EqualSpeedsArePlain", 25, 25},
                      SpeedCase{"EqualAtSixty", 60, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharSpeedTiming, EqualSpeedsGiveThePlainTiming) {
    for (const std::uint16_t wpm : {5, 13, 15, 20, 40}) {
        const SendTiming plain = computeSendTiming(wpm, 0);
        const CharSpeedTiming got = computeCharSpeedTiming(wpm, wpm);
        EXPECT_EQ(got.timing.dit, plain.dit);
        EXPECT_EQ(got.timing.extraGap, plain.extraGap);
        EXPECT_EQ(got.timing.wordSpace, plain.wordSpace);
    }
}

struct RefusalCase {
    const char* name;
    std::uint16_t wpm;
    std::uint16_t charWpm;
    CharSpeedError error;
};

class CharSpeedRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CharSpeedRefusal, IsRefusedWithAMessage) {
    const RefusalCase& c = GetParam();
    const CharSpeedTiming got = computeCharSpeedTiming(c.wpm, c.charWpm);
    EXPECT_EQ(got.error, c.error);
    EXPECT_FALSE(charSpeedMessage(got.error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, CharSpeedRefusal,
    ::testing::Values(RefusalCase{"CharsSlowerThanText", 20, 15,
                                  CharSpeedError::CharsSlowerThanText},
                      RefusalCase{"CharsOneBelow", 16, 15, CharSpeedError::CharsSlowerThanText},
                      RefusalCase{"CharsBelowFive", 5, 4, CharSpeedError::SpeedOutOfRange},
                      RefusalCase{"CharsAboveSixty", 20, 61, CharSpeedError::SpeedOutOfRange},
                      RefusalCase{"TextZero", 0, 15, CharSpeedError::SpeedOutOfRange},
                      RefusalCase{"TextAboveSixty", 61, 60, CharSpeedError::SpeedOutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
