#pragma once
// The Morse code table: every sendable character from space (32) to underscore (95), its
// element pattern, its selectable code index and the text shown for it on screen.
#include <array>
#include <cstdint>

namespace tavik {

struct CodeRow {
    std::uint16_t pattern;    // two bits per element, first element lowest: 1 dit, 2 dah, 0 end
    std::uint8_t character;   // the row's own character code
    std::uint8_t codeIndex;   // 0..56, or kNoCodeIndex
    const char* displayText;  // what the screen shows for the character
};

inline constexpr std::uint8_t kNoCodeIndex = 255;
inline constexpr int kCodeCount = 57;  // code indices 0..56
inline constexpr std::uint8_t kErrorCodeIndex = 56;
inline constexpr std::uint8_t kFirstTableChar = 32;
inline constexpr std::uint8_t kLastTableChar = 95;

// Maps a code index to its character. Index 44 is a double quote, 54 a backslash.
inline constexpr char CODE_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.,?!-=$'\":;/_@)#+(\\&^";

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
