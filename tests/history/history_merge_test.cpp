// SPDX-License-Identifier: GPL-3.0-or-later
// Taking another history file into this one: the runs of both, each run once, the figures of
// the characters as if all had been practised in one history.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "support/files.h"
#include "support/history_file.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// A run as the fixtures write it: when it started and what was sent and copied, text by text.
struct PracticeRun {
    // UTC text with the year first, so for these fixtures the order of the strings is also the
    // order in time.
    std::string started;
    std::vector<std::pair<std::string, std::string>> texts;  // sent, copied
    int wpm = 20;
};

// Each test builds histories as files in the fixture's folder, merges one into another and
// compares the result with what is expected, often with a third file that was written as one
// history from the start. write() makes the inputs, merge() does the work on two paths, and
// figures() turns a history into text, so that comparing two strings compares the runs,
// statistics, boxes and export at once.
class HistoryMergeTest : public testing::HistoryFileTest {
  protected:
    fs::path file(const std::string& name) const { return dir_ / name; }

    // Writes the runs into the history at `path` (made when there is none) and closes it.
    void write(const fs::path& path, const std::vector<PracticeRun>& runs) {
        // An ASSERT in here leaves only this helper, not the test, so callers that must not go on
        // after a failure ask HasFatalFailure() themselves.
        History::Opened opened = History::open(path);
        ASSERT_TRUE(opened.history) << opened.message;
        for (const PracticeRun& r : runs) {
            // Apart from start and speed each run gets the same values, so writing kMonday twice
            // gives two runs that nothing but their place in the history tells apart.
            const auto id = opened.history->beginRun({r.started, 0, r.wpm, 0, "Wpm=20\nDrill=0"});
            ASSERT_TRUE(id);
            for (std::size_t t = 0; t < r.texts.size(); ++t) {
                const auto& [sent, copied] = r.texts[t];
                // The outcomes come from checkCopy and are not written by hand, so the fixtures
                // need only the sent and copied text. The index t gives the text its place within
                // the run.
                ASSERT_TRUE(
                    opened.history->addText(*id, static_cast<int>(t),
                                            checkCopy({{sent + " ", {}}}, {copied, {}}).texts[0]));
            }
        }
    }

    // Everything the history shows, as one text to compare.
    static std::string figures(History& h) {
        std::ostringstream out;
        // The run's number is part of the text, so a merge that puts an older run in must also end
        // with the numbers one single history would have.
        for (const RunRow& r : h.runs()) {
            out << "run " << r.number << ' ' << r.startedUtc << ' ' << r.sent << '/' << r.correct
                << '/' << r.substituted << '/' << r.missed << '/' << r.extra << '\n';
        }
        // A window as small as 3 makes a wrong order in time visible. With Monday's EEE copied
        // right and Tuesday's EEE copied as III, the recent E are 0 of 3 correct, but would be 3
        // of 3 if Monday's were taken as the newest.
        for (const CharacterStat& c : h.characterStats(3)) {
            out << "char " << c.character << ' ' << c.sentTotal << ' ' << c.correctTotal << ' '
                << c.recent << ' ' << c.recentCorrect << '\n';
        }
        for (const CharacterBox& b : h.boxes()) {
            out << "box " << b.character << ' ' << b.box << ' ' << b.promotedDay << '\n';
        }
        h.exportCsv(out);
        return out.str();
    }

    // Merges the file `from` into the history at `into`; the counts, or a failure.
    HistoryMerge merge(const fs::path& into, const fs::path& from) {
        History::Incoming incoming = History::read(from);
        // A file refused on reading ends the merge here with the refusal as its result, before the
        // history at `into` is opened at all.
        if (!incoming.history) return incoming.refusal;
        History::Opened opened = History::open(into);
        EXPECT_TRUE(opened.history) << opened.message;
        // EXPECT notes the failure but goes on, and ASSERT cannot be used in a function that
        // returns a value, so the null history needs its own way out.
        if (!opened.history) return {};
        // Both histories are local to this call, so callers compare bytes and figures only after
        // the merge has let go of the files.
        return opened.history->merge(*incoming.history);
    }

    // Opens the file anew, so the comparison is of what was stored and not of anything the merging
    // object still held in memory.
    std::string figuresOf(const fs::path& path) {
        History::Opened opened = History::open(path);
        EXPECT_TRUE(opened.history) << opened.message;
        return opened.history ? figures(*opened.history) : "";
    }
};

