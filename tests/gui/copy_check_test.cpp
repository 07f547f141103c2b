// Checking the learner's copy in the desktop program: a copy typed with key clicks into a
// running practice on the simulated device, the run's result, the paper copy and the Progress
// window.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cctype>

#include "app/history/history.h"
#include "app/logic/copy_session.h"
#include "app/qt/copy_windows.h"
#include "gui_fixture.h"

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
            if (auto* r = qobject_cast<RunResultDialog*>(&d)) results.push_back(r->result());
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
};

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
    inProgress = [&](ProgressWindow& p) {
        characterRows = p.table(2)->rowCount();
        confusionRows = p.table(3)->rowCount();
        QString error;
        EXPECT_TRUE(p.exportCsv(QString::fromStdString((dir / "out.csv").string()), error))
            << error.toStdString();
    };
    window->openProgress();
    EXPECT_GT(characterRows, 0);
    EXPECT_EQ(confusionRows, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.csv"));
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
