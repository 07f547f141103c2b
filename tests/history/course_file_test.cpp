// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/course_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/history_file.h"

namespace tavik {
namespace {

// Checks that the state of a course, a KeptCourse, survives being kept in a small text file beside
// the history. The tests go through writeCourseFile and readCourseFile on real files in the
// fixture's folder: what the one writes the other must return unchanged, and text from elsewhere
// must give either no course or one brought into range. course() derives the path from the
// fixture's path_, which ties the two files to one folder.
class CourseFileTest : public testing::HistoryFileTest {
  protected:
    std::filesystem::path course() const { return courseFileBeside(path_); }
};

TEST_F(CourseFileTest, LivesBesideTheHistoryAndComesBackAsWritten) {
    EXPECT_EQ(course(), dir_ / "tavik-course.ini");
    EXPECT_FALSE(readCourseFile(course())) << "no course before one was started";
    std::string error;
    // Each course is written over the one before, so replacing an existing file is tested too.
    for (const KeptCourse kept :
         {KeptCourse{2, true, 0}, KeptCourse{17, true, 16}, KeptCourse{9, false, 9}}) {
        ASSERT_TRUE(writeCourseFile(course(), kept, error)) << error;
        EXPECT_EQ(readCourseFile(course()), kept);
    }
    // No file with the .new suffix may stay behind once the writes have succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "tavik-course.ini.new"));
}

TEST_F(CourseFileTest, MakesItsFolderWhenTheHistoryHasNoneYet) {
    const std::filesystem::path deeper = dir_ / "data" / "tavik" / "tavik-course.ini";
    std::string error;
    ASSERT_TRUE(writeCourseFile(deeper, {5, true}, error)) << error;
    EXPECT_EQ(readCourseFile(deeper), (KeptCourse{5, true}));
}

TEST_F(CourseFileTest, ReadsWhatAHandOrAnotherProgramLeft) {
    struct Row {
        const char* name;
        const char* text;
        std::optional<KeptCourse> expected;
    };
    // Without a usable Lesson there is no course, while a missing Following counts as true and a
    // missing section line does no harm. A number out of range is clamped, not refused: 0 becomes
    // 2 and 99 becomes 43.
    const Row rows[] = {
        {"empty", "", std::nullopt},
        {"no lesson", "[Course]\nFollowing=1\n", std::nullopt},
        {"lesson not a number", "[Course]\nLesson=seven\n", std::nullopt},
        {"following missing", "Lesson=4\n", KeptCourse{4, true}},
        {"windows line ends", "[Course]\r\nLesson=6\r\nFollowing=0\r\n", KeptCourse{6, false}},
        {"lesson below the first", "Lesson=0\n", KeptCourse{2, true}},
        {"lesson past the order", "Lesson=99\n", KeptCourse{43, true}},
        {"last line wins", "Lesson=3\nLesson=8\n", KeptCourse{8, true}},
        {"introduced", "Lesson=5\nIntroduced=4\n", KeptCourse{5, true, 4}},
    };
    for (const Row& row : rows) {
        testing::writeFile(course(), row.text);
        EXPECT_EQ(readCourseFile(course()), row.expected) << row.name;
    }
}

TEST_F(CourseFileTest, SaysWhyWhenTheFolderCannotTakeIt) {
    // A path cannot lead through a plain file, so the write fails whatever rights the user has.
    testing::writeFile(dir_ / "blocked", "a file where the folder should be");
    std::string error;
    EXPECT_FALSE(writeCourseFile(dir_ / "blocked" / "tavik-course.ini", {3, true}, error));
    EXPECT_NE(error.find("course"), std::string::npos) << error;
}

}  // namespace
}  // namespace tavik
