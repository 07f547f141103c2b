// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the learner's copy in the desktop program: a copy typed with key clicks into a
// running practice on the simulated device, the run's result, the paper copy and the Progress
// window.
#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "history/course_file.h"
#include "history/history.h"
#include "qt/copy_windows.h"
#include "session/copy_session.h"
#include "session/course.h"
#include "support/course_history.h"
#include "support/simulated_learner.h"
#include "training/training.h"

namespace tavik::testing {
namespace {

// The copy of a sent text as typed: its code characters in lower case, a blank after it.
QString copyOf(const SentText& t) {
    QString copy;
    for (char c : t.text) {
        if (c != ' ') copy += QChar(std::tolower(static_cast<unsigned char>(c)));
    }
    return copy + ' ';
}

class CopyCheckGui : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Check my copy on, groups without voice cues.
        writeFile(dir / "tavik.ini", "[Settings]\nVoice=0\n[Tavik]\nCheckCopy=1\n");
        create();
        window->state().textLimit = 4;
        answer = [this](QDialog& d) {
            if (auto* r = qobject_cast<RunResultDialog*>(&d)) {
                results.push_back(r->result());
                inResult(*r);
            }
            if (auto* e = qobject_cast<PaperErrorsDialog*>(&d)) {
                e->setErrors(paperErrors);
                return int(QDialog::Accepted);
            }
            if (auto* p = qobject_cast<ProgressWindow*>(&d)) inProgress(*p);
            d.reject();
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override {
        std::erase(window->state().sinks, &observer);
        GuiTest::TearDown();
    }
    CopyField* field() const { return window->copyArea()->field(); }
    // Starts the practice, with the test's own view of what is sent.
    void start() {
        std::erase(window->state().sinks, &observer);
        window->state().sinks.push_back(&observer);
        observer.begin();
        click(startStop());
    }
    // Plays the run to its end; `heard` gets each text once it has been heard.
    void play(const std::function<void(std::size_t, const SentText&)>& heard) {
        std::size_t texts = 0;
        while (step()) {
            while (window->state().textsCompleted > texts) {
                const std::vector<SentText> sent = observer.heardBy(device.tickCount());
                ASSERT_GT(sent.size(), texts);
                heard(texts, sent[texts]);
                ++texts;
            }
        }
        settle();
    }

    SentCollector observer{[this] { return device.tickCount(); }};
    std::vector<CopyResult> results;
    int paperErrors = 0;
    std::function<void(ProgressWindow&)> inProgress = [](ProgressWindow&) {};
    std::function<void(RunResultDialog&)> inResult = [](RunResultDialog&) {};
};

// Plays the run with every text copied right.
void copyEverything(CopyField* field, const SentText& text) {
    QTest::keyClicks(field, copyOf(text));
}

TEST_F(CopyCheckGui, TheResultSaysWhetherToAddTheNextCharacterAndAddsItWithOneClick) {
    struct Row {
        const char* name;
        bool practised;  // good practice of the course added to the history before the run
        bool course;     // the learning set picked
        bool told;       // the decision is shown
        bool button;     // with the button to add the next character
    };
    const std::vector<Row> rows = {
        {"not yet", false, true, true, false},
        {"ready", true, true, true, true},
        {"not the course", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The history stays open in the window; the practice goes in beside it.
        if (row.practised) writeGoodCourseHistory(dir / "tavik-history.sqlite");
        SettingsRecord& settings = window->state().settings;
        settings.LrnNum = 1;
        ASSERT_TRUE(takeNextCharacter(settings, window->state().selection));
        if (!row.course) settings.LrnNum = 3;
        const std::uint16_t before = settings.LrnNum;
        bool told = false, button = false;
        inResult = [&](RunResultDialog& r) {
            told = r.courseLabel() != nullptr && !r.courseLabel()->text().isEmpty();
            button = r.addNextButton() != nullptr;
            if (!button) return;
            EXPECT_EQ(r.addNextButton()->text(), "Add the next character");
            r.addNextButton()->click();
            r.addNextButton()->click();  // one click adds one character, a second none
        };
        results.clear();
        start();
        play([&](std::size_t, const SentText& t) { copyEverything(field(), t); });
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(told, row.told);
        EXPECT_EQ(button, row.button);
        EXPECT_EQ(settings.LrnNum, before + (row.button ? 1 : 0));
        if (row.button) {
            EXPECT_TRUE(inLearningCourse(settings, window->state().selection));
            const QString status = window->statusLabel()->text();
            EXPECT_TRUE(status.contains(QStringLiteral("Koch %1:").arg(settings.LrnNum)))
                << "the status line follows the added character at once: " << status.toStdString();
        }
    }
}

// The characters sent before the practice texts to introduce them.
class IntroductionSink : public RecordingSink {
  public:
    void append(const std::uint8_t*, std::uint32_t, const SentBuffer& what) override {
        if (what.introducing && what.kind == SentKind::Character && what.ch != ' ')
            introduced += static_cast<char>(what.ch);
    }
    std::string introduced;
};

TEST_F(CopyCheckGui, TheCharacterAddedIsIntroducedBeforeTheLessonThatAddsIt) {
    writeGoodCourseHistory(dir / "tavik-history.sqlite");
    SettingsRecord& settings = window->state().settings;
    settings.LrnNum = 1;
    ASSERT_TRUE(takeNextCharacter(settings, window->state().selection));
    inResult = [](RunResultDialog& r) {
        if (r.addNextButton() != nullptr) r.addNextButton()->click();
    };
    IntroductionSink sink;
    window->state().sinks.push_back(&sink);
    auto run = [&] {
        sink = {};
        results.clear();
        start();
        play([&](std::size_t, const SentText& t) { copyEverything(field(), t); });
        ASSERT_EQ(results.size(), 1u);
    };
    run();
    EXPECT_EQ(sink.introduced, "") << "a course picked by hand has no kept lesson to introduce";
    ASSERT_EQ(settings.LrnNum, 3);
    EXPECT_EQ(readCourseFile(dir / "tavik-course.ini"), (KeptCourse{3, true, 2}))
        << "the lesson reached is kept the moment the character is added";

    inResult = [](RunResultDialog&) {};
    run();
    EXPECT_EQ(sink.introduced, "RRR");
    EXPECT_EQ(results[0].texts.size(), 4u) << "the introduction is neither counted nor checked";
    EXPECT_EQ(results[0].substituted + results[0].missed + results[0].extra, 0);
    EXPECT_EQ(readCourseFile(dir / "tavik-course.ini")->introduced, 3);

    run();
    EXPECT_EQ(sink.introduced, "") << "introduced once";
    std::erase(window->state().sinks, &sink);
}

TEST_F(CopyCheckGui, InstantRecognitionShowsEachCharactersMedianResponse) {
    window->state().settings.Drill = static_cast<std::uint16_t>(DrillChoice::Recognition);
    int rows = 0;
    QString median;
    inResult = [&](RunResultDialog& r) {
        auto* table = r.findChild<QTableWidget*>(QStringLiteral("recognition"));
        ASSERT_NE(table, nullptr);
        rows = table->rowCount();
        if (rows > 0) median = table->item(0, table->columnCount() - 1)->text();
    };
    start();
    play([&](std::size_t, const SentText& t) { copyEverything(field(), t); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GT(rows, 0);
    EXPECT_NE(median, "-") << "each character answered right has a median response";
    EXPECT_FALSE(median.isEmpty());
}

// The character asked is not on the screen until it is answered; then it is, marked at once.
TEST_F(CopyCheckGui, InstantRecognitionShowsTheCharacterAtTheAnswerWithItsMark) {
    window->state().settings.Drill = static_cast<std::uint16_t>(DrillChoice::Recognition);
    window->state().textLimit = 3;
    start();
    const ProgramState& p = window->state();
    const DrillRun& drills = window->session().drills();
    const std::vector<std::pair<bool, QString>> rows = {
        {true, "Right"}, {false, "Wrong: you typed "}, {true, "Right"}};
    for (const auto& [right, mark] : rows) {
        SCOPED_TRACE(mark.toStdString());
        for (int bound = 100000; !(p.group.answerPause && !drills.revealed) && bound > 0; --bound) {
            ASSERT_TRUE(step());
        }
        EXPECT_TRUE(window->view()->shownText().isEmpty()) << "not shown before the answer";
        EXPECT_TRUE(window->view()->recognitionMarkText().isEmpty());
        const char asked = drills.asked;
        const char typed = right ? asked : (asked == 'K' ? 'M' : 'K');
        QTest::keyClicks(field(), QString(QChar(std::tolower(static_cast<unsigned char>(typed)))));
        EXPECT_EQ(window->view()->shownText(), QString(QChar(asked)));
        EXPECT_TRUE(window->view()->recognitionMarkText().startsWith(mark))
            << window->view()->recognitionMarkText().toStdString();
        QTest::keyClicks(field(), " ");
    }
    play([](std::size_t, const SentText&) {});
    ASSERT_EQ(results.size(), 1u);
}

TEST_F(CopyCheckGui, TheProgressWindowShowsEachCharactersBox) {
    {
        History::Opened h = History::open(dir / "tavik-history.sqlite");
        ASSERT_NE(h.history, nullptr) << h.message;
        std::map<char, LearnerProfile> profiles = {{'K', LearnerProfile{0.0}},
                                                   {'M', LearnerProfile{0.6}}};
        SimulatedLearner learner(profiles, 2);
        // K right every time on three days climbs to the fourth box; M stays in the first.
        for (int day = 1; day <= 3; ++day) {
            const std::string started = "2026-01-0" + std::to_string(day) + "T10:00:00Z";
            const auto id = h.history->beginRun({started, 0, 13, 1, ""});
            ASSERT_TRUE(id);
            std::vector<TextResult> texts;
            for (int i = 0; i < 8; ++i) {
                texts.push_back(learner.copy("KMKM"));
                ASSERT_TRUE(h.history->addText(*id, i, texts.back()));
            }
            ASSERT_TRUE(recordBoxes(*h.history, summarise(texts), started));
        }
    }
    std::map<QString, QString> boxes;
    inProgress = [&](ProgressWindow& p) {
        QTableWidget* table = p.table(2);
        const int box = table->columnCount() - 1;
        EXPECT_EQ(table->horizontalHeaderItem(box)->text(), "Box");
        for (int r = 0; r < table->rowCount(); ++r) {
            boxes[table->item(r, 0)->text()] = table->item(r, box)->text();
        }
    };
    window->openProgress();
    EXPECT_EQ(boxes[QStringLiteral("K")], "4 of 5");
    EXPECT_EQ(boxes[QStringLiteral("M")], "1 of 5");
}

// The Runs plot's accuracy line joins the lesson runs alone: a drill and a QSO run copied
// badly between two clean lessons are marks of their own and never pull the line down.
TEST_F(CopyCheckGui, TheRunsPlotKeepsLessonsApartFromDrillsAndQsoRuns) {
    struct Run {
        int mode;
        const char* settings;
        bool clean;
        const char* kind;
    };
    const std::vector<Run> runs = {
        {0, "OpMode=0\nDrill=0\n", true, "Lesson"},
        {0, "OpMode=0\nDrill=1\n", false, "Drill"},
        {3, "OpMode=3\n", false, "QSO"},
        {0, "OpMode=0\n", true, "Lesson"},  // from before the drills: no Drill line
        {1, "OpMode=1\n", false, "Other"},
        {0, "OpMode=0\nDrill=0", true, "Lesson"},
    };
    {
        History::Opened h = History::open(dir / "tavik-history.sqlite");
        ASSERT_NE(h.history, nullptr) << h.message;
        for (const Run& run : runs) {
            const auto id = h.history->beginRun({"", run.mode, 20, 1, run.settings});
            ASSERT_TRUE(id);
            for (int i = 0; i < 4; ++i) {
                const CopyResult r = checkCopy({{"KMKM ", {}}}, {run.clean ? "KMKM" : "EEEE", {}});
                ASSERT_TRUE(h.history->addText(*id, i, r.texts[0]));
            }
        }
    }
    std::vector<QString> kinds;
    int accentLow = -1, marksLow = -1;
    inProgress = [&](ProgressWindow& p) {
        QTableWidget* table = p.table(0);
        ASSERT_EQ(table->horizontalHeaderItem(1)->text(), "Kind");
        for (int r = 0; r < table->rowCount(); ++r) kinds.push_back(table->item(r, 1)->text());
        QWidget* plot = p.plot(0);
        plot->resize(600, 300);
        const QImage image = plot->grab().toImage();
        const QColor accent = plotAccent(plot->palette());
        const QColor text = plot->palette().text().color();
        // The lower half of the plotting area, away from the axes and their labels.
        accentLow = marksLow = 0;
        for (int y = image.height() / 2; y < image.height() - 40; ++y) {
            for (int x = 50; x < image.width() - 70; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == accent) ++accentLow;
                if (c == text) ++marksLow;
            }
        }
    };
    window->openProgress();
    std::vector<QString> expected;
    for (const Run& run : runs) expected.push_back(run.kind);
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(accentLow, 0) << "the lesson line stays up at 100 %";
    EXPECT_GT(marksLow, 0) << "the badly copied drill, QSO and other runs are marked down there";
}

TEST_F(CopyCheckGui, ACopyTypedWhileItPlaysIsMarkedAndGivesTheRunsResult) {
    ASSERT_TRUE(window->copyArea()->isVisible());
    start();
    EXPECT_EQ(QApplication::focusWidget(), field()) << "START puts the focus in the copy field";
    int sent = 0;
    bool markedWhilePlaying = false;
    play([&](std::size_t i, const SentText& text) {
        QString copy = copyOf(text);
        sent += static_cast<int>(copy.size()) - 1;
        // The second text: its first character copied wrong. The third: a slip taken back.
        if (i == 1) copy[0] = copy[0] == 'e' ? 't' : 'e';
        if (i == 2) copy.prepend(QStringLiteral("q\b"));
        for (QChar c : copy) {
            if (c == '\b') {
                QTest::keyClick(field(), Qt::Key_Backspace);
            } else {
                QTest::keyClicks(field(), QString(c));
            }
        }
        // Typing never starts or stops the practice (the fourth text ends it by itself).
        if (i < 3) {
            EXPECT_FALSE(window->state().flags.stopped);
        }
        if (i == 2) markedWhilePlaying = !window->copyArea()->marks()->plainText().isEmpty();
    });
    EXPECT_TRUE(markedWhilePlaying) << "a text typed past is marked at once";
    EXPECT_EQ(startStop()->text(), "START");
    ASSERT_EQ(results.size(), 1u);
    const CopyResult& r = results.front();
    EXPECT_EQ(r.sentCharacters, sent);
    EXPECT_EQ(r.correct, sent - 1);
    EXPECT_EQ(r.substituted, 1);
    EXPECT_EQ(r.extra, 0);
    ASSERT_TRUE(r.medianResponse.has_value());
    EXPECT_GE(*r.medianResponse, 0.0);
    // The marks show the wrong one with its marker, not by colour alone.
    EXPECT_NE(window->copyArea()->marks()->plainText().indexOf('x'), -1);

    // The run is in the history, and the Progress window shows it in its tables.
    int characterRows = -1, confusionRows = -1;
    QString worst;
    inProgress = [&](ProgressWindow& p) {
        characterRows = p.table(2)->rowCount();
        confusionRows = p.table(3)->rowCount();
        QString error;
        const QString csv = QString::fromStdString((dir / "out.csv").string());
        EXPECT_TRUE(p.exportCsv(csv, error)) << error.toStdString();
        auto* status = p.findChild<QLabel*>("exportStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().contains(csv)) << "an export says where it went";
        // Times in the learner's clock, not the history's UTC stamps.
        const QString started = p.table(0)->item(0, 2)->text();
        EXPECT_FALSE(started.contains('T') && started.endsWith('Z')) << started.toStdString();
        worst = p.findChild<QLabel*>("worstConfusions")->text();
    };
    window->openProgress();
    EXPECT_GT(characterRows, 0);
    EXPECT_EQ(confusionRows, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.csv"));
    EXPECT_TRUE(worst.contains("copied as")) << "the worst confusions are listed in words";
}

// The plots' accent stands out from their background at 3:1 in light and dark styles alike,
// the dark ones whose highlight is a dark blue among them.
TEST(PlotColours, TheAccentStandsOutInEveryStyle) {
    struct Style {
        const char* name;
        QColor base, highlight, text;
    };
    for (const Style& style :
         {Style{"light", QColor(255, 255, 255), QColor(48, 140, 198), QColor(0, 0, 0)},
          Style{"dark, dark blue highlight", QColor(42, 42, 42), QColor(32, 64, 128),
                QColor(230, 230, 230)},
          Style{"dark, Breeze", QColor(35, 38, 41), QColor(61, 174, 233), QColor(239, 240, 241)},
          Style{"light, pale highlight", QColor(250, 250, 250), QColor(200, 220, 240),
                QColor(20, 20, 20)}}) {
        SCOPED_TRACE(style.name);
        QPalette palette;
        palette.setColor(QPalette::Base, style.base);
        palette.setColor(QPalette::Highlight, style.highlight);
        palette.setColor(QPalette::Text, style.text);
        EXPECT_GE(contrastRatio(plotAccent(palette), style.base), kPlotContrast);
    }
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

// Copying a QSO: the copy field keeps the focus when a line ends and Next appears, so what the
// learner types just then, the Space among it, goes into the copy and never presses Next (nor,
// after it, STOP); only Next's own key gives the next line.
TEST_F(CopyCheckGui, CopyingAQsoLineKeepsEveryKeyInTheCopyField) {
    const auto file = dir / "qsos" / "qs_test.txt";
    writeFile(file, "CQ DE K1ABC\r\nTNX FER CALL\r\n");
    answer = [&](QDialog& d) {
        if (auto* chooser = qobject_cast<QFileDialog*>(&d)) {
            chooser->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        }
        d.reject();
        return int(QDialog::Rejected);
    };
    window->state().settings.OpMode = 3;
    start();
    ASSERT_EQ(startStop()->text(), "STOP");
    ASSERT_EQ(QApplication::focusWidget(), field());
    QPushButton* next = window->view()->nextButton();
    QTest::keyClicks(field(), QStringLiteral("cq de"));
    while (!next->isVisible() && step()) {
    }
    ASSERT_TRUE(next->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field()) << "Next does not take the focus";
    // The rest of the line, typed as the line ends: Space twice among it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" k1abc  "));
    EXPECT_TRUE(next->isVisible()) << "Space typed into the copy never gives the next line";
    EXPECT_EQ(startStop()->text(), "STOP");
    EXPECT_EQ(field()->text(), "cq de k1abc  ");
    QTest::keyClick(field(), Qt::Key_F6);
    EXPECT_FALSE(next->isVisible()) << "F6 gives the next line";
    EXPECT_EQ(QApplication::focusWidget(), field());
    click(startStop());
}

// The status line names the drill that runs, and after a checked run counts its texts as the
// result counts them: a text cut short by STOP was heard, and is in both.
TEST_F(CopyCheckGui, TheStatusLineNamesTheDrillAndCountsTheTextsAsTheResult) {
    struct Row {
        const char* name;
        std::uint16_t drill;
        const char* caption;
    };
    for (const Row& row :
         {Row{"weak", 1, "Drill: Weak Characters"}, Row{"pairs", 2, "Drill: Confused Pairs"},
          Row{"recognition", 3, "Drill: Instant Recognition"}}) {
        SCOPED_TRACE(row.name);
        window->state().settings.Drill = row.drill;
        EXPECT_TRUE(window->statusText().contains(row.caption))
            << window->statusText().toStdString();
    }
    window->state().settings.Drill = 0;
    window->state().textLimit = 0;
    start();
    // Two texts whole, then STOP in the third.
    while (window->state().textsCompleted < 2 && step()) {
    }
    ASSERT_TRUE(step());
    QTest::keyClicks(field(), QStringLiteral("k"));
    click(startStop());
    settle();
    ASSERT_EQ(results.size(), 1u);
    const std::size_t counted = results.front().texts.size();
    EXPECT_TRUE(
        window->statusLabel()->text().contains(QStringLiteral("%1 texts sent").arg(counted)))
        << counted << " in the result; " << window->statusLabel()->text().toStdString();
}

// A run rendered before (tavik-cli -o ... --key ...) and copied elsewhere: View, "Check a copy
// against a key" takes the key and the copy and gives the run's result as tavik-cli --against
// does, and the run goes into the history.
TEST_F(CopyCheckGui, ACopyIsCheckedAgainstTheKeyOfARunMadeBefore) {
    const std::filesystem::path examples =
        std::filesystem::path(TAVIK_SOURCE_PATH) / "data" / "examples";
    std::vector<std::string> chosen;
    answer = [&](QDialog& d) {
        if (auto* chooser = qobject_cast<QFileDialog*>(&d)) {
            chosen.push_back(chooser->objectName().toStdString());
            const char* name =
                chooser->objectName() == "chooseKey" ? "answer-key.csv" : "my-copy.txt";
            chooser->selectFile(QString::fromStdString((examples / name).string()));
            return int(QDialog::Accepted);
        }
        if (auto* r = qobject_cast<RunResultDialog*>(&d)) results.push_back(r->result());
        if (auto* p = qobject_cast<ProgressWindow*>(&d)) inProgress(*p);
        d.reject();
        return int(QDialog::Rejected);
    };
    window->findChild<QAction*>("checkAgainstKey")->trigger();
    settle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"chooseKey", "chooseCopy"}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(results.size(), 1u);
    // As tavik-cli --check my-copy.txt --against answer-key.csv counts it.
    EXPECT_EQ(results[0].sentCharacters, 20);
    EXPECT_EQ(results[0].correct, 18);
    EXPECT_EQ(results[0].substituted, 1);
    EXPECT_EQ(results[0].missed, 1);
    bool shown = false;
    int rows = -1;
    inProgress = [&](ProgressWindow& p) {
        rows = p.table(0)->rowCount();
        shown = rows == 1;
    };
    window->openProgress();
    EXPECT_TRUE(shown) << "the run checked against its key is in the history: " << rows << " rows; "
                       << (messages.empty() ? "" : messages.back());
}

// View, "Import history" takes the runs of a history exported elsewhere (the browser's, another
// computer's) into the desktop's history and says how many it took.
class HistoryImportGui : public CopyCheckGui {
  protected:
    void SetUp() override {
        CopyCheckGui::SetUp();
        answer = [this](QDialog& d) {
            if (auto* chooser = qobject_cast<QFileDialog*>(&d)) {
                chooser->selectFile(QString::fromStdString(chosen.string()));
                return int(QDialog::Accepted);
            }
            if (auto* p = qobject_cast<ProgressWindow*>(&d)) runRows = p->table(0)->rowCount();
            d.reject();
            return int(QDialog::Rejected);
        };
    }
    // Imports `file` through the menu, the file chooser answered with it; what the window said.
    std::string importFile(const std::filesystem::path& file) {
        chosen = file;
        messages.clear();
        window->findChild<QAction*>("importHistory")->trigger();
        settle();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? std::string() : messages.back();
    }
    // The runs the Progress window lists; -1 when it says there is no history.
    int runsShown() {
        runRows = -1;
        window->openProgress();
        return runRows;
    }
    std::filesystem::path chosen;
    int runRows = -1;
};

TEST_F(HistoryImportGui, TheRunsOfAnotherHistoryJoinTheDesktopsOwn) {
    writeGoodCourseHistory(dir / "browser-history.sqlite");
    ASSERT_EQ(runsShown(), -1) << "no history before the import";
    EXPECT_EQ(importFile(dir / "browser-history.sqlite"),
              "The history file is imported: 1 runs added, 0 were here already.");
    EXPECT_EQ(runsShown(), 1);
    // The same file once more adds nothing: its run is here already.
    EXPECT_EQ(importFile(dir / "browser-history.sqlite"),
              "The history file is imported: 0 runs added, 1 were here already.");
    EXPECT_EQ(runsShown(), 1);
}

TEST_F(HistoryImportGui, ARefusedFileLeavesTheHistoryAsItWas) {
    const std::filesystem::path other = dir / "other.sqlite";
    struct Row {
        const char* name;
        std::function<void()> make;
        const char* said;
    };
    const std::vector<Row> rows = {
        {"the learner's notes", [&] { writeFile(other, "Monday: K and M mixed up\n"); },
         "This file is not a Tavik practice history. Your history is as it was."},
        {"a newer Tavik's history",
         [&] {
             writeGoodCourseHistory(other);
             // The database header's user version (big-endian, at byte 60) far ahead.
             std::vector<std::uint8_t> bytes = readBytes(other);
             ASSERT_GT(bytes.size(), 64u);
             bytes[63] = 99;
             writeBytes(other, bytes);
         },
         "This practice history was written by a newer Tavik. Your history is as it was."},
    };
    // The learner's run of a day before the one in the refused files.
    writeGoodCourseHistory(dir / "tavik-history.sqlite", "2026-01-01T09:00:00Z");
    ASSERT_EQ(runsShown(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(other);
        row.make();
        if (HasFatalFailure()) return;
        EXPECT_EQ(importFile(other), row.said);
        EXPECT_EQ(runsShown(), 1);
    }
}

TEST_F(CopyCheckGui, NextHasAShortcutThatDoesNotType) {
    const QList<QKeySequence> keys = window->nextShortcut()->shortcuts();
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::Key_F6)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Return)));
    EXPECT_TRUE(window->startStopShortcut()->isEnabled());
    start();
    QTest::keyClicks(field(), QStringLiteral("km "));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(window->state().flags.stopped) << "Enter in the copy field is a blank";
    EXPECT_EQ(field()->text(), "km  ");
}

struct PaperRow {
    const char* name;
    bool typedCopy;  // the copy typed in after the run, else only its errors
};

TEST_F(CopyCheckGui, APaperCopyIsEnteredAfterTheRun) {
    for (const PaperRow& row : {PaperRow{"the copy", true}, PaperRow{"the errors", false}}) {
        SCOPED_TRACE(row.name);
        results.clear();
        start();
        std::vector<SentText> heard;
        play([&](std::size_t, const SentText& t) { heard.push_back(t); });
        ASSERT_TRUE(results.empty()) << "nothing typed: the run waits for its paper copy";
        ASSERT_TRUE(window->copyArea()->checkButton()->isVisible());
        int sent = 0;
        for (const SentText& t : heard) sent += static_cast<int>(copyOf(t).size()) - 1;
        if (row.typedCopy) {
            QString copy;
            for (const SentText& t : heard) copy += copyOf(t);
            copy[0] = '*';
            QTest::keyClicks(field(), copy);
            window->copyArea()->checkButton()->click();
            settle();
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].sentCharacters, sent);
            EXPECT_EQ(results[0].missed, 1);
            EXPECT_EQ(results[0].correct, sent - 1);
        } else {
            paperErrors = 3;
            window->copyArea()->errorsButton()->click();
            settle();
            History::Opened h = History::open(dir / "tavik-history.sqlite");
            ASSERT_NE(h.history, nullptr);
            const std::vector<RunRow> runs = h.history->runs();
            ASSERT_FALSE(runs.empty());
            EXPECT_EQ(runs.back().selfScoredErrors, 3);
            EXPECT_EQ(runs.back().sent, sent);
        }
        EXPECT_FALSE(window->copyArea()->checkButton()->isVisible());
    }
}

// Closing during a checked run never leaves the program without a window: a close by the user
// shows the run's result over the window and ends once it is dismissed; a close by a signal
// (a logout, SIGTERM) shows nothing and ends; the run is in the history either way.
TEST_F(CopyCheckGui, ClosingDuringACheckedRunEndsWithTheWindow) {
    struct Row {
        const char* name;
        bool bySignal;
    };
    for (const Row& row : {Row{"closed by the user", false}, Row{"closed by a signal", true}}) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        results.clear();
        QSignalSpy ended(window.get(), &MainWindow::closedForGood);
        bool resultOverWindow = false;
        inResult = [&](RunResultDialog& r) {
            // On screen for a while, as the learner reads it; queued calls come meanwhile.
            r.setWindowModality(Qt::ApplicationModal);
            r.show();
            for (int i = 0; i < 3; ++i) settle();
            resultOverWindow = window->isVisible();
        };
        start();
        play([&](std::size_t i, const SentText& text) {
            copyEverything(field(), text);
            if (i != 0) return;
            if (row.bySignal) {
                window->closeBySignal();
            } else {
                window->close();
            }
        });
        for (int i = 0; i < 5; ++i) settle();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(ended.count(), 1) << "the program ends with its window";
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        }
        if (row.bySignal) {
            EXPECT_TRUE(results.empty()) << "nothing is shown";
        } else {
            EXPECT_EQ(results.size(), 1u);
            EXPECT_TRUE(resultOverWindow) << "the result is shown over the window, not after it";
        }
        History::Opened h = History::open(dir / "tavik-history.sqlite");
        ASSERT_NE(h.history, nullptr);
        EXPECT_EQ(h.history->runs().size(), 1u);
    }
}

TEST_F(GuiTest, CheckMyCopyOnTheOutputOptionsShowsTheCopyArea) {
    create();
    EXPECT_FALSE(window->copyArea()->isVisible()) << "off by default";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        answer = [](QDialog& d) {
            auto* box = d.findChild<QAbstractButton*>(QStringLiteral("3060"));
            EXPECT_NE(box, nullptr);
            if (box != nullptr) box->click();
            d.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            return d.result();
        };
        window->runCommand(50001);
        settle();
        EXPECT_EQ(window->state().settings.CheckCopy, on ? 1 : 0);
        EXPECT_EQ(window->copyArea()->isVisible(), on);
    }
}

TEST_F(GuiTest, ProgressWithoutAHistoryTellsSoAndMakesNone) {
    create();
    window->openProgress();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "tavik-history.sqlite"));
}

}  // namespace
}  // namespace tavik::testing
