#include "synth/code_table.h"

#include <cassert>
#include <cstddef>

namespace tavik {

namespace {

// Display texts of the six signal characters: one blank on each side, so that they stand apart
// from the characters around them on screen.
constexpr const char* kParagraphText = " Para ";
constexpr const char* kArText = " AR ";
constexpr const char* kKnText = " KN ";
constexpr const char* kSkText = " SK ";
constexpr const char* kAsText = " AS ";
constexpr const char* kErrorText = " Err ";

// One-character texts for every other row, indexed by row (character - 32).
constexpr auto kSingleTexts = [] {
    std::array<std::array<char, 2>, 64> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = {static_cast<char>(kFirstTableChar + i), '\0'};
    }
    return texts;
}();

constexpr const char* itself(std::uint8_t c) {
    return kSingleTexts[c - kFirstTableChar].data();
}

constexpr CodeRow row(std::uint16_t pattern, char c, std::uint8_t codeIndex,
                      const char* displayText = nullptr) {
    const auto ch = static_cast<std::uint8_t>(c);
    return CodeRow{pattern, ch, codeIndex, displayText != nullptr ? displayText : itself(ch)};
}

}  // namespace

// Patterns hold two bits per element, the first element in the lowest bits: 1 dit, 2 dah.
// `!` is ---., `'` is .---.. and `_` is --...-, as the program has always sent them.
constinit const std::array<CodeRow, 64> CODE_TABLE = {{
    row(0x0000, ' ', kNoCodeIndex),
    row(0x006A, '!', 39),
    row(0x0659, '"', 44),
    row(0x0599, '#', 51, kParagraphText),
    row(0x2595, '$', 42),
    row(0x0000, '%', kNoCodeIndex),
    row(0x0159, '&', 55, kAsText),
    row(0x05A9, '\'', 43),
    row(0x01A6, '(', 53, kKnText),
    row(0x09A6, ')', 50),
    row(0x0000, '*', kNoCodeIndex),
    row(0x0199, '+', 52, kArText),
    row(0x0A5A, ',', 37),
    row(0x0956, '-', 40),
    row(0x0999, '.', 36),
    row(0x0196, '/', 47),
    row(0x02AA, '0', 35),
    row(0x02A9, '1', 26),
    row(0x02A5, '2', 27),
    row(0x0295, '3', 28),
    row(0x0255, '4', 29),
    row(0x0155, '5', 30),
    row(0x0156, '6', 31),
    row(0x015A, '7', 32),
    row(0x016A, '8', 33),
    row(0x01AA, '9', 34),
    row(0x056A, ':', 45),
    row(0x0666, ';', 46),
    row(0x0000, '<', kNoCodeIndex),
    row(0x0256, '=', 41),
    row(0x0000, '>', kNoCodeIndex),
    row(0x05A5, '?', 38),
    row(0x0669, '@', 49),
    row(0x0009, 'A', 0),
    row(0x0056, 'B', 1),
    row(0x0066, 'C', 2),
    row(0x0016, 'D', 3),
    row(0x0001, 'E', 4),
    row(0x0065, 'F', 5),
    row(0x001A, 'G', 6),
    row(0x0055, 'H', 7),
    row(0x0005, 'I', 8),
    row(0x00A9, 'J', 9),
    row(0x0026, 'K', 10),
    row(0x0059, 'L', 11),
    row(0x000A, 'M', 12),
    row(0x0006, 'N', 13),
    row(0x002A, 'O', 14),
    row(0x0069, 'P', 15),
    row(0x009A, 'Q', 16),
    row(0x0019, 'R', 17),
    row(0x0015, 'S', 18),
    row(0x0002, 'T', 19),
    row(0x0025, 'U', 20),
    row(0x0095, 'V', 21),
    row(0x0029, 'W', 22),
    row(0x0096, 'X', 23),
    row(0x00A6, 'Y', 24),
    row(0x005A, 'Z', 25),
    row(0x0000, '[', kNoCodeIndex),
    row(0x0995, '\\', 54, kSkText),
    row(0x0000, ']', kNoCodeIndex),
    row(0x5555, '^', kErrorCodeIndex, kErrorText),
    row(0x095A, '_', 48),
}};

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
