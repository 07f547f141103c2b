// SPDX-License-Identifier: GPL-3.0-or-later
// The character table by code index against the hand-written reference: the written patterns,
// their stored form, and the facts the other parts of the program take from a row.
#include "synth/characters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "morse_rows.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

using test::kMorseRows;
using test::MorseRow;

const MorseRow* referenceOf(char c) {
    for (const MorseRow& row : kMorseRows) {
        if (row.character == c) return &row;
    }
    return nullptr;
}

// The stored form read back element by element, as the renderer walks it.
std::string elementsOf(std::uint16_t pattern) {
    std::string morse;
    for (; (pattern & 3U) != 0; pattern = static_cast<std::uint16_t>(pattern >> 2)) {
        morse += (pattern & 3U) == 1 ? '.' : (pattern & 3U) == 2 ? '-' : '?';
    }
    return morse;
}

TEST(Characters, EveryRowAgreesWithTheReference) {
    for (int index = 0; index < kCodeCount; ++index) {
        const Character& ch = CHARACTERS[index];
        SCOPED_TRACE(ch.character);
        const MorseRow* expected = referenceOf(ch.character);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(expected->codeIndex, index);
        EXPECT_EQ(ch.morse, expected->morse);
        EXPECT_EQ(elementsOf(ch.pattern), expected->morse);
        // A signal shows its name between blanks; every other character shows itself.
        const std::string shown =
            ch.isSignal() ? " " + std::string(ch.signalName) + " " : std::string(1, ch.character);
        EXPECT_EQ(shown, expected->displayText);
    }
}

TEST(Characters, PatternsAreEncodedElementByElementFirstElementLowest) {
    // A few shapes the table does not hold: every length from one to eight, runs and mixes.
    static constexpr std::string_view kShapes[] = {
        ".", "-", "-.", "..--", "-.-.-", "......", "--.--.-", "-------.", "........"};
    constexpr auto encoded = []() consteval {
        std::array<std::uint16_t, std::size(kShapes)> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = encodeMorse(kShapes[i]);
        return out;
    }
    ();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        EXPECT_EQ(elementsOf(encoded[i]), kShapes[i]);
        // Nothing above the last element: the pattern ends where the shape does.
        EXPECT_EQ(encoded[i] >> (2 * kShapes[i].size()), 0) << kShapes[i];
    }
}

TEST(Characters, KeysCaptionsAndNamesAreDistinctAndPresent) {
    std::set<std::string_view> keys;
    std::set<std::string_view> captions;
    std::set<std::string_view> spoken;
    for (const Character& ch : CHARACTERS) {
        SCOPED_TRACE(ch.character);
        EXPECT_EQ(ch.configKey.substr(0, 5), "Code_");
        EXPECT_TRUE(keys.insert(ch.configKey).second);
        EXPECT_TRUE(spoken.insert(ch.spokenName).second);
        EXPECT_FALSE(ch.spokenName.empty());
        if (ch.group == CharacterGroup::Error) {
            EXPECT_TRUE(ch.caption.empty());
        } else {
            EXPECT_TRUE(captions.insert(ch.caption).second);
        }
    }
}

TEST(Characters, SignalsAreTheSixSignalCharactersAndProsignsTheFourProcedures) {
    std::string signals;
    std::string procedures;
    for (const Character& ch : CHARACTERS) {
        if (ch.isSignal()) signals += ch.character;
        if (ch.group == CharacterGroup::Procedure) procedures += std::string(ch.signalName) + " ";
    }
    EXPECT_EQ(signals, "#+(\\&^");
    EXPECT_EQ(procedures, "AR KN SK AS ");
}

TEST(Characters, GroupsCoverTheCodeIndicesInOrder) {
    struct Row {
        CharacterGroup group;
        char first;
        char last;
    };
    for (const Row& row :
         {Row{CharacterGroup::Letter, 'A', 'Z'}, Row{CharacterGroup::Digit, '1', '0'},
          Row{CharacterGroup::Symbol, '.', '#'}, Row{CharacterGroup::Procedure, '+', '&'},
          Row{CharacterGroup::Error, '^', '^'}}) {
        const CodeRange range = codeRangeOf(row.group);
        EXPECT_EQ(CHARACTERS[range.first].character, row.first);
        EXPECT_EQ(CHARACTERS[range.last].character, row.last);
    }
    EXPECT_EQ(codeRangeOf(CharacterGroup::Letter).first, 0);
    for (CharacterGroup g : {CharacterGroup::Letter, CharacterGroup::Digit, CharacterGroup::Symbol,
                             CharacterGroup::Procedure}) {
        const int next = codeRangeOf(g).last + 1;
        EXPECT_EQ(static_cast<int>(CHARACTERS[next].group), static_cast<int>(g) + 1);
    }
}

}  // namespace
}  // namespace tavik
