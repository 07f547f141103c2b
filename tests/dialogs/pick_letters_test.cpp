// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/pick_letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/code_table.h"

namespace tavik {
namespace {

using namespace selectcode;

// The captions of the checked boxes, in code-index order, as one string ("KM").
std::string checked(const PickLettersDialog& d) {
    // Index c is both the box and the character code, so the string follows code order and not the
    // order in which boxes were clicked or characters are learned.
    std::string s;
    for (int c = 0; c < kCheckBoxCount; ++c)
        if (d.boxes[c]) s += codeCharacter(static_cast<std::uint8_t>(c));
    return s;
}

// Builds the expected string through the same boxes as checked(), so the two compare equal
// whatever order learningSet() returns. For n = 5 the codes 10, 12, 17, 18 and 20 give "KMRSU".
std::string checkedLearningSet(std::uint16_t n) {
    PickLettersDialog d;
    for (std::uint8_t c : learningSet(n)) d.boxes[c] = true;
    return checked(d);
}

// Takes just the first length entries, since what lies behind them in the fixed storage is not
// part of the list.
std::vector<int> entries(const SelectionList& list) {
    return {list.entries.begin(), list.entries.begin() + list.length};
}

// Each test gets fresh default settings and a dialog already opened on them: 36 boxes checked, a
// count of 2, learning mode off and emphasis on. Tests that change s or list themselves must call
// open() again to see it in the dialog.
struct PickLetters : ::testing::Test {
    SettingsRecord s;
    SelectionList list;
    PickLettersDialog d;

