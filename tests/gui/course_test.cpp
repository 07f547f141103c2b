// SPDX-License-Identifier: GPL-3.0-or-later
// The Koch course in the desktop program: offered at the first start, kept beside the history
// and in force at every start whether or not the settings were saved, shown by Pick letters.
#include <QAbstractButton>
#include <QAction>
#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/pick_letters.h"
#include "gui_fixture.h"
#include "history/course_file.h"
#include "qt/dialog_windows.h"
#include "session/course.h"
#include "synth/code_table.h"

namespace tavik::testing {
namespace {

// Runs the main window through the life of the course and checks three places: the settings and
// selection in the state, the course file on disk, and the check box that Pick letters opens with.
// The window is made by create(), which takes up tavik.ini and the course file, so a test writes
// its files before that call. A restart is window.reset() followed by another create(). Dialogs
// are answered from code through answer and questionAnswer, and their names gather in dialogs.
class CourseGui : public GuiTest {
  protected:
    std::filesystem::path courseFile() const { return dir / "tavik-course.ini"; }
    // The letters of the selection, the emphasis copies left out.
    std::string picked() const {
        // Entries are positions in CODE_ALPHABET and the string keeps their order, so a comparison
        // checks order as well as letters.
        const SelectionList& s = window->state().selection;
        std::string letters;
        for (int i = 0; i < s.selectedCount; ++i) letters += CODE_ALPHABET[s.entries[i]];
        return letters;
    }
    // Whether Pick letters opens with "Set from learning list" checked.
    bool pickLettersShowsTheLearningList() {
        bool learning = false;
        answer = [&](QDialog& d) {
            if (auto* p = qobject_cast<PickLettersWindow*>(&d)) learning = p->record().learningMode;
            d.reject();
            return int(QDialog::Rejected);
        };
        window->runCommand(50002);
        // The lambda refers to the local `learning`, so it must go before the return; a later
        // dialog would otherwise write to a dead variable.
        answer = nullptr;
        return learning;
    }
};

TEST_F(CourseGui, TheFirstStartOffersTheCourseAndStartsItsFirstLesson) {
    create();
    window->offerCourse();
    ASSERT_EQ(dialogs, std::vector<std::string>{"courseOffer"});
    const SettingsRecord& s = window->state().settings;
    EXPECT_EQ(s.OpMode, 0);
    EXPECT_EQ(s.LrnNum, 2);
    EXPECT_EQ(picked(), "KM");
    EXPECT_EQ(s.WdLen, 5);
    EXPECT_GE(s.CharWpm, 20);
    EXPECT_EQ(s.Farns, 1) << "the overall speed comes from Farnsworth spacing";
    EXPECT_LE(s.Wpm, s.CharWpm);
    EXPECT_EQ(s.CheckCopy, 1);
    EXPECT_FALSE(window->settingsChanged()) << "the course is no change to be saved on closing";
    EXPECT_TRUE(window->statusText().contains("Koch 2: K M")) << window->statusText().toStdString();
    // The three values are lesson, following and introduced: Lesson=4, Following=1 and
    // Introduced=4 in the last test read {4, false, 4} once the course is left.
    EXPECT_EQ(readCourseFile(courseFile()), (KeptCourse{2, true, 0}));
    EXPECT_TRUE(pickLettersShowsTheLearningList());
    window->offerCourse();
    EXPECT_EQ(dialogs.size(), 2u) << "offered once; Pick letters was the second dialog";
}

TEST_F(CourseGui, FreePracticeKeepsEveryBuiltInSetting) {
    create();
    questionAnswer = [](QMessageBox&) { return int(QMessageBox::No); };
    window->offerCourse();
    EXPECT_EQ(window->state().settings, SettingsRecord{});
    EXPECT_EQ(window->state().selection.selectedCount, 36);
    EXPECT_FALSE(std::filesystem::exists(courseFile())) << "no course was started";
    EXPECT_FALSE(pickLettersShowsTheLearningList());

    // Chosen later from the menu, the course starts at its first lesson.
    auto* start = window->findChild<QAction*>(QStringLiteral("startCourse"));
    ASSERT_NE(start, nullptr);
    start->trigger();
    EXPECT_EQ(picked(), "KM");
    EXPECT_EQ(window->state().settings.WdLen, 5);
    EXPECT_EQ(readCourseFile(courseFile()), (KeptCourse{2, true, 0}));
    EXPECT_TRUE(pickLettersShowsTheLearningList());
}

TEST_F(CourseGui, NotOfferedOnceSettingsAreSaved) {
    // One saved setting is enough to hold back the offer. 18 differs from the built-in speed of
    // 13, so the last check also shows that the file was read.
    writeFile(dir / "tavik.ini", "[Settings]\nWpm=18\n");
    create();
    window->offerCourse();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(window->state().settings.Wpm, 18);
}

TEST_F(CourseGui, TheLessonReachedIsInForceAfterARestartWithoutSaving) {
    create();
    window->offerCourse();
    // The course gate added three characters; nothing was saved.
    std::string error;
    // Written behind the running window, whose own settings still hold lesson 2, so the 5 after
    // the restart comes from this file.
    ASSERT_TRUE(writeCourseFile(courseFile(), {5, true, 5}, error)) << error;
    // Destroyed, not closed: close() writes tavik.ini even for unchanged settings, and the next
    // start must find none.
    window.reset();
    ASSERT_FALSE(std::filesystem::exists(dir / "tavik.ini"));
    create();
    EXPECT_EQ(window->state().settings.LrnNum, 5);
    EXPECT_EQ(picked(), "KMRSU");
    EXPECT_TRUE(inLearningCourse(window->state().settings, window->state().selection));
    EXPECT_EQ(window->state().settings.WdLen, 5) << "no saved settings: the course's way";
    EXPECT_FALSE(window->settingsChanged());
    EXPECT_TRUE(pickLettersShowsTheLearningList());

    // Saved settings keep the learner's preferences; the lesson still comes from the course.
    writeFile(dir / "tavik.ini", "[Settings]\nWdLen=4\nLrnNum=2\n");
    window.reset();
    create();
    // The two files disagree: LrnNum=2 in tavik.ini loses to lesson 5 of the course, while WdLen=4
    // wins over the course's 5. The lesson taken from the course does not count as a changed
    // setting.
    EXPECT_EQ(window->state().settings.LrnNum, 5);
    EXPECT_EQ(window->state().settings.WdLen, 4);
    EXPECT_TRUE(inLearningCourse(window->state().settings, window->state().selection));
    EXPECT_FALSE(window->settingsChanged());
}

TEST_F(CourseGui, LettersOfTheLearnersOwnLeaveTheCourseAndTheLearningListRejoinsIt) {
    writeFile(courseFile(), "[Course]\nLesson=4\nFollowing=1\nIntroduced=4\n");
    writeFile(dir / "tavik.ini", "[Settings]\nWpm=15\n");
    create();
    ASSERT_EQ(window->state().settings.LrnNum, 4);
    auto pick = [&](const std::function<void(PickLettersWindow&)>& change) {
        answer = [&](QDialog& d) {
            auto* p = qobject_cast<PickLettersWindow*>(&d);
            if (p == nullptr) return int(QDialog::Rejected);
            change(*p);
            p->button(1)->click();  // OK
            return int(QDialog::Accepted);
        };
        window->runCommand(50002);
        answer = nullptr;
    };
    pick([](PickLettersWindow& p) { p.button(selectcode::kAllAlpha)->click(); });
    EXPECT_EQ(readCourseFile(courseFile()), (KeptCourse{4, false, 4}));
    EXPECT_FALSE(pickLettersShowsTheLearningList());
    window.reset();
    create();
    // tavik.ini has no LrnNum here, so 2 is the built-in value; the kept lesson 4 is not applied
    // while following is false.
    EXPECT_EQ(window->state().settings.LrnNum, 2) << "free practice: the saved settings alone";

    pick([](PickLettersWindow& p) { p.button(selectcode::kLearningMode)->click(); });
    // Rejoining starts from the 2 in force in the settings, not from the lesson 4 kept in the
    // file; the introduced count of 4 stays.
    EXPECT_EQ(readCourseFile(courseFile()), (KeptCourse{2, true, 4}));
}

}  // namespace
}  // namespace tavik::testing
