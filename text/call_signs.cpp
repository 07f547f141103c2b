// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/call_signs.h"

#include <algorithm>
#include <string_view>

namespace tavik {
namespace {

// Keeps the prefixes, suffix lengths and weights of the call areas, and makes a random call sign
// from them the current text. makeCallSign draws an area by weight with pickCallArea and lets
// callSignIn build the call. Both draw from one random state, so the same state gives the same
// call, and a change to the tables or to the order of draws changes the calls that follow.
constexpr const char* kUsPrefixes[] = {"K",  "W",  "N",  "K",  "W",  "N",  "KA", "KB", "KC",
                                       "KD", "KE", "KF", "KG", "KI", "KJ", "KN", "KO", "WA",
                                       "WB", "WD", "AA", "AB", "AC", "AD", "AE", "AF", "AG"};
constexpr const char* kCanadaPrefixes[] = {"VE", "VA"};
// A prefix listed twice is drawn twice as often: G in two of five draws, M in one. 2E0 and 2E1
// bring their own digit, so callSignIn adds none.
constexpr const char* kEnglandPrefixes[] = {"G", "G", "M", "2E0", "2E1"};
constexpr const char* kScotlandPrefixes[] = {"GM", "MM"};
constexpr const char* kIrelandPrefixes[] = {"EI"};
constexpr const char* kGermanyPrefixes[] = {"DL", "DK", "DJ", "DF", "DG", "DH",
                                            "DO", "DM", "DB", "DC", "DD"};
constexpr const char* kFrancePrefixes[] = {"F"};
constexpr const char* kItalyPrefixes[] = {"I", "IK", "IZ", "IW"};
constexpr const char* kSpainPrefixes[] = {"EA", "EB", "EC"};
constexpr const char* kNetherlandsPrefixes[] = {"PA", "PD", "PE", "PH"};
constexpr const char* kBelgiumPrefixes[] = {"ON"};
constexpr const char* kSwitzerlandPrefixes[] = {"HB9"};
constexpr const char* kAustriaPrefixes[] = {"OE"};
constexpr const char* kSwedenPrefixes[] = {"SM", "SA"};
constexpr const char* kFinlandPrefixes[] = {"OH"};
constexpr const char* kCzechPrefixes[] = {"OK", "OL"};
constexpr const char* kPolandPrefixes[] = {"SP", "SQ"};
constexpr const char* kRussiaPrefixes[] = {"UA", "RA", "RW", "RZ", "R"};
constexpr const char* kJapanPrefixes[] = {"JA", "JH", "JR", "JE", "JF", "JG",
                                          "JI", "JJ", "JK", "JL", "JM", "JN"};
constexpr const char* kAustraliaPrefixes[] = {"VK"};
constexpr const char* kNewZealandPrefixes[] = {"ZL"};
constexpr const char* kBrazilPrefixes[] = {"PY", "PU", "PP"};
constexpr const char* kArgentinaPrefixes[] = {"LU"};
constexpr const char* kSouthAfricaPrefixes[] = {"ZS"};

// The weights add up to 76 and are used up in this order. Ticket 30 passes the first area (30 - 24
// = 6) and the second (6 - 4 = 2), then falls in the third, as 2 < 5.
constexpr CallArea kCallAreas[] = {
    {kUsPrefixes, 1, 3, 24},         {kCanadaPrefixes, 2, 3, 4},    {kEnglandPrefixes, 3, 3, 5},
    {kScotlandPrefixes, 3, 3, 1},    {kIrelandPrefixes, 2, 3, 1},   {kGermanyPrefixes, 2, 3, 6},
    {kFrancePrefixes, 3, 3, 3},      {kItalyPrefixes, 3, 3, 3},     {kSpainPrefixes, 2, 3, 3},
    {kNetherlandsPrefixes, 2, 3, 2}, {kBelgiumPrefixes, 2, 3, 1},   {kSwitzerlandPrefixes, 2, 3, 1},
    {kAustriaPrefixes, 2, 3, 1},     {kSwedenPrefixes, 3, 3, 2},    {kFinlandPrefixes, 2, 3, 2},
    {kCzechPrefixes, 2, 3, 2},       {kPolandPrefixes, 3, 3, 2},    {kRussiaPrefixes, 2, 3, 3},
    {kJapanPrefixes, 3, 3, 4},       {kAustraliaPrefixes, 2, 3, 2}, {kNewZealandPrefixes, 2, 3, 1},
    {kBrazilPrefixes, 2, 3, 1},      {kArgentinaPrefixes, 2, 3, 1}, {kSouthAfricaPrefixes, 2, 3, 1},
};

}  // namespace

std::span<const CallArea> callAreas() {
    return kCallAreas;
}

void makeCallSign(CurrentText& text, RandomState& random) {
    const auto below = [&random](std::uint32_t n) {
        // The remainder keeps the number in 0..n-1; n must not be zero.
        return static_cast<std::uint32_t>(nextRandom(random) % n);
    };
    const std::string call = callSignIn(callAreas()[pickCallArea(below)], '\0', below);
    text.clearDisplay();
    const std::size_t n = std::min(call.size(), kMaxTextChars);
    for (std::size_t i = 0; i < n; ++i) text.SendText[i] = static_cast<std::uint8_t>(call[i]);
    text.appendDisplay(std::string_view(call.data(), n));
    text.SendText[n] = ' ';
    text.SendText[n + 1] = '\0';
    // The length counts the space but not the closing zero, so a call of six characters gives 7.
    text.sendLength = static_cast<std::uint16_t>(n + 1);
}

}  // namespace tavik
