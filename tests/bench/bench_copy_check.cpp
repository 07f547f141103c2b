// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the copy of a 5000-character run (five-letter groups) at several error rates, and
// of a copy that stops halfway (the band then follows where the copy stops); and the bounds:
// copies up to the 16 MiB that tavik-cli reads, against short and long runs, each with the peak
// resident memory of a fresh process (run one case per process: --benchmark_filter=NAME).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>

#include "text/copy_check.h"

namespace tavik {
namespace {

// Times the comparison of sent groups with a typed copy, first as one check of the finished copy
// and then as an update after each key. makeRun builds both sides before timing starts, from a
// seed that depends only on the error rate, so repeated runs measure the same input.
struct Run {
    std::vector<SentText> sent;
    TypedCopy copy;
};

Run makeRun(int errorPercent, bool half) {
    std::mt19937 random(static_cast<unsigned>(errorPercent) + 1);
    Run run;
    int characters = 0;
    while (characters < 5000) {
        std::string group;
        for (int k = 0; k < 5; ++k) group += static_cast<char>('A' + random() % 26);
        run.sent.push_back({group + " ", {}});
        // Five letters and a space count as 6, so the loop ends after 834 groups, at 5004
        // characters.
        characters += 6;
        const int roll = static_cast<int>(random() % 100);
        if (roll < errorPercent / 4) continue;  // a missed group
        // About one space in nine is left out, joining two groups, even at an error rate of 0.
        if (!run.copy.text.empty() && roll % 9 != 0) run.copy.text += ' ';
        for (char c : group) {
            // One roll decides the letter's fate. At 10 percent, 0 and 1 drop it, 2 to 4 replace
            // it with a random letter, and 99 adds an E after it.
            const int r = static_cast<int>(random() % 100);
            if (r < errorPercent / 4) continue;
            if (r < errorPercent / 2) c = static_cast<char>('A' + random() % 26);
            run.copy.text += c;
            if (r > 100 - errorPercent / 4) run.copy.text += 'E';
        }
    }
    if (half) run.copy.text.resize(run.copy.text.size() / 2);
    return run;
}

void BM_CheckCopy5000(benchmark::State& state) {
    const Run run = makeRun(static_cast<int>(state.range(0)), state.range(1) != 0);
    double accuracy = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        const CopyResult r = checkCopy(run.sent, run.copy);
        accuracy = r.accuracy();
        benchmark::DoNotOptimize(accuracy);
    }
    state.counters["accuracy"] = accuracy;
}
BENCHMARK(BM_CheckCopy5000)
    ->ArgNames({"errors_pct", "half"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of this process so far, in MB.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Five-letter groups, one text each, `characters` long in all.
std::vector<SentText> groups(std::mt19937& random, int characters) {
    std::vector<SentText> sent;
    for (int c = 0; c < characters; c += 6) {
        std::string group;
        for (int k = 0; k < 5; ++k) group += static_cast<char>('A' + random() % 26);
        sent.push_back({group + " ", {}});
    }
    return sent;
}

// A copy of the sent texts from character `from` on, with a tenth of the characters wrong.
std::string copyFrom(std::mt19937& random, const std::vector<SentText>& sent, std::size_t from) {
    std::string copy;
    std::size_t at = 0;
    for (const SentText& text : sent) {
        for (char c : text.text) {
            if (at++ < from) continue;
            copy += (c != ' ' && random() % 10 == 0) ? static_cast<char>('A' + random() % 26) : c;
        }
    }
    return copy;
}

// The bounds. Cases: 0 a 50 000-character copy that begins 10 000 characters late in a run of
// 60 000; 1 a copy of 16 MiB of letters and blanks against 20 texts; 2 the same copy against a
// run of 100 000 characters; 3 16 MiB without a blank against 20 texts; 4 a copy of 50 000
// characters that has nothing to do with a run of 60 000 (the band widens to its budget);
// 5 a 100 000-character run copied whole with a tenth wrong.
void BM_CheckCopyBounds(benchmark::State& state) {
    std::mt19937 random(3);
    std::vector<SentText> sent;
    TypedCopy copy;
    switch (state.range(0)) {
        case 0:
            sent = groups(random, 60000);
            copy.text = copyFrom(random, sent, 10000);
            break;
        case 1:
        case 2:
        case 3:
            sent = groups(random, state.range(0) == 2 ? 100000 : 120);
            for (std::size_t k = 0; copy.text.size() < (16u << 20); ++k) {
                copy.text += (state.range(0) != 3 && k % 6 == 5)
                                 ? ' '
                                 : static_cast<char>('A' + random() % 26);
            }
            break;
        case 4: {
            sent = groups(random, 60000);
            std::mt19937 other(99);
            copy.text = copyFrom(other, groups(other, 50000), 0);
            break;
        }
        default:
            sent = groups(random, 100000);
            copy.text = copyFrom(random, sent, 0);
            break;
    }
    double accuracy = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        const CopyResult r = checkCopy(sent, copy);
        accuracy = r.accuracy();
        benchmark::DoNotOptimize(accuracy);
    }
    state.counters["accuracy"] = accuracy;
    state.counters["copy_chars"] = static_cast<double>(copy.text.size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_CheckCopyBounds)
    ->ArgNames({"case"})
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the desktop pays per key: re-aligning the unscored texts.
void BM_TypingAlongPerKey(benchmark::State& state) {
    const Run run = makeRun(10, false);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        // The checker carries state from key to key, so each iteration needs a new one to type the
        // copy from the start.
        CopyChecker checker;
        for (std::size_t typed = 0; typed <= run.copy.text.size(); ++typed) {
            // Sending stays about two groups ahead of typing. With 800 groups and 4000 typed
            // characters, key 1000 sees 200 + 2 = 202 groups; the minimum caps the count near the
            // end.
            const std::size_t sentCount =
                std::min(run.sent.size(), typed * run.sent.size() / run.copy.text.size() + 2);
            const std::vector<SentText> sent(run.sent.begin(),
                                             run.sent.begin() + static_cast<long>(sentCount));
            checker.update(sent, {run.copy.text.substr(0, typed), {}});
        }
        benchmark::DoNotOptimize(checker.scored().size());
    }
    state.counters["keys"] = static_cast<double>(run.copy.text.size());
    // Inverting the rate gives seconds per key: 0.02 seconds for 4000 keys is 0.000005, or 5
    // microseconds.
    state.counters["us_per_key"] = benchmark::Counter(
        static_cast<double>(run.copy.text.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypingAlongPerKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();
