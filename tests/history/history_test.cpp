// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/history_file.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// Exercises the practice history through its public calls: runs are begun, texts scored by
// checkCopy are added, and runs, days, confusions and per-character figures are read back. Other
// tests go round History with raw SQLite calls or byte writes, to set up files it must upgrade,
// replace or refuse, or fork programs that create one file together or are killed while writing.
// The tests work on the fixture's path_ and dir_, so a handle is closed, by leaving its block or
// by reset, before the file is edited or inspected from outside.
class HistoryTest : public testing::HistoryFileTest {};

// Spaces part the groups and are not counted, which leaves nine sent characters: five right, three
// copied as something else and one missed. Only the first text has send times, so response times
// come from it alone: S is sent at 2 and typed at 2.6, giving 0.6 seconds, while the comma in the
// third text has none.
CopyResult sampleRun() {
    // E copied as I twice, T as M once, one S missed, an extra X.
    return checkCopy(
        {{"EST ", {1, 2, 3, 4}}, {"ETS ", {}}, {"EE, ", {}}},
        {"IST X IM EE,", {1.4, 2.6, 3.5, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0}});
}

TEST_F(HistoryTest, KeepsRunsTextsAndCharacters) {
    const CopyResult result = sampleRun();
    {
        auto h = openOk();
        const auto run = h->beginRun({"2025-03-01T10:00:00Z", 0, 18, 0, "Wpm=18\nFreq=600"});
        ASSERT_TRUE(run);
        for (std::size_t t = 0; t < result.texts.size(); ++t) {
            ASSERT_TRUE(h->addText(*run, static_cast<int>(t), result.texts[t])) << h->lastError();
        }
    }
    auto h = openOk();  // read back from the file
    const auto runs = h->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].startedUtc, "2025-03-01T10:00:00Z");
    EXPECT_EQ(runs[0].wpm, 18);
    EXPECT_EQ(runs[0].sent, result.sentCharacters);
    EXPECT_EQ(runs[0].correct, result.correct);
    EXPECT_EQ(runs[0].substituted, result.substituted);
    EXPECT_EQ(runs[0].missed, result.missed);
    EXPECT_EQ(runs[0].extra, result.extra);
    EXPECT_DOUBLE_EQ(runs[0].accuracy(), result.accuracy());

    const auto confusions = h->confusions();
    ASSERT_EQ(confusions.size(), result.confusions.size());
    // Compared position by position, so the history has to return the pairs in the same order as
    // checkCopy, not just with the same counts.
    for (std::size_t i = 0; i < confusions.size(); ++i) {
        EXPECT_EQ(confusions[i].sent, result.confusions[i].sent);
        EXPECT_EQ(confusions[i].copied, result.confusions[i].copied);
        EXPECT_EQ(confusions[i].count, result.confusions[i].count);
    }

    const auto stats = h->characterStats();
    ASSERT_EQ(stats.size(), result.characters.size());
    for (const auto& row : result.characters) {
        SCOPED_TRACE(row.character);
        const auto it = std::find_if(stats.begin(), stats.end(),
                                     [&](const auto& s) { return s.character == row.character; });
        ASSERT_NE(it, stats.end());
        EXPECT_EQ(it->sentTotal, row.sent);
        EXPECT_EQ(it->correctTotal, row.correct);
        // E is the most frequent character, with four occurrences, and even that fits in the
        // default window, so the recent figures equal the totals.
        EXPECT_EQ(it->recent, row.sent);
        EXPECT_EQ(it->recentCorrect, row.correct);
        EXPECT_EQ(it->medianResponse.has_value(), row.medianResponse.has_value());
        if (row.medianResponse) {
            // Response times are stored in milliseconds, so a value read back may differ by
            // rounding; 0.0005 seconds is half a millisecond.
            EXPECT_NEAR(*it->medianResponse, *row.medianResponse, 0.0005);
        }
    }
    for (std::size_t i = 1; i < stats.size(); ++i) {
        EXPECT_LE(stats[i - 1].recentAccuracy(), stats[i].recentAccuracy());  // weakest first
    }
}

