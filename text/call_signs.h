// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Call signs of the usual shapes: a prefix of a country's (K, DL, 2E0, HB9), its call area
// digit, and a suffix of one to three letters, the countries weighted by how often their
// stations are heard. The call-sign mode draws them from the program's random sequence; the QSO
// generator (tools/qsogen) makes its stations' calls from the same areas.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "text/current_text.h"
#include "text/random.h"

namespace tavik {

struct CallArea {
    std::span<const char* const> prefixes;  // a prefix may end in its digit ("HB9", "2E0")
    int minSuffix;                          // letters after the digit
    int maxSuffix;
    int weight;  // how often its stations are heard, against the others
};

std::span<const CallArea> callAreas();

// An area drawn by weight; `below(n)` gives a number in 0..n-1.
template <typename Below>
std::size_t pickCallArea(Below&& below) {
    int total = 0;
    for (const CallArea& area : callAreas()) total += area.weight;
    auto ticket = static_cast<int>(below(static_cast<std::uint32_t>(total)));
    for (std::size_t i = 0; i < callAreas().size(); ++i) {
        if (ticket < callAreas()[i].weight) return i;
        ticket -= callAreas()[i].weight;
    }
    return 0;
}

// A call sign of `area`: one of its prefixes, the digit `areaDigit` (any digit when it is '\0')
// unless the prefix ends in one, and the suffix. `below(n)` gives a number in 0..n-1.
template <typename Below>
std::string callSignIn(const CallArea& area, char areaDigit, Below&& below) {
    std::string call = area.prefixes[below(static_cast<std::uint32_t>(area.prefixes.size()))];
    const bool prefixHasDigit = call.back() >= '0' && call.back() <= '9';
    if (!prefixHasDigit) {
        call += areaDigit != '\0' ? areaDigit : static_cast<char>('0' + below(10));
    }
    int minSuffix = area.minSuffix;
    if (call.size() == 2 && minSuffix < 2) minSuffix = 2;  // 1x1 calls are special events
    const int letters =
        minSuffix +
        static_cast<int>(below(static_cast<std::uint32_t>(area.maxSuffix - minSuffix + 1)));
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + below(26));
    return call;
}

// A random call sign, then a space, as the current text.
void makeCallSign(CurrentText& text, RandomState& random);

}  // namespace tavik
