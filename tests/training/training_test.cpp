// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/training.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/history_file.h"
#include "support/simulated_learner.h"
#include "text/selection.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// Follows practice results from the history file into what is worked out from them: the learner
// model, the box of each character and the gate of the course. addRun has a simulated learner copy
// the texts, stores every result under one run and returns the summary of that run. Tests hand
// this summary to recordBoxes or replay it by hand, while learnerModelFrom and courseGateFrom read
// the stored rows back. A run must therefore be added before the model or the gate is asked for.
class TrainingTest : public testing::HistoryFileTest {
  protected:
    // One run of the texts, each copied by the learner; returns the run's result.
    CopyResult addRun(History& h, testing::SimulatedLearner& learner,
                      const std::vector<std::string>& texts, const std::string& started,
                      int mode = 0, const std::string& settings = "") {
        const auto run = h.beginRun({started, mode, 13, 1, settings});
        EXPECT_TRUE(run);
        std::vector<TextResult> results;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            results.push_back(learner.copy(texts[i]));
            EXPECT_TRUE(h.addText(*run, static_cast<int>(i), results.back())) << h.lastError();
        }
        return summarise(results);
    }
};

// Gives each character of the set an error rate of zero. Tests then raise the rate of single
// characters, so a difference in the outcome comes from those alone.
std::map<char, testing::LearnerProfile> perfect(const std::string& set) {
    std::map<char, testing::LearnerProfile> p;
    for (char c : set) p[c].error = 0.0;
    return p;
}

TEST_F(TrainingTest, OlderFilesGainTheBoxes) {
    struct Case {
        const char* what;
        std::string sql;  // the file's tables and rows; empty: today's file without the boxes
    };
    const std::vector<Case> cases = {
        {"version 1",
         std::string(testing::kHistoryVersionOneTables) +
             "INSERT INTO runs VALUES(1, '2024-12-31T23:00:00Z', 0, 13, 1, 'Wpm=13');"
             "INSERT INTO sent_characters(run_id, text_index, sent, outcome, copied, response_ms)"
             " VALUES(1, 0, 75, 1, 82, 900), (1, 0, 75, 0, 75, 300);"
             "PRAGMA user_version = 1;"},
        {"version 2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file, or the tables of the case before would still be there.
        fs::remove(path_);
        if (!c.sql.empty()) {
            exec(c.sql);
        } else {
            // A version 2 file is today's without the boxes.
            openOk().reset();
            // Setting the version back as well makes the next opening treat the file as an old one
            // and add the table again.
            exec("DROP TABLE character_boxes; PRAGMA user_version = 2;");
        }
        auto h = openOk();
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->boxes().empty());
        const LearnerModel before = learnerModelFrom(*h);
        // The version 1 file holds two results for K (code 75), one copied as R (82) and one
        // right, and both must survive the upgrade. The version 2 file was made empty, so it has
        // none.
        EXPECT_EQ(before.evidence('K').occurrences, c.sql.empty() ? 0 : 2);
        CharacterSummary k;
        k.character = 'K';
        k.sent = k.correct = 12;
        ASSERT_TRUE(h->updateBoxes({k}, "2025-01-01")) << h->lastError();
        // Closing and reopening shows that the box was written to the file and not just held in
        // memory.
        h.reset();
        h = openOk();
        ASSERT_EQ(h->boxes().size(), 1u);
        // A character without a row counts as box 1, so one good run of 12 out of 12 puts K in box
        // 2.
        EXPECT_EQ(h->boxes()[0].box, 2);
        EXPECT_EQ(learnerModelFrom(*h).evidence('K').box, 2);
    }
}