// The window counts back from the newest occurrence. E occurs 60 times, and its last 50 are
// exactly the second text, so its recent accuracy is 1.0 although 10 of the 60 were wrong. K, with
// 0 of 2 right, sorts before it.
TEST_F(HistoryTest, AccuracyOverTheLastOccurrences) {
    auto h = openOk();
    const auto run = h->beginRun({"", 0, 20, 0, ""});
    ASSERT_TRUE(run);
    // Ten E copied wrong, then fifty right; K always wrong.
    ASSERT_TRUE(h->addText(*run, 0, checkCopy({{"EEEEEEEEEE ", {}}}, {"IIIIIIIIII", {}}).texts[0]));
    ASSERT_TRUE(h->addText(
        *run, 1, checkCopy({{std::string(50, 'E'), {}}}, {std::string(50, 'E'), {}}).texts[0]));
    ASSERT_TRUE(h->addText(*run, 2, checkCopy({{"KK ", {}}}, {"RR", {}}).texts[0]));
    const auto stats = h->characterStats(50);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].character, 'K');
    EXPECT_DOUBLE_EQ(stats[0].recentAccuracy(), 0.0);
    EXPECT_EQ(stats[1].character, 'E');
    EXPECT_EQ(stats[1].sentTotal, 60);
    EXPECT_EQ(stats[1].recent, 50);
    EXPECT_DOUBLE_EQ(stats[1].recentAccuracy(), 1.0);
    // A window of 55 also takes in the last five wrong E, so 50 of 55 are right. That still beats
    // K's 0, which keeps E at index 1.
    EXPECT_EQ(h->characterStats(55)[1].recentCorrect, 50);
}

TEST_F(HistoryTest, RunsAndDays) {
    auto h = openOk();
    struct Day {
        std::string started;
        int wpm;
        std::string sent;
        std::string copy;
    };
    const std::vector<Day> runs = {
        {"2025-03-01T08:00:00Z", 15, "ABCD ", "ABCD"},
        {"2025-03-01T20:00:00Z", 25, "ABCDEFGHIJKL ", "ABCDEFGHIJXX"},
        {"2025-03-02T08:00:00Z", 20, "AB ", "XB"},
    };
    for (const auto& r : runs) {
        const auto id = h->beginRun({r.started, 0, r.wpm, 0, ""});
        ASSERT_TRUE(id);
        ASSERT_TRUE(h->addText(*id, 0, checkCopy({{r.sent, {}}}, {r.copy, {}}).texts[0]));
    }
    const auto self = h->beginRun({"2025-03-02T09:00:00Z", 2, 20, 0, ""});
    ASSERT_TRUE(self);
    ASSERT_TRUE(h->setSelfScored(*self, 100, 10));  // copied on paper: 10 errors in 100

    const auto all = h->runs();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_DOUBLE_EQ(all[1].accuracy(), 10.0 / 12.0);
    ASSERT_TRUE(all[3].selfScoredErrors);
    EXPECT_DOUBLE_EQ(all[3].accuracy(), 0.9);
    const auto days = h->days();
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, "2025-03-01");
    EXPECT_EQ(days[0].runs, 2);
    EXPECT_EQ(days[0].sent, 16);
    EXPECT_DOUBLE_EQ(days[0].accuracy, 14.0 / 16.0);
    // The day's speed is weighted by characters sent: (15 * 4 + 25 * 12) / 16 is 22.5, where a
    // plain mean of the two runs would give 20.
    EXPECT_DOUBLE_EQ(days[0].wpm, (15.0 * 4 + 25.0 * 12) / 16);
    EXPECT_EQ(days[1].sent, 102);
    // This day mixes both kinds of run: 1 right of 2 from the scored text and 90 of 100 from the
    // self-scored run make 91 of 102.
    EXPECT_DOUBLE_EQ(days[1].accuracy, (1.0 + 90.0) / 102);
}

