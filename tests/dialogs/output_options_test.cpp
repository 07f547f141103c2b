// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/output_options.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

using namespace setgen;

// Follows the output options dialog from opening, through edits, to OK. Opening copies the
// settings into the dialog's texts, choices and boxes and corrects radio values that are not
// offered; edits then touch only the dialog. OK writes back in steps and stores the grid bounds
// and the time limit only when both bounds are valid, otherwise it keeps the dialog open. The
// recording flag travels beside the settings as a separate bool. This helper gives the
// parameterized suites their test names from each row's name field.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// ---- Opening ---------------------------------------------------------------------------

struct OpenRow {
    // It becomes part of the GoogleTest name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    SettingsRecord in;
    int freqChoice, sizeChoice, displayChoice;
    bool farnsworth, voiceCues;
    SettingsRecord after;  // the settings once the dialog is open
};

// Starts from the built-in record so that a row names only the fields it changes. The parameter is
// a plain function pointer, which a lambda converts to only if it captures nothing.
SettingsRecord with(void (*change)(SettingsRecord&)) {
    SettingsRecord s;
    change(s);
    return s;
}

void PrintTo(const OpenRow& row, std::ostream* os) {
    *os << row.name;
}

class OpenOutputOptions : public ::testing::TestWithParam<OpenRow> {};

// Opening may write to the settings, so the test works on a copy of the row's record and compares
// the whole of it afterwards; a change to a field the row does not expect fails too.
TEST_P(OpenOutputOptions, ShowsTheSettingsAndResetsValuesThatAreNotOffered) {
    const OpenRow& row = GetParam();
    SettingsRecord s = row.in;
    bool recordWav = false;
    // Set before opening so that the false checked below can only come from the opening.
    recordWav = true;
    const OutputOptionsDialog d = openOutputOptions(s, recordWav);
    EXPECT_EQ(d.freqChoice, row.freqChoice);
    EXPECT_EQ(d.sizeChoice, row.sizeChoice);
    EXPECT_EQ(d.textDisplayChoice, row.displayChoice);
    EXPECT_EQ(d.farnsworth, row.farnsworth);
    EXPECT_EQ(d.voiceCues, row.voiceCues);
    EXPECT_FALSE(d.waveFiles);
    EXPECT_FALSE(recordWav) << "opening always turns recording off";
    EXPECT_EQ(d.focus, kWpmEdit);
    EXPECT_EQ(s, row.after);
}

// A frequency of 700 or a group size of 3 is replaced in the record by the built-in one, here 600
// and 4. Each field is corrected alone: text mode 5 goes back to by-word while the group size of 5
// beside it stays.
INSTANTIATE_TEST_SUITE_P(
    Settings, OpenOutputOptions,
    ::testing::Values(
        OpenRow{"BuiltIn", {}, kFreq600, kSize4, kByWord, true, true, {}},
        OpenRow{"OtherOfferedValues", with([](SettingsRecord& s) {
                    s.Freq = 1000, s.WdLen = 1, s.TxtMode = 2, s.Farns = 0, s.Voice = 0;
                }),
                kFreq1000, kSize1, kAfter, false, false, with([](SettingsRecord& s) {
                    s.Freq = 1000, s.WdLen = 1, s.TxtMode = 2, s.Farns = 0, s.Voice = 0;
                })},
        OpenRow{"Freq700BecomesSix00",
                with([](SettingsRecord& s) { s.Freq = 700; }),
                kFreq600,
                kSize4,
                kByWord,
                true,
                true,
                {}},
        OpenRow{"TxtMode5BecomesByWordAndLeavesTheGroupSize",
                with([](SettingsRecord& s) { s.TxtMode = 5, s.WdLen = 5; }), kFreq600, kSize5,
                kByWord, true, true, with([](SettingsRecord& s) { s.WdLen = 5; })},
        OpenRow{"WdLen3BecomesFour",
                with([](SettingsRecord& s) { s.WdLen = 3; }),
                kFreq600,
                kSize4,
                kByWord,
                true,
                true,
                {}},
        OpenRow{"FlagsOtherThanOneShowUnchecked", with([](SettingsRecord& s) {
                    // Flags are treated unlike the radio values: 2 and -1 show an unchecked box,
                    // but opening leaves them in the record as they were.
                    s.Freq = 800, s.WdLen = 2, s.TxtMode = 0, s.Farns = 2, s.Voice = -1;
                }),
                kFreq800, kSize2, kBefore, false, false, with([](SettingsRecord& s) {
                    s.Freq = 800, s.WdLen = 2, s.TxtMode = 0, s.Farns = 2, s.Voice = -1;
                })}),
    rowName<OpenRow>);

