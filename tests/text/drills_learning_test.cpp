// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated learners against the drills and the course gate: how many characters the weak drill
// needs, against uniform letter groups, until every character of a set is copied 90 % right over
// its last 20; how the confused-pairs drill takes up and lets go a pair; when the course offers
// the next character.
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
constexpr int kGiveUp = 40000;
constexpr double kLearnRate = 0.04;  // each occurrence lowers a character's error rate by 4 %

// The last 20 copies of every character, as the course gate counts them.
class LastCopies {
  public:
    explicit LastCopies(const std::vector<char>& set) {
        for (char c : set) copies_[c];
    }
    // Whether, at some character of the text, a and b both had their last 20 copies right.
    bool add(const TextResult& text, char a = 0, char b = 0) {
        bool both = false;
        for (const SentMark& m : text.characters) {
            std::vector<bool>& v = copies_[m.sent];
            v.push_back(m.outcome == Outcome::Correct);
            if (v.size() > 20) v.erase(v.begin());
            both = both || (a != 0 && rightInARow(a) >= 20 && rightInARow(b) >= 20);
        }
        return both;
    }
    bool everyCharacterAt90() const {
        return std::all_of(copies_.begin(), copies_.end(), [](const auto& cv) {
            return cv.second.size() == 20 &&
                   std::count(cv.second.begin(), cv.second.end(), true) >= 18;
        });
    }
    int rightInARow(char c) const {
        const std::vector<bool>& v = copies_.at(c);
        const auto wrong = std::find(v.rbegin(), v.rend(), false);
        return static_cast<int>(wrong - v.rbegin());
    }

  private:
    std::map<char, std::vector<bool>> copies_;
};

// A set of n characters of the learning order, the first hard ones at 50, 45 and 40 % wrong
// (one in three or four of the set), the rest easy at 5 to 8 %.
std::map<char, LearnerProfile> startingLearner(const std::vector<char>& set) {
    const double hard[] = {0.5, 0.45, 0.4};
    std::map<char, LearnerProfile> p;
    for (std::size_t i = 0; i < set.size(); ++i) {
        p[set[i]].error = i % 5 == 1 ? hard[(i / 5) % 3] : 0.05 + 0.01 * double(i % 4);
    }
    return p;
}

// Characters sent until every character is 90 % right over its last 20 copies.
int charactersNeeded(std::size_t n, bool drilled, unsigned seed) {
    const std::vector<char> set = charactersOf(learningSet(static_cast<std::uint16_t>(n)));
    SimulatedLearner learner(startingLearner(set), seed, kLearnRate);
    WeakCharacterDrill drill(set, LearnerModel{}, seed, kGroupLength);
    DrillRandom uniform(seed);
    LastCopies last(set);
    int sent = 0;
    while (!last.everyCharacterAt90() && sent < kGiveUp) {
        std::string text;
        if (drilled) {
            text = drill.nextText();
        } else {
            for (int i = 0; i < kGroupLength; ++i) text += set[uniform.below(set.size())];
        }
        sent += static_cast<int>(text.size());
        const TextResult copied = learner.copy(text);
        last.add(copied);
        drill.observe(copied);
    }
    return sent;
}

int medianOf(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(WeakCharacterDrillLearning, BringsEveryCharacterTo90PercentInFarFewerCharacters) {
    for (const std::size_t n : {10u, 20u}) {
        SCOPED_TRACE(n);
        std::vector<int> drilled;
        std::vector<int> uniform;
        for (unsigned seed = 1; seed <= 9; ++seed) {
            drilled.push_back(charactersNeeded(n, true, seed));
            uniform.push_back(charactersNeeded(n, false, seed));
            EXPECT_LT(drilled.back(), kGiveUp);
            EXPECT_LT(uniform.back(), kGiveUp);
        }
        const int d = medianOf(drilled);
        const int u = medianOf(uniform);
        std::printf(
            "%zu characters, every one 90 %% over its last 20, median of 9 seeds: weak-character "
            "drill %d, uniform groups %d (%.0f %% fewer)\n",
            n, d, u, 100.0 * (1.0 - double(d) / double(u)));
        RecordProperty("weak_drill_median_" + std::to_string(n), d);
        RecordProperty("uniform_median_" + std::to_string(n), u);
        EXPECT_LE(double(d), 0.6 * double(u)) << "at least 40 % fewer characters";
    }
}

// A learner who confuses K and R (40 % wrong, nine in ten of them as the other) and copies the
// rest of the set at 97 %, learning 1 % from every occurrence, in runs of 20 groups of five.
TEST(ConfusedPairsDrillLearning, DrillsKAndRUntilBothAreRightTwentyTimesInARowThenLetsGo) {
    const std::vector<char> set = charactersOf(learningSet(10));
    constexpr int kRunTexts = 20;
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::map<char, LearnerProfile> profiles;
        for (char c : set) profiles[c].error = 0.03;
        for (const auto& [c, other] : {std::pair{'K', 'R'}, std::pair{'R', 'K'}}) {
            profiles[c].error = 0.4;
            profiles[c].mistakenFor = other;
            profiles[c].mistakenShare = 0.9;
        }
        SimulatedLearner learner(profiles, seed, 0.01);
        LastCopies last(set);
        // Two runs of uniform groups first: the history the drill starts from.
        LearnerModel model;
        DrillRandom uniform(seed);
        for (int t = 0; t < 2 * kRunTexts; ++t) {
            std::string text;
            for (int i = 0; i < kGroupLength; ++i) text += set[uniform.below(set.size())];
            const TextResult copied = learner.copy(text);
            model.record(copied);
            last.add(copied);
        }
        ASSERT_TRUE(model.pairHeld('K', 'R'));
        int mastered = -1;  // the run in which both were first right 20 times in a row
        int letGo = -1;     // the first run that starts without the pair
        int krBefore = 0;
        int sentBefore = 0;
        for (int run = 0; run < 80 && letGo < 0; ++run) {
            const bool heldAtStart = !confusedPairs(model, set).empty();
            if (!heldAtStart && letGo < 0) letGo = run;
            const bool masteredBefore = mastered >= 0;
            ConfusedPairsDrill drill(set, model, seed * 100 + unsigned(run), kGroupLength);
            // Let go, it draws text for text as the weak-character drill does.
            WeakCharacterDrill twin(set, model, seed * 100 + unsigned(run), kGroupLength);
            std::string stream;
            for (int t = 0; t < kRunTexts; ++t) {
                const bool held = !confusedPairs(drill.model(), set).empty();
                const std::string text = drill.nextText();
                const std::string weak = twin.nextText();
                if (run == letGo && !held) {
                    EXPECT_EQ(text, weak) << "run " << run;
                }
                stream += text;
                const TextResult copied = learner.copy(text);
                drill.observe(copied);
                twin.observe(copied);
                if (last.add(copied, 'K', 'R') && mastered < 0) mastered = run;
            }
            model = drill.model();
            const auto kr = std::count_if(stream.begin(), stream.end(),
                                          [](char c) { return c == 'K' || c == 'R'; });
            const double share = double(kr) / double(stream.size());
            if (!masteredBefore && mastered != run) {
                EXPECT_GE(share, 0.5) << "run " << run;
                krBefore += static_cast<int>(kr);
                sentBefore += static_cast<int>(stream.size());
            }
        }
        ASSERT_GE(mastered, 0) << "the learner never got both right 20 times in a row";
        ASSERT_GE(letGo, 0);
        EXPECT_LE(letGo, mastered + 2) << "let go within two runs";
        std::printf(
            "seed %u: K and R both right 20 times in a row in run %d, let go at run %d, K and R "
            "%.0f %% of the runs before\n",
            seed, mastered, letGo, 100.0 * double(krBefore) / double(std::max(1, sentBefore)));
    }
}

