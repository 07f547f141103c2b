// SPDX-License-Identifier: GPL-3.0-or-later
// The practice session as both front ends drive it, without a window, on the simulated device:
// typing along, Next, STOP, the wait for the last text's copy, and the course's decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/logic_fixture.h"
#include "history/history.h"
#include "playback/voice_bank.h"
#include "session/course.h"
#include "session/practice_session.h"
#include "support/course_history.h"
#include "support/simulated_learner.h"

namespace tavik::testing {
namespace {

// The copy of a sent text as a learner types it: its code characters, a blank after it.
std::string copyOf(const SentText& t) {
    std::string copy;
    for (char c : t.text) {
        if (c != ' ') copy += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return copy + ' ';
}

// The moment the last sound of a text ends, in device ticks.
std::uint32_t lastSoundEndTick(const SentText& t, std::uint32_t startTick) {
    const double end = *std::max_element(t.soundEnd.begin(), t.soundEnd.end());
    return startTick + static_cast<std::uint32_t>(std::lround(end * 1000.0));
}

class SessionTest : public LogicTest {
  protected:
    // Letter groups with voice cues of a few samples: the run ends right after its last sound,
    // as it does with the voice on.
    void create(std::uint32_t textLimit, bool paperCopies = false) {
        writeFile(dir / "voice.iwv", [&] {
            auto bytes =
                encodeVoiceFile(std::vector<std::vector<std::uint8_t>>(kVoiceClipsUsed, {1, 2, 3}));
            return std::string(bytes.begin(), bytes.end());
        }());
        LogicTest::create(5);
        p.settings.OpMode = 0;
        p.settings.Voice = 1;
        p.textLimit = textLimit;
        session = std::make_unique<PracticeSession>(
            p, shell, [this] { return device->tickCount(); },
            SessionOptions{(dir / "tavik-history.sqlite").string(), true, paperCopies});
        p.sinks.push_back(&observer);
    }
    void start() {
        observer.begin();
        startTick = device->tickCount();
        session->startStop(true);
        ASSERT_FALSE(p.flags.stopped);
        ASSERT_EQ(session->phase(), CopyPhase::Typing);
    }
    // Plays the run to its end, following it as a front end does; `heard` gets each text once
    // it has been heard.
    void play(const std::function<void(std::size_t, const SentText&)>& heard) {
        std::size_t texts = 0;
        while (step()) {
            session->follow();
            while (p.textsCompleted > texts) {
                const std::vector<SentText> sent = observer.heardBy(device->tickCount());
                ASSERT_GT(sent.size(), texts);
                heard(texts, sent[texts]);
                session->follow();
                ++texts;
            }
        }
        session->follow();
    }
    void type(const std::string& bytes) { session->type(bytes, device->tickCount()); }

    std::unique_ptr<PracticeSession> session;
    SentCollector observer{[this] { return device->tickCount(); }};
    std::uint32_t startTick = 0;
};

TEST_F(SessionTest, TypingAlongScoresEachTextTypedPastWhileTheRunPlays) {
    create(4);
    start();
    std::vector<std::size_t> scoredWhenHeard;
    int sent = 0;
    play([&](std::size_t i, const SentText& text) {
        std::string copy = copyOf(text);
        sent += static_cast<int>(copy.size()) - 1;
        if (i == 1) copy[0] = copy[0] == 'e' ? 't' : 'e';  // the second text: one wrong
        type(copy);
        scoredWhenHeard.push_back(session->scored().size());
    });
    // A text is scored once the next has begun: the first while the second plays.
    ASSERT_EQ(scoredWhenHeard.size(), 4u);
    EXPECT_GE(scoredWhenHeard[2], 1u);
    EXPECT_EQ(session->phase(), CopyPhase::Ready) << "typed past everything: the copy is complete";
    const RunResult r = session->finish();
    EXPECT_EQ(r.copy.sentCharacters, sent);
    EXPECT_EQ(r.copy.correct, sent - 1);
    EXPECT_EQ(r.copy.substituted, 1);
    EXPECT_FALSE(r.recognition.has_value());
    EXPECT_EQ(session->phase(), CopyPhase::None);

    // Every text went into the history.
    History::Opened h = History::open(dir / "tavik-history.sqlite");
    ASSERT_NE(h.history, nullptr) << h.message;
    ASSERT_EQ(h.history->runs().size(), 1u);
    EXPECT_EQ(h.history->runs()[0].sent, sent);
}

struct LastTextRow {
    const char* name;
    bool enter;  // Enter ends the wait; otherwise a pause as long as the answer window
};

void PrintTo(const LastTextRow& row, std::ostream* os) {
    *os << row.name;
}

class LastText : public SessionTest, public ::testing::WithParamInterface<LastTextRow> {};

// The learner types the last text 1.5 s after its sound has ended, when the run is already
// over: the session waits for it, and it is scored right.
TEST_P(LastText, TheLastTextTypedAfterItsSoundIsScoredRight) {
    create(3);
    start();
    std::vector<SentText> heard;
    play([&](std::size_t i, const SentText& text) {
        heard.push_back(text);
        if (i < 2) type(copyOf(text));
    });
    ASSERT_EQ(heard.size(), 3u);
    ASSERT_TRUE(p.flags.stopped);
    ASSERT_EQ(session->phase(), CopyPhase::LastText);

    const std::uint32_t typedAt = lastSoundEndTick(heard[2], startTick) + 1500;
    ASSERT_LT(device->tickCount(), typedAt) << "the run ends before the learner has typed";
    ASSERT_TRUE(device->advanceIdleMs(typedAt - device->tickCount()));
    std::string last = copyOf(heard[2]);
    last.pop_back();  // the blank after it is not typed
    type(last);
    session->follow();
    ASSERT_EQ(session->phase(), CopyPhase::LastText);
    if (GetParam().enter) {
        session->lineEnd(device->tickCount());
    } else {
        ASSERT_TRUE(device->advanceIdleMs(kCopyAnswerWindowMs - 1));
        session->follow();
        ASSERT_EQ(session->phase(), CopyPhase::LastText) << "the pause is not over yet";
        EXPECT_EQ(session->answerWindowLeft(), 1u);
        ASSERT_TRUE(device->advanceIdleMs(1));
    }
    session->follow();
    ASSERT_EQ(session->phase(), CopyPhase::Ready);
    const RunResult r = session->finish();
    ASSERT_EQ(r.copy.texts.size(), 3u);
    const TextResult& t = r.copy.texts[2];
    EXPECT_EQ(t.missed, 0);
    EXPECT_EQ(t.substituted, 0);
    EXPECT_EQ(t.correct, static_cast<int>(last.size()));
    EXPECT_EQ(r.copy.missed, 0);
}

INSTANTIATE_TEST_SUITE_P(Session, LastText,
                         ::testing::Values(LastTextRow{"Enter", true},
                                           LastTextRow{"AnswerWindowPause", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, StopEndsTheRunAndItsCopyAtOnce) {
    create(0);
    start();
    // The first text heard and copied, then STOP while the second plays.
    while (p.textsCompleted < 1 && step()) session->follow();
    const std::vector<SentText> heard = observer.heardBy(device->tickCount());
    ASSERT_FALSE(heard.empty());
    type(copyOf(heard[0]));
    for (int i = 0; i < 3 && step(); ++i) session->follow();
    session->stop();
    runToEnd();
    session->follow();
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_EQ(session->phase(), CopyPhase::Ready) << "STOP waits for nothing";
    const RunResult r = session->finish();
    ASSERT_FALSE(r.copy.texts.empty());
    EXPECT_EQ(r.copy.texts[0].missed, 0);
}

TEST_F(SessionTest, StopWhileTheLastTextIsAwaitedEndsTheWait) {
    create(2);
    start();
    play([&](std::size_t i, const SentText& text) {
        if (i == 0) type(copyOf(text));
    });
    ASSERT_EQ(session->phase(), CopyPhase::LastText);
    session->stop();
    EXPECT_EQ(session->phase(), CopyPhase::Ready);
}

TEST_F(SessionTest, NothingTypedWaitsForAPaperCopyWhereTheFrontEndTakesOne) {
    for (const bool paper : {true, false}) {
        SCOPED_TRACE(paper ? "paper copies" : "no paper copies");
        create(2, paper);
        start();
        play([](std::size_t, const SentText&) {});
        ASSERT_EQ(session->phase(), paper ? CopyPhase::Paper : CopyPhase::LastText);
        // A copy from paper waits as long as it takes; the last text's, the answer window.
        ASSERT_TRUE(device->advanceIdleMs(kCopyAnswerWindowMs));
        session->follow();
        EXPECT_EQ(session->phase(), paper ? CopyPhase::Paper : CopyPhase::Ready);
        session->discard();
        destroyProgram(p);
        session.reset();
        p = ProgramState{};
    }
}

TEST_F(SessionTest, NextSendsTheNextLineOfAQsoFile) {
    std::filesystem::create_directories(dir / "qsos");
    writeFile(dir / "qsos" / "qs_test.txt", "CQ CQ DE K1ABC\nK1ABC DE W2XYZ\n");
    create(0);
    p.settings.OpMode = 3;
    shell.chooserAnswer = (dir / "qsos" / "qs_test.txt").string();
    start();
    for (int bound = 100000; !p.flags.waitingForNext && bound > 0 && step(); --bound) {
        session->follow();
    }
    ASSERT_TRUE(p.flags.waitingForNext);
    const std::uint32_t before = p.textsCompleted;
    session->next();
    EXPECT_FALSE(p.flags.waitingForNext);
    EXPECT_EQ(p.textsCompleted, before + 1);
    for (int bound = 100000; !p.flags.waitingForNext && bound > 0 && step(); --bound) {
        session->follow();
    }
    EXPECT_TRUE(p.flags.waitingForNext) << "the next line has been sent and waits for Next";
    session->stop();
    runToEnd();
    session->follow();
    EXPECT_EQ(session->phase(), CopyPhase::Ready);
}

TEST_F(SessionTest, AnImportedHistoryJoinsTheLearnersOwnAndAForeignFileChangesNothing) {
    const auto history = dir / "tavik-history.sqlite";
    const auto other = dir / "from-the-desktop.sqlite";
    writeGoodCourseHistory(other);
    writeFile(dir / "notes.sqlite", "Monday: K and M mixed up\n");
    create(2);
    // Nothing to take in: no history is made by trying.
    const HistoryMerge refused = session->importHistory((dir / "notes.sqlite").string());
    EXPECT_EQ(refused.outcome, HistoryMerge::Outcome::NotAHistory) << refused.message;
    EXPECT_FALSE(std::filesystem::exists(history));
    EXPECT_FALSE(session->progress().has_value());
    // Into no history yet: the file's run becomes the history.
    HistoryMerge m = session->importHistory(other.string());
    ASSERT_TRUE(m.merged()) << m.message;
    EXPECT_EQ(m.runsAdded, 1);
    // Practice of its own, then the same file again: its run is there once.
    start();
    play([&](std::size_t, const SentText& text) { type(copyOf(text)); });
    ASSERT_EQ(session->phase(), CopyPhase::Ready);
    session->finish();
    m = session->importHistory(other.string());
    ASSERT_TRUE(m.merged()) << m.message;
    EXPECT_EQ(m.runsAdded, 0);
    EXPECT_EQ(m.runsPresent, 1);
    const std::optional<ProgressFigures> figures = session->progress();
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->runs.size(), 2u);
    EXPECT_EQ(figures->runs[0].startedUtc, "2026-01-02T10:00:00Z");
    EXPECT_EQ(figures->runs[0].sent, 240);
}

TEST_F(SessionTest, TheResultCarriesTheCourseDecisionAndTakesTheNextCharacter) {
    struct Row {
        const char* name;
        bool practised;  // good practice of the course in the history before the run
        bool course;     // the learning set picked
        bool decided;    // the result carries the course's decision
        bool moveOn;     // and it says take the next character
    };
    for (const Row& row :
         {Row{"not yet", false, true, true, false}, Row{"ready", true, true, true, true},
          Row{"not the course", false, false, false, false}}) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(dir / "tavik-history.sqlite");
        if (row.practised) writeGoodCourseHistory(dir / "tavik-history.sqlite");
        create(3);
        p.settings.LrnNum = 1;
        ASSERT_TRUE(takeNextCharacter(p.settings, p.selection));
        if (!row.course) p.settings.LrnNum = 3;
        const std::uint16_t before = p.settings.LrnNum;
        start();
        play([&](std::size_t, const SentText& text) { type(copyOf(text)); });
        ASSERT_EQ(session->phase(), CopyPhase::Ready);
        const RunResult r = session->finish();
        ASSERT_EQ(r.course.has_value(), row.decided);
        if (r.course) {
            EXPECT_EQ(r.course->moveOn, row.moveOn);
        }
        if (row.moveOn) {
            EXPECT_TRUE(session->takeNextCharacter());
            EXPECT_EQ(p.settings.LrnNum, before + 1);
            EXPECT_TRUE(inLearningCourse(p.settings, p.selection));
        }
        destroyProgram(p);
        session.reset();
        p = ProgramState{};
    }
}

}  // namespace
}  // namespace tavik::testing
