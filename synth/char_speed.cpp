// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/char_speed.h"

#include <cmath>

namespace tavik {

namespace {

constexpr std::uint16_t kPauseSamples = 16000;
constexpr std::uint32_t kSamplesPerMinute = 480000;
// One minute's 480000 samples shared among the 50 units of PARIS (31 + 19).
constexpr double kDitSamplesAtOneWpm = 9600.0;
// The word PARIS: 31 units of elements and the spaces inside characters, 19 units of spacing
// between its characters and after it.
constexpr std::uint32_t kParisElementUnits = 31;
constexpr std::uint32_t kParisSpacingUnits = 19;

// Drops the high bits unchecked. The largest length here, the word space at 5 wpm with characters
// at 60, is 19324 and fits.
constexpr std::uint16_t low16(std::uint32_t value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

CharSpeedTiming computeCharSpeedTiming(std::uint16_t wpm, std::uint16_t charWpm) {
    CharSpeedTiming result;
    if (wpm < kMinCharWpm || wpm > kMaxCharWpm || charWpm < kMinCharWpm || charWpm > kMaxCharWpm) {
        result.error = CharSpeedError::SpeedOutOfRange;
        return result;
    }
    if (charWpm < wpm) {
        result.error = CharSpeedError::CharsSlowerThanText;
        return result;
    }
    if (charWpm == wpm) {
        result.timing = computeSendTiming(wpm, 0);
        return result;
    }
    const auto dit = static_cast<std::uint32_t>(std::lround(kDitSamplesAtOneWpm / charWpm));
    const std::uint32_t word = kSamplesPerMinute / wpm;
    const std::uint32_t unit = (word - kParisElementUnits * dit) / kParisSpacingUnits;
    result.timing.dit = low16(dit);
    result.timing.extraGap = low16(3 * unit - dit);
    // The word gap is seven units: the character's own element space and gap give three.
    result.timing.wordSpace = low16(4 * unit);
    result.timing.pause = kPauseSamples;
    return result;
}

std::string_view charSpeedMessage(CharSpeedError error) {
    switch (error) {
        case CharSpeedError::None:
            return "";
        case CharSpeedError::SpeedOutOfRange:
            return "The speeds must lie between 5 and 60 words per minute.";
        case CharSpeedError::CharsSlowerThanText:
            return "The character speed cannot be slower than the overall speed. Choose a "
                   "character speed at least as fast as the overall speed.";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace tavik
