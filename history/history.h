// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learner's practice history: every checked run with its settings and time, every sent
// character with its outcome, what was copied for it and how long the answer took. Kept in an
// SQLite database written one text per transaction, so a crash loses at most the text that was
// playing. A history that cannot be used is reported in words and practice goes on without it.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/copy_check.h"
#include "text/drills.h"

struct sqlite3;

namespace tavik {

enum class HistoryStatus {
    Ok,
    Recreated,    // the file was damaged: it was moved aside and a new history started
    Locked,       // another program holds the file: no history this time
    CannotOpen,   // the file cannot be opened or made: no history this time
    Newer,        // a newer Tavik wrote the file: it is left untouched, no history this time
    NotAHistory,  // another program's file (the learner's notes, a foreign database): untouched
};

struct RunInfo {
    std::string startedUtc;  // "2025-01-31T18:04:05Z"; utcNow() when empty
    int mode = 0;
    int wpm = 0;
    int farnsworth = 0;
    std::string settings;  // the run's settings as "Key=Value" lines
};

// What a run practised: plain letter groups (the lessons of the course and of the learning set),
// a drill's groups, QSO lines, or grid squares and words.
enum class RunKind { Lesson, Drill, Qso, Other };

struct RunRow {
    std::int64_t id = 0;
    std::string startedUtc;
    int mode = 0;
    int wpm = 0;
    int sent = 0;
    int correct = 0;
    int substituted = 0;
    int missed = 0;
    int extra = 0;
    std::optional<int> selfScoredErrors;
    std::string settings;     // the run's settings as "Key=Value" lines
    double accuracy() const;  // self-scored runs: (sent - errors) / sent
    // By the mode and the Drill line of the settings; runs from before the drills have none.
    RunKind kind() const;
};

struct DayRow {
    std::string day;  // "2025-01-31", UTC
    int runs = 0;
    std::int64_t sent = 0;
    std::int64_t correct = 0;
    double accuracy = 0;
    double wpm = 0;  // weighted by characters sent
};

struct CharacterStat {
    char character = 0;
    int sentTotal = 0;     // ever
    int correctTotal = 0;  // ever
    int recent = 0;        // of the last N occurrences, how many there are
    int recentCorrect = 0;
    std::optional<double> medianResponse;  // seconds, of the correct ones among the last N
    double recentAccuracy() const { return recent == 0 ? 0.0 : double(recentCorrect) / recent; }
};

// One sent character as the drills replay it.
struct Occurrence {
    char sent = 0;
    Outcome outcome = Outcome::Correct;
    char copied = 0;                 // 0 when nothing was copied for it
    std::optional<double> response;  // seconds
};

struct ConfusionCount {
    char sent;
    char copied;
    int count;
};

class History {
  public:
    struct Opened {
        std::unique_ptr<History> history;  // null unless status is Ok or Recreated
        HistoryStatus status = HistoryStatus::Ok;
        std::string message;               // what to tell the learner, once; empty when Ok
        std::filesystem::path movedAside;  // where a damaged file went
    };
    // Only an empty file or a Tavik history (the database's application id, or for files of
    // older versions the schema) is used; anything else is left exactly as it is.
    static Opened open(const std::filesystem::path& path);
    static constexpr int kSchemaVersion = 3;
    static constexpr std::int32_t kApplicationId = 0x5441564B;  // "TAVK"

    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Each returns false (and lastError() says why, in words) when the write failed; nothing
    // of that call is then kept.
    std::optional<std::int64_t> beginRun(const RunInfo& run);
    bool addText(std::int64_t run, int textIndex, const TextResult& text);
    bool setSelfScored(std::int64_t run, int sent, int errors);  // a copy checked on paper
    const std::string& lastError() const { return lastError_; }

    // Weakest first (lowest accuracy over the last `lastN`), then by code alphabet.
    std::vector<CharacterStat> characterStats(int lastN = 50);
    std::vector<RunRow> runs();
    std::vector<DayRow> days();
    std::vector<ConfusionCount> confusions();  // most frequent first
    // The last `perCharacter` occurrences of every character, oldest first.
    std::vector<Occurrence> recentOccurrences(int perCharacter);
    // The newest `newest` copies of the characters in `set`, from runs of plain letter groups
    // (mode 0 without a drill), oldest first, each run's in a vector of its own.
    std::vector<std::vector<CourseCopy>> courseCopies(const std::string& set, int newest);
    // The spaced-practice box of every character that has one (the others are in the first).
    std::vector<CharacterBox> boxes();
    // Moves each character of a run's table to its next box, as of `day` ("YYYY-MM-DD", the
    // learner's local date).
    bool updateBoxes(const std::vector<CharacterSummary>& run, const std::string& day);
    // Every sent character of every run, one line each, with a header line.
    bool exportCsv(std::ostream& out);

  private:
    History(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    bool fail(const char* what);
    sqlite3* db_;
    std::filesystem::path path_;
    std::string lastError_;
};

// The present time in UTC as "YYYY-MM-DDTHH:MM:SSZ".
std::string utcNow();

}  // namespace tavik
