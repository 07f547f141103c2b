// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/timing.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

struct TimingCase {
    const char* name;
    std::uint16_t wpm;
    int farnsworth;
    std::uint16_t dit;
    std::uint16_t extraGap;
    std::uint16_t wordSpace;
};

void PrintTo(const TimingCase& row, std::ostream* os) {
    *os << row.name;
}

class SendTimingCase : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SendTimingCase, GivesTheListedSampleCounts) {
    const TimingCase& c = GetParam();
    const SendTiming timing = computeSendTiming(c.wpm, c.farnsworth);
    EXPECT_EQ(timing.dit, c.dit);
    EXPECT_EQ(timing.extraGap, c.extraGap);
    EXPECT_EQ(timing.wordSpace, c.wordSpace);
    EXPECT_EQ(timing.pause, 16000);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SendTimingCase,
    ::testing::Values(
        // Farnsworth below 15 WPM: the 15 WPM dit, stretched gaps.
        TimingCase{"Farnsworth5", 5, 1, 640, 11384, 16672},
        TimingCase{"Farnsworth8", 8, 1, 640, 5699, 9092},
        TimingCase{"Farnsworth10", 10, 1, 640, 3806, 6568},
        TimingCase{"Farnsworth13BuiltIn", 13, 1, 640, 2057, 4236},
        TimingCase{"Farnsworth14", 14, 1, 640, 1640, 3680},
        TimingCase{"FarnsworthFlagAnyNonZero", 13, -7, 640, 2057, 4236},
        // Farnsworth asked for at 15 or more is plain timing.
        TimingCase{"Farnsworth15IsPlain", 15, 1, 640, 1280, 1920},
        TimingCase{"Farnsworth20IsPlain", 20, 1, 480, 960, 1440},
        TimingCase{"Farnsworth40IsPlain", 40, 1, 240, 480, 720},
        // Plain timing: the dit rounded to the nearest sample.
        TimingCase{"Plain5", 5, 0, 1920, 3840, 5760},
        TimingCase{"Plain7RoundsDown", 7, 0, 1371, 2742, 4113},
        TimingCase{"Plain8", 8, 0, 1200, 2400, 3600},
        TimingCase{"Plain9RoundsUp", 9, 0, 1067, 2134, 3201},
        TimingCase{"Plain10", 10, 0, 960, 1920, 2880},
        TimingCase{"Plain13", 13, 0, 738, 1476, 2214},
        TimingCase{"Plain14", 14, 0, 686, 1372, 2058},
        TimingCase{"Plain15", 15, 0, 640, 1280, 1920}, TimingCase{"Plain20", 20, 0, 480, 960, 1440},
        TimingCase{"Plain40", 40, 0, 240, 480, 720},
        // Outside the usual speeds: gaps beyond 16 bits wrap, a dit can round to nothing and
        // a speed of 0 is computed as 1 WPM instead of dividing by zero.
        TimingCase{"Farnsworth1WrapsTo16Bits", 1, 1, 640, 6478, 31976},
        TimingCase{"Plain1", 1, 0, 9600, 19200, 28800}, TimingCase{"Plain65535", 65535, 0, 0, 0, 0},
        TimingCase{"Plain0AsOne", 0, 0, 9600, 19200, 28800},
        TimingCase{"Farnsworth0AsOne", 0, 1, 640, 6478, 31976}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
