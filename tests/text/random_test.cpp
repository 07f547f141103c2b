// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik {
namespace {

struct LcgCase {
    std::string name;
    std::uint32_t seed;
    std::vector<std::uint16_t> values;
};

// Each state is state * 214013 + 2531011 mod 2^32; the value is bits 16..30 of it.
//   seed 0: 0x00269EC3 -> 0x26 = 38; 0x1E278E7A -> 0x1E27 = 7719; 0xD2F65B55 -> 0x52F6 = 21238
//   seed 1: 0x0029E2C0 -> 0x29 = 41; 0xC823F683 -> 0x4823 = 18467; 0x18BE873A -> 0x18BE = 6334
//   seed 0xFFFFFFFF wraps: 0x00235AC6 -> 0x23 = 35; 0x742B2671 -> 0x742B = 29739
//   seed 0x80000000: 0x80269EC3 -> bit 31 is not returned, 0x26 = 38
TEST(NextRandom, FollowsTheLinearCongruentialFormula) {
    const std::vector<LcgCase> cases = {
        {"seed 0", 0, {38, 7719, 21238}},
        {"seed 1", 1, {41, 18467, 6334}},
        {"seed wraps past 2^32", 0xFFFFFFFFu, {35, 29739}},
        {"bit 31 is dropped", 0x80000000u, {38}},
    };
    for (const LcgCase& c : cases) {
        SCOPED_TRACE(c.name);
        RandomState random;
        seedRandom(random, c.seed);
        for (std::uint16_t expected : c.values) EXPECT_EQ(nextRandom(random), expected);
    }
}

}  // namespace
}  // namespace tavik
