// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/number_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavik {
namespace {

// Checks how the text of a number edit is read and how the arrows beside it step that number.
// editNumber turns text into an unsigned value, and stepUpDown starts from that value or, when the
// text is no number in the range, from the position kept in UpDown. Each step returns the text to
// write and updates the position.
struct NumberRow {
    const char* name;
    const char* text;
    std::uint32_t value;
};

void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.name;
}

class EditNumber : public ::testing::TestWithParam<NumberRow> {};

// Text that is not wholly a number after its leading blanks gives 0, so a caller cannot tell it
// from a typed 0. Too large a number also gives 0: 4294967296 neither wraps nor stops at the
// largest value.
TEST_P(EditNumber, ReadsTheTextAsAnUnsignedNumber) {
    EXPECT_EQ(editNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditNumber,
    ::testing::Values(NumberRow{"Digits", "13", 13}, NumberRow{"LeadingBlanks", "  7", 7},
                      NumberRow{"LeadingZeros", "007", 7}, NumberRow{"Empty", "", 0},
                      NumberRow{"OnlyBlanks", "   ", 0}, NumberRow{"Letters", "abc", 0},
                      NumberRow{"TrailingLetter", "12a", 0}, NumberRow{"Negative", "-3", 0},
                      NumberRow{"InnerBlank", "1 2", 0},
                      NumberRow{"Largest", "4294967295", 4294967295u},
                      NumberRow{"TooLarge", "4294967296", 0},
                      NumberRow{"FarTooLarge", "99999999999999999999999", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepRow {
    const char* name;
    std::uint32_t lower, upper, position;
    const char* text;
    int delta;
    std::optional<std::string> newText;
    std::uint32_t newPosition;
};

void PrintTo(const StepRow& row, std::ostream* os) {
    *os << row.name;
}

class UpDownStep : public ::testing::TestWithParam<StepRow> {};

// An empty newText means the edit is left alone, as when 43 is stepped up at the top of 2 to 43.
// With 55 in the edit and position 40, the step starts at 40, is held at 40, and "40" is still
// written because the edit shows something else.
TEST_P(UpDownStep, WritesTheNextNumberWithinTheRange) {
    const StepRow& row = GetParam();
    UpDown arrows{row.lower, row.upper, row.position};
    EXPECT_EQ(stepUpDown(arrows, row.text, row.delta), row.newText);
    EXPECT_EQ(arrows.position, row.newPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UpDownStep,
    ::testing::Values(StepRow{"UpFromTheEdit", 2, 43, 2, "2", 1, "3", 3},
                      StepRow{"DownFromTheEdit", 5, 40, 13, "13", -1, "12", 12},
                      StepRow{"UpAtTheTopChangesNothing", 2, 43, 43, "43", 1, std::nullopt, 43},
                      StepRow{"DownAtTheBottomChangesNothing", 0, 20, 0, "0", -1, std::nullopt, 0},
                      StepRow{"EditAboveTheRangeStartsFromThePosition", 5, 40, 40, "55", 1, "40",
                              40},
                      StepRow{"TextThatIsNoNumberStartsFromThePosition", 2, 43, 7, "x", 1, "8", 8},
                      StepRow{"EmptyEditStartsFromThePosition", 2, 43, 2, "", -1, "2", 2},
                      StepRow{"EditNumberWinsOverAStalePosition", 5, 40, 5, "30", 1, "31", 31}),
    [](const auto& info) { return std::string(info.param.name); });

// A first number outside the range is pulled to the nearer end, so 50 starts at 40 and 0 at 5.
TEST(MakeUpDown, StartsAtTheEditNumberKeptWithinTheRange) {
    EXPECT_EQ(makeUpDown(5, 40, "13").position, 13u);
    EXPECT_EQ(makeUpDown(5, 40, "50").position, 40u);
    EXPECT_EQ(makeUpDown(5, 40, "0").position, 5u);
}

}  // namespace
}  // namespace tavik