    void open() {
        // Opening ends with this flag true, so a second open() on the same dialog would start with
        // it set unless it is cleared here.
        d.pickLettersInitialised = false;  // as the main window does
        openPickLetters(d, s, list);
    }
    void SetUp() override { open(); }
};

TEST_F(PickLetters, OpensWithTheBuiltInList) {
    EXPECT_EQ(checked(d), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(d.countText, "2");
    EXPECT_TRUE(d.emphasize);
    EXPECT_TRUE(d.pickLettersInitialised);
    // Opening only reads the settings, so they still equal the defaults afterwards.
    EXPECT_EQ(s, SettingsRecord{});
}

TEST_F(PickLetters, OpeningIgnoresTheChangeOfPuttingTheCountIn) {
    // Were the count's change handled, the learning set would replace these boxes.
    s.LrnNum = 5;
    s.EmphLast = 0;
    setSelection(list, {}, false, false, 2);
    list.entries[0] = 0, list.entries[1] = 55;  // A and AS
    // selectedCount counts the characters picked, while length also counts the extra copies that
    // emphasis adds. There are no copies here, so both are 2.
    list.selectedCount = list.length = 2;
    open();
    EXPECT_EQ(checked(d), std::string("A") + codeCharacter(55));
    EXPECT_EQ(d.countText, "5");
    EXPECT_FALSE(d.learningMode);
    EXPECT_FALSE(d.emphasize);
}

// The boxes end at code index 55, so 56 has nowhere to be shown. OK rebuilds the list from the
// boxes, which is why the entry is gone afterwards and only 10 remains.
TEST_F(PickLetters, ErrHasNoBoxAndOkDropsIt) {
    list.entries[0] = 10, list.entries[1] = 56;  // K and Err
    list.selectedCount = list.length = 2;
    open();
    EXPECT_EQ(checked(d), "K");
    confirmPickLetters(d, s, list);
    EXPECT_EQ(entries(list), (std::vector<int>{10}));
}

// Switching on replaces all the boxes with the learning set of the current count, here K and M.
// Switching off clears the mode and does not bring back the 36 boxes from before.
TEST_F(PickLetters, LearningModeWithTwoLeavesKAndM) {
    clickLearningMode(d, s);
    EXPECT_TRUE(d.learningMode);
    EXPECT_EQ(checked(d), "KM");
    clickLearningMode(d, s);
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(checked(d), "KM") << "turning it off leaves the boxes";
}

// The arrow has the same effect as typing the number: the new count is stored at once, learning
// mode goes on and the boxes become the learning set.
TEST_F(PickLetters, UpArrowStoresThreeAndTurnsLearningModeOn) {
    stepCount(d, s, +1);
    EXPECT_EQ(d.countText, "3");
    EXPECT_EQ(s.LrnNum, 3);
    EXPECT_TRUE(d.learningMode);
    EXPECT_EQ(checked(d), "KMR");
}

TEST_F(PickLetters, ArrowsAtTheEndsOfTheRangeChangeNothing) {
    stepCount(d, s, -1);
    EXPECT_EQ(d.countText, "2");
    EXPECT_FALSE(d.learningMode) << "no change of the edit, so learning mode stays off";
    editCount(d, s, "43");
    // Typing 43 turned learning mode on. This click turns it off, so the last check can tell
    // whether the arrow at the upper end set it again.
    clickCharacterBox(d, 0);
    stepCount(d, s, +1);
    EXPECT_EQ(d.countText, "43");
    EXPECT_FALSE(d.learningMode);
}

TEST_F(PickLetters, CharacterBoxClickTurnsLearningModeOffAndChangesNoOtherBox) {
    clickLearningMode(d, s);
    clickCharacterBox(d, 0);  // A
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(checked(d), "AKM");
}

TEST_F(PickLetters, EmphasisToggleLeavesLearningModeAlone) {
    clickLearningMode(d, s);
    clickEmphasize(d);
    EXPECT_TRUE(d.learningMode);
    EXPECT_FALSE(d.emphasize);
    EXPECT_EQ(s.EmphLast, 1) << "stored only by OK";
}

// One button with the inclusive range of boxes it acts on and the state it gives them.
struct RangeRow {
    const char* name;
    int button;
    int first, last;  // code indices the button sets
    bool check;
};

// GoogleTest finds this overload by the type's namespace and uses it to show the row in its
// messages; without it the raw bytes of the struct would be printed.
void PrintTo(const RangeRow& row, std::ostream* os) {
    *os << row.name;
}

class RangeButton : public ::testing::TestWithParam<RangeRow> {};

TEST_P(RangeButton, SetsItsRangeOnlyAndTurnsLearningModeOff) {
    const RangeRow& row = GetParam();
    // One starting state is not enough: SelectAll on boxes that are already checked would pass
    // without doing a thing. Starting from both states also shows that boxes outside the range
    // keep what they had.
    for (bool start : {false, true}) {
        PickLettersDialog d;
        d.boxes.fill(start);
        d.learningMode = true;
        pressRangeButton(d, row.button);
        EXPECT_FALSE(d.learningMode);
        for (int c = 0; c < kCheckBoxCount; ++c) {
            const bool inRange = c >= row.first && c <= row.last;
            EXPECT_EQ(d.boxes[c], inRange ? row.check : start) << "code index " << c;
        }
    }
}

// The four groups, 0 to 25, 26 to 35, 36 to 51 and 52 to 55, join without a gap and together make
// up the 0 to 55 of SelectAll. The row names become parts of test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, RangeButton,
                         ::testing::Values(RangeRow{"SelectAll", kSelectAll, 0, 55, true},
                                           RangeRow{"SelectNone", kSelectNone, 0, 55, false},
                                           RangeRow{"AllAlpha", kAllAlpha, 0, 25, true},
                                           RangeRow{"NoAlpha", kNoAlpha, 0, 25, false},
                                           RangeRow{"AllNumeric", kAllNumeric, 26, 35, true},
                                           RangeRow{"NoNumeric", kNoNumeric, 26, 35, false},
                                           RangeRow{"AllSymbols", kAllSymbols, 36, 51, true},
                                           RangeRow{"NoSymbols", kNoSymbols, 36, 51, false},
                                           RangeRow{"AllProc", kAllProc, 52, 55, true},
                                           RangeRow{"NoProc", kNoProc, 52, 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The digits stay unchecked because learning mode had already cleared them and the button touches
// only boxes 0 to 25.
TEST_F(PickLetters, AllAlphaInLearningModeChecksEveryLetter) {
    clickLearningMode(d, s);
    pressRangeButton(d, kAllAlpha);
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(checked(d), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// A text typed into the count edit, and whether learning mode is on and which count is stored
// afterwards.
struct CountRow {
    const char* name;
    const char* typed;
    bool learningMode;
    std::uint16_t lrnNum;  // after the change, starting from 2
};

void PrintTo(const CountRow& row, std::ostream* os) {
    *os << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of PickLetters.
class CountTyped : public PickLetters, public ::testing::WithParamInterface<CountRow> {};

TEST_P(CountTyped, AValidCountIsStoredAndSelectsItsLearningSet) {
    const CountRow& row = GetParam();
    // Learning mode starts on, so a refused text has to turn it off to pass.
    clickLearningMode(d, s);
    editCount(d, s, row.typed);
    EXPECT_EQ(d.countText, row.typed) << "typing alone never rewrites the edit";
    EXPECT_EQ(d.learningMode, row.learningMode);
    EXPECT_EQ(s.LrnNum, row.lrnNum);
    // A refused text leaves the boxes at the set of 2 chosen above, while an accepted "5" replaces
    // them with "KMRSU".
    EXPECT_EQ(checked(d), checkedLearningSet(row.learningMode ? row.lrnNum : 2));
}

// The accepted range is 2 to 43, with both ends and their outer neighbours tried. 65541 is 65536 +
// 5, so its low 16 bits are 5 and it is accepted as 5, though the edit still shows 65541.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountTyped,
    ::testing::Values(CountRow{"Five", "5", true, 5}, CountRow{"Lowest", "2", true, 2},
                      CountRow{"Highest", "43", true, 43}, CountRow{"One", "1", false, 2},
                      CountRow{"FortyFour", "44", false, 2}, CountRow{"Empty", "", false, 2},
                      CountRow{"NoNumber", "x", false, 2},
                      CountRow{"ComparedByItsLow16Bits", "65541", true, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickLetters, CountAboveFortyThreeIsClampedWhenLeavingAndSelectsAllLearningCharacters) {
    editCount(d, s, "50");
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(s.LrnNum, 2);
    // Leaving the edit puts 43 in place of 50, and that counts as a change of the text, so the
    // count is stored and learning mode goes on.
    countLostFocus(d, s);
    EXPECT_EQ(d.countText, "43");
    EXPECT_EQ(s.LrnNum, 43);
    EXPECT_TRUE(d.learningMode);
    EXPECT_EQ(checked(d), checkedLearningSet(43));
}

// The 7 is stored when typed and survives the emptying, but leaving the edit puts in the lowest
// count, 2, and not the last valid one.
TEST_F(PickLetters, EmptiedCountShowsTwoWhenLeaving) {
    editCount(d, s, "7");
    editCount(d, s, "");
    countLostFocus(d, s);
    EXPECT_EQ(d.countText, "2");
    EXPECT_EQ(s.LrnNum, 2);
    EXPECT_TRUE(d.learningMode);
    EXPECT_EQ(checked(d), "KM");
}

TEST_F(PickLetters, LeavingTheCountUnchangedDoesNothing) {
    // Unchecking A first makes the boxes differ from any learning set, so an unwanted reselection
    // on leaving would show.
    clickCharacterBox(d, 0);
    countLostFocus(d, s);
    EXPECT_EQ(d.countText, "2");
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(checked(d), "BCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
}

TEST_F(PickLetters, OkInLearningModeWithEmphasisAddsCopiesOfTheNewest) {
    editCount(d, s, "5");
    confirmPickLetters(d, s, list);
    // The newest of the five, code 20, gets two extra entries: 5 + 2 = 7 in the list, while
    // selectedCount stays 5.
    EXPECT_EQ(entries(list), (std::vector<int>{10, 12, 17, 18, 20, 20, 20}));
    EXPECT_EQ(list.selectedCount, 5);
    EXPECT_EQ(s.EmphLast, 1);
}

TEST_F(PickLetters, OkWithoutLearningModeAddsNoCopies) {
    editCount(d, s, "5");
    // Two clicks on A check and uncheck it, so the boxes are again the learning set of 5 but
    // learning mode is off. The missing copies are then due to the mode alone, as emphasis is
    // still on.
    clickCharacterBox(d, 0);
    clickCharacterBox(d, 0);
    confirmPickLetters(d, s, list);
    EXPECT_EQ(entries(list), (std::vector<int>{10, 12, 17, 18, 20}));
    EXPECT_EQ(s.EmphLast, 1);
}

TEST_F(PickLetters, OkStoresEmphasisOff) {
    clickEmphasize(d);
    confirmPickLetters(d, s, list);
    EXPECT_EQ(s.EmphLast, 0);
    // 26 letters and 10 digits, with no copies.
    EXPECT_EQ(list.length, 36);
}

TEST_F(PickLetters, OkWithNoBoxCheckedEmptiesTheSelection) {
    pressRangeButton(d, kSelectNone);
    confirmPickLetters(d, s, list);
    EXPECT_EQ(list.selectedCount, 0);
    EXPECT_EQ(list.length, 0);
}

// The count is written to the settings while it is typed, but the boxes and the emphasis live in
// the dialog until confirmPickLetters() copies them out.
TEST_F(PickLetters, CancelKeepsTheNewCountButNotTheBoxesOrEmphasis) {
    const SelectionList before = list;
    editCount(d, s, "9");
    clickEmphasize(d);
    // Cancel: the dialog is dropped without OK.
    EXPECT_EQ(s.LrnNum, 9);
    EXPECT_EQ(s.EmphLast, 1);
    EXPECT_EQ(entries(list), entries(before));
}

// The mode itself is not kept; the boxes are rebuilt from the list. Repeated entries of the newest
// character check the same box, so S appears once.
TEST_F(PickLetters, ReopeningAfterLearningModeShowsItOffWithTheLearningBoxes) {
    editCount(d, s, "4");
    confirmPickLetters(d, s, list);
    open();
    EXPECT_FALSE(d.learningMode);
    EXPECT_EQ(checked(d), "KMRS");
    EXPECT_EQ(d.countText, "4");
}

TEST(PickLettersTemplate, BoxesFollowTheRangeButtonsInTabOrderAndDoNotOverlap) {
    const DialogTemplate& t = pickLettersTemplate();
    EXPECT_EQ(t.name, "SelectCode");
    EXPECT_EQ(t.caption, "Select Codes List");
    std::vector<int> order;
    for (const ControlTemplate& c : t.controls)
        if (c.id != kNoId && c.kind != ControlKind::UpDown) order.push_back(c.id);
    std::vector<int> expected;
    // These 66 ids are the 10 range buttons followed by the 56 boxes.
    for (int id = 2000; id <= 2065; ++id) expected.push_back(id);
    expected.insert(expected.end(), {kLearningMode, kEmphasize, kCountEdit, kIdOk, kIdCancel});
    EXPECT_EQ(order, expected);

    for (int c = 0; c + 1 < kCheckBoxCount; ++c) {
        const ControlTemplate* box = findControl(t, kFirstBox + c);
        const ControlTemplate* next = findControl(t, kFirstBox + c + 1);
        ASSERT_TRUE(box && next);
        // Neighbours are compared only within one row, because the first box of a new row starts
        // again at the left.
        if (next->y == box->y) {
            EXPECT_LT(box->x + box->width, next->x) << box->text;
        }
        EXPECT_GE(box->width, 17);
        EXPECT_LE(box->width, 31);
    }
    EXPECT_EQ(findControl(t, kFirstBox + 51)->text, "Para");
    EXPECT_EQ(findControl(t, kFirstBox + 53)->text, "KN (");
}

}  // namespace
}  // namespace tavik