TEST(OpenOutputOptionsTexts, PutsTheNumbersAndBoundTextsIntoTheEdits) {
    SettingsRecord s;
    // Above the range of the arrows on purpose: opening shows the stored 50 as it is, though the
    // arrows run only from 5 to 40.
    s.Wpm = 50;
    s.TimeLimit = 7;
    s.LonMin = 'A', s.LatMin = 'B', s.LonMax = 'Q', s.LatMax = 'R';
    bool recordWav = false;
    const OutputOptionsDialog d = openOutputOptions(s, recordWav);
    EXPECT_EQ(d.wpmText, "50");
    EXPECT_EQ(d.timeLimitText, "7");
    EXPECT_EQ(d.lowerBounds, "AB");
    EXPECT_EQ(d.upperBounds, "QR");
    // The opening bounds are kept apart from the edits because OK puts them back when the typed
    // ones are refused.
    EXPECT_EQ(d.openingLower, "AB");
    EXPECT_EQ(d.openingUpper, "QR");
    EXPECT_EQ(d.wpmArrows.lower, 5u);
    EXPECT_EQ(d.wpmArrows.upper, 40u);
    EXPECT_EQ(d.timeLimitArrows.lower, 0u);
    EXPECT_EQ(d.timeLimitArrows.upper, 20u);
}

// ---- Editing ---------------------------------------------------------------------------

struct Fixture : ::testing::Test {
    SettingsRecord s;
    bool recordWav = false;
    // Members are initialized in the order of declaration, and this one reads the two above it, so
    // it has to stay last.
    OutputOptionsDialog d = openOutputOptions(s, recordWav);
};

using OutputOptions = Fixture;

// Each click is matched to its group by id, so three clicks in three groups all hold. A check box
// id passed here changes nothing.
TEST_F(OutputOptions, RadioClicksChangeOnlyTheirOwnGroupAndNoSetting) {
    clickOutputRadio(d, kFreq800);
    clickOutputRadio(d, kSize1);
    clickOutputRadio(d, kAfter);
    clickOutputRadio(d, kFarnsworth);  // not a radio button
    EXPECT_EQ(d.freqChoice, kFreq800);
    EXPECT_EQ(d.sizeChoice, kSize1);
    EXPECT_EQ(d.textDisplayChoice, kAfter);
    EXPECT_EQ(s, SettingsRecord{}) << "nothing is stored before OK";
}

TEST_F(OutputOptions, ChoosingEightHundredStoresItOnOkOnly) {
    clickOutputRadio(d, kFreq800);
    EXPECT_EQ(s.Freq, 600);
    EXPECT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::Close);
    EXPECT_EQ(s.Freq, 800);
}

// Farnsworth and voice cues are on in the built-in record, so one click clears them, while
// recording and the copy check start off and become set.
TEST_F(OutputOptions, CheckBoxesAreStoredOnOk) {
    clickOutputCheckBox(d, kFarnsworth);
    clickOutputCheckBox(d, kVoiceCues);
    clickOutputCheckBox(d, kWaveFiles);
    clickOutputCheckBox(d, kCheckCopy);
    ASSERT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::Close);
    EXPECT_EQ(s.Farns, 0);
    EXPECT_EQ(s.Voice, 0);
    EXPECT_TRUE(recordWav);
    EXPECT_EQ(s.CheckCopy, 1);
}

// The first click belongs to a dialog that is never confirmed. The setting is then changed
// directly and a second dialog opened, with a flag of its own since opening resets it.
TEST_F(OutputOptions, CheckMyCopyOpensAsStoredAndIsKeptOnlyOnOk) {
    EXPECT_FALSE(d.checkCopy);
    clickOutputCheckBox(d, kCheckCopy);
    EXPECT_EQ(s.CheckCopy, 0) << "nothing is stored before OK";
    s.CheckCopy = 1;
    bool recording = false;
    const OutputOptionsDialog reopened = openOutputOptions(s, recording);
    EXPECT_TRUE(reopened.checkCopy);
}

