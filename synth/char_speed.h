// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Farnsworth timing at a free character speed: the characters at charWpm, the gaps between
// characters and words stretched so that the standard word PARIS takes the time of the overall
// speed wpm. At a character speed of 15 the lengths are those of computeSendTiming with
// Farnsworth spacing; at a character speed equal to the overall speed, plain timing.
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
