// SPDX-License-Identifier: GPL-3.0-or-later
// The course across starts: each lesson's new characters introduced before its groups, once;
// Pick letters following or leaving the course; a character taken; the course file beside the
// history written with every change, and nothing written without a history.
#include "session/course_keeping.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "session/course.h"
#include "support/files.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

class CourseKeepingTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing::newScratchFolder("tavik-course"); }
    void TearDown() override { fs::remove_all(dir); }

    // The program as a start with `kept` beside the history (and settings of its own) leaves it.
    CourseKeeping open(const std::optional<KeptCourse>& kept) {
        std::string error;
        if (kept) {
            EXPECT_TRUE(writeCourseFile(dir / "tavik-course.ini", *kept, error)) << error;
        }
        return openCourseKeeping(history(), false, p.settings, p.selection);
    }
    fs::path history() const { return dir / "tavik-history.sqlite"; }
    std::optional<KeptCourse> onDisk() const { return readCourseFile(dir / "tavik-course.ini"); }

    fs::path dir;
    ProgramState p;
};

struct IntroductionCase {
    const char* name;
    KeptCourse kept;
    std::uint16_t drill;
    bool started;  // false: START was refused
    const char* characters;
    std::uint16_t introducedAfter;
};
void PrintTo(const IntroductionCase& row, std::ostream* os) {
    *os << row.name;
}

class Introduction : public CourseKeepingTest,
                     public ::testing::WithParamInterface<IntroductionCase> {};

TEST_P(Introduction, SendsALessonsNewCharactersBeforeItsGroupsOnce) {
    const IntroductionCase& row = GetParam();
    p.settings.Drill = row.drill;
    CourseKeeping k = open(row.kept);
    EXPECT_EQ(introduceNewCharacters(k, p), row.characters);
    EXPECT_EQ(p.introduction.pending.empty(), *row.characters == '\0');
    p.flags.stopped = !row.started;
    std::string error;
    EXPECT_TRUE(introductionStarted(k, p, error)) << error;
    if (!row.started) {
        EXPECT_TRUE(p.introduction.pending.empty()) << "a refused START drops them";
    }
    EXPECT_EQ(onDisk()->introduced, row.introducedAfter);
    // The next START introduces nothing more.
    p.introduction = {};
    p.flags.stopped = true;
    EXPECT_EQ(introduceNewCharacters(k, p), row.started ? "" : row.characters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Introduction,
    ::testing::Values(
        IntroductionCase{"TheFirstLessonBothOfItsCharacters", {2, true, 0}, 0, true, "KM", 2},
        IntroductionCase{"ALaterLessonItsNewestCharacter", {5, true, 4}, 0, true, "U", 5},
        IntroductionCase{"ALessonIntroducedBeforeNothing", {5, true, 5}, 0, true, "", 5},
        IntroductionCase{"ADrillNothing", {5, true, 4}, 1, true, "", 4},
        IntroductionCase{"FreePracticeNothing", {5, false, 4}, 0, true, "", 4},
        IntroductionCase{"ARefusedStartKeepsThemForTheNext", {5, true, 4}, 0, false, "U", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CourseKeepingTest, PickLettersLeavesTheCourseAndTheLearningListRejoinsItAtItsCount) {
    CourseKeeping k = open(KeptCourse{5, true, 5});
    ASSERT_EQ(p.settings.LrnNum, 5);
    std::string error;
    // Characters of the learner's own: free practice, the lesson reached kept.
    p.selection.selectedCount = 3;
    EXPECT_TRUE(courseAfterPickLetters(k, p.settings, p.selection, error)) << error;
    EXPECT_EQ(onDisk(), (KeptCourse{5, false, 5}));
    // The learning list of another count: the course again, at that lesson.
    setLesson(p.settings, p.selection, 7);
    EXPECT_TRUE(courseAfterPickLetters(k, p.settings, p.selection, error)) << error;
    EXPECT_EQ(onDisk(), (KeptCourse{7, true, 5}));
}

TEST_F(CourseKeepingTest, ACharacterTakenIsKeptAndIntroducedAtTheNextStart) {
    // Without a course kept (a lesson set by hand) the characters before are taken as heard.
    CourseKeeping k = open(std::nullopt);
    setLesson(p.settings, p.selection, 3);
    ASSERT_TRUE(takeNextCharacter(p.settings, p.selection));
    std::string error;
    EXPECT_TRUE(nextCharacterTaken(k, p.settings, error)) << error;
    EXPECT_EQ(onDisk(), (KeptCourse{4, true, 3}));
    EXPECT_EQ(introduceNewCharacters(k, p), newCharacters(4));
}

TEST_F(CourseKeepingTest, WithoutAHistoryNothingIsWritten) {
    CourseKeeping k = openCourseKeeping({}, true, p.settings, p.selection);
    std::string error;
    EXPECT_TRUE(answerCourseOffer(k, true, p.settings, p.selection, error)) << error;
    EXPECT_EQ(p.settings.LrnNum, kFirstLesson);
    EXPECT_FALSE(courseOffer(k));
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace tavik
