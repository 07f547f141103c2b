// SPDX-License-Identifier: GPL-3.0-or-later
// The page's program around the practice session: the first start's offer of the Koch course,
// the answer to it, and the lesson kept beside the history.
#include "web/web_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "config/config_file.h"
#include "history/course_file.h"
#include "support/files.h"
#include "web/fake_worklet.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct OfferCase {
    const char* name;
    const char* settings;            // tavik.ini before the start; nullptr: none (a first start)
    std::optional<KeptCourse> kept;  // beside the history before the start
    bool course;                     // the answer
    // The offer ("" none), then the lesson in force and whether the copy is checked, after
    // the start and after the answer.
    const char* offer;
    std::uint16_t lessonAtStart;
    std::uint16_t lessonAfter;
    bool checkedAfter;
    std::optional<KeptCourse> keptAfter;
};
void PrintTo(const OfferCase& row, std::ostream* os) {
    *os << row.name;
}

class CourseOffer : public ::testing::TestWithParam<OfferCase> {
  protected:
    void SetUp() override { dir = testing::newScratchFolder("tavik-page"); }
    void TearDown() override { fs::remove_all(dir); }
    PagePaths paths() const {
        return {dir.string() + "/", (dir / "tavik.ini").string(),
                (dir / "tavik-history.sqlite").string()};
    }

    fs::path dir;
    FakeWorklet worklet;
};

TEST_P(CourseOffer, IsMadeOnTheFirstStartOnlyAndTheAnswerIsKept) {
    const OfferCase& row = GetParam();
    if (row.settings) testing::writeFile(dir / "tavik.ini", row.settings);
    std::string error;
    if (row.kept) ASSERT_TRUE(writeCourseFile(dir / "tavik-course.ini", *row.kept, error)) << error;
    {
        PageProgram page(worklet.port(), paths(), 1);
        const SettingsRecord& s = page.state().settings;
        EXPECT_EQ(s.LrnNum, row.lessonAtStart);
        const std::string offer = page.courseOfferJson();
        if (*row.offer == '\0') {
            EXPECT_EQ(offer, "");
        } else {
            ASSERT_NE(offer, "");
            EXPECT_EQ(json::parse(offer), json::parse(row.offer));
        }
        page.answerCourseOffer(row.course);
        EXPECT_EQ(s.LrnNum, row.lessonAfter);
        EXPECT_EQ(s.CheckCopy == 1, row.checkedAfter);
        EXPECT_EQ(readCourseFile(dir / "tavik-course.ini"), row.keptAfter);
        EXPECT_EQ(page.courseOfferJson(), "") << "asked once";
        page.settingsText();  // the page keeps its settings after the answer
    }
    // The next start asks nothing, and the lesson kept is in force.
    PageProgram again(worklet.port(), paths(), 1);
    EXPECT_EQ(again.courseOfferJson(), "");
    EXPECT_EQ(again.state().settings.LrnNum, row.lessonAfter);
}

const char* kFreeSettings = "[Settings]\nLrnNum=9\nWpm=25\n[Tavik]\nCheckCopy=0\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CourseOffer,
    ::testing::Values(
        OfferCase{"FirstStartTakesTheCourse", nullptr, std::nullopt, true,
                  R"({"kept": false, "lesson": 2, "names": "K M"})", 2, 2, true,
                  KeptCourse{2, true, 0}},
        OfferCase{"FirstStartPractisesFreely", nullptr, std::nullopt, false,
                  R"({"kept": false, "lesson": 2, "names": "K M"})", 2, 2, false, std::nullopt},
        // A lesson kept is in force at once, and the answer carries on with it or leaves it.
        OfferCase{"KeptLessonCarriedOn", nullptr, KeptCourse{5, true, 4}, true,
                  R"({"kept": true, "lesson": 5, "names": "K M R S U"})", 5, 5, true,
                  KeptCourse{5, true, 4}},
        OfferCase{"KeptLessonLeftForFreePractice", nullptr, KeptCourse{5, true, 4}, false,
                  R"({"kept": true, "lesson": 5, "names": "K M R S U"})", 5, 2, false,
                  KeptCourse{5, false, 4}},
        // Settings of the learner's own: no offer; a lesson followed is put in force.
        OfferCase{"SettingsOfTheirOwnAskNothing", kFreeSettings, std::nullopt, true, "", 9, 9,
                  false, std::nullopt},
        OfferCase{"SettingsOfTheirOwnWithALessonFollowed", kFreeSettings, KeptCourse{5, true, 5},
                  true, "", 5, 5, false, KeptCourse{5, true, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