// Counts edited into a history by hand, or damaged, beyond what any run sends or below zero are
// read within range, so the day's sums and the accuracies stay true numbers.
TEST_F(HistoryTest, CountsOutOfRangeInTheFileAreReadWithinRange) {
    {
        auto h = openOk();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(h->beginRun({"2025-03-01T08:00:00Z", 0, 20, 0, ""}));
    }
    // Each row tries another edge: both counts far below zero; both at 2^40, beyond a 32-bit int;
    // and the largest 32-bit int sent with the lowest one as the error count, whose negation does
    // not fit in 32 bits.
    exec(
        "UPDATE runs SET sent = -2132125469, correct = -2132125469 WHERE id = 1;"
        "UPDATE runs SET sent = 1099511627776, correct = 1099511627776 WHERE id = 2;"
        "UPDATE runs SET sent = 2147483647, self_scored_errors = -2147483648 WHERE id = 3;");
    auto h = openOk();
    const auto all = h->runs();
    ASSERT_EQ(all.size(), 3u);
    for (const RunRow& r : all) {
        EXPECT_GE(r.sent, 0);
        EXPECT_GE(r.correct, 0);
        EXPECT_GE(r.accuracy(), 0.0);
        EXPECT_LE(r.accuracy(), 1.0);
    }
    EXPECT_EQ(all[0].sent, 0);
    EXPECT_EQ(all[1].sent, all[2].sent);
    const auto days = h->days();
    ASSERT_EQ(days.size(), 1u);
    // Widened to 64 bits before doubling, since two counts at the upper limit may not fit in an
    // int. Row 1 is read as 0 and adds nothing to the sum.
    EXPECT_EQ(days[0].sent, std::int64_t{all[1].sent} * 2);
    EXPECT_DOUBLE_EQ(days[0].accuracy, 1.0);
}

// Splits one CSV line, with fields in double quotes where needed.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside a quoted field stands for one quote character, and ++i steps over
        // its second half. This has to be tested before the plain quote case, which would close
        // the field instead. Four quotes in a row thus read as open, one literal quote, close.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

TEST_F(HistoryTest, ExportsEverySentCharacterAsCsv) {
    auto h = openOk();
    const auto run = h->beginRun({"2025-03-01T08:00:00Z", 2, 22, 1, ""});
    ASSERT_TRUE(run);
    // A comma, a double quote and AR, which CSV and the shown forms must carry.
    const CopyResult r =
        checkCopy({{",\"+K ", {0, 1, 2, 3, 4}}}, {",\"<AR>R", {0.5, 1.5, 2, 2, 2, 2.4, 4}});
    ASSERT_TRUE(h->addText(*run, 0, r.texts[0]));
    std::ostringstream out;
    ASSERT_TRUE(h->exportCsv(out));
    std::istringstream in(out.str());
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) rows.push_back(csvFields(line));
    // One header line and four characters; the space that ends the sent text gets no row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "run");
    // The last column is the time from sending to typing in milliseconds: the comma is sent at 0
    // and typed at 0.5, giving 500. The sent + is shown as AR and was copied as AR in angle
    // brackets, whose last character, typed at 2.4, sets the time: 2.4 - 2 gives 400. K, sent at
    // 3, is answered by R at 4, so a wrong copy keeps its time too.
    const std::vector<std::vector<std::string>> expected = {
        {std::to_string(*run), "2025-03-01T08:00:00Z", "2", "22", "1", "0", ",", "correct", ",",
         "500"},
        {std::to_string(*run), "2025-03-01T08:00:00Z", "2", "22", "1", "0", "\"", "correct", "\"",
         "500"},
        {std::to_string(*run), "2025-03-01T08:00:00Z", "2", "22", "1", "0", "AR", "correct", "AR",
         "400"},
        {std::to_string(*run), "2025-03-01T08:00:00Z", "2", "22", "1", "0", "K", "substituted", "R",
         "1000"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i + 1], expected[i]) << i;
}