TEST_F(TrainingTest, TheModelReplaysEachCharactersNewestResultsInOrder) {
    auto h = openOk();
    testing::LearnerProfile k;
    k.error = 0.3;
    k.response = 0.7;
    k.mistakenFor = 'R';
    k.mistakenShare = 1.0;
    auto profiles = perfect("KMR");
    profiles['K'] = k;
    testing::SimulatedLearner learner(profiles, 3);
    std::vector<std::string> texts;
    // Both patterns hold K twice and M and R once, so 80 texts send 160 K but only 80 each of M
    // and R.
    for (int i = 0; i < 80; ++i) texts.push_back(i % 2 ? "KMKR" : "MRKK");
    const CopyResult run = addRun(*h, learner, texts, "2025-02-01T10:00:00Z");

    // The same results fed straight in, the oldest beyond the window left out.
    LearnerModel direct;
    std::map<char, int> total;
    for (const TextResult& t : run.texts) {
        for (const SentMark& m : t.characters) ++total[m.sent];
    }
    std::map<char, int> skipped;
    for (const TextResult& t : run.texts) {
        for (const SentMark& m : t.characters) {
            // Skips the oldest results of each character until as many as the window holds are
            // left. With a total of 5 and a window of 3 the difference is 2, so counts 0 and 1 are
            // skipped and 2, 3 and 4 recorded. A total below the window gives a negative
            // difference and nothing is skipped.
            if (skipped[m.sent]++ < total[m.sent] - kModelOccurrences) continue;
            direct.record(m.sent, m.outcome, m.copied, m.response);
        }
    }
    const LearnerModel fromHistory = learnerModelFrom(*h);
    // Without more K than the window holds, nothing would be skipped and the comparison would not
    // show that old results are dropped.
    ASSERT_GT(total['K'], kModelOccurrences) << "the window is exercised";
    for (char c : std::string("KMR")) {
        SCOPED_TRACE(c);
        const CharacterEvidence& a = fromHistory.evidence(c);
        const CharacterEvidence& b = direct.evidence(c);
        EXPECT_EQ(a.occurrences, std::min(total[c], kModelOccurrences));
        EXPECT_EQ(a.occurrences, b.occurrences);
        EXPECT_NEAR(a.errors, b.errors, 1e-9);
        EXPECT_NEAR(a.rights, b.rights, 1e-9);
        ASSERT_EQ(a.responses.size(), b.responses.size());
        for (std::size_t i = 0; i < a.responses.size(); ++i) {
            // Rounding to a whole millisecond moves a time by at most half of one, hence the wider
            // tolerance than for the sums above.
            EXPECT_NEAR(a.responses[i], b.responses[i], 0.0005);  // kept in milliseconds
        }
    }
    EXPECT_GT(fromHistory.evidence('K').copiedAs.at('R'), 0.0);
    EXPECT_GT(fromHistory.evidence('K').errorEstimate(), fromHistory.evidence('M').errorEstimate());
}

