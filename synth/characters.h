// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The characters the program can send, keyed by code index: every fact the program keeps about
// a character stands in its one row. The code table by character, the Pick letters boxes, the
// "Codes" keys of tavik.ini, --chars, the shown text and the voice cue names all read it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavik {

// The range buttons of the Pick letters dialog check and clear whole groups.
enum class CharacterGroup : std::uint8_t { Letter, Digit, Symbol, Procedure, Error };

struct Character {
    char character;               // what a text file holds for it
    std::string_view morse;       // dots and dashes, as it is sent
    std::uint16_t pattern;        // the stored form of morse, two bits per element
    CharacterGroup group;         // its Pick letters group
    std::string_view caption;     // its Pick letters check box; empty: it has no box
    std::string_view configKey;   // its key in the "Codes" section of tavik.ini
    std::string_view spokenName;  // what the voice cue file says, spelled for an English voice
    // The six signal characters stand for a procedure signal (AR, KN, SK, AS), the paragraph
    // (Para) or the error signal (Err); the name is what the screen shows between blanks.
    std::string_view signalName;

    constexpr bool isSignal() const { return !signalName.empty(); }
};

// Dots and dashes into two bits per element, the first element lowest: 1 a dit, 2 a dah, and 0
// ends the pattern. A pattern that is empty, longer than eight elements or has any other
// character does not compile.
consteval std::uint16_t encodeMorse(std::string_view morse) {
    if (morse.empty() || morse.size() > 8) throw "a pattern has one to eight elements";
    unsigned pattern = 0;
    for (std::size_t i = 0; i < morse.size(); ++i) {
        if (morse[i] != '.' && morse[i] != '-') throw "a pattern holds only dots and dashes";
        pattern |= (morse[i] == '.' ? 1U : 2U) << (2 * i);
    }
    return static_cast<std::uint16_t>(pattern);
}

