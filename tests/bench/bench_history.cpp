// SPDX-License-Identifier: GPL-3.0-or-later
// A year of daily practice in the history: 365 runs of 1000 characters in five-letter groups,
// one text per group, written through the history as a checked run writes it. Reports the
// file's size and times opening the file with its first query (the per-character table), and
// the other queries of the progress window and what the drills and the course gate read.
// Ten years of it (the year's rows copied nine times over in SQL) time what a start pays on a
// long-kept history: opening it for --stats and for a drill, after a clean end and after a
// program ended without closing it (the whole file is then checked). Merging another year's
// history into it times what importing a history file from another computer pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include <sqlite3.h>

#include "history/history.h"
#include "training/training.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

const fs::path& yearFile() {
    static const fs::path path = [] {
        const fs::path dir = fs::temp_directory_path() / "tavik-bench-history";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::path file = dir / "history.sqlite";
        History::Opened opened = History::open(file);
        std::mt19937 random(1);
        const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/=";
        const auto start = std::chrono::steady_clock::now();
        for (int day = 0; day < 365; ++day) {
            char started[32];
            std::snprintf(started, sizeof started, "2025-%02d-%02dT18:00:00Z", 1 + day / 31 % 12,
                          1 + day % 28);
            const auto run = opened.history->beginRun({started, 0, 20, 0, "Wpm=20\nFreq=600"});
            double clock = 0;
            for (int group = 0; group < 200; ++group) {
                SentText sent;
                TypedCopy copy;
                for (int k = 0; k < 5; ++k) {
                    const char c = letters[random() % letters.size()];
                    clock += 0.4;
                    sent.text += c;
                    sent.soundEnd.push_back(clock);
                    copy.text += random() % 10 == 0 ? letters[random() % letters.size()] : c;
                    copy.keyTimes.push_back(clock + 0.3 + 0.001 * (random() % 400));
                }
                sent.text += ' ';
                sent.soundEnd.push_back(clock);
                opened.history->addText(*run, group, checkCopy({sent}, copy).texts[0]);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "wrote a year of practice (73 000 texts) in %.1f s\n", seconds);
        return file;
    }();
    return path;
}

// The year's runs, texts and characters copied nine times with new ids and later dates.
const fs::path& tenYearFile() {
    static const fs::path path = [] {
        const fs::path& year = yearFile();
        fs::path file = year.parent_path() / "ten-years.sqlite";
        fs::remove(file);
        fs::copy_file(year, file);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        const char* sql =
            "BEGIN;"
            "CREATE TEMP TABLE n(k INTEGER);"
            "INSERT INTO n VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9);"
            "CREATE TEMP TABLE first(maxRun INTEGER, maxChar INTEGER);"
            "INSERT INTO first SELECT (SELECT max(id) FROM runs), (SELECT max(id) FROM"
            " sent_characters);"
            "INSERT INTO runs SELECT r.id + n.k * f.maxRun, printf('%04d', 2025 + n.k) ||"
            " substr(r.started_utc, 5), r.mode, r.wpm, r.farnsworth, r.settings, r.sent,"
            " r.correct, r.substituted, r.missed, r.extra, r.self_scored_errors"
            " FROM runs r, n, first f WHERE r.id <= f.maxRun;"
            "INSERT INTO texts SELECT t.run_id + n.k * f.maxRun, t.text_index, t.sent, t.copied,"
            " t.marks, t.extra FROM texts t, n, first f WHERE t.run_id <= f.maxRun;"
            "INSERT INTO sent_characters SELECT c.id + n.k * f.maxChar, c.run_id + n.k *"
            " f.maxRun, c.text_index, c.sent, c.outcome, c.copied, c.response_ms"
            " FROM sent_characters c, n, first f WHERE c.id <= f.maxChar ORDER BY n.k, c.id;"
            "UPDATE character_totals SET sent_count = sent_count * 10,"
            " correct_count = correct_count * 10;"
            "COMMIT;";
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "ten years: %s\n", error);
        }
        sqlite3_free(error);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

double fileBytes(const fs::path& file) {
    double bytes = static_cast<double>(fs::file_size(file));
    for (const char* side : {"-wal", "-shm"}) {
        const fs::path p = file.string() + side;
        if (fs::exists(p)) bytes += static_cast<double>(fs::file_size(p));
    }
    return bytes;
}

void BM_OpenAndCharacterTable(benchmark::State& state) {
    const fs::path& file = yearFile();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        History::Opened opened = History::open(file);
        auto stats = opened.history->characterStats(50);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["file_MB"] = fileBytes(file) / 1e6;
    state.counters["runs"] = 365;
}
BENCHMARK(BM_OpenAndCharacterTable)->Unit(benchmark::kMillisecond);

void BM_ProgressQueries(benchmark::State& state) {
    History::Opened opened = History::open(yearFile());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        auto runs = opened.history->runs();
        auto days = opened.history->days();
        auto confusions = opened.history->confusions();
        benchmark::DoNotOptimize(runs);
        benchmark::DoNotOptimize(days);
        benchmark::DoNotOptimize(confusions);
    }
}
BENCHMARK(BM_ProgressQueries)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state) {
    History::Opened opened = History::open(yearFile());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        std::ostringstream out;
        opened.history->exportCsv(out);
        state.counters["csv_MB"] = static_cast<double>(out.str().size()) / 1e6;
    }
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a drill reads when it starts: every character's newest results replayed and the boxes.
void BM_LearnerModel(benchmark::State& state) {
    History::Opened opened = History::open(yearFile());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        LearnerModel model = learnerModelFrom(*opened.history);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LearnerModel)->Unit(benchmark::kMillisecond);

