// SPDX-License-Identifier: GPL-3.0-or-later
// How many characters a simulated learner needs, drilled on what they miss against uniform
// letter groups, until every character of a ten-character set is copied above 90 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/simulated_learner.h"
#include "text/drills.h"
#include "text/selection.h"

namespace tavik {
namespace {

using testing::LearnerProfile;
using testing::SimulatedLearner;

constexpr int kGroupLength = 5;
constexpr int kGiveUp = 20000;
constexpr double kLearnRate = 0.04;  // each occurrence lowers a character's error rate by 4 %

// Three hard characters (50, 45 and 40 % wrong), seven easy ones (5 to 8 %).
std::map<char, LearnerProfile> startingLearner(const std::vector<char>& set) {
    const double errors[] = {0.05, 0.5, 0.06, 0.07, 0.45, 0.08, 0.05, 0.4, 0.06, 0.07};
    std::map<char, LearnerProfile> p;
    for (std::size_t i = 0; i < set.size(); ++i) p[set[i]].error = errors[i];
    return p;
}

bool allAbove90(const SimulatedLearner& learner) {
    return std::all_of(learner.profiles().begin(), learner.profiles().end(),
                       [](const auto& cp) { return cp.second.error < 0.10; });
}

// Characters sent until every character's error rate is under 10 %.
int charactersNeeded(bool drilled, unsigned seed) {
    const std::vector<char> set = charactersOf(learningSet(10));
    SimulatedLearner learner(startingLearner(set), seed, kLearnRate);
    WeakCharacterDrill drill(set, LearnerModel{}, seed, kGroupLength);
    DrillRandom uniform(seed);
    int sent = 0;
    while (!allAbove90(learner) && sent < kGiveUp) {
        std::string text;
        if (drilled) {
            text = drill.nextText();
        } else {
            for (int i = 0; i < kGroupLength; ++i) text += set[uniform.below(set.size())];
        }
        sent += static_cast<int>(text.size());
        drill.observe(learner.copy(text));
    }
    return sent;
}

int medianOf(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(WeakCharacterDrillLearning, BringsEveryCharacterAbove90PercentSoonerThanUniformGroups) {
    std::vector<int> drilled;
    std::vector<int> uniform;
    for (unsigned seed = 1; seed <= 9; ++seed) {
        drilled.push_back(charactersNeeded(true, seed));
        uniform.push_back(charactersNeeded(false, seed));
        EXPECT_LT(drilled.back(), kGiveUp);
        EXPECT_LT(uniform.back(), kGiveUp);
    }
    const int d = medianOf(drilled);
    const int u = medianOf(uniform);
    std::printf(
        "characters to bring all ten above 90 %%, median of 9 seeds: weak-character "
        "drill %d, uniform groups %d\n",
        d, u);
    RecordProperty("weak_drill_median", d);
    RecordProperty("uniform_median", u);
    EXPECT_LT(d, u);
    // Uniform groups give each hard character a tenth of the stream; the drill gives them
    // far more while they are hard, so it needs clearly fewer characters.
    EXPECT_LT(double(d), 0.8 * double(u));
}

}  // namespace
}  // namespace tavik