TEST_F(HistoryTest, AVersionOneFileIsBroughtUpToDate) {
    // The first schema, as the first version of Tavik's history wrote it.
    exec(std::string(testing::kHistoryVersionOneTables) +
         "INSERT INTO runs VALUES(1, '2024-12-31T23:00:00Z', 0, 13, 1, 'Wpm=13');"
         "INSERT INTO sent_characters(run_id, text_index, sent, outcome, copied, response_ms)"
         " VALUES(1, 0, 69, 0, 69, 300), (1, 0, 69, 1, 73, 900), (1, 0, 84, 2, NULL, NULL),"
         " (1, 1, 69, 0, 69, 500);"
         "PRAGMA user_version = 1;");
    auto h = openOk();
    const auto runs = h->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sent, 4);
    EXPECT_EQ(runs[0].correct, 2);
    EXPECT_EQ(runs[0].substituted, 1);
    EXPECT_EQ(runs[0].missed, 1);
    const auto stats = h->characterStats();
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].character, 'T');
    EXPECT_EQ(stats[1].character, 'E');
    EXPECT_EQ(stats[1].sentTotal, 3);
    EXPECT_EQ(stats[1].correctTotal, 2);
    ASSERT_TRUE(stats[1].medianResponse);
    // Only right copies enter the median: E has 300 and 500 ms, whose middle is 400. With the 900
    // of the wrong copy it would be 500.
    EXPECT_DOUBLE_EQ(*stats[1].medianResponse, 0.4);
    ASSERT_EQ(h->confusions().size(), 1u);
    EXPECT_EQ(h->confusions()[0].copied, 'I');
    // And it takes new runs on.
    const auto run = h->beginRun({"", 0, 13, 1, ""});
    ASSERT_TRUE(run);
    ASSERT_TRUE(h->addText(*run, 0, checkCopy({{"E ", {}}}, {"E", {}}).texts[0]));
    EXPECT_EQ(h->characterStats()[1].sentTotal, 4);
    h.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), History::kSchemaVersion);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A history of 40 texts.
void writeSampleHistory(const fs::path& path) {
    // Forty texts of 15 characters make the file large enough for the ranges given to overwrite,
    // which need more than three pages of 4096 bytes. The history is closed when `opened` leaves
    // scope, so the damage that follows falls on a closed file.
    History::Opened opened = History::open(path);
    ASSERT_TRUE(opened.history);
    const auto run = opened.history->beginRun({"", 0, 20, 0, ""});
    for (int t = 0; t < 40; ++t) {
        opened.history->addText(*run, t,
                                checkCopy({{"ABCDE FGHIJ KLMNO ", {}}}, {"ABCDE", {}}).texts[0]);
    }
}

// What a program that ended without closing the history leaves beside it: its write-ahead
// log. The whole file is checked when it is next opened.
void leaveUnclosed(const fs::path& path) {
    // SQLite looks for the log under the database's name with -wal added. An empty one has nothing
    // to replay, so the database content stays as the caller left it.
    testing::writeFile(path.string() + "-wal", "");
}

// Overwrites the bytes from..to of the file, counted from its end where `fromEnd`, as a disk
// fault or a program killed while writing leaves them.
void overwrite(const fs::path& path, std::size_t from, std::size_t to, bool fromEnd = false) {
    auto bytes = testing::readBytes(path);
    ASSERT_GT(bytes.size(), std::max(from, to));
    // `to` is exclusive, and when counting from the end `from` has to be the larger. In a file of
    // 40960 bytes, 12288 and 4096 become 28672 and 36864, so two pages are overwritten and the
    // last one stays.
    if (fromEnd) {
        from = bytes.size() - from;
        to = bytes.size() - to;
    }
    for (std::size_t i = from; i < to; ++i) bytes[i] = 0xA5;
    testing::writeBytes(path, bytes);
}

