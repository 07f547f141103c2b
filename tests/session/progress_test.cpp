// SPDX-License-Identifier: GPL-3.0-or-later
// What the Progress window shows of the figures: the characters' table with their boxes and
// the confusion matrix of the heat map with the worst confusions beside it.
#include "session/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/drills.h"

namespace tavik {
namespace {

// Checks the two functions that turn practice figures into what is displayed, characterRows for
// the table and confusionMapOf for the heat map, on figures built by hand with no history behind
// them. Each test fills a ProgressFigures, using this helper for its character entries, and
// compares the result. The helper gives the total and recent counts the same values, so these
// tests cannot tell which of the two a result came from.
CharacterStat stat(char c, int recent, int right) {
    CharacterStat s;
    s.character = c;
    s.sentTotal = recent;
    s.correctTotal = right;
    s.recent = recent;
    s.recentCorrect = right;
    return s;
}

TEST(ProgressRows, EachCharacterCarriesItsBoxTheOnesWithoutOneTheFirst) {
    ProgressFigures f;
    f.characters = {stat('K', 10, 2), stat('E', 10, 9), stat('M', 4, 4)};
    // K has no box here and must come out as 1; Q has a box but no figures and must yield no row.
    f.boxes = {{'E', 4, "2025-03-01"}, {'M', 2, "2025-03-02"}, {'Q', 3, "2025-02-01"}};
    std::string got;
    for (const CharacterProgress& row : characterRows(f)) {
        got += std::string(1, row.stat.character) + std::to_string(row.box) + " ";
    }
    EXPECT_EQ(got, "K1 E4 M2 ") << "in the figures' order, weakest first; a box alone is no row";
}

TEST(ProgressRows, TheConfusionMapSpansWhatWasPractisedInCodeOrder) {
    ProgressFigures f;
    f.characters = {stat('T', 5, 3), stat('E', 8, 6), stat('S', 3, 3)};
    // Most frequent first, as the history gives them; M only ever copied, % has no code.
    f.confusions = {{'E', 'I', 3}, {'T', 'M', 2}, {'E', '%', 1}, {'T', 'E', 1}};
    const ConfusionMap map = confusionMapOf(f);
    EXPECT_EQ(std::string(map.characters.begin(), map.characters.end()), "EIMST");
    EXPECT_EQ(map.counts.at({'E', 'I'}), 3);
    EXPECT_EQ(map.counts.at({'T', 'M'}), 2);
    EXPECT_EQ(map.counts.at({'E', '%'}), 1) << "counted, though it has no row or column";
    // Looked up with count because at would throw: a pair never confused has no entry, not a zero.
    EXPECT_EQ(map.counts.count({'S', 'E'}), 0u);
    EXPECT_EQ(map.largest, 3);
    ASSERT_EQ(map.worst.size(), 4u);
    EXPECT_EQ(map.worst[0].sent, 'E');
    EXPECT_EQ(map.worst[1].copied, 'M');
    EXPECT_EQ(map.worst[2].copied, '%') << "ties keep the history's order";
}

TEST(ProgressRows, OnlyTheWorstConfusionsAreListedAndNoneWithoutAny) {
    ProgressFigures f;
    for (int i = 0; i < 12; ++i) {
        // The counts run 1, 2, 3, 4 three times over, so the input is not sorted by frequency.
        f.confusions.push_back({static_cast<char>('A' + i), 'E', 1 + (i % 4)});
    }
    const ConfusionMap map = confusionMapOf(f);
    // Must hold before the code below goes on, since back() needs a list that is not empty.
    ASSERT_EQ(map.worst.size(), kWorstConfusions);
    for (std::size_t i = 1; i < map.worst.size(); ++i) {
        EXPECT_GE(map.worst[i - 1].count, map.worst[i].count);
    }
    // Sorted, the counts are 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, so ending on 2 holds only while
    // kWorstConfusions is 7 to 9.
    EXPECT_EQ(map.worst.back().count, 2);
    EXPECT_EQ(map.largest, 4);
    const ConfusionMap none = confusionMapOf(ProgressFigures{});
    EXPECT_TRUE(none.characters.empty());
    EXPECT_TRUE(none.worst.empty());
    EXPECT_EQ(none.largest, 0);
}

}  // namespace
}  // namespace tavik
