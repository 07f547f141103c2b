// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the copy of a 5000-character run (five-letter groups) at several error rates, and
// of a copy that stops halfway (the band then follows where the copy stops).
#include <benchmark/benchmark.h>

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
