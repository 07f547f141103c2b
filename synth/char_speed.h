// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Farnsworth timing at a free character speed, by the standard formula: the characters at
// charWpm, and the 19 spacing units of the standard word PARIS stretched so that it takes the
// time of the overall speed wpm; three units between characters, seven between words. (The
// classic Farnsworth timing of computeSendTiming, for characters at 15, gives the word gap one
// dit more; a run at that character speed keeps it.) At a character speed equal to the overall
// speed, plain timing.
#include <cstdint>
#include <string_view>

#include "synth/timing.h"

namespace tavik {

inline constexpr std::uint16_t kMinCharWpm = 5;
inline constexpr std::uint16_t kMaxCharWpm = 60;

enum class CharSpeedError : std::uint8_t {
    None,
    SpeedOutOfRange,      // wpm outside 5..60 or charWpm outside 5..60
    CharsSlowerThanText,  // charWpm below wpm: the gaps would have to shrink below nothing
};

struct CharSpeedTiming {
    CharSpeedError error = CharSpeedError::None;
    SendTiming timing{};  // valid only when error is None
};

CharSpeedTiming computeCharSpeedTiming(std::uint16_t wpm, std::uint16_t charWpm);

// A sentence for the learner that says why the speeds were refused ("" for None).
std::string_view charSpeedMessage(CharSpeedError error);

}  // namespace tavik
