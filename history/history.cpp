// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// How long a write waits for another program's write to end: two programs may start at once.
constexpr int kBusyMs = 2000;

constexpr const char* kNotAHistory =
    " is not a Tavik practice history. It is left as it is, and this practice is not added to "
    "it.";

// Each step takes the schema from the version before it to its own; step k makes version k + 1.
// A file of any earlier version is brought up to date step by step in one transaction.
const char* const kMigrations[] = {
    // 1: runs and their sent characters.
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, started_utc TEXT NOT NULL,"
    " mode INTEGER NOT NULL, wpm INTEGER NOT NULL, farnsworth INTEGER NOT NULL,"
    " settings TEXT NOT NULL);"
    "CREATE TABLE sent_characters(id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL,"
    " text_index INTEGER NOT NULL, sent INTEGER NOT NULL, outcome INTEGER NOT NULL,"
    " copied INTEGER, response_ms INTEGER);"
    "CREATE INDEX sent_characters_by_character ON sent_characters(sent);",
    // 2: the texts, totals per run and per character, self-scored runs, and an index of the
    // substitutions for the confusion matrix.
    "CREATE TABLE texts(run_id INTEGER NOT NULL, text_index INTEGER NOT NULL,"
    " sent TEXT NOT NULL, copied TEXT NOT NULL, marks TEXT NOT NULL, extra INTEGER NOT NULL,"
    " PRIMARY KEY(run_id, text_index)) WITHOUT ROWID;"
    "ALTER TABLE runs ADD COLUMN sent INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN correct INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN substituted INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN missed INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN extra INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN self_scored_errors INTEGER;"
    "UPDATE runs SET"
    " sent = (SELECT count(*) FROM sent_characters c WHERE c.run_id = runs.id),"
    " correct = (SELECT count(*) FROM sent_characters c WHERE c.run_id = runs.id"
    " AND outcome = 0),"
    " substituted = (SELECT count(*) FROM sent_characters c WHERE c.run_id = runs.id"
    " AND outcome = 1),"
    " missed = (SELECT count(*) FROM sent_characters c WHERE c.run_id = runs.id"
    " AND outcome = 2);"
    "CREATE TABLE character_totals(sent INTEGER PRIMARY KEY, sent_count INTEGER NOT NULL,"
    " correct_count INTEGER NOT NULL);"
    "INSERT INTO character_totals SELECT sent, count(*), sum(outcome = 0)"
    " FROM sent_characters GROUP BY sent;"
    "CREATE INDEX substitutions ON sent_characters(sent, copied) WHERE outcome = 1;",
    // 3: the spaced-practice box of each character; a character without a row is in the first.
    "CREATE TABLE character_boxes(sent INTEGER PRIMARY KEY, box INTEGER NOT NULL,"
    " promoted_day TEXT NOT NULL DEFAULT '');",
};
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == History::kSchemaVersion);

// Every query of a table keyed by the sent character reads at most one row per byte value, and
// the runs at most a million (a lifetime of practice): a damaged file whose pages point in a
// circle then gives a bounded answer, not an endless one.

// A prepared statement that finalises itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(s_, i);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    void reset() { sqlite3_reset(s_); }
    bool run() {
        const int rc = step();
        sqlite3_reset(s_);
        return rc == SQLITE_DONE;
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        const auto* p = sqlite3_column_text(s_, col);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    int error() const { return rc_; }

  private:
    sqlite3_stmt* s_ = nullptr;
    int rc_;
};

bool isDamage(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
bool isLock(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// The first result of a one-value query, or the error code.
int scalar(sqlite3* db, const char* sql, std::string& value) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* p = sqlite3_column_text(s, 0);
            value = p ? reinterpret_cast<const char*>(p) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    return rc;
}

std::string fileStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &tm);
    return buf;
}

// Moves a damaged history, with its journal files, to a free name that holds the date.
fs::path moveAside(const fs::path& path, std::error_code& ec) {
    const std::string stem = path.stem().string() + "-damaged-" + fileStamp();
    fs::path target;
    for (int n = 1;; ++n) {
        std::string name = stem;
        if (n > 1) name.append("-").append(std::to_string(n));
        name.append(path.extension().string());
        target = path.parent_path() / name;
        if (!fs::exists(target)) break;
    }
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = path.string() + suffix;
        std::error_code ignored;
        if (fs::exists(side)) fs::rename(side, target.string() + suffix, ignored);
    }
    return target;
}

enum class Prepared { Ok, Damaged, Locked, Newer, Foreign, Failed };

Prepared fromCode(int rc) {
    if (isDamage(rc)) return Prepared::Damaged;
    return isLock(rc) ? Prepared::Locked : Prepared::Failed;
}

// What the file holds, as far as telling whether it may be written goes.
struct Identity {
    std::int64_t applicationId = 0;
    int version = 0;             // user_version
    int objects = 0;             // tables, indexes, views, triggers
    bool historyTables = false;  // runs and sent_characters, as every version has them
    bool ours() const {
        return applicationId == History::kApplicationId ||
               (applicationId == 0 && historyTables && version >= 1);
    }
    bool empty() const { return applicationId == 0 && objects == 0 && version == 0; }
};

int integerOf(sqlite3* db, const char* sql, std::int64_t& value) {
    std::string text;
    const int rc = scalar(db, sql, text);
    if (rc != SQLITE_OK) return rc;
    value = 0;
    if (text.empty()) return SQLITE_OK;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error != std::errc() || end != text.data() + text.size() ? SQLITE_MISMATCH : SQLITE_OK;
}