TEST_F(HistoryTest, ADamagedHistoryIsMovedAsideAndANewOneStarted) {
    struct Case {
        std::string name;
        std::function<void()> damage;
    };
    // Both cases leave the first page alone, and with it the SQLite header that holds the
    // application id. The file can therefore still be recognised as a history, which is why it is
    // replaced and not refused.
    const std::vector<Case> cases = {
        {"the first pages after the header overwritten",
         [&] {
             writeSampleHistory(path_);
             overwrite(path_, 4096 + 100, 3 * 4096);
             leaveUnclosed(path_);
         }},
        {"the last pages overwritten",
         [&] {
             writeSampleHistory(path_);
             overwrite(path_, 3 * 4096, 4096, true);
             leaveUnclosed(path_);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        c.damage();
        // An ASSERT that fails inside the lambda or its helpers leaves only that function, so the
        // test has to stop here itself.
        if (HasFatalFailure()) return;
        const auto damaged = testing::readBytes(path_);
        History::Opened opened = History::open(path_);
        EXPECT_EQ(opened.status, HistoryStatus::Recreated) << opened.message;
        ASSERT_TRUE(opened.history);
        EXPECT_NE(opened.message.find(path_.string()), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(opened.movedAside.string()), std::string::npos);
        // Kept as it was, under a name with today's date.
        EXPECT_EQ(testing::readBytes(opened.movedAside), damaged);
        EXPECT_NE(opened.movedAside.filename().string().find(utcNow().substr(0, 10)),
                  std::string::npos)
            << opened.movedAside;
        // The new history works.
        const auto run = opened.history->beginRun({"", 0, 20, 0, ""});
        ASSERT_TRUE(run);
        EXPECT_TRUE(opened.history->addText(*run, 0, checkCopy({{"K ", {}}}, {"K", {}}).texts[0]));
        EXPECT_EQ(opened.history->runs().size(), 1u);
    }
    // A second damaged file in one day does not take the first one's place.
    {
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        writeSampleHistory(path_);
        overwrite(path_, 4096 + 100, 3 * 4096);
        leaveUnclosed(path_);
        const auto firstBytes = testing::readBytes(path_);
        // The temporary Opened ends with this statement and closes the new history, so the next
        // line can remove it. Without that removal, writeSampleHistory would add to this history
        // instead of making a second one from nothing.
        const auto first = History::open(path_).movedAside;
        fs::remove(path_);
        writeSampleHistory(path_);
        overwrite(path_, 4096 + 200, 3 * 4096);
        leaveUnclosed(path_);
        const auto secondBytes = testing::readBytes(path_);
        const auto second = History::open(path_).movedAside;
        EXPECT_NE(first, second);
        EXPECT_EQ(testing::readBytes(first), firstBytes);
        EXPECT_EQ(testing::readBytes(second), secondBytes);
    }
}

// What is not a Tavik history is never written, renamed or given files beside it: only the
// learner's own name for it in the message.
TEST_F(HistoryTest, AFileThatIsNotAHistoryIsRefusedAndLeftAsItIs) {
    // The returned maker runs later, in the loop, so it copies the sql pointer instead of
    // referring to a parameter that is gone by then.
    const auto foreignDatabase = [&](const char* sql) {
        return [this, sql] {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        };
    };
    struct Case {
        std::string name;
        std::function<void()> make;
        HistoryStatus status;
    };
    // The databases come closer to a history case by case: a foreign table, then a version number
    // with a table of the right name but other columns, then a foreign application id. The pipes
    // and the device must not be read at all: opening a pipe without a writer can wait forever,
    // and /dev/zero has no end.
    const std::vector<Case> cases = {
        {"the learner's notes",
         [&] { testing::writeFile(path_, "Monday: 18 WPM, K and M still mixed up\n"); },
         HistoryStatus::NotAHistory},
        {"garbage", [&] { testing::writeFile(path_, std::string(5000, '\x5a')); },
         HistoryStatus::NotAHistory},
        {"a few bytes", [&] { testing::writeFile(path_, "SQL"); }, HistoryStatus::NotAHistory},
        {"another program's database",
         foreignDatabase("CREATE TABLE contacts(call TEXT, band TEXT);"
                         " INSERT INTO contacts VALUES('DL1ABC', '40m');"),
         HistoryStatus::NotAHistory},
        {"another program's database with a table named runs",
         foreignDatabase("PRAGMA user_version = 2; CREATE TABLE runs(km REAL);"),
         HistoryStatus::NotAHistory},
        {"another application's id", foreignDatabase("PRAGMA application_id = 1234;"),
         HistoryStatus::NotAHistory},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); },
         HistoryStatus::CannotOpen},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", path_); },
         HistoryStatus::CannotOpen},
        {"a link to a named pipe",
         [&] {
             ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
             fs::create_symlink(dir_ / "pipe", path_);
         },
         HistoryStatus::CannotOpen},
    };
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // SQLite names its rollback journal after the database with -journal added. Noting beforehand
    // whether this one exists lets the last check see only a change made during the test.
    const bool deviceJournal = fs::exists("/dev/zero-journal");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link itself and not what it points to, so the link to the device
        // can be cleared this way.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        c.make();
        if (HasFatalFailure()) return;
        const auto names = listing();
        const bool regular = fs::is_regular_file(path_);
        const auto bytes = regular ? testing::readBytes(path_) : std::vector<unsigned char>{};
        History::Opened opened = History::open(path_);
        EXPECT_EQ(opened.status, c.status) << opened.message;
        EXPECT_FALSE(opened.history);
        EXPECT_NE(opened.message.find(path_.string()), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find("left as it is"), std::string::npos) << opened.message;
        EXPECT_EQ(listing(), names);
        if (regular) {
            EXPECT_EQ(testing::readBytes(path_), bytes);
        }
    }
    EXPECT_EQ(fs::exists("/dev/zero-journal"), deviceJournal);
}