// Only the case of letters changes. Digits and signs pass through, so it is the check at OK that
// has to refuse them.
TEST(GridEditText, TurnsTypedLettersIntoCapitals) {
    EXPECT_EQ(gridEditText("cm"), "CM");
    EXPECT_EQ(gridEditText("dN"), "DN");
    EXPECT_EQ(gridEditText("c1!"), "C1!");
}

struct WpmFocusRow {
    const char* name;
    std::uint16_t stored;
    const char* typed;
    const char* shown;  // the edit once it has lost the focus
};

void PrintTo(const WpmFocusRow& row, std::ostream* os) {
    *os << row.name;
}

class WpmLostFocus : public ::testing::TestWithParam<WpmFocusRow> {};

// The number is pulled into the range only if it differs from the stored speed, so a stored 50
// left at "50" stays. The comparison uses the low 16 bits: 65549 is 65536 + 13, which equals the
// stored 13, and the text is not touched. Text that is no number reads as 0 and shows 5.
TEST_P(WpmLostFocus, PullsAChangedNumberIntoFiveToForty) {
    const WpmFocusRow& row = GetParam();
    SettingsRecord s;
    s.Wpm = row.stored;
    bool recordWav = false;
    OutputOptionsDialog d = openOutputOptions(s, recordWav);
    d.wpmText = row.typed;
    wpmEditLostFocus(d, s);
    EXPECT_EQ(d.wpmText, row.shown);
    EXPECT_EQ(s.Wpm, row.stored) << "only the edit changes";
}

INSTANTIATE_TEST_SUITE_P(
    Typed, WpmLostFocus,
    ::testing::Values(WpmFocusRow{"ThreeShowsFive", 13, "3", "5"},
                      WpmFocusRow{"FiftyFiveShowsForty", 13, "55", "40"},
                      WpmFocusRow{"NumberInRangeStays", 13, "20", "20"},
                      WpmFocusRow{"TextThatIsNoNumberShowsFive", 13, "abc", "5"},
                      WpmFocusRow{"EmptyShowsFive", 13, "", "5"},
                      WpmFocusRow{"UnchangedOutOfRangeStays", 50, "50", "50"},
                      WpmFocusRow{"ComparedByItsLow16Bits", 13, "65549", "65549"}),
    rowName<WpmFocusRow>);

// The text in the edit leads, so setting it to an end of the range is enough to make a step
// outwards return nothing; a step inwards from 5 still gives 6.
TEST_F(OutputOptions, WpmArrowsStayWithinFiveToForty) {
    d.wpmText = "40";
    EXPECT_EQ(stepUpDown(d.wpmArrows, d.wpmText, 1), std::nullopt);
    d.wpmText = "5";
    EXPECT_EQ(stepUpDown(d.wpmArrows, d.wpmText, -1), std::nullopt);
    EXPECT_EQ(stepUpDown(d.wpmArrows, d.wpmText, 1), "6");
}

// ---- OK --------------------------------------------------------------------------------

struct WpmOkRow {
    const char* name;
    const char* text;
    std::uint16_t stored;
};

void PrintTo(const WpmOkRow& row, std::ostream* os) {
    *os << row.name;
}

class WpmOnOk : public ::testing::TestWithParam<WpmOkRow> {};

// Enter reaches OK without the edit losing the focus first, so OK itself keeps the speed
// within 5..40; a speed of 0 would divide by zero in the timing.
TEST_P(WpmOnOk, StoresTheNumberPulledIntoFiveToForty) {
    SettingsRecord s;
    bool recordWav = false;
    OutputOptionsDialog d = openOutputOptions(s, recordWav);
    d.wpmText = GetParam().text;
    ASSERT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::Close);
    EXPECT_EQ(s.Wpm, GetParam().stored);
}

