// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/code_table.h"

#include <cassert>
#include <cstddef>

namespace tavik {

namespace {

constexpr std::size_t kRowCount = kLastTableChar - kFirstTableChar + 1;

// What the screen shows for each row (character - 32): the character itself, or the signal's
// name with one blank on each side, so that it stands apart from the characters around it.
constexpr auto kDisplayTexts = [] {
    std::array<std::array<char, 8>, kRowCount> texts{};
    for (std::size_t i = 0; i < kRowCount; ++i)
        texts[i][0] = static_cast<char>(kFirstTableChar + i);
    for (const Character& ch : CHARACTERS) {
        if (!ch.isSignal()) continue;
        auto& text = texts[static_cast<std::uint8_t>(ch.character) - kFirstTableChar];
        text = {};
        std::size_t n = 0;
        text[n++] = ' ';
        for (char c : ch.signalName) text[n++] = c;
        text[n++] = ' ';
    }
    return texts;
}();

// Every character code of the range, with the pattern and code index of its character when it
// has one; the others (space, % * < > [ ]) have neither.
constexpr std::array<CodeRow, kRowCount> buildCodeTable() {
    std::array<CodeRow, kRowCount> rows{};
    for (std::size_t i = 0; i < kRowCount; ++i) {
        rows[i] = CodeRow{0, static_cast<std::uint8_t>(kFirstTableChar + i), kNoCodeIndex,
                          kDisplayTexts[i].data()};
    }
    for (int index = 0; index < kCodeCount; ++index) {
        const auto c = static_cast<std::uint8_t>(CHARACTERS[index].character);
        if (c < kFirstTableChar || c > kLastTableChar) throw "a character outside the table";
        CodeRow& row = rows[c - kFirstTableChar];
        if (row.codeIndex != kNoCodeIndex) throw "a character with two code indices";
        row.pattern = CHARACTERS[index].pattern;
        row.codeIndex = static_cast<std::uint8_t>(index);
    }
    return rows;
}

}  // namespace

constinit const std::array<CodeRow, 64> CODE_TABLE = buildCodeTable();

const CodeRow& codeRow(std::uint8_t c) {
    assert(c >= kFirstTableChar && c <= kLastTableChar);
    return CODE_TABLE[c - kFirstTableChar];
}

std::uint8_t codeIndexOf(std::uint8_t c) {
    if (c < kFirstTableChar || c > kLastTableChar) return kNoCodeIndex;
    return CODE_TABLE[c - kFirstTableChar].codeIndex;
}

// An index past the alphabet (a damaged selection, say) names the error signal rather than
// reading past the end of the alphabet.
char codeCharacter(std::uint8_t codeIndex) {
    return codeIndex < kCodeCount ? CODE_ALPHABET[codeIndex] : CODE_ALPHABET[kErrorCodeIndex];
}

const char* displayTextOf(std::uint8_t c) {
    return codeRow(c).displayText;
}

}  // namespace tavik
