// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a run's copy in the program logic: when each character's sound ends, texts cut by
// STOP, typing along with response times, each scored text written to the history at once,
// and the paper copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/logic_fixture.h"
#include "history/history.h"
#include "playback/answer_key.h"
#include "session/copy_session.h"

namespace tavik::testing {
namespace {

class CopySessionTest : public LogicTest {
  protected:
    void start(int textLimit) {
        create(5);
        p.settings.Voice = 0;
        p.textLimit = static_cast<std::uint32_t>(textLimit);
        session = std::make_unique<CopySession>([this] { return device->tickCount(); }, shell,
                                                HistoryPlace{dir / "history.sqlite"});
        p.sinks.push_back(&session->sink());
        p.sinks.push_back(&key);
        p.sinks.push_back(&observer);
        session->begin(p.settings);
        observer.begin();
        startStop(p, shell);
        ASSERT_FALSE(p.flags.stopped);
    }
    std::unique_ptr<CopySession> session;
    AnswerKey key;
    // What the run sends, seen as the session sees it.
    SentCollector observer{[this] { return device->tickCount(); }};
};

// The copy of a sent text as typed: the code characters, a blank after it.
std::string copyOf(const SentText& t) {
    std::string copy;
    for (char c : t.text) {
        if (c != ' ') copy += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return copy + " ";
}

// A tick is read against the run's start across the millisecond counter's wrap, and a key
// stamped before the run began lies before it.
TEST(SentCollectorClock, SecondsCountFromTheStartAcrossTheWrapAndBeforeIt) {
    struct Case {
        const char* name;
        std::uint32_t start, tick;
        double seconds;
    };
    const Case cases[] = {
        {"plain", 1000, 3500, 2.5},
        {"across the wrap", 0xFFFFFC18u, 1500, 2.5},
        {"before the start", 5000, 4250, -0.75},
        {"before the start across the wrap", 200, 0xFFFFFF38u, -0.4},
    };
    for (const Case& c : cases) {
        std::uint32_t now = c.start;
        SentCollector collector([&now] { return now; });
        collector.begin();
        EXPECT_DOUBLE_EQ(collector.secondsAt(c.tick), c.seconds) << c.name;
    }
}

TEST_F(CopySessionTest, EachCharactersSoundEndsWhereTheRecordingSaysItsTextEnds) {
    start(4);
    runToEnd();
    session->end(device->tickCount());
    const std::vector<SentText>& sent = session->sent();
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_EQ(key.entries().size(), 4u);
    double before = 0;
    for (std::size_t t = 0; t < sent.size(); ++t) {
        ASSERT_EQ(sent[t].soundEnd.size(), sent[t].text.size());
        // Later characters end later; the text's last one where the answer key ends it.
        for (double end : sent[t].soundEnd) {
            EXPECT_GE(end, before);
            before = end;
        }
        EXPECT_NEAR(sent[t].soundEnd.back(), double(key.entries()[t].end) / 8000.0, 1e-9);
    }
}

TEST_F(CopySessionTest, StopCutsTheTextToWhatHadBeenHeard) {
    start(0);
    // Into the third text, until part of it has been heard.
    std::vector<SentText> heard;
    while (step()) {
        heard = observer.heardBy(device->tickCount());
        if (heard.size() == 3 && heard[2].text.size() + 1 < observer.begun()[2].text.size()) break;
    }
    ASSERT_EQ(heard.size(), 3u);
    const std::string third = observer.begun()[2].text;
    const std::uint32_t now = device->tickCount();
    stopPractice(p, shell);
    runToEnd();
    session->end(now);
    const std::vector<SentText>& sent = session->sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].text, heard[2].text);
    EXPECT_LT(sent[2].text.size(), third.size());
    EXPECT_EQ(third.rfind(sent[2].text, 0), 0u) << "the heard part begins the text";
    EXPECT_EQ(
        session->sentCharacters(),
        static_cast<int>(copyOf(sent[0]).size() + copyOf(sent[1]).size() + copyOf(sent[2]).size()) -
            3);
}

TEST_F(CopySessionTest, TypingAlongScoresEachTextOnceTheNextHasBegunAndKeepsItAtOnce) {
    start(4);
    constexpr std::uint32_t kAfterMs = 250;  // the learner types a text this long after it ends
    std::size_t typedTexts = 0;
    int sentCharacters = 0;
    std::vector<int> keptWhileRunning;  // characters in the history after each text typed
    while (step()) {
        if (p.textsCompleted <= typedTexts) continue;
        // The text just heard, its first character copied wrong in the second text.
        const SentText text = observer.heardBy(device->tickCount())[typedTexts];
        std::string copy = copyOf(text);
        if (typedTexts == 1) copy[0] = copy[0] == 'E' ? 'T' : 'E';
        sentCharacters += static_cast<int>(copy.size()) - 1;
        session->type(copy, device->tickCount() + kAfterMs);
        ++typedTexts;
        session->update();
        History::Opened reader = History::open(dir / "history.sqlite");
        ASSERT_NE(reader.history, nullptr);
        const std::vector<RunRow> runs = reader.history->runs();
        keptWhileRunning.push_back(runs.empty() ? 0 : runs.front().sent);
    }
    ASSERT_EQ(typedTexts, 4u);
    // Typed past, each text waits for the next to begin; once it has, it is in the history,
    // before the run has ended.
    ASSERT_EQ(session->scored().size(), 3u);
    int keptChars = 0;
    for (const TextResult& t : session->scored()) {
        keptChars += t.correct + t.substituted + t.missed;
    }
    EXPECT_EQ(keptWhileRunning.back(), keptChars);
    EXPECT_GT(keptChars, 0);

    session->end(device->tickCount());
    const CopyResult result = session->finish();
    EXPECT_EQ(result.sentCharacters, sentCharacters);
    EXPECT_EQ(result.correct, sentCharacters - 1);
    EXPECT_EQ(result.substituted, 1);
    EXPECT_EQ(result.extra, 0);
    // Every answer came at least kAfterMs after its character's sound ended.
    for (const TextResult& t : result.texts) {
        for (const SentMark& m : t.characters) {
            ASSERT_TRUE(m.response.has_value());
            EXPECT_GE(*m.response, kAfterMs / 1000.0 - 1e-6);
        }
    }
    ASSERT_TRUE(result.medianResponse.has_value());
    History::Opened reader = History::open(dir / "history.sqlite");
    ASSERT_NE(reader.history, nullptr);
    ASSERT_EQ(reader.history->runs().size(), 1u);
    EXPECT_EQ(reader.history->runs().front().sent, sentCharacters);
    EXPECT_EQ(reader.history->runs().front().correct, sentCharacters - 1);
}

TEST_F(CopySessionTest, BackspaceEditsOnlyWhatHasNotBeenScored) {
    start(3);
    session->type("AB", device->tickCount());
    EXPECT_TRUE(session->erase());
    EXPECT_EQ(session->copy().text, "A");
    EXPECT_EQ(session->copy().keyTimes.size(), 1u);
    EXPECT_TRUE(session->erase());
    EXPECT_FALSE(session->erase());
    std::size_t typedTexts = 0;
    while (step()) {
        if (p.textsCompleted <= typedTexts) continue;
        session->type(copyOf(observer.heardBy(device->tickCount())[typedTexts]),
                      device->tickCount());
        ++typedTexts;
        session->update();
    }
    ASSERT_GT(session->scoredCopyBytes(), 0u);
    // What follows the scored part may go; the scored part stays.
    while (session->erase()) {
    }
    EXPECT_EQ(session->copy().text.size(), session->scoredCopyBytes());
}

TEST_F(CopySessionTest, APaperCopyKeepsOnlyItsErrorsMarkedAsSelfScored) {
    start(3);
    runToEnd();
    session->end(device->tickCount());
    ASSERT_GT(session->sentCharacters(), 0);
    ASSERT_TRUE(session->selfScore(2));
    EXPECT_FALSE(session->open());
    History::Opened reader = History::open(dir / "history.sqlite");
    ASSERT_NE(reader.history, nullptr);
    const std::vector<RunRow> runs = reader.history->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].selfScoredErrors, 2);
    EXPECT_EQ(runs[0].sent, session->sentCharacters());
}

TEST_F(CopySessionTest, AHistoryThatCannotBeMadeIsToldOnceAndPracticeGoesOn) {
    create(5);
    p.settings.Voice = 0;
    p.textLimit = 2;
    CopySession s([this] { return device->tickCount(); }, shell,
                  HistoryPlace{dir / "missing" / "folder" / "h.sqlite"});
    p.sinks.push_back(&s.sink());
    for (int run = 0; run < 2; ++run) {
        s.begin(p.settings);
        startStop(p, shell);
        runToEnd();
        s.end(device->tickCount());
        const CopyResult result = s.finish();
        EXPECT_GT(result.sentCharacters, 0);
        EXPECT_EQ(result.missed, result.sentCharacters);
    }
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(s.history(), nullptr);
}

}  // namespace
}  // namespace tavik::testing