// A history of an earlier version has no application id: its tables tell it, and it is given one.
TEST_F(HistoryTest, AHistoryWithoutItsIdIsKnownByItsTablesAndStamped) {
    // SQLite reports an application id of 0 until one is set, so the value read at the end has to
    // come from opening the history here.
    exec(std::string(testing::kHistoryVersionOneTables) + "PRAGMA user_version = 1;");
    {
        auto h = openOk();
        EXPECT_TRUE(h->beginRun({"", 0, 20, 0, ""}));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), History::kApplicationId);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Programs started at the same moment on a history that does not exist yet each keep their
// run: the one that comes second finds the tables the first has just made.
TEST_F(HistoryTest, ProgramsCreatingTheHistoryAtOnceEachKeepTheirRun) {
    constexpr int kPrograms = 6;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int k = 0; k < kPrograms; ++k) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                char byte;
                // read returns 0 once every write end is closed, so each child closes its own copy
                // first and then waits for the parent to close the last one. No byte is ever sent,
                // and any other result means the start signal failed.
                if (::read(go[0], &byte, 1) != 0) ::_exit(9);  // all start when the pipe closes
                // The child leaves through _exit, which skips destructors and the test framework's
                // cleanup. The history is thus never closed, and the run has to be in the file
                // once addText returns. The exit code tells which step failed.
                History::Opened opened = History::open(path_);
                if (!opened.history) {
                    std::fprintf(stderr, "%s\n", opened.message.c_str());
                    ::_exit(2);
                }
                const auto run = opened.history->beginRun({"", 0, 20, 0, ""});
                if (!run) ::_exit(3);
                const TextResult text = checkCopy({{"K ", {}}}, {"K", {}}).texts[0];
                ::_exit(opened.history->addText(*run, 0, text) ? 0 : 4);
            }
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            // A failure prints the raw wait status, which on Linux holds the exit code in its
            // second byte: code 3 shows as 768.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(openOk()->runs().size(), static_cast<std::size_t>(kPrograms));
    }
}