// Only the low 16 bits count before the limits are applied: 65536 becomes 0 and is stored as 5,
// where the full number would have given 40. Unreadable or empty text is 0 as well and also ends
// at 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, WpmOnOk,
    ::testing::Values(WpmOkRow{"InRange", "20", 20}, WpmOkRow{"Lowest", "5", 5},
                      WpmOkRow{"Highest", "40", 40}, WpmOkRow{"BelowTheRange", "3", 5},
                      WpmOkRow{"AboveTheRange", "55", 40}, WpmOkRow{"Zero", "0", 5},
                      WpmOkRow{"NoNumber", "fast", 5}, WpmOkRow{"Empty", "", 5},
                      WpmOkRow{"Low16BitsZero", "65536", 5}),
    rowName<WpmOkRow>);

struct TimeLimitRow {
    const char* name;
    const char* text;
    std::uint8_t stored;
};

void PrintTo(const TimeLimitRow& row, std::ostream* os) {
    *os << row.name;
}

class TimeLimitOnOk : public ::testing::TestWithParam<TimeLimitRow> {};

// Zero is in the range, so text that is no number is stored as 0. Large numbers are held at 20,
// even 300, which would not fit the 8-bit field.
TEST_P(TimeLimitOnOk, StoresMinutesUpToTwenty) {
    SettingsRecord s;
    bool recordWav = false;
    OutputOptionsDialog d = openOutputOptions(s, recordWav);
    d.timeLimitText = GetParam().text;
    ASSERT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::Close);
    EXPECT_EQ(s.TimeLimit, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeLimitOnOk,
    ::testing::Values(TimeLimitRow{"NoLimit", "0", 0}, TimeLimitRow{"Seven", "7", 7},
                      TimeLimitRow{"Twenty", "20", 20}, TimeLimitRow{"TwentyFive", "25", 20},
                      TimeLimitRow{"ThreeHundred", "300", 20}, TimeLimitRow{"NoNumber", "x", 0}),
    rowName<TimeLimitRow>);

// Both the edits and the settings are compared after OK, since a refused bound changes the edit
// but must leave the stored letters as they were.
struct BoundsRow {
    const char* name;
    const char* lower;
    const char* upper;
    DialogEnd end;
    const char* lowerAfter;  // the edits after OK
    const char* upperAfter;
    const char* stored;  // LonMin, LatMin, LonMax, LatMax after OK
};

void PrintTo(const BoundsRow& row, std::ostream* os) {
    *os << row.name;
}

class GridBoundsOnOk : public ::testing::TestWithParam<BoundsRow> {};

