// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Morse code table by character: every character code from space (32) to underscore (95),
// its element pattern, its code index and the text shown for it on screen, all taken from the
// character table.
#include <array>
#include <cstdint>

#include "synth/characters.h"

namespace tavik {

struct CodeRow {
    std::uint16_t pattern;    // two bits per element, first element lowest: 1 dit, 2 dah, 0 end
    std::uint8_t character;   // the row's own character code
    std::uint8_t codeIndex;   // 0..56, or kNoCodeIndex
    const char* displayText;  // what the screen shows for the character
};

inline constexpr std::uint8_t kNoCodeIndex = 255;
inline constexpr std::uint8_t kFirstTableChar = 32;
inline constexpr std::uint8_t kLastTableChar = 95;

namespace characters_detail {
inline constexpr auto kAlphabet = [] {
    std::array<char, kCodeCount + 1> text{};
    for (int i = 0; i < kCodeCount; ++i) text[i] = CHARACTERS[i].character;
    return text;
}();
}  // namespace characters_detail

// Maps a code index to its character, NUL-terminated. Index 44 is a double quote, 54 a
// backslash.
inline constexpr const char* CODE_ALPHABET = characters_detail::kAlphabet.data();

extern const std::array<CodeRow, 64> CODE_TABLE;

// Row of character c; c must be 32..95 (callers fold or reject other codes first).
const CodeRow& codeRow(std::uint8_t c);
// Code index of c, kNoCodeIndex for characters without one (including any c outside 32..95).
std::uint8_t codeIndexOf(std::uint8_t c);
// Character of a code index 0..56.
char codeCharacter(std::uint8_t codeIndex);
// Display text of c: the character itself, or " AR " and the like for the six signal
// characters. c must be 32..95.
const char* displayTextOf(std::uint8_t c);

}  // namespace tavik