// Runs on three successive days whose contents differ: Monday has a T copied as M, Tuesday has no
// E right, and Wednesday brings in K. Monday has two texts so that a test can cut it down to an
// unfinished run.
const PracticeRun kMonday{"2025-03-03T18:00:00Z", {{"EEE", "EEE"}, {"TT", "TM"}}};
const PracticeRun kTuesday{"2025-03-04T18:00:00Z", {{"EEE", "III"}}};
const PracticeRun kWednesday{"2025-03-05T18:00:00Z", {{"KEE", "KEE"}}};

TEST_F(HistoryMergeTest, TakesTheRunsOfBothKeepingEachRunOnce) {
    using Runs = std::vector<PracticeRun>;
    struct Case {
        std::string name;
        Runs here;
        std::vector<Runs> others;  // merged one after the other
        Runs together;             // one history holding all of them, in the order they started
        // Summed over all the merges of the case, as is the count of runs already present.
        int added;
        int present;
    };
    // Alike runs are matched one for one, not just by being alike: with one Monday here and two
    // there, one counts as present and the other is added, while two on both sides add nothing.
    const std::vector<Case> cases = {
        {"disjoint, the other file's runs older",
         {kWednesday},
         {{kMonday, kTuesday}},
         {kMonday, kTuesday, kWednesday},
         2,
         0},
        {"disjoint, the other file's runs newer",
         {kMonday},
         {{kTuesday, kWednesday}},
         {kMonday, kTuesday, kWednesday},
         2,
         0},
        {"interleaved", {kMonday, kWednesday}, {{kTuesday}}, {kMonday, kTuesday, kWednesday}, 1, 0},
        {"an older file, then one between",
         {kWednesday},
         {{kMonday}, {kTuesday}},
         {kMonday, kTuesday, kWednesday},
         2,
         0},
        {"overlapping",
         {kMonday, kTuesday},
         {{kTuesday, kWednesday}},
         {kMonday, kTuesday, kWednesday},
         1,
         1},
        {"identical", {kMonday, kTuesday}, {{kMonday, kTuesday}}, {kMonday, kTuesday}, 0, 2},
        {"into an empty history", {}, {{kTuesday}}, {kTuesday}, 1, 0},
        {"from an empty history", {kMonday}, {{}}, {kMonday}, 0, 0},
        // Two runs alike in start, mode, speed and settings (a script's, in one second).
        {"two alike runs there",
         {kTuesday},
         {{kMonday, kMonday}},
         {kMonday, kMonday, kTuesday},
         2,
         0},
        {"two alike runs in both",
         {kMonday, kMonday},
         {{kMonday, kMonday}},
         {kMonday, kMonday},
         0,
         2},
        {"one of two alike runs here", {kMonday}, {{kMonday, kMonday}}, {kMonday, kMonday}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // write() adds to a history that already exists, so files left from the case before would
        // mix their runs into this one.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        write(file("here.sqlite"), c.here);
        write(file("together.sqlite"), c.together);
        int added = 0;
        int present = 0;
        for (std::size_t i = 0; i < c.others.size(); ++i) {
            const fs::path other = file("other" + std::to_string(i) + ".sqlite");
            write(other, c.others[i]);
            if (HasFatalFailure()) return;
            const auto otherBytes = testing::readBytes(other);
            const HistoryMerge m = merge(file("here.sqlite"), other);
            ASSERT_TRUE(m.merged()) << m.message;
            added += m.runsAdded;
            present += m.runsPresent;
            // This counts only later texts of runs that were already here. The texts that come
            // with a newly added run are not in it, so it stays 0 even where runs are added.
            EXPECT_EQ(m.textsAdded, 0);
            EXPECT_EQ(testing::readBytes(other), otherBytes) << "the other file is read only";
        }
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(present, c.present);
        // The same runs, totals, recent accuracy (the newest 3 of each character, by the time
        // they were sent), boxes and characters, in the same order, as one history of all.
        EXPECT_EQ(figuresOf(file("here.sqlite")), figuresOf(file("together.sqlite")));
    }
}

TEST_F(HistoryMergeTest, ARunThatWentOnAfterTheCopyGetsItsLaterTexts) {
    PracticeRun early = kMonday;
    // Monday as it stood after its first text: EEE is there, TT is not. Start, speed and settings
    // are unchanged, so the merge has to recognise it as the same run.
    early.texts.resize(1);
    struct Case {
        std::string name;
        std::vector<PracticeRun> here;
        std::vector<PracticeRun> together;
    };
    // In the second case a newer run follows the one that grows, so a text merely appended would
    // come after Tuesday's instead of before it.
    const std::vector<Case> cases = {
        {"the last run here", {early}, {kMonday}},
        {"a run before another", {early, kTuesday}, {kMonday, kTuesday}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        write(file("here.sqlite"), c.here);
        write(file("other.sqlite"), {kMonday});
        write(file("together.sqlite"), c.together);
        if (HasFatalFailure()) return;
        const HistoryMerge m = merge(file("here.sqlite"), file("other.sqlite"));
        ASSERT_TRUE(m.merged()) << m.message;
        // The run counts as present although it grows; its one missing text, TT, shows in
        // textsAdded instead.
        EXPECT_EQ(m.runsAdded, 0);
        EXPECT_EQ(m.runsPresent, 1);
        EXPECT_EQ(m.textsAdded, 1);
        EXPECT_EQ(figuresOf(file("here.sqlite")), figuresOf(file("together.sqlite")));
        // Merging again takes nothing more.
        const HistoryMerge again = merge(file("here.sqlite"), file("other.sqlite"));
        EXPECT_EQ(again.textsAdded, 0);
        EXPECT_EQ(figuresOf(file("here.sqlite")), figuresOf(file("together.sqlite")));
    }
}

TEST_F(HistoryMergeTest, EachCharacterKeepsTheBoxOfTheHistoryThatPromotedItLast) {
    write(file("here.sqlite"), {kMonday});
    write(file("other.sqlite"), {kTuesday});
    // write() has made the tables by now, so plain SQL can set each box and day exactly, without
    // practising up to them. The connection is closed again before the merge opens the file.
    const auto boxes = [&](const fs::path& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    // E: promoted here later. T: promoted there later. M: both on one day, there demoted after.
    // K: only there. A: only here.
    boxes(file("here.sqlite"),
          "INSERT INTO character_boxes VALUES(69, 4, '2025-03-06'), (84, 2, '2025-03-01'),"
          " (77, 3, '2025-03-02'), (65, 2, '2025-03-02')");
    boxes(file("other.sqlite"),
          "INSERT INTO character_boxes VALUES(69, 2, '2025-03-04'), (84, 3, '2025-03-04'),"
          " (77, 2, '2025-03-02'), (75, 5, '2025-03-03')");
    ASSERT_TRUE(merge(file("here.sqlite"), file("other.sqlite")).merged());
    History::Opened opened = History::open(file("here.sqlite"));
    ASSERT_TRUE(opened.history);
    std::string got;
    for (const CharacterBox& b : opened.history->boxes()) {
        got += std::string(1, b.character) + std::to_string(b.box) + b.promotedDay + " ";
    }
    // E keeps box 4, as 03-06 is later than 03-04, and T takes box 3, as 03-04 is later than
    // 03-01. M has the same day on both sides, and there the lower box wins, 2 over 3. A and K
    // come from the one side that has them.
    EXPECT_EQ(got, "A22025-03-02 E42025-03-06 K52025-03-03 M22025-03-02 T32025-03-04 ");
}

TEST_F(HistoryMergeTest, AnOlderVersionsFileIsTakenAsItsRunsAndLeftAsItIs) {
    const fs::path old = file("old.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    // Fills the older tables by hand with one run of two characters: E (69) copied as E, and T
    // (84) copied as M (77). The version number marks the file as having the older layout.
    const std::string sql =
        std::string(testing::kHistoryVersionOneTables) +
        "INSERT INTO runs VALUES(1, '2024-12-31T23:00:00Z', 0, 13, 1, 'Wpm=13');"
        "INSERT INTO sent_characters(run_id, text_index, sent, outcome, copied,"
        " response_ms) VALUES(1, 0, 69, 0, 69, 300), (1, 0, 84, 1, 77, 900);"
        "PRAGMA user_version = 1;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const auto bytes = testing::readBytes(old);
    write(file("here.sqlite"), {kMonday});
    const HistoryMerge m = merge(file("here.sqlite"), old);
    ASSERT_TRUE(m.merged()) << m.message;
    EXPECT_EQ(m.runsAdded, 1);
    // Reading a file of the older layout must not convert it in place.
    EXPECT_EQ(testing::readBytes(old), bytes);
    History::Opened opened = History::open(file("here.sqlite"));
    const auto runs = opened.history->runs();
    ASSERT_EQ(runs.size(), 2u);
    // The old run was added second but started first, so it has to be listed before Monday's.
    EXPECT_EQ(runs[0].startedUtc, "2024-12-31T23:00:00Z");
    EXPECT_EQ(runs[0].sent, 2);
    EXPECT_EQ(runs[0].substituted, 1);
    const auto confusions = opened.history->confusions();
    ASSERT_FALSE(confusions.empty());
    // The old run's T copied as M and Monday's TT copied as TM are the same confusion, so it comes
    // first however the list is ordered.
    EXPECT_EQ(confusions[0].copied, 'M');
}

TEST_F(HistoryMergeTest, AFileThatCannotBeTakenChangesNothing) {
    const fs::path other = file("other.sqlite");
    const auto database = [&](const std::string& sql) {
        // Returns a function instead of doing the work, because the loop empties the folder before
        // each case and the file must be made after that. The SQL is captured by copy, since the
        // argument is gone by the time the function runs.
        return [other, sql] {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        };
    };
    using Outcome = HistoryMerge::Outcome;
    struct Case {
        std::string name;
        std::function<void()> make;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"the learner's notes", [&] { testing::writeFile(other, "Monday: K and M mixed up\n"); },
         Outcome::NotAHistory},
        {"an empty file", [&] { testing::writeFile(other, ""); }, Outcome::NotAHistory},
        {"another program's database", database("CREATE TABLE contacts(call TEXT);"),
         Outcome::NotAHistory},
        {"an empty database", database("PRAGMA user_version = 0; VACUUM;"), Outcome::NotAHistory},
        {"a newer Tavik's history",
         [&] {
             write(other, {kTuesday});
             // Starts from a good history and changes nothing but its version, so the version
             // alone must lead to the refusal. The second pair of brackets runs the returned
             // function at once.
             database("PRAGMA user_version = 99;")();
         },
         Outcome::Newer},
        {"a damaged history",
         [&] {
             write(other, {kTuesday, kWednesday});
             auto bytes = testing::readBytes(other);
             // Makes sure the file is long enough for the overwriting below to hit several pages
             // of 4096 bytes.
             ASSERT_GT(bytes.size(), 3u * 4096);
             // Leaves the first 4096 bytes alone, and with them SQLite's file header, so the file
             // still looks like a database and the damage shows only further in. That sets this
             // case apart from a file that is no history at all.
             for (std::size_t i = 4096 + 100; i < bytes.size(); ++i) bytes[i] = 0xA5;
             testing::writeBytes(other, bytes);
         },
         Outcome::Damaged},
        {"no file", [] {}, Outcome::CannotRead},
        {"a folder", [&] { fs::create_directory(other); }, Outcome::CannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        write(file("here.sqlite"), {kMonday});
        c.make();
        // An ASSERT inside make() leaves only that function, so a file that could not be prepared
        // has to stop the test here.
        if (HasFatalFailure()) return;
        const std::string before = figuresOf(file("here.sqlite"));
        // Two cases leave no regular file to read, the missing one and the folder. The empty
        // vector just fills the place and is not compared later.
        const auto otherBytes =
            fs::is_regular_file(other) ? testing::readBytes(other) : std::vector<std::uint8_t>{};
        const HistoryMerge m = merge(file("here.sqlite"), other);
        EXPECT_FALSE(m.merged());
        EXPECT_EQ(m.outcome, c.outcome) << m.message;
        // The message has to be enough by itself: it names the file and says that nothing was
        // taken from it.
        EXPECT_NE(m.message.find(other.string()), std::string::npos) << m.message;
        EXPECT_NE(m.message.find("Nothing was taken"), std::string::npos) << m.message;
        // The history is opened afresh for this, so a refusal must leave no stored trace, whether
        // it came on reading the other file or during the merge itself.
        EXPECT_EQ(figuresOf(file("here.sqlite")), before);
        if (fs::is_regular_file(other)) {
            EXPECT_EQ(testing::readBytes(other), otherBytes);
        }
    }
}

}  // namespace
}  // namespace tavik