int identify(sqlite3* db, Identity& id) {
    std::int64_t version = 0;
    std::int64_t objects = 0;
    std::int64_t tables = 0;
    int rc = integerOf(db, "PRAGMA application_id", id.applicationId);
    if (rc == SQLITE_OK) rc = integerOf(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = integerOf(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc == SQLITE_OK) {
        rc = integerOf(db,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND"
                       " name IN ('runs', 'sent_characters')",
                       tables);
    }
    id.version = static_cast<int>(std::clamp<std::int64_t>(version, -1, 1 << 30));
    id.objects = static_cast<int>(std::min<std::int64_t>(objects, 1 << 30));
    id.historyTables = tables == 2;
    return rc;
}

// The file's state before SQLite touches it.
struct FileLook {
    bool exists = false;
    bool regular = false;
    bool sqlite = false;             // empty, SQLite's header, or unreadable (SQLite decides)
    std::int64_t applicationId = 0;  // from the header
    bool uncleanEnd = false;         // a write-ahead log is left: a program did not close it
};

FileLook look(const fs::path& path) {
    FileLook file;
    const platform::PathInfo info = platform::infoAt(path.string());
    if (info.kind == platform::FileKind::None) return file;  // a link to a missing name included
    file.exists = true;
    file.regular = info.kind == platform::FileKind::Regular;
    if (!file.regular) return file;
    std::error_code ec;
    file.uncleanEnd = fs::exists(path.string() + "-wal", ec);
    if (info.size == 0) {
        file.sqlite = true;
        return file;
    }
    // The header names the format and, at byte 68, the application (big-endian).
    const platform::OpenedFile opened = platform::openRegularFile(path.string());
    if (opened.kind != platform::OpenKind::Opened) {
        // Unreadable: SQLite cannot open it either, and says so without touching it.
        file.sqlite = true;
        return file;
    }
    unsigned char header[100];
    std::size_t got = 0;
    while (got < sizeof header) {
        int errnum = 0;
        const long long n =
            platform::readFileAt(opened.handle, got, header + got, sizeof header - got, errnum);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    platform::closeFile(opened.handle);
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    const bool magic = got == sizeof header && std::memcmp(header, kMagic, sizeof kMagic) == 0;
    // SQLite sets the size of a file it makes before it writes the pages: zeros where the
    // header comes are a history another program is making this moment. SQLite waits for it
    // under its lock, and refuses (without writing) a file of zeros that stays so.
    file.sqlite =
        magic || std::all_of(header, header + got, [](unsigned char c) { return c == 0; });
    if (magic) {
        std::uint32_t id = 0;
        for (int k = 68; k < 72; ++k) id = id << 8 | header[k];
        file.applicationId = static_cast<std::int32_t>(id);
    }
    return file;
}

// Brings an empty file or an older schema up to date in one write transaction, deciding
// again inside it: another program may have made the history meanwhile.
Prepared migrate(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromCode(rc);
    Identity id;
    rc = identify(db, id);
    Prepared outcome = Prepared::Ok;
    if (rc != SQLITE_OK) {
        outcome = fromCode(rc);
    } else if (!id.ours() && !id.empty()) {
        outcome = Prepared::Foreign;
    } else if (id.version > History::kSchemaVersion) {
        outcome = Prepared::Newer;
    }
    for (int v = std::max(id.version, 0); outcome == Prepared::Ok && v < History::kSchemaVersion;
         ++v) {
        rc = sqlite3_exec(db, kMigrations[v], nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) outcome = fromCode(rc);
    }
    if (outcome == Prepared::Ok) {
        const std::string set =
            "PRAGMA user_version=" + std::to_string(History::kSchemaVersion) +
            "; PRAGMA application_id=" + std::to_string(History::kApplicationId) + "; COMMIT";
        rc = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) outcome = fromCode(rc);
    }
    if (outcome != Prepared::Ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return outcome;
}

// Tells whether the open database is a Tavik history this version can use (or, with
// `emptyIsOk`, empty), checked whole when `check`; Ok when it is. `id` says what it holds.
Prepared classify(sqlite3* db, bool check, bool emptyIsOk, Identity& id) {
    // One read transaction, so that every answer comes from the same moment of the file, not
    // some from before and some from after another program made its tables.
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = identify(db, id);
    sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromCode(rc);
    if (!id.ours() && !(emptyIsOk && id.empty())) return Prepared::Foreign;
    if (id.version > History::kSchemaVersion) return Prepared::Newer;
    if (check && id.ours()) {
        std::string result;
        rc = scalar(db, "PRAGMA quick_check", result);
        if (isDamage(rc) || (rc == SQLITE_OK && result != "ok")) return Prepared::Damaged;
        if (rc != SQLITE_OK) return fromCode(rc);
    }
    return Prepared::Ok;
}

bool needsMigration(const Identity& id) {
    return id.applicationId != History::kApplicationId || id.version != History::kSchemaVersion;
}

// Tells whether the open file may be used, and brings its schema up to date. Nothing is
// written to a file that is neither empty nor a Tavik history. The whole file is checked only
// after a program ended without closing it (`check`), so opening costs the same at any size.
Prepared prepare(sqlite3* db, bool check) {
    sqlite3_busy_timeout(db, kBusyMs);
    Identity id;
    const Prepared state = classify(db, check, true, id);
    if (state != Prepared::Ok) return state;
    if (needsMigration(id)) {
        const Prepared migrated = migrate(db);
        if (migrated != Prepared::Ok) return migrated;
    }
    std::string mode;
    const int rc = scalar(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fromCode(rc);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return Prepared::Ok;
}

std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

const char* outcomeName(std::int64_t outcome) {
    switch (outcome) {
        case 0:
            return "correct";
        case 1:
            return "substituted";
        default:
            return "missed";
    }
}

// Runs each statement of `sql`; false at the first that fails.
bool execAll(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the one statement `sql` with ?1 bound to `a` (and ?2 to `b`); false when it fails.
bool execWith(sqlite3* db, const char* sql, std::int64_t a, std::int64_t b = 0) {
    Statement s(db, sql);
    return s.ok() && s.bind(1, a).bind(2, b).run();
}

std::optional<std::int64_t> integerQuery(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    if (!s.ok() || s.step() != SQLITE_ROW) return std::nullopt;
    return s.integer(0);
}

// Numbers the runs anew in the order they started, from the smallest id on, moving only the
// runs out of place, and their texts and characters with them. The moved ones pass through ids
// above every id held and to be held, as no two rows may hold one at a time. false when a
// statement fails.
bool renumberRuns(sqlite3* db) {
    const auto low = integerQuery(db, "SELECT min(id) FROM main.runs");
    const auto high = integerQuery(db, "SELECT max(id) FROM main.runs");
    const auto rows = integerQuery(db, "SELECT count(*) FROM main.runs");
    if (!low || !high || !rows) return false;
    const std::int64_t shift = *high - *low + *rows + 1;  // past every id, old or new
    return execAll(db, "DELETE FROM temp.merge_order") &&
           execWith(db,
                    "INSERT INTO temp.merge_order SELECT id,"
                    " ?1 - 1 + row_number() OVER (ORDER BY started_utc, id) FROM main.runs",
                    *low) &&
           execAll(db,
                   "DELETE FROM temp.merge_order WHERE old = new;"
                   "UPDATE main.sent_characters AS c SET run_id ="
                   " (SELECT new FROM temp.merge_order WHERE old = c.run_id)"
                   " WHERE c.run_id IN (SELECT old FROM temp.merge_order)") &&
           execWith(db,
                    "UPDATE main.runs SET id = id + ?1"
                    " WHERE id IN (SELECT old FROM temp.merge_order)",
                    shift) &&
           execWith(db,
                    "UPDATE main.runs AS r SET id ="
                    " (SELECT new FROM temp.merge_order WHERE old = r.id - ?1) WHERE r.id > ?2",
                    shift, *high) &&
           execWith(db,
                    "UPDATE main.texts AS x SET run_id = ?1 +"
                    " (SELECT new FROM temp.merge_order WHERE old = x.run_id)"
                    " WHERE x.run_id IN (SELECT old FROM temp.merge_order)",
                    shift) &&
           execWith(db, "UPDATE main.texts SET run_id = run_id - ?1 WHERE run_id > ?2", shift,
                    *high);
}

// Numbers the sent characters anew in the order of their runs and texts, from the smallest id
// on: the table is written again in that order, which costs less than moving most of its rows
// one by one.
bool renumberCharacters(sqlite3* db) {
    const std::optional<std::int64_t> low =
        integerQuery(db, "SELECT coalesce(min(id), 1) FROM main.sent_characters");
    return low &&
           execAll(db,
                   "CREATE TEMP TABLE merge_characters AS SELECT run_id, text_index, sent, outcome,"
                   " copied, response_ms FROM main.sent_characters"
                   " ORDER BY run_id, text_index, id;"
                   "DELETE FROM main.sent_characters;") &&
           execWith(db,
                    "INSERT INTO main.sent_characters(id, run_id, text_index, sent, outcome,"
                    " copied, response_ms) SELECT ?1 - 1 + rowid, run_id, text_index, sent,"
                    " outcome, copied, response_ms FROM temp.merge_characters ORDER BY rowid",
                    *low) &&
           execAll(db, "DROP TABLE temp.merge_characters");
}

// The runs of the attached database "incoming" that "main" lacks, with their texts and
// characters, in the transaction the caller opened (see History::merge).
bool mergeIncoming(sqlite3* db, HistoryMerge& counts) {
    if (!execAll(db,
                 "CREATE TEMP TABLE merge_runs(incoming INTEGER PRIMARY KEY, local INTEGER,"
                 " fresh INTEGER NOT NULL);"
                 "CREATE TEMP TABLE merge_present(run_id INTEGER NOT NULL,"
                 " text_index INTEGER NOT NULL, PRIMARY KEY(run_id, text_index)) WITHOUT ROWID;"
                 "CREATE TEMP TABLE merge_texts(incoming INTEGER NOT NULL,"
                 " local INTEGER NOT NULL, text_index INTEGER NOT NULL, fresh INTEGER NOT NULL,"
                 " PRIMARY KEY(incoming, text_index)) WITHOUT ROWID;"
                 "CREATE TEMP TABLE merge_order(old INTEGER PRIMARY KEY, new INTEGER NOT NULL);"
                 // The other file's characters of the texts taken in, with the run they go to.
                 "CREATE TEMP VIEW merge_added AS SELECT c.*, t.local, t.fresh"
                 " FROM incoming.sent_characters c JOIN temp.merge_texts t"
                 " ON t.incoming = c.run_id AND t.text_index = c.text_index;")) {
        return false;
    }
    // A run is known by when it started, its mode, speeds and settings; of runs alike in all of
    // that (two started in one second), the k-th of the other file is the k-th of this one.
    if (!execAll(db,
                 "INSERT INTO temp.merge_runs SELECT i.id, l.id, l.id IS NULL FROM"
                 " (SELECT *, row_number() OVER (PARTITION BY started_utc, mode, wpm, farnsworth,"
                 " settings ORDER BY id) AS k FROM incoming.runs LIMIT 1000000) i LEFT JOIN"
                 " (SELECT *, row_number() OVER (PARTITION BY started_utc, mode, wpm, farnsworth,"
                 " settings ORDER BY id) AS k FROM main.runs LIMIT 1000000) l"
                 " USING (started_utc, mode, wpm, farnsworth, settings, k)")) {
        return false;
    }
    const auto added = integerQuery(db, "SELECT count(*) FROM temp.merge_runs WHERE fresh");
    const auto present = integerQuery(db, "SELECT count(*) FROM temp.merge_runs WHERE NOT fresh");
    // The usual imports need no numbering anew: runs that all started before this history's
    // first take the ids below its first, the others the ids after its last.
    const auto beforeAll = integerQuery(
        db,
        "SELECT coalesce((SELECT max(i.started_utc) FROM incoming.runs i JOIN temp.merge_runs m"
        " ON m.incoming = i.id WHERE m.fresh) <= (SELECT min(started_utc) FROM main.runs), 0)");
    if (!added || !present || !beforeAll) return false;
    counts.runsAdded = static_cast<int>(*added);
    counts.runsPresent = static_cast<int>(*present);
    const bool before = *beforeAll != 0;
    if (!execWith(db,
                  "UPDATE temp.merge_runs AS m SET local = o.id FROM (SELECT f.incoming,"
                  " CASE WHEN ?1 THEN (SELECT min(id) FROM main.runs) - ?2 - 1"
                  " ELSE (SELECT coalesce(max(id), 0) FROM main.runs) END"
                  " + row_number() OVER (ORDER BY i.started_utc, i.id) AS id"
                  " FROM temp.merge_runs f JOIN incoming.runs i ON i.id = f.incoming"
                  " WHERE f.fresh) AS o WHERE m.incoming = o.incoming",
                  before ? 1 : 0, *added) ||
        !execAll(
            db,
            "INSERT INTO main.runs(id, started_utc, mode, wpm, farnsworth, settings, sent,"
            " correct, substituted, missed, extra, self_scored_errors) SELECT m.local,"
            " i.started_utc, i.mode, i.wpm, i.farnsworth, i.settings, i.sent, i.correct,"
            " i.substituted, i.missed, i.extra, i.self_scored_errors FROM incoming.runs i"
            " JOIN temp.merge_runs m ON m.incoming = i.id WHERE m.fresh ORDER BY m.local;"
            // A copy checked on paper in the other file only.
            "UPDATE main.runs AS r SET sent = i.sent, self_scored_errors = i.self_scored_errors"
            " FROM temp.merge_runs m JOIN incoming.runs i ON i.id = m.incoming"
            " WHERE NOT m.fresh AND m.local = r.id AND r.self_scored_errors IS NULL"
            " AND i.self_scored_errors IS NOT NULL;")) {
        return false;
    }
    // The texts the other file holds of each run that this one lacks: each of them whole.
    if (!execAll(
            db,
            "INSERT OR IGNORE INTO temp.merge_present SELECT run_id, text_index"
            " FROM main.sent_characters WHERE run_id IN"
            " (SELECT local FROM temp.merge_runs WHERE fresh = 0);"
            "INSERT OR IGNORE INTO temp.merge_present SELECT run_id, text_index FROM main.texts"
            " WHERE run_id IN (SELECT local FROM temp.merge_runs WHERE fresh = 0);"
            "INSERT OR IGNORE INTO temp.merge_texts SELECT m.incoming, m.local, x.text_index,"
            " m.fresh FROM (SELECT run_id, text_index FROM incoming.sent_characters UNION"
            " SELECT run_id, text_index FROM incoming.texts) x"
            " JOIN temp.merge_runs m ON m.incoming = x.run_id WHERE NOT EXISTS"
            " (SELECT 1 FROM temp.merge_present p WHERE p.run_id = m.local"
            " AND p.text_index = x.text_index);")) {
        return false;
    }
    // The characters of the runs added in the order they were sent, below this history's first
    // where their runs are; those of texts added to runs both had after the last.
    std::int64_t firstCharacter = 0;
    if (before) {
        const auto lowest =
            integerQuery(db, "SELECT coalesce(min(id), 1) FROM main.sent_characters");
        const auto adding = integerQuery(db, "SELECT count(*) FROM temp.merge_added WHERE fresh");
        if (!lowest || !adding) return false;
        firstCharacter = *lowest - *adding;
    }
    if (!execWith(db,
                  "INSERT INTO main.sent_characters(id, run_id, text_index, sent, outcome, copied,"
                  " response_ms) SELECT CASE WHEN ?2 THEN ?1 - 1 + row_number() OVER"
                  " (ORDER BY local, text_index, id) END, local, text_index, sent, outcome,"
                  " copied, response_ms FROM temp.merge_added WHERE fresh"
                  " ORDER BY local, text_index, id",
                  firstCharacter, before ? 1 : 0) ||
        !execAll(
            db,
            "INSERT INTO main.sent_characters(run_id, text_index, sent, outcome, copied,"
            " response_ms) SELECT local, text_index, sent, outcome, copied, response_ms"
            " FROM temp.merge_added WHERE NOT fresh ORDER BY local, text_index, id;"
            "INSERT INTO main.texts SELECT t.local, x.text_index, x.sent, x.copied, x.marks, "
            "x.extra"
            " FROM incoming.texts x JOIN temp.merge_texts t ON t.incoming = x.run_id"
            " AND t.text_index = x.text_index;"
            // A run both had: its totals take the texts added to it; a new run came with its own.
            "UPDATE main.runs AS r SET sent = r.sent + a.n, correct = r.correct + a.c,"
            " substituted = r.substituted + a.s, missed = r.missed + a.m FROM"
            " (SELECT local AS run, count(*) AS n, sum(outcome = 0) AS c, sum(outcome = 1) AS s,"
            " sum(outcome = 2) AS m FROM temp.merge_added WHERE NOT fresh GROUP BY local) AS a"
            " WHERE r.id = a.run;"
            "UPDATE main.runs AS r SET extra = r.extra + a.e FROM"
            " (SELECT t.local AS run, sum(x.extra) AS e FROM incoming.texts x"
            " JOIN temp.merge_texts t ON t.incoming = x.run_id AND t.text_index = x.text_index"
            " WHERE t.fresh = 0 GROUP BY t.local) AS a WHERE r.id = a.run;"
            "INSERT INTO main.character_totals(sent, sent_count, correct_count)"
            " SELECT sent, count(*), sum(outcome = 0) FROM temp.merge_added"
            " WHERE true GROUP BY sent ON CONFLICT(sent) DO UPDATE SET"
            " sent_count = sent_count + excluded.sent_count,"
            " correct_count = correct_count + excluded.correct_count;"
            // The box of the history that promoted the character last; on the same day the lower.
            "INSERT INTO main.character_boxes(sent, box, promoted_day)"
            " SELECT i.sent, i.box, i.promoted_day FROM incoming.character_boxes i"
            " LEFT JOIN main.character_boxes l ON l.sent = i.sent WHERE l.sent IS NULL"
            " OR i.promoted_day > l.promoted_day OR (i.promoted_day = l.promoted_day AND i.box < "
            "l.box)"
            " ON CONFLICT(sent) DO UPDATE SET box = excluded.box,"
            " promoted_day = excluded.promoted_day;")) {
        return false;
    }
    {
        const auto added =
            integerQuery(db, "SELECT count(*) FROM temp.merge_texts WHERE fresh = 0");
        if (!added) return false;
        counts.textsAdded = static_cast<int>(*added);
    }
    // Otherwise the runs in the order they started, and their characters in the order they
    // were sent: the newest are the last, whichever file they came from. Runs added all before
    // or all after this history's are in place already, and so are their characters.
    const auto outOfOrder = [&](const char* sql) { return integerQuery(db, sql).value_or(1) != 0; };
    const bool runsMoved = counts.runsAdded > 0 &&
                           outOfOrder(
                               "SELECT EXISTS (SELECT 1 FROM (SELECT started_utc,"
                               " lag(started_utc) OVER (ORDER BY id) AS earlier FROM main.runs)"
                               " WHERE earlier > started_utc)");
    if (runsMoved && !renumberRuns(db)) return false;
    if ((runsMoved || counts.textsAdded > 0) &&
        outOfOrder("SELECT EXISTS (SELECT 1 FROM (SELECT run_id, text_index,"
                   " lag(run_id) OVER (ORDER BY id) AS run, lag(text_index) OVER (ORDER BY id)"
                   " AS text FROM main.sent_characters) WHERE run > run_id"
                   " OR (run = run_id AND text > text_index))") &&
        !renumberCharacters(db)) {
        return false;
    }
    return execAll(db,
                   "DROP VIEW temp.merge_added; DROP TABLE temp.merge_runs;"
                   " DROP TABLE temp.merge_present;"
                   " DROP TABLE temp.merge_texts; DROP TABLE temp.merge_order;");
}

}  // namespace

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

namespace {

// More characters than any run sends or any character is ever sent: a count read from the file
// beyond it, or below zero, is a damaged or edited row, and is read as this bound or as zero so
// that sums and ratios of the counts stay in range.
constexpr std::int64_t kMostCounted = std::int64_t{1} << 24;

int countIn(Statement& s, int column) {
    return static_cast<int>(std::clamp<std::int64_t>(s.integer(column), 0, kMostCounted));
}

}  // namespace

double RunRow::accuracy() const {
    if (sent == 0) return 0.0;
    if (selfScoredErrors) return double(std::max(0, sent - *selfScoredErrors)) / sent;
    return double(correct) / sent;
}

History::Opened History::open(const fs::path& path) {
    Opened result;
    const std::string where = path.string();
    const auto refuse = [&](HistoryStatus status, const std::string& why) {
        result.history.reset();
        result.status = status;
        result.message = "The practice history " + where + why;
        return std::move(result);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only a regular file that is empty or holds an SQLite database reaches SQLite: a
        // device, a pipe or the learner's notes are left exactly as they are.
        const FileLook file = look(path);
        if (file.exists && !file.regular) {
            return refuse(HistoryStatus::CannotOpen,
                          " is not a regular file. It is left as it is, and this practice is "
                          "not added to it.");
        }
        if (file.exists && !file.sqlite) {
            return refuse(HistoryStatus::NotAHistory, kNotAHistory);
        }
        // Another program starting at the same moment holds the file for a few milliseconds
        // at a time (making its tables, turning on the write-ahead log); some of those waits
        // SQLite does not retry by itself.
        sqlite3* db = nullptr;
        Prepared state = Prepared::Failed;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
        for (;;) {
            const int rc = sqlite3_open_v2(where.c_str(), &db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            state = rc == SQLITE_OK ? prepare(db, file.uncleanEnd) : Prepared::Failed;
            if (state != Prepared::Locked || std::chrono::steady_clock::now() >= deadline) break;
            sqlite3_close(db);
            db = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (state == Prepared::Ok) {
            result.history.reset(new History(db, path));
            return result;
        }
        sqlite3_close(db);
        // Only a file known to be a Tavik history is moved aside when it is damaged.
        if (state == Prepared::Damaged && file.applicationId != kApplicationId) {
            state = Prepared::Foreign;
        }
        if (state == Prepared::Damaged && attempt == 0) {
            std::error_code ec;
            result.movedAside = moveAside(path, ec);
            if (!ec) {
                result.status = HistoryStatus::Recreated;
                result.message = "The practice history " + where +
                                 " was damaged. It has been kept as " + result.movedAside.string() +
                                 " and a new history started.";
                continue;
            }
            state = Prepared::Failed;
        }
        switch (state) {
            case Prepared::Locked:
                return refuse(HistoryStatus::Locked,
                              " is in use by another program. This practice is not added to it.");
            case Prepared::Newer:
                return refuse(HistoryStatus::Newer,
                              " was written by a newer Tavik. It is left as it is, and this "
                              "practice is not added to it.");
            case Prepared::Foreign:
                return refuse(HistoryStatus::NotAHistory, kNotAHistory);
            default:
                return refuse(HistoryStatus::CannotOpen,
                              " cannot be opened. This practice is not added to it.");
        }
    }
    return refuse(HistoryStatus::CannotOpen, " cannot be opened.");
}

History::Incoming History::read(const fs::path& path) {
    using Outcome = HistoryMerge::Outcome;
    Incoming in;
    const std::string where = path.string();
    const auto refuse = [&](Outcome outcome, const char* why) {
        in.history.reset();
        in.refusal.outcome = outcome;
        in.refusal.message = "The file " + where + why + " Nothing was taken from it.";
        return std::move(in);
    };
    const FileLook file = look(path);
    if (!file.exists || !file.regular) return refuse(Outcome::CannotRead, " cannot be read.");
    if (!file.sqlite) return refuse(Outcome::NotAHistory, " is not a Tavik practice history.");
    FileContents contents = readRegularFile(where, std::numeric_limits<std::size_t>::max());
    if (!contents.ok()) return refuse(Outcome::CannotRead, " cannot be read.");
    std::vector<std::uint8_t>& bytes = contents.bytes;
    if (bytes.empty()) return refuse(Outcome::NotAHistory, " is not a Tavik practice history.");
    // A file in write-ahead mode is read as a plain one: its log is not part of the copy.
    if (bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return refuse(Outcome::CannotRead, " cannot be read.");
    }
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (image != nullptr) std::memcpy(image, bytes.data(), bytes.size());
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    int rc = image == nullptr ? SQLITE_NOMEM
                              : sqlite3_deserialize(
                                    db, "main", image, size, size,
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    // Checked whole, as a file from elsewhere may be anything; an empty database holds no runs.
    Identity id;
    Prepared state = rc == SQLITE_OK ? classify(db, true, false, id) : fromCode(rc);
    if (state == Prepared::Ok && needsMigration(id)) state = migrate(db);  // in memory only
    // Damage to a file that does not say it is a Tavik history tells nothing of what it was.
    if (state == Prepared::Damaged && file.applicationId != kApplicationId && !id.ours()) {
        state = Prepared::Foreign;
    }
    if (state == Prepared::Ok) {
        in.history.reset(new History(db, path));
        return in;
    }
    sqlite3_close(db);
    switch (state) {
        case Prepared::Damaged:
            return refuse(Outcome::Damaged, " is a damaged practice history.");
        case Prepared::Newer:
            return refuse(Outcome::Newer, " was written by a newer Tavik.");
        case Prepared::Foreign:
            return refuse(Outcome::NotAHistory, " is not a Tavik practice history.");
        default:
            return refuse(Outcome::CannotRead, " cannot be read.");
    }
}

History::~History() {
    sqlite3_close(db_);
}

bool History::fail(const char* what) {
    lastError_ = std::string("The practice history ") + path_.string() + " could not be " + what +
                 ": " + sqlite3_errmsg(db_) + ".";
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::optional<std::int64_t> History::beginRun(const RunInfo& run) {
    Statement s(db_,
                "INSERT INTO runs(started_utc, mode, wpm, farnsworth, settings)"
                " VALUES(?, ?, ?, ?, ?)");
    if (!s.ok()) {
        fail("written");
        return std::nullopt;
    }
    s.bind(1, run.startedUtc.empty() ? utcNow() : run.startedUtc)
        .bind(2, run.mode)
        .bind(3, run.wpm)
        .bind(4, run.farnsworth)
        .bind(5, run.settings);
    if (!s.run()) {
        fail("written");
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool History::addText(std::int64_t run, int textIndex, const TextResult& text) {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("written");
    }
    {
        Statement character(db_,
                            "INSERT INTO sent_characters(run_id, text_index, sent, outcome,"
                            " copied, response_ms) VALUES(?, ?, ?, ?, ?, ?)");
        Statement totals(db_,
                         "INSERT INTO character_totals VALUES(?, 1, ?) ON CONFLICT(sent) DO "
                         "UPDATE SET sent_count = sent_count + 1,"
                         " correct_count = correct_count + excluded.correct_count");
        Statement textRow(db_, "INSERT INTO texts VALUES(?, ?, ?, ?, ?, ?)");
        Statement runTotals(db_,
                            "UPDATE runs SET sent = sent + ?, correct = correct + ?,"
                            " substituted = substituted + ?, missed = missed + ?,"
                            " extra = extra + ? WHERE id = ?");
        if (!character.ok() || !totals.ok() || !textRow.ok() || !runTotals.ok()) {
            return fail("written");
        }
        for (const SentMark& m : text.characters) {
            character.bind(1, run).bind(2, textIndex).bind(3, static_cast<unsigned char>(m.sent));
            character.bind(4, static_cast<int>(m.outcome));
            if (m.copied == '\0') {
                character.bindNull(5);
            } else {
                character.bind(5, static_cast<unsigned char>(m.copied));
            }
            if (m.response) {
                character.bind(6, static_cast<std::int64_t>(std::llround(*m.response * 1000.0)));
            } else {
                character.bindNull(6);
            }
            if (!character.run()) return fail("written");
            totals.bind(1, static_cast<unsigned char>(m.sent))
                .bind(2, m.outcome == Outcome::Correct ? 1 : 0);
            if (!totals.run()) return fail("written");
        }
        textRow.bind(1, run).bind(2, textIndex).bind(3, text.sent).bind(4, text.copied);
        textRow.bind(5, text.marks).bind(6, text.extra);
        if (!textRow.run()) return fail("written");
        runTotals.bind(1, static_cast<std::int64_t>(text.characters.size()))
            .bind(2, text.correct)
            .bind(3, text.substituted)
            .bind(4, text.missed)
            .bind(5, text.extra)
            .bind(6, run);
        if (!runTotals.run()) return fail("written");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("written");
    }
    return true;
}

bool History::setSelfScored(std::int64_t run, int sent, int errors) {
    Statement s(db_, "UPDATE runs SET sent = ?, self_scored_errors = ? WHERE id = ?");
    if (!s.ok()) return fail("written");
    s.bind(1, sent).bind(2, errors).bind(3, run);
    return s.run() ? true : fail("written");
}

std::vector<CharacterStat> History::characterStats(int lastN) {
    std::vector<CharacterStat> stats;
    Statement totals(db_, "SELECT sent, sent_count, correct_count FROM character_totals LIMIT 256");
    Statement recent(db_,
                     "SELECT outcome, response_ms FROM sent_characters WHERE sent = ?"
                     " ORDER BY id DESC LIMIT ?");
    if (!totals.ok() || !recent.ok()) return stats;
    while (totals.step() == SQLITE_ROW) {
        CharacterStat stat;
        stat.character = static_cast<char>(totals.integer(0));
        stat.sentTotal = countIn(totals, 1);
        stat.correctTotal = countIn(totals, 2);
        recent.bind(1, totals.integer(0)).bind(2, lastN);
        std::vector<double> responses;
        while (recent.step() == SQLITE_ROW) {
            ++stat.recent;
            if (recent.integer(0) == 0) {
                ++stat.recentCorrect;
                if (!recent.isNull(1)) responses.push_back(double(recent.integer(1)) / 1000.0);
            }
        }
        recent.reset();
        if (!responses.empty()) stat.medianResponse = medianOf(std::move(responses));
        stats.push_back(stat);
    }
    std::sort(stats.begin(), stats.end(), [](const CharacterStat& a, const CharacterStat& b) {
        if (a.recentAccuracy() != b.recentAccuracy())
            return a.recentAccuracy() < b.recentAccuracy();
        return codeIndexOf(static_cast<unsigned char>(a.character)) <
               codeIndexOf(static_cast<unsigned char>(b.character));
    });
    return stats;
}

RunKind RunRow::kind() const {
    constexpr int kQsoFile = 3;
    if (mode == kQsoFile) return RunKind::Qso;
    if (mode != 0) return RunKind::Other;
    const std::string lines = "\n" + settings;
    const bool drillNamed = lines.find("\nDrill=") != std::string::npos;
    const bool noDrill =
        lines.find("\nDrill=0\n") != std::string::npos || lines.ends_with("\nDrill=0");
    return !drillNamed || noDrill ? RunKind::Lesson : RunKind::Drill;
}

std::vector<RunRow> History::runs() {
    std::vector<RunRow> rows;
    Statement s(db_,
                "SELECT id, started_utc, mode, wpm, sent, correct, substituted, missed, extra,"
                " self_scored_errors, settings FROM runs ORDER BY id LIMIT 1000000");
    if (!s.ok()) return rows;
    while (s.step() == SQLITE_ROW) {
        RunRow r;
        r.id = s.integer(0);
        r.number = static_cast<int>(rows.size()) + 1;
        r.startedUtc = s.text(1);
        r.mode = static_cast<int>(s.integer(2));
        r.wpm = static_cast<int>(s.integer(3));
        r.sent = countIn(s, 4);
        r.correct = countIn(s, 5);
        r.substituted = countIn(s, 6);
        r.missed = countIn(s, 7);
        r.extra = countIn(s, 8);
        if (!s.isNull(9)) r.selfScoredErrors = countIn(s, 9);
        r.settings = s.text(10);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<DayRow> History::days() {
    std::map<std::string, DayRow> byDay;
    std::map<std::string, double> wpmSum;
    for (const RunRow& r : runs()) {
        const std::string day = r.startedUtc.substr(0, 10);
        DayRow& d = byDay[day];
        d.day = day;
        ++d.runs;
        d.sent += r.sent;
        d.correct += std::llround(r.accuracy() * r.sent);
        wpmSum[day] += double(r.wpm) * r.sent;
    }
    std::vector<DayRow> rows;
    for (auto& [day, d] : byDay) {
        if (d.sent > 0) {
            d.accuracy = double(d.correct) / d.sent;
            d.wpm = wpmSum[day] / d.sent;
        }
        rows.push_back(d);
    }
    return rows;
}

std::vector<ConfusionCount> History::confusions() {
    std::vector<ConfusionCount> rows;
    Statement s(db_,
                "SELECT sent, copied, count(*) AS n FROM sent_characters WHERE outcome = 1"
                " GROUP BY sent, copied ORDER BY n DESC, sent, copied LIMIT 65536");
    if (!s.ok()) return rows;
    while (s.step() == SQLITE_ROW) {
        rows.push_back({static_cast<char>(s.integer(0)), static_cast<char>(s.integer(1)),
                        static_cast<int>(s.integer(2))});
    }
    return rows;
}

std::vector<Occurrence> History::recentOccurrences(int perCharacter) {
    // One walk down the index by character for each character sent, newest first, then all of
    // them put back in the order they were sent.
    std::vector<std::pair<std::int64_t, Occurrence>> found;
    Statement characters(db_, "SELECT sent FROM character_totals ORDER BY sent LIMIT 256");
    Statement recent(db_,
                     "SELECT id, outcome, copied, response_ms FROM sent_characters WHERE sent = ?"
                     " ORDER BY id DESC LIMIT ?");
    if (!characters.ok() || !recent.ok()) return {};
    while (characters.step() == SQLITE_ROW) {
        recent.bind(1, characters.integer(0)).bind(2, perCharacter);
        while (recent.step() == SQLITE_ROW) {
            Occurrence o;
            o.sent = static_cast<char>(characters.integer(0));
            o.outcome = static_cast<Outcome>(std::clamp<std::int64_t>(recent.integer(1), 0, 2));
            if (!recent.isNull(2)) o.copied = static_cast<char>(recent.integer(2));
            if (!recent.isNull(3)) o.response = double(recent.integer(3)) / 1000.0;
            found.emplace_back(recent.integer(0), o);
        }
        recent.reset();
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Occurrence> rows;
    rows.reserve(found.size());
    for (const auto& f : found) rows.push_back(f.second);
    return rows;
}

std::vector<std::vector<CourseCopy>> History::courseCopies(const std::string& set, int newest) {
    // Runs before the drills existed have no Drill line: they were plain letter groups.
    Statement s(db_,
                "SELECT c.run_id, c.sent, c.outcome FROM sent_characters c"
                " JOIN runs r ON r.id = c.run_id"
                " WHERE r.mode = 0 AND (instr(r.settings, 'Drill=') = 0"
                " OR instr(char(10) || r.settings, char(10) || 'Drill=0' || char(10)) > 0)"
                " AND instr(?, char(c.sent)) > 0"
                " ORDER BY c.id DESC LIMIT ?");
    std::vector<std::vector<CourseCopy>> runs;
    if (!s.ok() || set.empty()) return runs;
    s.bind(1, set).bind(2, newest);
    std::int64_t run = -1;
    while (s.step() == SQLITE_ROW) {
        if (runs.empty() || s.integer(0) != run) {
            run = s.integer(0);
            runs.emplace_back();
        }
        runs.back().push_back({static_cast<char>(s.integer(1)), s.integer(2) == 0});
    }
    std::reverse(runs.begin(), runs.end());
    for (std::vector<CourseCopy>& r : runs) std::reverse(r.begin(), r.end());
    return runs;
}

std::vector<CharacterBox> History::boxes() {
    std::vector<CharacterBox> rows;
    Statement s(db_, "SELECT sent, box, promoted_day FROM character_boxes LIMIT 256");
    if (!s.ok()) return rows;
    while (s.step() == SQLITE_ROW) {
        rows.push_back({static_cast<char>(s.integer(0)),
                        static_cast<int>(std::clamp<std::int64_t>(s.integer(1), 1, kBoxCount)),
                        s.text(2)});
    }
    std::sort(rows.begin(), rows.end(), [](const CharacterBox& a, const CharacterBox& b) {
        return codeIndexOf(static_cast<unsigned char>(a.character)) <
               codeIndexOf(static_cast<unsigned char>(b.character));
    });
    return rows;
}

bool History::updateBoxes(const std::vector<CharacterSummary>& run, const std::string& day) {
    std::map<char, CharacterBox> current;
    for (const CharacterBox& b : boxes()) current[b.character] = b;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("written");
    }
    {
        Statement put(db_, "INSERT OR REPLACE INTO character_boxes VALUES(?, ?, ?)");
        if (!put.ok()) return fail("written");
        for (const CharacterSummary& c : run) {
            CharacterBox was = current.count(c.character) ? current[c.character]
                                                          : CharacterBox{c.character, 1, ""};
            const CharacterBox next = nextBox(was, c, day);
            put.bind(1, static_cast<unsigned char>(c.character))
                .bind(2, next.box)
                .bind(3, next.promotedDay);
            if (!put.run()) return fail("written");
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("written");
    }
    return true;
}

HistoryMerge History::merge(History& other) {
    HistoryMerge counts;
    const auto failed = [&] {
        fail("merged");
        HistoryMerge refused;
        refused.outcome = HistoryMerge::Outcome::CannotWrite;
        refused.message = lastError_;
        return refused;
    };
    // The other history, copied into memory, is attached as "incoming" for the one transaction.
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(other.db_, "main", &size, 0);
    if (image == nullptr) return failed();
    if (!execAll(db_, "ATTACH ':memory:' AS incoming")) {
        sqlite3_free(image);
        return failed();
    }
    bool ok = sqlite3_deserialize(db_, "incoming", image, size, size,
                                  SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) ==
              SQLITE_OK;
    ok = ok && execAll(db_, "BEGIN IMMEDIATE");
    ok = ok && mergeIncoming(db_, counts);
    ok = ok && execAll(db_, "COMMIT");
    HistoryMerge result = ok ? counts : failed();
    execAll(db_, "DETACH incoming");
    return result;
}

bool History::exportCsv(std::ostream& out) {
    Statement s(db_,
                "WITH numbered AS (SELECT id, row_number() OVER (ORDER BY id) AS number"
                " FROM runs) SELECT n.number, r.started_utc, r.mode, r.wpm, r.farnsworth,"
                " c.text_index, c.sent, c.outcome, c.copied, c.response_ms FROM sent_characters c"
                " JOIN runs r ON r.id = c.run_id JOIN numbered n ON n.id = r.id ORDER BY c.id");
    if (!s.ok()) return false;
    out << "run,started_utc,mode,wpm,farnsworth,text,sent,outcome,copied,response_ms\n";
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        out << s.integer(0) << ',' << csvField(s.text(1)) << ',' << s.integer(2) << ','
            << s.integer(3) << ',' << s.integer(4) << ',' << s.integer(5) << ','
            << csvField(shownForm(static_cast<char>(s.integer(6)))) << ','
            << outcomeName(s.integer(7)) << ',';
        if (!s.isNull(8)) out << csvField(shownForm(static_cast<char>(s.integer(8))));
        out << ',';
        if (!s.isNull(9)) out << s.integer(9);
        out << '\n';
    }
    return rc == SQLITE_DONE && static_cast<bool>(out);
}

}  // namespace tavik
