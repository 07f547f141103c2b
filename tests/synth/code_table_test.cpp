// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/code_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "morse_rows.h"

namespace tavik {
namespace {

using test::kMorseRows;
using test::MorseRow;

// Reads a packed pattern back into dots and dashes the way a listener would hear it: at most
// eight elements, stopping at the first end pair. A pair of 3 is no element and shows as '?'.
std::string decodePattern(std::uint16_t pattern) {
    std::string morse;
    // The element heard first sits in the lowest two bits, so each step reads the low pair and
    // shifts it out. A is dot then dash, 1 + (2 << 2) = 9: the loop reads 1, then 2, then 0 and
    // returns ".-".
    for (int i = 0; i < 8; ++i) {
        const unsigned element = pattern & 3U;
        if (element == 0) break;
        morse += element == 1 ? '.' : element == 2 ? '-' : '?';
        pattern = static_cast<std::uint16_t>(pattern >> 2);
    }
    return morse;
}

class CodeTableRow : public ::testing::TestWithParam<MorseRow> {};

TEST_P(CodeTableRow, MatchesTheTranscribedRow) {
    const MorseRow& expected = GetParam();
    const auto c = static_cast<std::uint8_t>(expected.character);
    const CodeRow& row = codeRow(c);

    EXPECT_EQ(row.character, c);
    // Comparing addresses shows that the lookup returns the table's own row and not an equal copy,
    // at the character's offset from the first one.
    EXPECT_EQ(&row, &CODE_TABLE[c - kFirstTableChar]);
    EXPECT_EQ(decodePattern(row.pattern), expected.morse);
    EXPECT_EQ(row.codeIndex, expected.codeIndex);
    EXPECT_EQ(codeIndexOf(c), expected.codeIndex);
    EXPECT_STREQ(row.displayText, std::string(expected.displayText).c_str());
    EXPECT_EQ(displayTextOf(c), row.displayText);
}

INSTANTIATE_TEST_SUITE_P(AllCharacters, CodeTableRow, ::testing::ValuesIn(kMorseRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeTable, RowsRunFromSpaceToUnderscoreInOrder) {
    for (std::size_t i = 0; i < CODE_TABLE.size(); ++i) {
        EXPECT_EQ(CODE_TABLE[i].character, kFirstTableChar + i) << "row " << i;
    }
    EXPECT_EQ(CODE_TABLE.back().character, kLastTableChar);
}

TEST(CodeTable, EveryCodeIndexBelongsToExactlyOneRowAndTheAlphabetAgrees) {
    // This has to stop the test on failure: the loop reads CODE_ALPHABET up to kCodeCount - 1,
    // which would run past the end of a shorter string.
    ASSERT_EQ(std::strlen(CODE_ALPHABET), static_cast<std::size_t>(kCodeCount));
    for (int index = 0; index < kCodeCount; ++index) {
        // Counting the owners catches both a gap, which leaves 0, and an index given to two rows,
        // which leaves 2.
        int owners = 0;
        for (const CodeRow& row : CODE_TABLE) {
            if (row.codeIndex != index) continue;
            ++owners;
            EXPECT_EQ(static_cast<std::uint8_t>(CODE_ALPHABET[index]), row.character)
                << "index " << index;
            EXPECT_EQ(codeCharacter(static_cast<std::uint8_t>(index)), CODE_ALPHABET[index]);
        }
        EXPECT_EQ(owners, 1) << "index " << index;
    }
    EXPECT_EQ(CODE_ALPHABET[44], '"');
    EXPECT_EQ(CODE_ALPHABET[54], '\\');
}

TEST(CodeTable, RowsWithoutCodeIndexAreExactlyThoseWithoutMorse) {
    std::string unselectable;
    for (const CodeRow& row : CODE_TABLE) {
        if (row.codeIndex == kNoCodeIndex) {
            unselectable += static_cast<char>(row.character);
            EXPECT_EQ(row.pattern, 0) << row.character;
        } else {
            EXPECT_LT(row.codeIndex, kCodeCount);
            EXPECT_NE(row.pattern, 0) << row.character;
        }
    }
    // Rows are visited in ascending character order, so the collected characters must come out in
    // that order too, from space (32) to ] (93).
    EXPECT_EQ(unselectable, " %*<>[]");
}

TEST(CodeTable, OnlyTheErrorSignalUsesAllEightElements) {
    for (const CodeRow& row : CODE_TABLE) {
        const bool isError = row.character == '^';
        EXPECT_EQ(decodePattern(row.pattern).size() == 8, isError) << row.character;
        // The mask covers bits 14 and 15, the eighth pair. The seven elements of $ end at bit 13,
        // so its top pair stays 0.
        EXPECT_EQ((row.pattern & 0xC000) != 0, isError) << row.character;
    }
    EXPECT_EQ(codeRow('^').pattern, 0x5555);
}

TEST(CodeTable, CodesOutsideTheTableHaveNoCodeIndex) {
    // 31 and 96 lie just outside the ends, space (32) and underscore (95). Lower case counts as
    // outside too, as this lookup does not fold it to upper case.
    for (const int c : std::initializer_list<int>{0, 10, 31, 96, 'a', 'z', 127, 128, 200, 255}) {
        EXPECT_EQ(codeIndexOf(static_cast<std::uint8_t>(c)), kNoCodeIndex) << c;
    }
}

TEST(CodeTable, IndexPastTheAlphabetNamesTheErrorSignal) {
    EXPECT_EQ(codeCharacter(kCodeCount), '^');
    EXPECT_EQ(codeCharacter(kNoCodeIndex), '^');
}

TEST(CodeTable, SignalTextsStandApartFromNeighbouringCharacters) {
    // The signal's text brings its own spaces; without them the two would run together as "KAR".
    const std::string shown = std::string(displayTextOf('K')) + displayTextOf('+');
    EXPECT_EQ(shown, "K AR ");
}

}  // namespace
}  // namespace tavik
