// SPDX-License-Identifier: GPL-3.0-or-later
// A year of daily practice in the history: 365 runs of 1000 characters in five-letter groups,
// one text per group, written through the history as a checked run writes it. Reports the
// file's size and times opening the file with its first query (the per-character table), and
// the other queries of the progress window and what the drills and the course gate read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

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

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();
