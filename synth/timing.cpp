// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/timing.h"

namespace tavik {

namespace {

constexpr std::uint16_t kPauseSamples = 16000;  // two seconds after every complete text
constexpr std::uint16_t kFarnsworthDit = 640;   // the dit of 15 words per minute
constexpr std::uint16_t kFarnsworthBelow = 15;  // Farnsworth spacing applies below this speed
constexpr std::uint32_t kSamplesPerMinute = 480000;
// The 31 units of elements and element spaces of the word PARIS at the fixed character speed.
constexpr std::uint32_t kParisElementSamples = 31 * kFarnsworthDit;
constexpr std::uint32_t kParisSpacingUnits = 19;
constexpr double kPlainDitSamplesAtOneWpm = 9600.0;  // a 1.2 second dit at 1 word per minute

constexpr std::uint16_t low16(std::uint32_t value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

SendTiming computeSendTiming(std::uint16_t wpm, int farnsworth) {
    // A speed of 0 has no dit length at all; the slowest computable speed stands in for it.
    if (wpm == 0) wpm = 1;

    SendTiming timing;
    timing.pause = kPauseSamples;
    if (farnsworth != 0 && wpm < kFarnsworthBelow) {
        // Characters keep the 15 WPM dit; the 19 spacing units of PARIS stretch to fill the
        // slower word.
        const std::uint32_t word = kSamplesPerMinute / wpm;
        const std::uint32_t unit = (word - kParisElementSamples) / kParisSpacingUnits;
        timing.dit = kFarnsworthDit;
        timing.extraGap = low16(3 * unit - kFarnsworthDit);
        timing.wordSpace = low16(4 * unit + kFarnsworthDit);
    } else {
        // Rounds the positive quotient half up, as every recording so far was made.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        const auto dit = static_cast<std::uint32_t>(kPlainDitSamplesAtOneWpm / wpm + 0.5);
        timing.dit = low16(dit);
        timing.extraGap = low16(2 * dit);
        timing.wordSpace = low16(3 * dit);
    }
    return timing;
}

}  // namespace tavik
