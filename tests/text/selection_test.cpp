// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "synth/code_table.h"

namespace tavik {
namespace {

// Checks how a SelectionList is built from check boxes, saved as flags, loaded back and drawn
// from. setSelection writes the checked codes in ascending order and then, in learning mode with
// emphasis, extra copies of the newest learning character. drawCode takes the entry at the
// remainder of r by the length, so copies raise that character's share. selectedCount leaves the
// copies out while length counts them, which is why the tests compare both.
std::vector<std::uint8_t> listEntries(const SelectionList& list) {
    return {list.entries.begin(), list.entries.begin() + list.length};
}

// Codes must be below kCheckBoxCount, which is 56. Err, code 56, has no box and reaches a list
// through the flags of loadSelection.
std::array<bool, kCheckBoxCount> boxesFor(std::span<const std::uint8_t> codes) {
    std::array<bool, kCheckBoxCount> checked{};
    for (std::uint8_t c : codes) checked[c] = true;
    return checked;
}

std::array<bool, kCheckBoxCount> allBoxes() {
    std::array<bool, kCheckBoxCount> checked{};
    checked.fill(true);
    return checked;
}

std::vector<std::uint8_t> codesBelow(int n) {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

// learningSet gives codes in learning order while setSelection lists them ascending, so expected
// entries need the sort.
std::vector<std::uint8_t> sortedLearningSet(std::uint16_t n) {
    auto set = learningSet(n);
    std::vector<std::uint8_t> v(set.begin(), set.end());
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::uint8_t> withCopies(std::vector<std::uint8_t> v, int copies, std::uint8_t c) {
    v.insert(v.end(), copies, c);
    return v;
}

TEST(LearningOrder, SpellsTheFixedOrderOfCharacters) {
    std::string chars;
    for (std::uint8_t c : LEARNING_ORDER) chars += codeCharacter(c);
    EXPECT_EQ(chars, "KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X=\\+");
}

TEST(LearningSet, IsThePrefixOfTheOrderClampedToItsLength) {
    EXPECT_EQ(learningSet(0).size(), 0u);
    // begin and end come from two separate calls, which is valid only while learningSet returns a
    // view of one fixed table and not a fresh container.
    EXPECT_EQ(std::vector<std::uint8_t>(learningSet(2).begin(), learningSet(2).end()),
              (std::vector<std::uint8_t>{10, 12}));
    EXPECT_EQ(learningSet(43).size(), 43u);
    EXPECT_EQ(learningSet(1000).size(), 43u);
    EXPECT_EQ(learningSet(43).back(), 52);  // AR
}

TEST(EmphasisCopies, IsHalfTheLearningCountRoundedUpLessOne) {
    struct Row {
        std::uint16_t lrnNum;
        std::uint16_t copies;
    };
    // For 5, half rounded up is 3, less one is 2. A count of 0 must give 0 and not wrap below
    // zero, and counts past 43 act as 43: 22 less 1 is 21.
    const std::vector<Row> rows = {{0, 0},   {1, 0},   {2, 0},     {3, 1},   {4, 1},
                                   {5, 2},   {6, 2},   {10, 4},    {41, 20}, {42, 20},
                                   {43, 21}, {44, 21}, {65535, 21}};
    for (const Row& row : rows) {
        EXPECT_EQ(emphasisCopies(row.lrnNum), row.copies) << "LrnNum " << row.lrnNum;
    }
}

struct SetSelectionCase {
    std::string name;
    std::array<bool, kCheckBoxCount> checked;
    bool learningMode;
    bool emphasize;
    std::uint16_t lrnNum;
    std::vector<std::uint8_t> entries;
    std::uint16_t selectedCount;
};

TEST(SetSelection, BuildsCheckedCharactersThenEmphasisCopies) {
    // Learning 3 checks K, M and R (10, 12, 17) and adds one more 17, so length is 4 but
    // selectedCount 3. In the last case 21 copies are due after 56 entries, and they stop where
    // kSelectionCapacity is reached.
    const std::vector<SetSelectionCase> cases = {
        {"learning 2 with emphasis has no copies",
         boxesFor(learningSet(2)),
         true,
         true,
         2,
         {10, 12},
         2},
        {"learning 3 with emphasis adds one R",
         boxesFor(learningSet(3)),
         true,
         true,
         3,
         {10, 12, 17, 17},
         3},
        {"learning 43 with emphasis adds 21 AR", boxesFor(learningSet(43)), true, true, 43,
         withCopies(sortedLearningSet(43), 21, 52), 43},
        {"learning without emphasis has no copies", boxesFor(learningSet(10)), true, false, 10,
         sortedLearningSet(10), 10},
        {"emphasis without learning has no copies", boxesFor(learningSet(10)), false, true, 10,
         sortedLearningSet(10), 10},
        {"every box checked", allBoxes(), false, false, 2, codesBelow(kCheckBoxCount), 56},
        {"no box checked", {}, false, false, 2, {}, 0},
        {"copies never run past the list", allBoxes(), true, true, 43,
         withCopies(codesBelow(kCheckBoxCount), kSelectionCapacity - kCheckBoxCount, 52), 56},
    };
    for (const SetSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionList list;
        setSelection(list, c.checked, c.learningMode, c.emphasize, c.lrnNum);
        EXPECT_EQ(listEntries(list), c.entries);
        EXPECT_EQ(list.selectedCount, c.selectedCount);
    }
}

TEST(BuiltinSelection, DrawsOnlyLettersAndDigits) {
    const SelectionList list;
    EXPECT_EQ(list.length, 36);
    EXPECT_EQ(list.selectedCount, 36);
    // nextRandom returns 15 bits, so 0 to 32767 covers every value a draw can have.
    for (int r = 0; r <= 32767; ++r) {
        const std::uint8_t c = drawCode(list, static_cast<std::uint16_t>(r));
        ASSERT_LE(c, 35) << "r " << r;
        ASSERT_EQ(c, r % 36);
    }
}

TEST(DrawCode, TakesTheEntryAtTheRemainderCopiesIncluded) {
    SelectionList list;
    setSelection(list, boxesFor(learningSet(3)), true, true, 3);  // K M R R
    // The length is 4 with the copy: r = 4 wraps round to K, and 32767 leaves remainder 3, the
    // second R.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> draws = {
        {0, 10}, {1, 12}, {2, 17}, {3, 17}, {4, 10}, {32767, 17}};
    for (const auto& [r, code] : draws) EXPECT_EQ(drawCode(list, r), code) << "r " << r;
}

TEST(DrawCode, EmptyListDrawsFromTheBuiltinList) {
    SelectionList list;
    setSelection(list, {}, false, false, 2);
    ASSERT_EQ(list.length, 0);
    // A remainder by length 0 is undefined, so drawCode falls back to the 36 built-in entries: 100
    // gives 28. makeGroup differs here, as it writes no character for an empty list.
    for (std::uint16_t r : {0, 35, 36, 100, 32767}) EXPECT_EQ(drawCode(list, r), r % 36);
}

struct LoadSelectionCase {
    std::string name;
    std::vector<std::uint8_t> set;  // code indices whose flag is set
    std::vector<std::uint8_t> entries;
};

TEST(LoadSelection, WritesSetFlagsOrKeepsThePreviousList) {
    const std::vector<std::uint8_t> previous = {10, 12, 17, 17};
    const std::vector<LoadSelectionCase> cases = {
        {"only Err set", {56}, {56}},
        {"letters and a signal", {52, 0, 25}, {0, 25, 52}},
        {"nothing set keeps the previous list", {}, previous},
    };
    for (const LoadSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionList list;
        // Starting from K M R R, with a copy in it, shows whether an empty set of flags leaves the
        // list untouched or rebuilds it.
        setSelection(list, boxesFor(learningSet(3)), true, true, 3);
        std::array<bool, kCodeCount> flags{};
        for (std::uint8_t code : c.set) flags[code] = true;
        loadSelection(list, flags);
        EXPECT_EQ(listEntries(list), c.entries);
        // The kept list has four entries but three selected characters. A loaded list has no
        // copies, so there both numbers agree.
        EXPECT_EQ(list.selectedCount, c.set.empty() ? 3 : c.entries.size());
    }
}

TEST(SelectionFlags, SaveAndLoadKeepTheLearningCharactersWithoutCopies) {
    SelectionList confirmed;
    setSelection(confirmed, boxesFor(learningSet(43)), true, true, 43);
    // A flag says only whether a code is present, not how often, so the 64 entries (43 and 21
    // copies of AR) come back as 43.
    const std::array<bool, kCodeCount> flags = selectionFlags(confirmed);
    for (int code = 0; code < kCodeCount; ++code) {
        const auto set = learningSet(43);
        const bool learning = std::find(set.begin(), set.end(), code) != set.end();
        EXPECT_EQ(flags[code], learning) << "code index " << code;
    }

    SelectionList restored;
    loadSelection(restored, flags);
    EXPECT_EQ(restored.length, 43);
    EXPECT_EQ(restored.selectedCount, 43);
    EXPECT_EQ(listEntries(restored), sortedLearningSet(43));
}

}  // namespace
}  // namespace tavik
