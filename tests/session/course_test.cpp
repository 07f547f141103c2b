// SPDX-License-Identifier: GPL-3.0-or-later
// The learning course: recognising a run of the course, and taking the next character.
#include "session/course.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "synth/code_table.h"

namespace tavik {
namespace {

// Each code is used directly as an index into the boxes, so it must lie below kCheckBoxCount. A
// code given twice still ticks one box.
std::array<bool, kCheckBoxCount> boxesOf(std::span<const std::uint8_t> codes) {
    std::array<bool, kCheckBoxCount> boxes{};
    for (std::uint8_t c : codes) boxes[c] = true;
    return boxes;
}

// Reads only the first `length` entries, in list order. An entry that stands there several times
// gives its character several times, which is how the tests below see the weight of a character.
std::string pickedOf(const SelectionList& s) {
    std::string out;
    for (std::uint16_t i = 0; i < s.length; ++i)
        out += static_cast<char>(codeCharacter(s.entries[i]));
    return out;
}

TEST(LearningCourse, APickedSetIsTheCourseOnlyWhenItIsTheLearningSet) {
    struct Row {
        const char* name;
        std::uint16_t lrnNum;
        std::uint16_t pickedCount;  // the first N of the learning order picked
        // Kept apart from pickedCount, so that a full learning set with a stranger added differs
        // from one that merely runs on along the order.
        bool extraPicked;           // and a character outside it
        bool course;
    };
    const std::vector<Row> rows = {
        {"the learning set", 5, 5, false, true},
        {"one short", 5, 4, false, false},
        {"one more of the order", 5, 6, false, false},
        {"another character besides", 5, 5, true, false},
        {"the whole order", kLearningOrderLength, kLearningOrderLength, false, true},
    };
    for (const Row& row : rows) {
        SettingsRecord s;
        s.LrnNum = row.lrnNum;
        auto boxes = boxesOf(learningSet(row.pickedCount));
        if (row.extraPicked) {
            // Ticks the first box that no lesson of the order covers: with 5 picked, the five stay
            // ticked and a sixth from outside joins them.
            for (int c = 0; c < kCheckBoxCount; ++c) {
                if (!boxesOf(learningSet(kLearningOrderLength))[c]) {
                    boxes[c] = true;
                    break;
                }
            }
        }
        SelectionList list;
        setSelection(list, boxes, true, true, row.pickedCount);
        EXPECT_EQ(inLearningCourse(s, list), row.course) << row.name;
    }
}

TEST(LearningCourse, TakingTheNextCharacterPicksItWithTheNewestsWeight) {
    // Emphasis off and on both have to survive the step from lesson 5 to 6.
    for (std::int32_t emphasis : {0, 1}) {
        SettingsRecord s;
        s.LrnNum = 5;
        s.EmphLast = emphasis;
        SelectionList list;
        setSelection(list, boxesOf(learningSet(5)), true, emphasis == 1, 5);
        ASSERT_TRUE(takeNextCharacter(s, list));
        EXPECT_EQ(s.LrnNum, 6);
        EXPECT_TRUE(inLearningCourse(s, list));
        // The same lesson picked from scratch. Comparing the strings checks order and repeats as
        // well as which characters are in.
        SelectionList expected;
        setSelection(expected, boxesOf(learningSet(6)), true, emphasis == 1, 6);
        EXPECT_EQ(pickedOf(list), pickedOf(expected)) << "emphasis " << emphasis;
        // The newest character is the one drawn more often while emphasis is on.
        const char newest = static_cast<char>(codeCharacter(LEARNING_ORDER[5]));
        const std::string picked = pickedOf(list);
        // LEARNING_ORDER counts from zero, so index 5 is the sixth character. It stands once for
        // its box, plus emphasisCopies(6) more with emphasis on.
        EXPECT_EQ(std::count(picked.begin(), picked.end(), newest),
                  emphasis == 1 ? 1 + emphasisCopies(6) : 1);
    }
}

TEST(LearningCourse, TheWholeOrderHasNoNextCharacter) {
    SettingsRecord s;
    s.LrnNum = kLearningOrderLength;
    SelectionList list;
    setSelection(list, boxesOf(learningSet(kLearningOrderLength)), true, true,
                 kLearningOrderLength);
    // Copied first, because takeNextCharacter works on the list in place.
    const SelectionList before = list;
    EXPECT_FALSE(takeNextCharacter(s, list));
    EXPECT_EQ(s.LrnNum, kLearningOrderLength);
    EXPECT_EQ(pickedOf(list), pickedOf(before));
}

}  // namespace
}  // namespace tavik