// A learner whose errors are evenly spread, as at a steady level of skill: a character copied
// at 85 % is wrong exactly three times in every 20 of its copies (the phase seeded).
class SteadyLearner {
  public:
    SteadyLearner(const std::vector<char>& set, unsigned seed) : random_(seed) {
        for (char c : set) level_[c] = {0.02, random_.uniform()};
    }
    void setAccuracy(char c, double accuracy) { level_[c].first = 1.0 - accuracy; }
    std::vector<CourseCopy> copy(const std::string& sent) {
        std::vector<CourseCopy> copies;
        for (char c : sent) {
            auto& [error, phase] = level_[c];
            phase += error;
            const bool wrong = phase >= 1.0;
            if (wrong) phase -= 1.0;
            copies.push_back({c, !wrong});
        }
        return copies;
    }

  private:
    DrillRandom random_;
    std::map<char, std::pair<double, double>> level_;
};

TEST(CourseGateLearning, OffersTheNextCharacterOnlyOnceTheWeakOneIsGoodAndHoldsIt) {
    const std::vector<char> set = charactersOf(learningSet(5));  // K M R S U; A comes next
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        SteadyLearner learner(set, seed);
        learner.setAccuracy('U', 0.85);
        DrillRandom groups(seed);
        CourseTracker tracker(set, 'A');
        int sinceBetter = -1;  // copies of U since it became better
        // One run: 20 groups of five from the set.
        auto oneRun = [&] {
            std::vector<CourseCopy> run;
            for (int g = 0; g < 20; ++g) {
                std::string text;
                for (int i = 0; i < 5; ++i) text += set[groups.below(set.size())];
                for (const CourseCopy& c : learner.copy(text)) {
                    run.push_back(c);
                    if (sinceBetter >= 0 && c.sent == 'U') ++sinceBetter;
                }
            }
            tracker.addRun(run);
        };
        for (int run = 0; run < 40; ++run) {
            oneRun();
            ASSERT_FALSE(tracker.offered()) << "run " << run << ": U is at 85 %";
        }
        const CourseDecision shut = tracker.decision();
        ASSERT_FALSE(shut.checks.empty());
        EXPECT_EQ(shut.checks.front().character, 'U');
        EXPECT_EQ(shut.checks.front().percent, 85);
        learner.setAccuracy('U', 0.95);
        sinceBetter = 0;
        int good = -1;  // the run after which U's last 20 copies were all at 95 %
        int offered = -1;
        for (int run = 0; run < 40; ++run) {
            oneRun();
            if (good < 0 && sinceBetter >= 20) good = run;
            if (offered < 0 && tracker.offered()) offered = run;
            if (offered >= 0) {
                ASSERT_TRUE(tracker.offered()) << "run " << run << ": the offer flipped back";
            }
        }
        ASSERT_GE(good, 0);
        ASSERT_GE(offered, 0);
        EXPECT_LE(offered, good + 2) << "the offer comes within two runs";
        std::printf("seed %u: U at 95 %% over its last 20 after run %d, offered after run %d\n",
                    seed, good, offered);
        EXPECT_NE(tracker.decision().summary.find('A'), std::string::npos);
    }
}

}  // namespace
}  // namespace tavik
