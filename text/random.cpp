// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/random.h"

namespace tavik {

void seedRandom(RandomState& random, std::uint32_t seed) {
    random.state = seed;
}

std::uint16_t nextRandom(RandomState& random) {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    random.state = random.state * 214013u + 2531011u;
    return static_cast<std::uint16_t>((random.state >> 16) & 0x7FFFu);
}

}  // namespace tavik