// What the course gate reads after a run in learning mode.
void BM_CourseGate(benchmark::State& state) {
    History::Opened opened = History::open(yearFile());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        CourseDecision decision = courseGateFrom(*opened.history, 20);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_CourseGate)->Unit(benchmark::kMillisecond);

// What tavik-cli --stats reads: opening the file, the runs and the per-character table.
void BM_TenYearsStats(benchmark::State& state) {
    const fs::path& file = tenYearFile();
    const bool unclean = state.range(0) != 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        if (unclean) {
            // What a program that ended without closing the file leaves: its write-ahead log.
            state.PauseTiming();
            std::FILE* f = std::fopen((file.string() + "-wal").c_str(), "w");
            if (f == nullptr || std::fclose(f) != 0) state.SkipWithError("cannot leave a log");
            state.ResumeTiming();
        }
        History::Opened opened = History::open(file);
        auto runs = opened.history->runs();
        auto stats = opened.history->characterStats(50);
        benchmark::DoNotOptimize(runs);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["file_MB"] = fileBytes(file) / 1e6;
    state.counters["runs"] = 3650;
}
BENCHMARK(BM_TenYearsStats)->Arg(0)->Arg(1)->ArgName("unclean")->Unit(benchmark::kMillisecond);

// What a drill reads when it starts, opening included.
void BM_TenYearsOpenAndDrill(benchmark::State& state) {
    const fs::path& file = tenYearFile();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        History::Opened opened = History::open(file);
        LearnerModel model = learnerModelFrom(*opened.history);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_TenYearsOpenAndDrill)->Unit(benchmark::kMillisecond);

// The year's runs as a learner's own history has them, one a day from the first of January of
// `year` at `hour`, in a file of their own named `name`.
fs::path datedYear(const char* name, int year, const char* hour) {
    fs::path file = yearFile().parent_path() / name;
    if (fs::exists(file)) return file;
    fs::copy_file(yearFile(), file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql = "UPDATE runs SET started_utc = date('" + std::to_string(year) +
                            "-01-01', '+' || (id - 1) || ' days') || 'T" + hour + ":00:00Z'";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
}

// Importing a history into a year of one's own: a year that came before it (365 runs added,
// each before this history's first: they take the ids below it), the same year again (every
// run present, nothing added), or a year of other runs on the same days (365 runs added among
// the others: every run and character is numbered anew).
void BM_MergeAYear(benchmark::State& state) {
    const fs::path own = datedYear("own.sqlite", 2025, "18");
    const fs::path other = state.range(0) == 0   ? datedYear("before.sqlite", 2024, "18")
                           : state.range(0) == 1 ? own
                                                 : datedYear("mornings.sqlite", 2025, "06");
    const fs::path target = own.parent_path() / "merged.sqlite";
    History::Incoming incoming = History::read(other);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        state.PauseTiming();
        for (const char* side : {"", "-wal", "-shm"}) fs::remove(target.string() + side);
        fs::copy_file(own, target);
        History::Opened opened = History::open(target);
        state.ResumeTiming();
        const HistoryMerge m = opened.history->merge(*incoming.history);
        state.counters["added"] = m.runsAdded;
        state.counters["present"] = m.runsPresent;
    }
}
BENCHMARK(BM_MergeAYear)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("before_same_among")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Reading a file to be merged: the year, whole, into memory, checked.
void BM_ReadAYearToMerge(benchmark::State& state) {
    const fs::path& year = yearFile();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        History::Incoming incoming = History::read(year);
        benchmark::DoNotOptimize(incoming);
    }
}
BENCHMARK(BM_ReadAYearToMerge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();