TEST_F(TrainingTest, BoxesRiseOnePerDayOfGoodRunsAndFallOnAPoorOne) {
    auto h = openOk();
    testing::SimulatedLearner good(perfect("KM"), 1);
    const std::vector<std::string> texts(6, "KMKM");  // 12 of each
    // Reads the boxes afresh from the history at each call and gives 1 for a character that has no
    // row yet.
    auto boxOf = [&](char c) {
        for (const CharacterBox& b : h->boxes()) {
            if (b.character == c) return b.box;
        }
        return 1;
    };
    for (const char* started : {"2025-03-01T08:00:00Z", "2025-03-01T20:00:00Z"}) {
        // addRun is an argument here, so the run is already stored when recordBoxes starts.
        ASSERT_TRUE(recordBoxes(*h, addRun(*h, good, texts, started), started));
    }
    EXPECT_EQ(boxOf('K'), 2) << "twice on one day is one step";
    for (const char* started : {"2025-03-02T08:00:00Z", "2025-03-03T08:00:00Z",
                                "2025-03-04T08:00:00Z", "2025-03-05T08:00:00Z"}) {
        ASSERT_TRUE(recordBoxes(*h, addRun(*h, good, texts, started), started));
    }
    // From box 2 the runs of 2, 3 and 4 March lead to 5, and the one of 5 March must leave it
    // there: 5 is the top.
    EXPECT_EQ(boxOf('K'), 5);
    EXPECT_EQ(boxOf('M'), 5);
    EXPECT_EQ(boxOf('R'), 1) << "never practised";

    auto profiles = perfect("KM");
    profiles['M'].error = 0.5;
    testing::SimulatedLearner poorM(profiles, 2);
    const std::string day = "2025-03-06T08:00:00Z";
    ASSERT_TRUE(recordBoxes(*h, addRun(*h, poorM, texts, day), day));
    // K and M share this run, so K staying put shows that each character is judged by its own
    // results.
    EXPECT_EQ(boxOf('K'), 5);
    EXPECT_EQ(boxOf('M'), 4) << "one poor run is one step down";
    // A higher box draws less often.
    const LearnerModel model = learnerModelFrom(*h);
    EXPECT_EQ(model.evidence('K').box, 5);
    // A copy that differs in its box alone, so nothing else in the evidence can explain the
    // difference in weight.
    CharacterEvidence first = model.evidence('K');
    first.box = 1;
    EXPECT_LT(weakWeight(model.evidence('K')), weakWeight(first));
}

TEST_F(TrainingTest, BoxesCountTheLearnersOwnDays) {
    // Twelve hours east of UTC, 08:00 and 20:00 UTC of one day are two local days.
    const char* const was = std::getenv("TZ");
    // The value is copied because setenv may overwrite or free the string that getenv pointed to.
    const std::string before = was == nullptr ? "" : was;
    ::setenv("TZ", "EAST-12", 1);
    ::tzset();
    // A POSIX TZ offset counts westwards, so EAST-12 is ahead of UTC and 08:00 UTC is 20:00 on the
    // same day.
    EXPECT_EQ(localDayOf("2025-03-01T08:00:00Z"), "2025-03-01");
    // 20:00 UTC is 08:00 on the next local day.
    EXPECT_EQ(localDayOf("2025-03-01T20:00:00Z"), "2025-03-02");
    // Noon UTC is exactly local midnight, which here also carries the month and the year.
    EXPECT_EQ(localDayOf("2025-12-31T12:00:00Z"), "2026-01-01");
    EXPECT_EQ(localDayOf("garbled"), "garbled") << "kept as it is, cut to a day's length";
    auto h = openOk();
    testing::SimulatedLearner good(perfect("KM"), 1);
    const std::vector<std::string> texts(6, "KMKM");
    for (const char* started : {"2025-03-01T08:00:00Z", "2025-03-01T20:00:00Z"}) {
        ASSERT_TRUE(recordBoxes(*h, addRun(*h, good, texts, started), started));
    }
    const std::vector<CharacterBox> boxes = h->boxes();
    ASSERT_FALSE(boxes.empty());
    // K and M were copied equally well, so it does not matter which of them comes first.
    EXPECT_EQ(boxes[0].box, 3) << "two local days, two steps";
    EXPECT_EQ(boxes[0].promotedDay, "2025-03-02");
    // The time zone belongs to the whole process, so it is put back for later tests. A variable
    // that was unset is removed, as an empty TZ would mean UTC and not the system's zone.
    if (was == nullptr) {
        ::unsetenv("TZ");
    } else {
        ::setenv("TZ", before.c_str(), 1);
    }
    ::tzset();
}

