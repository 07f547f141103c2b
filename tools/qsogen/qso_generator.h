// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Practice text for the QSO and call-sign files: whole contacts between two made-up stations,
// one transmission a line, built from templates and random parts. The generator draws from its
// own seeded sequence and uses no floating point or library distributions, so a style and a
// seed give the same bytes on every machine and the shipped files can be checked against a
// fresh run.
//
// The procedure signals are written as the program's signal characters: "+" AR, "(" KN,
// "\" SK and "&" AS; "=" is the BT break between the parts of a transmission.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

// splitmix64: small, fast, and fully defined by its 64-bit state.
struct QsoRandom {
    std::uint64_t state = 0;
};

QsoRandom seedQsoRandom(std::uint64_t seed);
std::uint64_t nextQsoRandom(QsoRandom& random);
// A number in 0..bound-1; bound must be at least 1.
std::uint32_t qsoRandomBelow(QsoRandom& random, std::uint32_t bound);

enum class QsoStyle {
    Basic,    // short first contacts: call, RST, name, QTH, sign-off
    Ragchew,  // longer contacts that also tell rig, antenna, weather and the operator
    Contest,  // quick contest exchanges
    Calls,    // one call sign a line, some portable or mobile
};

std::optional<QsoStyle> parseQsoStyle(std::string_view name);
const char* qsoStyleName(QsoStyle style);

// What the program accepts of a practice file: the bytes it loads and the lines it draws from.
struct PracticeFileLimits {
    std::size_t maxBytes = 50000;
    std::size_t maxLines = 512;
};

// The whole file: lines ended by LF, stopping before the first line that would break a limit.
std::string generatePracticeFile(QsoStyle style, std::uint64_t seed,
                                 const PracticeFileLimits& limits = {});

// The generated files that ship with the program, with the seeds that made them.
struct ShippedPracticeFile {
    const char* path;  // below the data folder
    QsoStyle style;
    std::uint64_t seed;
};

inline constexpr std::array<ShippedPracticeFile, 4> kShippedPracticeFiles{{
    {"qsos/qs_basic.txt", QsoStyle::Basic, 7301},
    {"qsos/qs_ragchew.txt", QsoStyle::Ragchew, 7302},
    {"qsos/qs_contest.txt", QsoStyle::Contest, 7303},
    {"words/wd_calls.txt", QsoStyle::Calls, 7304},
}};

}  // namespace tavik