namespace characters_detail {

using G = CharacterGroup;

consteval Character row(G group, char c, std::string_view morse, std::string_view caption,
                        std::string_view key, std::string_view spoken,
                        std::string_view signal = {}) {
    return Character{c, morse, encodeMorse(morse), group, caption, key, spoken, signal};
}

// Symbol names: a lone "A" reads as the article, hence "A-R" and "A-S"; "cloze" gives "close"
// its verb sound. `!` is ---., `'` is .---.. and `_` is --...-, as the program has always sent
// them.
inline constexpr std::array<Character, 57> kRows = {{
    row(G::Letter, 'A', ".-", "A", "Code_A", "A"),
    row(G::Letter, 'B', "-...", "B", "Code_B", "B"),
    row(G::Letter, 'C', "-.-.", "C", "Code_C", "C"),
    row(G::Letter, 'D', "-..", "D", "Code_D", "D"),
    row(G::Letter, 'E', ".", "E", "Code_E", "E"),
    row(G::Letter, 'F', "..-.", "F", "Code_F", "F"),
    row(G::Letter, 'G', "--.", "G", "Code_G", "G"),
    row(G::Letter, 'H', "....", "H", "Code_H", "H"),
    row(G::Letter, 'I', "..", "I", "Code_I", "I"),
    row(G::Letter, 'J', ".---", "J", "Code_J", "J"),
    row(G::Letter, 'K', "-.-", "K", "Code_K", "K"),
    row(G::Letter, 'L', ".-..", "L", "Code_L", "L"),
    row(G::Letter, 'M', "--", "M", "Code_M", "M"),
    row(G::Letter, 'N', "-.", "N", "Code_N", "N"),
    row(G::Letter, 'O', "---", "O", "Code_O", "O"),
    row(G::Letter, 'P', ".--.", "P", "Code_P", "P"),
    row(G::Letter, 'Q', "--.-", "Q", "Code_Q", "Q"),
    row(G::Letter, 'R', ".-.", "R", "Code_R", "R"),
    row(G::Letter, 'S', "...", "S", "Code_S", "S"),
    row(G::Letter, 'T', "-", "T", "Code_T", "T"),
    row(G::Letter, 'U', "..-", "U", "Code_U", "U"),
    row(G::Letter, 'V', "...-", "V", "Code_V", "V"),
    row(G::Letter, 'W', ".--", "W", "Code_W", "W"),
    row(G::Letter, 'X', "-..-", "X", "Code_X", "X"),
    row(G::Letter, 'Y', "-.--", "Y", "Code_Y", "Y"),
    row(G::Letter, 'Z', "--..", "Z", "Code_Z", "Z"),
    row(G::Digit, '1', ".----", "1", "Code_1", "one"),
    row(G::Digit, '2', "..---", "2", "Code_2", "two"),
    row(G::Digit, '3', "...--", "3", "Code_3", "three"),
    row(G::Digit, '4', "....-", "4", "Code_4", "four"),
    row(G::Digit, '5', ".....", "5", "Code_5", "five"),
    row(G::Digit, '6', "-....", "6", "Code_6", "six"),
    row(G::Digit, '7', "--...", "7", "Code_7", "seven"),
    row(G::Digit, '8', "---..", "8", "Code_8", "eight"),
    row(G::Digit, '9', "----.", "9", "Code_9", "nine"),
    row(G::Digit, '0', "-----", "0", "Code_0", "zero"),
    row(G::Symbol, '.', ".-.-.-", ".", "Code_DOT", "period"),
    row(G::Symbol, ',', "--..--", ",", "Code_COMA", "comma"),
    row(G::Symbol, '?', "..--..", "?", "Code_QUES", "question mark"),
    row(G::Symbol, '!', "---.", "!", "Code_EX", "exclamation"),
    row(G::Symbol, '-', "-....-", "-", "Code_DASH", "dash"),
    row(G::Symbol, '=', "-...-", "=", "Code_BT", "equals"),
    row(G::Symbol, '$', "...-..-", "$", "Code_DLR", "dollar"),
    row(G::Symbol, '\'', ".---..", "'", "Code_APOS", "apostrophe"),
    row(G::Symbol, '"', ".-..-.", "\"", "Code_QUOT", "quote"),
    row(G::Symbol, ':', "---...", ":", "Code_COLN", "colon"),
    row(G::Symbol, ';', "-.-.-.", ";", "Code_SCOL", "semicolon"),
    row(G::Symbol, '/', "-..-.", "/", "Code_SLSH", "slash"),
    row(G::Symbol, '_', "--...-", "_", "Code_UNDR", "underscore"),
    row(G::Symbol, '@', ".--.-.", "@", "Code_AT", "at"),
    row(G::Symbol, ')', "-.--.-", ")", "Code_RPAREN", "cloze parenthesis"),
    row(G::Symbol, '#', ".-.-..", "Para", "Code_PARA", "paragraph", "Para"),
    row(G::Procedure, '+', ".-.-.", "AR", "Code_AR", "A-R", "AR"),
    row(G::Procedure, '(', "-.--.", "KN (", "Code_KN", "K-N", "KN"),
    row(G::Procedure, '\\', "...-.-", "SK", "Code_SK", "S-K", "SK"),
    row(G::Procedure, '&', ".-...", "AS", "Code_AS", "A-S", "AS"),
    row(G::Error, '^', "........", "", "Code_ERR", "error", "Err"),
}};

}  // namespace characters_detail

// Indexed by code index, 0..56.
inline constexpr const std::array<Character, 57>& CHARACTERS = characters_detail::kRows;
inline constexpr int kCodeCount = static_cast<int>(CHARACTERS.size());
inline constexpr std::uint8_t kErrorCodeIndex = kCodeCount - 1;

// The first and last code index of a group; each group is one run of code indices.
struct CodeRange {
    int first;
    int last;
};
constexpr CodeRange codeRangeOf(CharacterGroup group) {
    CodeRange range{-1, -1};
    for (int i = 0; i < kCodeCount; ++i) {
        if (CHARACTERS[i].group != group) continue;
        if (range.first < 0) range.first = i;
        if (range.last >= 0 && range.last != i - 1) throw "a group is one run of code indices";
        range.last = i;
    }
    return range;
}
static_assert(codeRangeOf(CharacterGroup::Letter).first == 0 &&
              codeRangeOf(CharacterGroup::Digit).first >= 0 &&
              codeRangeOf(CharacterGroup::Symbol).first >= 0 &&
              codeRangeOf(CharacterGroup::Procedure).first >= 0 &&
              codeRangeOf(CharacterGroup::Error).first == kErrorCodeIndex);

}  // namespace tavik