TEST_F(HistoryTest, FilesThatCannotBeUsedAreToldAndLeftAlone) {
    {
        auto h = openOk();
        ASSERT_TRUE(h->beginRun({"", 0, 20, 0, ""}));
    }
    // Another program holds the file with an exclusive lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE still lets other connections read; locking_mode=EXCLUSIVE is
    // what shuts them out too. The inserted row is never committed, so it does not count after the
    // ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           " INSERT INTO runs(started_utc, mode, wpm, farnsworth, settings)"
                           " VALUES('x', 0, 0, 0, '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    History::Opened locked = History::open(path_);
    EXPECT_EQ(locked.status, HistoryStatus::Locked);
    EXPECT_FALSE(locked.history);
    EXPECT_NE(locked.message.find("in use"), std::string::npos) << locked.message;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(openOk()->runs().size(), 1u);  // nothing was moved aside or lost

    // Written by a newer Tavik: not touched.
    exec("PRAGMA user_version = 99");
    const auto before = testing::readBytes(path_);
    History::Opened newer = History::open(path_);
    EXPECT_EQ(newer.status, HistoryStatus::Newer);
    EXPECT_FALSE(newer.history);
    EXPECT_FALSE(newer.message.empty());
    EXPECT_EQ(testing::readBytes(path_), before);

    // A place where no file can be made.
    for (const fs::path& bad : {dir_ / "no-such-folder" / "h.sqlite", dir_}) {
        History::Opened cannot = History::open(bad);
        EXPECT_EQ(cannot.status, HistoryStatus::CannotOpen) << bad;
        EXPECT_FALSE(cannot.history);
        EXPECT_NE(cannot.message.find(bad.string()), std::string::npos);
    }
}

TEST_F(HistoryTest, AKilledProgramLosesAtMostTheTextItWasWriting) {
    const TextResult text =
        checkCopy({{"ABCDE FGHIJ KLMNO PQRST ", {}}}, {"ABCDE FGHIX KLMNO", {}}).texts[0];
    for (int kills : {0, 1, 2}) {
        SCOPED_TRACE(kills);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            History::Opened opened = History::open(path_);
            if (!opened.history) ::_exit(2);
            const auto run = opened.history->beginRun({"", 0, 20, 0, ""});
            for (int t = 0; run; ++t) {
                if (!opened.history->addText(*run, t, text)) ::_exit(3);
                // Sent after addText has returned, so the parent counts a text only once it is
                // reported as stored.
                const char ack = 1;
                if (::write(acks[1], &ack, 1) != 1) ::_exit(4);
            }
            ::_exit(5);
        }
        ::close(acks[1]);
        // Let it commit a few dozen texts (more each time), then kill it wherever it is.
        int acked = 0;
        char buf[64];
        // The targets are 20, 35 and 50 texts. Because the parent has closed its own write end, a
        // child that dies early makes read return 0 and fails the check instead of blocking the
        // test.
        while (acked < 20 + 15 * kills) {
            const ssize_t n = ::read(acks[0], buf, 1);
            ASSERT_EQ(n, 1);
            ++acked;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Acknowledgements written between the last read and the kill are still in the pipe.
        // Without counting them, the upper limit of acked + 1 would be too low. The loop ends when
        // read returns 0, as the dead child held the last write end.
        for (ssize_t n; (n = ::read(acks[0], buf, sizeof buf)) > 0;) acked += static_cast<int>(n);
        ::close(acks[0]);

        auto h = openOk();
        ASSERT_TRUE(h);
        const auto runs = h->runs();
        ASSERT_EQ(runs.size(), 1u);
        const int perText = static_cast<int>(text.characters.size());
        // A text must be stored whole or not at all. With 20 characters to a text, 25 stored texts
        // give 500; a total of 507 would mean one was cut off after seven.
        ASSERT_EQ(runs[0].sent % perText, 0) << "a text was kept in part";
        const int kept = runs[0].sent / perText;
        EXPECT_GE(kept, acked);      // every text reported written is there
        EXPECT_LE(kept, acked + 1);  // and at most the one being acknowledged beside them
        EXPECT_EQ(runs[0].correct, kept * text.correct);
        std::ostringstream csv;
        ASSERT_TRUE(h->exportCsv(csv));
        const std::string all = csv.str();
        // One header line plus one line per character: 25 texts of 20 come to 501, so the stored
        // characters have to agree with the run's totals.
        EXPECT_EQ(static_cast<int>(std::count(all.begin(), all.end(), '\n')), 1 + kept * perText);
    }
}

}  // namespace
}  // namespace tavik
