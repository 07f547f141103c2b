// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Send timing: the four sample counts (at 8000 samples per second) from which every dit, dah
// and gap is built, with plain or Farnsworth spacing.
#include <cstdint>

namespace tavik {

inline constexpr std::uint32_t kSampleRate = 8000;

struct SendTiming {
    std::uint16_t dit = 0;        // dit tone, and the silence after every element
    std::uint16_t extraGap = 0;   // silence added after a character's last element
    std::uint16_t wordSpace = 0;  // the samples of a space character
    std::uint16_t pause = 0;      // silence after each complete text: 16000
};

// wpm is expected in 5..40; values are stored modulo 65536.
SendTiming computeSendTiming(std::uint16_t wpm, int farnsworth);

}  // namespace tavik
