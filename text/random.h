// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one pseudo-random sequence, a linear congruential generator shared by the
// group, grid and random-line generators.
#include <cstdint>

namespace tavik {

struct RandomState {
    std::uint32_t state = 0;
};

void seedRandom(RandomState& random, std::uint32_t seed);
// state = state * 214013 + 2531011 (mod 2^32); returns bits 16..30, that is 0..32767.
std::uint16_t nextRandom(RandomState& random);

}  // namespace tavik