// A refused edit returns to its opening text while a valid one keeps what was typed. With "CN" and
// "DM" the second letter M is below N, so only the upper edit goes back to "DN"; the lower one
// still shows "CN", yet CMDN stays stored. With "SM" the lower bound is past R and D is below S,
// so both edits go back.
TEST_P(GridBoundsOnOk, AcceptsOnlyTwoLettersAToRWithTheUpperNotBelowTheLower) {
    const BoundsRow& row = GetParam();
    SettingsRecord s;  // opens with CM and DN
    bool recordWav = false;
    OutputOptionsDialog d = openOutputOptions(s, recordWav);
    // The texts go through the same capitals step as typed letters, so "ek" reaches OK as "EK".
    d.lowerBounds = gridEditText(row.lower);
    d.upperBounds = gridEditText(row.upper);
    EXPECT_EQ(confirmOutputOptions(d, s, recordWav), row.end);
    EXPECT_EQ(d.lowerBounds, row.lowerAfter);
    EXPECT_EQ(d.upperBounds, row.upperAfter);
    EXPECT_EQ(std::string({s.LonMin, s.LatMin, s.LonMax, s.LatMax}), row.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, GridBoundsOnOk,
    ::testing::Values(
        BoundsRow{"CmToDn", "CM", "DN", DialogEnd::Close, "CM", "DN", "CMDN"},
        BoundsRow{"SmallLettersBecomeCapitals", "cm", "DN", DialogEnd::Close, "CM", "DN", "CMDN"},
        BoundsRow{"OtherBounds", "ek", "fn", DialogEnd::Close, "EK", "FN", "EKFN"},
        BoundsRow{"WholeField", "AA", "RR", DialogEnd::Close, "AA", "RR", "AARR"},
        BoundsRow{"EqualBounds", "JJ", "JJ", DialogEnd::Close, "JJ", "JJ", "JJJJ"},
        BoundsRow{"LowerOneLetter", "C", "DN", DialogEnd::StayOpen, "CM", "DN", "CMDN"},
        BoundsRow{"LowerThreeLetters", "CMX", "DN", DialogEnd::StayOpen, "CM", "DN", "CMDN"},
        BoundsRow{"LowerEmpty", "", "DN", DialogEnd::StayOpen, "CM", "DN", "CMDN"},
        BoundsRow{"LowerAfterRMakesBothInvalid", "SM", "DN", DialogEnd::StayOpen, "CM", "DN",
                  "CMDN"},
        BoundsRow{"UpperFirstBelowLower", "DM", "CN", DialogEnd::StayOpen, "DM", "DN", "CMDN"},
        BoundsRow{"UpperSecondBelowLower", "CN", "DM", DialogEnd::StayOpen, "CN", "DN", "CMDN"},
        BoundsRow{"UpperDigit", "CM", "D1", DialogEnd::StayOpen, "CM", "DN", "CMDN"},
        BoundsRow{"UpperTooLong", "CM", "DNNNNNN", DialogEnd::StayOpen, "CM", "DN", "CMDN"}),
    rowName<BoundsRow>);

// OK does not undo what it has stored when it finds bad bounds. Speed, frequency, group size, text
// display, both flags and recording are already written by then, so pressing Cancel afterwards
// would not bring the old values back.
TEST_F(OutputOptions, InvalidBoundsStillStoreTheFirstSevenSteps) {
    // Changed after the dialog was opened, so an untouched 3 can be told from the 9 typed below.
    s.TimeLimit = 3;
    d.wpmText = "25";
    clickOutputRadio(d, kFreq1000);
    clickOutputRadio(d, kSize5);
    clickOutputRadio(d, kBefore);
    clickOutputCheckBox(d, kFarnsworth);
    clickOutputCheckBox(d, kWaveFiles);
    d.lowerBounds = "C";
    d.timeLimitText = "9";
    ASSERT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::StayOpen);
    EXPECT_EQ(s.Wpm, 25);
    EXPECT_EQ(s.Freq, 1000);
    EXPECT_EQ(s.WdLen, 5);
    EXPECT_EQ(s.TxtMode, 0);
    EXPECT_EQ(s.Farns, 0);
    EXPECT_EQ(s.Voice, 1);
    EXPECT_TRUE(recordWav);
    EXPECT_EQ(s.TimeLimit, 3) << "the time limit is stored only with valid bounds";

    // Correcting the bounds and pressing OK again closes and stores the rest.
    d.lowerBounds = "CM";
    // The dialog still holds the 9 typed before the refusal, so the second OK stores it without it
    // being entered again.
    EXPECT_EQ(confirmOutputOptions(d, s, recordWav), DialogEnd::Close);
    EXPECT_EQ(s.TimeLimit, 9);
}

TEST(GridBoundsWarning, IsTheExactMessage) {
    EXPECT_EQ(kGridBoundsWarning,
              "Grid Boundaries must be two letters\n  in the range AA to RR\n\nUpper Grid "
              "letters must not be less than\nthe corresponding Lower Grid letters.\n");
}

// Tab moves through controls in the order the template lists them, so moving an entry changes how
// the keyboard walks the dialog. Group boxes, arrows and controls without an id are left out, as
// they are not stops of their own here.
TEST(OutputOptionsTemplate, HasTheCaptionAndTheControlsInTabOrder) {
    const DialogTemplate& t = outputOptionsTemplate();
    EXPECT_EQ(t.name, "SetGen");
    EXPECT_EQ(t.caption, "Code Output Configuration");
    std::vector<int> focusable;
    for (const ControlTemplate& c : t.controls)
        if (c.id != kNoId && c.kind != ControlKind::GroupBox && c.kind != ControlKind::UpDown)
            focusable.push_back(c.id);
    EXPECT_EQ(focusable,
              (std::vector<int>{kWpmEdit,     3009,           3010,        3011,       3012,
                                3030,         3031,           3032,        3033,       3039,
                                3040,         3041,           kFarnsworth, kVoiceCues, kLowerBounds,
                                kUpperBounds, kTimeLimitEdit, kWaveFiles,  kSound,     kCheckCopy,
                                kIdOk,        kIdCancel}));
}

}  // namespace
}  // namespace tavik