TEST_F(TrainingTest, ADrillReadsTheModelAtAPathWithoutMakingAHistory) {
    {
        // The inner block closes this history before learnerModelAt opens the same file by its
        // path.
        auto h = openOk();
        testing::LearnerProfile k;
        k.error = 0.5;
        auto profiles = perfect("KMR");
        profiles['K'] = k;
        testing::SimulatedLearner learner(profiles, 5);
        addRun(*h, learner, std::vector<std::string>(30, "KMRK"), "2025-03-01T10:00:00Z");
    }
    struct Row {
        const char* name;
        fs::path path;
        bool damaged;    // garbage written at the path first
        bool evidence;   // the model knows K
        bool message;    // something to tell
        bool fileAfter;  // a file at the path afterwards
    };
    const std::vector<Row> rows = {
        {"the history", path_, false, true, false, true},
        {"no file", dir_ / "none.sqlite", false, false, false, false},
        {"no path", fs::path(), false, false, false, false},
        {"damaged", dir_ / "damaged.sqlite", true, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.damaged) {
            std::ofstream(row.path) << std::string(4096, 'x');
        }
        // Starting from a text that is not empty shows that the call clears the message when there
        // is nothing to tell.
        std::string message = "stale";
        const LearnerModel m = learnerModelAt(row.path, message);
        EXPECT_EQ(m.evidence('K').occurrences > 0, row.evidence);
        EXPECT_EQ(!message.empty(), row.message) << message;
        EXPECT_EQ(!row.path.empty() && fs::exists(row.path), row.fileAfter);
    }
}

TEST_F(TrainingTest, TheCourseGateCountsOnlyPlainLetterGroupsOfTheLearningSet) {
    auto h = openOk();
    // Learning set K M; M is the newest, R would come next.
    auto profiles = perfect("KM");
    profiles['M'].error = 0.3;
    testing::SimulatedLearner weakM(profiles, 5);
    // Thirty texts of KMKM give 60 of each character, with about three in ten M wrong.
    addRun(*h, weakM, std::vector<std::string>(30, "KMKM"), "2025-04-01T08:00:00Z");
    const CourseDecision shut = courseGateFrom(*h, 2);
    EXPECT_FALSE(shut.moveOn);
    EXPECT_EQ(shut.next, 'R');
    ASSERT_FALSE(shut.checks.empty());
    EXPECT_EQ(shut.checks[0].character, 'M') << shut.checks[0].words;
    EXPECT_FALSE(shut.checks[0].met);

    testing::SimulatedLearner good(perfect("KM"), 6);
    // The weak run stays in the file, so the gate has to open on the strength of the 120 newer
    // results of each character.
    addRun(*h, good, std::vector<std::string>(60, "KMKM"), "2025-04-02T08:00:00Z");
    const CourseDecision open = courseGateFrom(*h, 2);
    EXPECT_TRUE(open.moveOn) << open.checks[0].words;
    // Drills, instant recognition and QSO files do not count: a poor run of each after the
    // good one leaves the offer where it was. A run of letter groups does.
    auto poor = perfect("KM");
    poor['K'].error = 0.9;
    poor['M'].error = 0.9;
    testing::SimulatedLearner bad(poor, 7);
    const std::vector<std::string> texts(30, "KMKM");
    addRun(*h, bad, texts, "2025-04-03T08:00:00Z", 0, "OpMode=0\nDrill=1\nLadder=0\n");
    addRun(*h, bad, texts, "2025-04-03T09:00:00Z", 0, "OpMode=0\nDrill=3\nLadder=0\n");
    addRun(*h, bad, texts, "2025-04-03T10:00:00Z", 3, "OpMode=3\nDrill=0\nLadder=0\n");
    EXPECT_TRUE(courseGateFrom(*h, 2).moveOn);
    // Learner and texts are the same as in the three runs before, so only the mode and drill
    // settings can explain why this run shuts the gate.
    addRun(*h, bad, texts, "2025-04-03T11:00:00Z", 0, "OpMode=0\nDrill=0\nLadder=1\n");
    EXPECT_FALSE(courseGateFrom(*h, 2).moveOn);
    // Characters outside the set do not count: with the set of three the newest, R, is unseen.
    const CourseDecision three = courseGateFrom(*h, 3);
    EXPECT_FALSE(three.moveOn);
}

}  // namespace
}  // namespace tavik
