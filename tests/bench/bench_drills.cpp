// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the drills' texts: a five-character group of the weak-character and confused-pairs
// drills from a learner model of a 40-character set with some history, and a learner model
// brought up to date with one scored group.
#include <benchmark/benchmark.h>

#include "text/drills.h"
#include "text/selection.h"

namespace tavik {
namespace {

const std::vector<char>& bigSet() {
    static const std::vector<char> set = charactersOf(learningSet(40));
    return set;
}

LearnerModel someHistory() {
    LearnerModel model;
    std::uint32_t x = 1;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1664525u + 1013904223u;
        const char c = bigSet()[(x >> 8) % bigSet().size()];
        const bool wrong = (x >> 20) % 10 == 0;
        model.record(c, wrong ? Outcome::Substituted : Outcome::Correct,
                     wrong ? bigSet()[(x >> 4) % bigSet().size()] : c, 0.3 + (x >> 24) / 512.0);
    }
    return model;
}

void BM_WeakGroup(benchmark::State& state) {
    WeakCharacterDrill drill(bigSet(), someHistory(), 1, 5);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        benchmark::DoNotOptimize(drill.nextText());
    }
}
BENCHMARK(BM_WeakGroup);

void BM_PairsGroup(benchmark::State& state) {
    ConfusedPairsDrill drill(bigSet(), someHistory(), 1, 5);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        benchmark::DoNotOptimize(drill.nextText());
    }
}
BENCHMARK(BM_PairsGroup);

void BM_ObserveGroup(benchmark::State& state) {
    LearnerModel model = someHistory();
    const TextResult text =
        checkCopy({{"KMRSU ", {1, 2, 3, 4, 5, 5.5}}}, {"KMRSA", {1.3, 2.3, 3.3, 4.3, 5.3}})
            .texts[0];
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        model.record(text);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ObserveGroup);

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();
