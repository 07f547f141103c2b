// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code table written out by hand, Morse as dots and dashes, for checking the packed
// patterns of the program's own table and for the reference renderer of the tests.
#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace tavik::test {

struct MorseRow {
    const char* name;  // test-name friendly spelling of the character
    char character;
    std::string_view morse;  // "" for characters without Morse code
    int codeIndex;           // 255: not selectable
    std::string_view displayText;
};

inline void PrintTo(const MorseRow& row, std::ostream* os) {
    *os << row.name;
}

inline constexpr std::array<MorseRow, 64> kMorseRows = {{
    {"Space", ' ', "", 255, " "},
    {"Exclamation", '!', "---.", 39, "!"},
    {"Quote", '"', ".-..-.", 44, "\""},
    {"Paragraph", '#', ".-.-..", 51, " Para "},
    {"Dollar", '$', "...-..-", 42, "$"},
    {"Percent", '%', "", 255, "%"},
    {"AS", '&', ".-...", 55, " AS "},
    {"Apostrophe", '\'', ".---..", 43, "'"},
    {"KN", '(', "-.--.", 53, " KN "},
    {"RightParen", ')', "-.--.-", 50, ")"},
    {"Star", '*', "", 255, "*"},
    {"AR", '+', ".-.-.", 52, " AR "},
    {"Comma", ',', "--..--", 37, ","},
    {"Dash", '-', "-....-", 40, "-"},
    {"Dot", '.', ".-.-.-", 36, "."},
    {"Slash", '/', "-..-.", 47, "/"},
    {"Digit0", '0', "-----", 35, "0"},
    {"Digit1", '1', ".----", 26, "1"},
    {"Digit2", '2', "..---", 27, "2"},
    {"Digit3", '3', "...--", 28, "3"},
    {"Digit4", '4', "....-", 29, "4"},
    {"Digit5", '5', ".....", 30, "5"},
    {"Digit6", '6', "-....", 31, "6"},
    {"Digit7", '7', "--...", 32, "7"},
    {"Digit8", '8', "---..", 33, "8"},
    {"Digit9", '9', "----.", 34, "9"},
    {"Colon", ':', "---...", 45, ":"},
    {"Semicolon", ';', "-.-.-.", 46, ";"},
    {"Less", '<', "", 255, "<"},
    {"Equals", '=', "-...-", 41, "="},
    {"Greater", '>', "", 255, ">"},
    {"Question", '?', "..--..", 38, "?"},
    {"At", '@', ".--.-.", 49, "@"},
    {"A", 'A', ".-", 0, "A"},
    {"B", 'B', "-...", 1, "B"},
    {"C", 'C', "-.-.", 2, "C"},
    {"D", 'D', "-..", 3, "D"},
    {"E", 'E', ".", 4, "E"},
    {"F", 'F', "..-.", 5, "F"},
    {"G", 'G', "--.", 6, "G"},
    {"H", 'H', "....", 7, "H"},
    {"I", 'I', "..", 8, "I"},
    {"J", 'J', ".---", 9, "J"},
    {"K", 'K', "-.-", 10, "K"},
    {"L", 'L', ".-..", 11, "L"},
    {"M", 'M', "--", 12, "M"},
    {"N", 'N', "-.", 13, "N"},
    {"O", 'O', "---", 14, "O"},
    {"P", 'P', ".--.", 15, "P"},
    {"Q", 'Q', "--.-", 16, "Q"},
    {"R", 'R', ".-.", 17, "R"},
    {"S", 'S', "...", 18, "S"},
    {"T", 'T', "-", 19, "T"},
    {"U", 'U', "..-", 20, "U"},
    {"V", 'V', "...-", 21, "V"},
    {"W", 'W', ".--", 22, "W"},
    {"X", 'X', "-..-", 23, "X"},
    {"Y", 'Y', "-.--", 24, "Y"},
    {"Z", 'Z', "--..", 25, "Z"},
    {"LeftBracket", '[', "", 255, "["},
    {"SK", '\\', "...-.-", 54, " SK "},
    {"RightBracket", ']', "", 255, "]"},
    {"Error", '^', "........", 56, " Err "},
    {"Underscore", '_', "--...-", 48, "_"},
}};

// Dots and dashes of a character as the transcription has them; lower case is not in the table.
inline std::string_view transcribedMorse(char c) {
    for (const MorseRow& row : kMorseRows) {
        if (row.character == c) return row.morse;
    }
    return {};
}

}  // namespace tavik::test
