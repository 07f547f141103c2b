// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/drills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "support/simulated_learner.h"
#include "synth/code_table.h"
#include "text/selection.h"

namespace tavik {
namespace {

using testing::LearnerProfile;
using testing::SimulatedLearner;

// The order of the result matters: tests use set[0] as a character of their choice and match
// shares to characters by index.
std::vector<char> learning(int n) {
    return charactersOf(learningSet(static_cast<std::uint16_t>(n)));
}

// Every character of the set at `error`, except those given.
std::map<char, LearnerProfile> profilesFor(const std::vector<char>& set, double error,
                                           const std::map<char, LearnerProfile>& except = {}) {
    // An entry in `except` replaces the whole profile, not just its error rate. Entries for
    // characters outside the set are ignored, because the loop walks the set.
    std::map<char, LearnerProfile> p;
    for (char c : set) {
        LearnerProfile lp;
        lp.error = error;
        p[c] = except.count(c) ? except.at(c) : lp;
    }
    return p;
}

// Plays `characters` of a drill to the learner, the drill learning from every scored text, and
// returns the stream of characters it sent.
std::string practise(Drill& drill, SimulatedLearner& learner, int characters) {
    // Whole texts are added until the target is reached, so the stream can run past `characters`
    // by up to one text less a character. Checks therefore divide by stream.size(), not by the
    // number asked for.
    std::string stream;
    while (static_cast<int>(stream.size()) < characters) {
        const std::string text = drill.nextText();
        // A drill with an empty set returns empty texts; without this stop the stream would not
        // grow and the loop would not end.
        if (text.empty()) break;
        stream += text;
        // The result is fed back before the next text is asked for, so each choice can depend on
        // the answers so far.
        drill.observe(learner.copy(text));
    }
    return stream;
}

// Only characters that came up get a key. The size of the map is thus the number of different
// characters sent, and at() throws for one that was not.
std::map<char, int> countsOf(const std::string& stream) {
    std::map<char, int> counts;
    for (char c : stream) ++counts[c];
    return counts;
}

// Jumps from run to run: j stops at the first character that differs and i continues there. "KKR"
// gives runs of 2 and 1, so 2; an empty stream gives 0.
int longestRun(const std::string& stream) {
    int best = 0;
    for (std::size_t i = 0; i < stream.size();) {
        std::size_t j = i;
        while (j < stream.size() && stream[j] == stream[i]) ++j;
        best = std::max(best, static_cast<int>(j - i));
        i = j;
    }
    return best;
}

TEST(DrillShares, AreBoundedByTheFloorAndTheCapAndKeepTheWeightsOrder) {
    struct Case {
        const char* what;
        std::vector<double> weights;
        double floor;
        double cap;
        std::vector<double> expected;
    };
    // Worked through: {10, 1, 1, 1, 1} would give the first 10/14, about 0.71. It is cut to 0.3
    // and the other 0.7 is split four ways, 0.175 each. {1, 1, 0.001, 0.001} lifts the light ones
    // to 0.05 and leaves 0.9 for two, 0.45 each. For {5, 1} two caps of 0.3 reach only 0.6, so the
    // shares cannot sum to 1 under the cap and become even.
    const std::vector<Case> cases = {
        {"even weights share alike", {2, 2, 2, 2}, 0.02, 0.3, {0.25, 0.25, 0.25, 0.25}},
        {"one heavy weight is capped, the rest spread evenly",
         {10, 1, 1, 1, 1},
         0.02,
         0.3,
         {0.3, 0.175, 0.175, 0.175, 0.175}},
        {"light weights are raised to the floor",
         {1, 1, 0.001, 0.001},
         0.05,
         0.9,
         {0.45, 0.45, 0.05, 0.05}},
        {"no weight at all shares alike", {0, 0, 0}, 0.02, 0.3, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
        {"a cap too small for the set becomes an even share", {5, 1}, 0.02, 0.3, {0.5, 0.5}},
        {"proportional inside the bounds", {3, 1}, 0.02, 0.9, {0.75, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> shares = shapeShares(c.weights, c.floor, c.cap);
        ASSERT_EQ(shares.size(), c.expected.size());
        for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.expected[i], 1e-9);
    }
    // A set larger than the floor allows: every share still at least an even share's worth.
    std::vector<double> many(60, 0.0);
    // 60 floors of 0.02 would add up to 1.2, so the floor has to give way to 1/60. Shares that sum
    // to 1 with none below 1/60 are all equal, which means even the one heavy weight gets no more
    // than the rest.
    many[0] = 1.0;
    const std::vector<double> shares = shapeShares(many, 0.02, 0.3);
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-9);
    for (double s : shares) EXPECT_GE(s, 1.0 / 60 - 1e-12);
}

TEST(DrillShares, FollowWhatTheHistorySaysOfACharacter) {
    // Every other character of the set: 40 quick right answers.
    const std::vector<char> set = learning(20);
    const char target = 'M';
    // Builds a history in which only the target's record varies, so that a change in its share
    // comes from the argument that was changed.
    auto modelWith = [&](int rights, int errors, double response, int box) {
        LearnerModel m;
        for (char c : set) {
            if (c == target) continue;
            for (int i = 0; i < 40; ++i) m.record(c, Outcome::Correct, c, 0.3);
        }
        for (int i = 0; i < rights + errors; ++i) {
            // i stays below rights + errors, so the errors all come first and the right answers
            // after them. With both at 0 the loop does not run and there is no division by zero.
            const bool wrong = i % (rights + errors) < errors;
            m.record(target, wrong ? Outcome::Substituted : Outcome::Correct, wrong ? 'O' : target,
                     response);
        }
        m.setBox(target, box);
        return m;
    };
    auto shareOf = [&](const LearnerModel& m) {
        const std::vector<double> s = weakShares(m, set);
        // Shares come back in the order of the set, so the target's position in the set is its
        // index. The target must be in the set, or this would read past the end.
        return s[std::size_t(std::find(set.begin(), set.end(), target) - set.begin())];
    };
    const double known = shareOf(modelWith(40, 0, 0.3, 1));
    const double other = weakShares(modelWith(40, 0, 0.3, 1), set)[0];
    EXPECT_NEAR(known, other, 1e-12) << "the same record weighs the same";
    EXPECT_GT(shareOf(modelWith(0, 0, 0.3, 1)), 3 * known) << "never seen counts as weak";
    // The 20 errors are the older half of this record, and they must still outweigh the 20 right
    // answers that came after them.
    EXPECT_GT(shareOf(modelWith(20, 20, 0.3, 1)), 3 * known) << "half wrong";
    EXPECT_GT(shareOf(modelWith(40, 0, 1.1, 1)), 1.5 * known) << "slow answers";
    // Accuracy and speed are the same as for `known`; the box alone must bring the share below
    // half.
    EXPECT_LT(shareOf(modelWith(40, 0, 0.3, 5)), 0.5 * known) << "a high box";
    // Old errors are forgotten: the same errors followed by many right answers weigh less.
    LearnerModel m = modelWith(0, 10, 0.3, 1);
    // Ten errors and no right answer. The 40 right answers added next must cut the share to less
    // than half of this.
    const double fresh = shareOf(m);
    for (int i = 0; i < 40; ++i) m.record(target, Outcome::Correct, target, 0.3);
    EXPECT_LT(shareOf(m), fresh / 2);
}

TEST(WeakCharacterDrill, DrillsTheCharacterALearnerMissesButEveryCharacterComesUp) {
    const std::vector<char> set = learning(20);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        LearnerProfile weak;
        weak.error = 0.5;
        SimulatedLearner learner(profilesFor(set, 0.03, {{'R', weak}}), seed);
        WeakCharacterDrill drill(set, LearnerModel{}, seed, 5);
        const std::string stream = practise(drill, learner, 2000);
        const std::map<char, int> counts = countsOf(stream);
        const double uniform = 1.0 / double(set.size());
        // An even share of 20 characters is 0.05, so R has to take at least 0.15 of the stream,
        // about 300 of 2000 characters.
        EXPECT_GE(double(counts.at('R')) / double(stream.size()), 3 * uniform);
        for (char c : set) {
            EXPECT_GT(counts.count(c) ? counts.at(c) : 0, 0) << c;
            EXPECT_LE(double(counts.count(c) ? counts.at(c) : 0), kWeakCap * double(stream.size()))
                << c;
        }
        // Together with the loop above, which found each character of the set, equal sizes mean no
        // other character was sent.
        EXPECT_EQ(counts.size(), set.size()) << "nothing from outside the set";
        // The stream joins all texts, so the limit of two in a row also holds across the border
        // between one text and the next.
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(WeakCharacterDrill, HoldsTheCapAndTheRunRuleWhenOneCharacterIsFarWeakerThanAll) {
    // A small set where one character alone is missed: its weight would take most of the
    // stream without the cap.
    for (const std::size_t n : {3u, 4u, 6u}) {
        SCOPED_TRACE(n);
        const std::vector<char> set = learning(static_cast<int>(n));
        LearnerModel model;
        for (char c : set) {
            for (int i = 0; i < 30; ++i) {
                const bool wrong = c == set[0];
                // A missed character has nothing copied in its place, hence the 0 where the copied
                // character would go.
                model.record(c, wrong ? Outcome::Missed : Outcome::Correct, 0, 0.3);
            }
        }
        WeakCharacterDrill drill(set, model, 9, 5);
        std::string stream;
        // No results are fed back here, so the drill works from the lopsided history alone for all
        // 400 texts.
        for (int i = 0; i < 400; ++i) stream += drill.nextText();
        // Shares must sum to 1, so in a small set no cap below the even share 1/n can hold. The
        // larger of the two is the real limit, and the 1.0 added below allows one character of
        // rounding.
        const double cap = std::max(kWeakCap, 1.0 / double(n));
        EXPECT_LE(double(countsOf(stream)[set[0]]), cap * double(stream.size()) + 1.0);
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(ConfusedPairsDrill, BuildsGroupsMostlyFromTheCharactersALearnerSwaps) {
    const std::vector<char> set = learning(10);
    for (const unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        LearnerProfile k;
        k.error = 0.4;
        k.mistakenFor = 'R';
        k.mistakenShare = 0.9;
        SimulatedLearner learner(profilesFor(set, 0.04, {{'K', k}}), seed);
        // A history first: uniform practice of the set.
        LearnerModel model;
        // 200 groups of 5 are 1000 characters, about 100 for each of the ten, so K's errors are
        // common enough to stand out from the 4 % of the others.
        DrillRandom uniform(seed);
        for (int g = 0; g < 200; ++g) {
            std::string text;
            for (int i = 0; i < 5; ++i) text += set[uniform.below(set.size())];
            model.record(learner.copy(text));
        }
        const std::vector<ConfusedPair> pairs = confusedPairs(model, set);
        ASSERT_FALSE(pairs.empty());
        // The two characters of a pair are in alphabetical order, whichever was sent: K copied as
        // R and R copied as K are one pair.
        EXPECT_EQ(std::string({pairs[0].a, pairs[0].b}), "KR");
        ConfusedPairsDrill drill(set, model, seed, 5);
        const std::string stream = practise(drill, learner, 1000);
        const std::map<char, int> counts = countsOf(stream);
        // K and R must fill at least half the stream. Doubling the count keeps the comparison in
        // whole numbers.
        EXPECT_GE(2 * (counts.at('K') + counts.at('R')), static_cast<int>(stream.size()));
        EXPECT_EQ(counts.size(), set.size()) << "the rest still comes from the whole set";
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(ConfusedPairsDrill, PairsAreScoredBySwapsOverWhatWasSent) {
    LearnerModel m;
    // K sent 10 times, copied as R 4 times; R sent 10 times, copied as K once: 5 / 20.
    // S sent 10 times, copied as H (outside the set) every time: no pair within the set.
    // U sent 2 times, copied as A once, A sent twice right: 1 / 4.
    for (int i = 0; i < 10; ++i) {
        m.record('K', i < 4 ? Outcome::Substituted : Outcome::Correct, i < 4 ? 'R' : 'K', {});
        m.record('R', i < 1 ? Outcome::Substituted : Outcome::Correct, i < 1 ? 'K' : 'R', {});
        m.record('S', Outcome::Substituted, 'H', {});
    }
    m.record('U', Outcome::Substituted, 'A', {});
    m.record('U', Outcome::Correct, 'U', {});
    m.record('A', Outcome::Correct, 'A', {});
    m.record('A', Outcome::Correct, 'A', {});
    const std::vector<ConfusedPair> pairs = confusedPairs(m, {'K', 'M', 'R', 'S', 'U', 'A'});
    // M was not sent, and S was only copied as H, which is outside the set, so neither makes a
    // pair.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(std::string({pairs[0].a, pairs[0].b}), "AU");
    EXPECT_EQ(std::string({pairs[1].a, pairs[1].b}), "KR");
    // Decayed counts: the ratio is near, not exactly, the plain one.
    EXPECT_NEAR(pairs[0].score, 0.25, 0.03);
    EXPECT_NEAR(pairs[1].score, 0.25, 0.05);
    // The plain ratios are equal, 1/4 and 5/20, so decay decides the order. K's swaps are followed
    // by six right answers and R's by nine, while U's is followed by only one and has faded less.
    EXPECT_GT(pairs[0].score, pairs[1].score);
}

TEST(RecognitionDrill, BringsWrongAndSlowCharactersBackSooner) {
    const std::vector<char> set = learning(8);
    // K always wrong, M always slow, the others quick and right.
    RecognitionDrill drill(set, LearnerModel{}, 3, 1.0);
    std::map<char, int> shown;
    std::string stream;
    for (int i = 0; i < 400; ++i) {
        const std::string t = drill.nextText();
        ASSERT_EQ(t.size(), 1u);
        const char c = t[0];
        stream += c;
        ++shown[c];
        drill.answer(c, c != 'K', c == 'M' ? 1.5 : 0.4);
    }
    // The most often shown of the six quick characters. Comparing M with this one, not with an
    // average, makes the test hold against each of them.
    int quickMost = 0;
    for (char c : set) {
        if (c != 'K' && c != 'M') quickMost = std::max(quickMost, shown[c]);
    }
    EXPECT_GT(shown['M'], 2 * quickMost);
    EXPECT_GT(shown['K'], shown['M']);
    for (char c : set) EXPECT_GT(shown[c], 0) << c;
    // Unlike the group drills, which allow two in a row, this drill must not show the same
    // character twice running, however weak it is.
    for (std::size_t i = 1; i < stream.size(); ++i) EXPECT_NE(stream[i], stream[i - 1]);

    const auto rows = drill.results();
    ASSERT_EQ(rows.size(), set.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.character);
        EXPECT_EQ(row.shown, shown[row.character]);
        // Each showing lands in exactly one of the three counts.
        EXPECT_EQ(row.inTime + row.slow + row.wrong, row.shown);
        if (row.character == 'K') {
            EXPECT_EQ(row.wrong, row.shown);
            // The median is taken over right answers only, and K has none. M's slow answers are
            // right, so they do count and give 1.5.
            EXPECT_FALSE(row.medianResponse);
        } else {
            ASSERT_TRUE(row.medianResponse);
            EXPECT_DOUBLE_EQ(*row.medianResponse, row.character == 'M' ? 1.5 : 0.4);
        }
    }
}

TEST(RecognitionDrill, ReportsTheMedianResponseAndLearnsFromScoredTexts) {
    const std::vector<char> set = {'E', 'T'};
    RecognitionDrill drill(set, LearnerModel{}, 1, 1.0);
    // E answered in 0.3, 0.5 and 0.4 s and once wrong, from the copy check's results.
    const double responses[] = {0.3, 0.5, 0.4};
    int e = 0;
    // If no character follows itself, two characters alternate and the fourth E comes by the
    // eighth text, so 12 tries are enough. The loop ends at that fourth E to keep the counts below
    // exact.
    for (int i = 0; i < 12 && e < 4; ++i) {
        const std::string t = drill.nextText();
        std::string typed = t;
        double response = 0.2;
        if (t == "E") {
            if (e < 3) {
                response = responses[e];
            } else {
                typed = "I";
            }
            ++e;
        }
        // The character is sent at 1.0 s and typed at 1.0 + response, so the check should measure
        // `response` again. The subtraction is inexact, which is why the median is compared with a
        // tolerance.
        drill.observe(checkCopy({{t + " ", {1.0, 1.2}}}, {typed, {1.0 + response}}).texts[0]);
    }
    ASSERT_EQ(e, 4);
    const auto rows = drill.results();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].character, 'E');
    EXPECT_EQ(rows[0].inTime, 3);
    EXPECT_EQ(rows[0].wrong, 1);
    ASSERT_TRUE(rows[0].medianResponse);
    // The middle of 0.3, 0.4 and 0.5. The wrong answer, typed after 0.2 s, is left out; with it
    // the median would move below 0.4.
    EXPECT_NEAR(*rows[0].medianResponse, 0.4, 1e-9);
    EXPECT_EQ(drill.model().evidence('E').occurrences, 4);
    EXPECT_EQ(drill.model().evidence('E').copiedAs.count('I'), 1u);
}

TEST(SpeedLadder, ClimbsAfterCleanTextsFallsAfterErrorsWithinItsBounds) {
    struct Case {
        const char* what;
        double start;
        int lowest;
        int highest;
        std::string texts;  // 'c' clean, 'e' with an error
        double expected;
    };
    // A clean text adds 0.25 WPM and an error takes off 2.25. Nine clean texts bring 13 to 15.25
    // and one error takes it back to 13. At the edges the result is clamped: 39.5 + 1 gives 40,
    // and 6 - 2.25 gives 5.
    const std::vector<Case> cases = {
        {"four clean texts make a word a minute", 13, 5, 40, "cccc", 14.0},
        {"one error undoes nine clean texts", 13, 5, 40, "ccccccccce", 13.0},
        {"never above the top", 39.5, 5, 40, "cccc", 40.0},
        {"never below the bottom", 6, 5, 40, "eee", 5.0},
        {"a start outside is brought in", 50, 5, 40, "", 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeedLadder ladder(c.start, c.lowest, c.highest);
        for (char t : c.texts) ladder.afterText(t == 'c');
        EXPECT_DOUBLE_EQ(ladder.wpm(), c.expected);
    }
    SpeedLadder ladder(13, 5, 40);
    ladder.afterText(checkCopy({{"KM ", {}}}, {"KM", {}}).texts[0]);
    EXPECT_DOUBLE_EQ(ladder.wpm(), 13.25);
    // K and M are both right, and the extra R alone makes the text count as an error: 13.25 - 2.25
    // = 11.
    ladder.afterText(checkCopy({{"KM ", {}}}, {"KMR", {}}).texts[0]);
    EXPECT_DOUBLE_EQ(ladder.wpm(), 11.0) << "an extra character is an error too";
    EXPECT_EQ(ladder.effectiveWpm(), 11);
}

// The speed stands still where gains and losses balance: 0.25 p = 2.25 (1 - p), so p = 0.9. The
// steps set this rate, not the learner; changing either step moves it.
TEST(SpeedLadder, SettlesWhereNineTextsInTenAreClean) {
    // A learner whose texts come through clean less often the faster they are sent.
    DrillRandom random(17);
    SpeedLadder ladder(10, 5, 40);
    int clean = 0;
    int judged = 0;
    double wpmSum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        // Clean texts fall by 2 % for each WPM above 10, so 90 % is reached at 15. Below 10 WPM
        // the formula would exceed 1, hence the clamp.
        const double pClean = std::clamp(1.0 - (ladder.wpm() - 10.0) * 0.02, 0.0, 1.0);
        const bool ok = random.uniform() < pClean;
        // The first 2000 texts are left out, so the climb from 10 WPM does not pull down the
        // averages.
        if (i >= 2000) {
            clean += ok ? 1 : 0;
            ++judged;
            wpmSum += ladder.wpm();
        }
        // Called last, so that the speed summed above is the one this text was judged at, not the
        // one for the next.
        ladder.afterText(ok);
    }
    EXPECT_NEAR(double(clean) / judged, 0.9, 0.01);
    // 90 % clean at 15 WPM for this learner.
    EXPECT_NEAR(wpmSum / judged, 15.0, 1.0);
}

// The learning set of the first ten characters, K M R S U A P T L O; O is the newest.
CourseEvidence courseEvidence(const std::map<char, std::pair<int, int>>& changes) {
    CourseEvidence e;
    e.set = learning(10);
    for (char c : e.set) e.recent[c] = {20, 18};  // 200 characters, 90 %, every one at 90 %
    // Changes replace whole entries as {sent, correct} and come before the totals are summed, so
    // the totals agree with the characters.
    for (const auto& [c, v] : changes) e.recent[c] = v;
    for (const auto& [c, v] : e.recent) {
        e.overallSent += v.first;
        e.overallCorrect += v.second;
    }
    return e;
}

TEST(CourseGate, OpensExactlyAtTheThresholdsAndStaysShutOneCharacterShort) {
    struct Case {
        const char* what;
        std::map<char, std::pair<int, int>> changes;
        bool moveOn;
        std::vector<bool> met;  // overall, newest, no weak character
    };
    // Cases that touch one check balance the others: O at {19, 18} is paired with M at {21, 19} to
    // keep 200 characters sent, so only the newest fails. In "199 characters" 180 are right, 90.5
    // %, so only the number sent is short. M at 6 of 9 is below 80 % but has too few occurrences
    // to be called weak.
    const std::vector<Case> cases = {
        {"every threshold just met", {}, true, {true, true, true}},
        {"well above them", {{'M', {50, 50}}, {'O', {40, 39}}}, true, {true, true, true}},
        {"199 characters", {{'M', {19, 18}}}, false, {false, true, true}},
        {"one right answer short overall", {{'M', {20, 17}}}, false, {false, true, true}},
        {"the newest seen 19 times",
         {{'O', {19, 18}}, {'M', {21, 19}}},
         false,
         {true, false, true}},
        {"the newest one right answer short",
         {{'O', {20, 17}}, {'M', {20, 19}}},
         false,
         {true, false, true}},
        {"one character below 80 %", {{'M', {10, 7}}, {'R', {30, 29}}}, false, {true, true, false}},
        {"exactly 80 % is not below", {{'M', {10, 8}}, {'R', {30, 28}}}, true, {true, true, true}},
        {"below 80 % but seen only 9 times",
         {{'M', {9, 6}}, {'R', {31, 30}}},
         true,
         {true, true, true}},
        {"the newest never sent", {{'O', {0, 0}}, {'M', {40, 36}}}, false, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CourseDecision d = courseGate(courseEvidence(c.changes));
        EXPECT_EQ(d.moveOn, c.moveOn) << d.summary;
        // Checks are compared by position: overall, newest, weak characters. The size must match
        // before they are indexed.
        ASSERT_EQ(d.checks.size(), c.met.size());
        for (std::size_t i = 0; i < c.met.size(); ++i) {
            EXPECT_EQ(d.checks[i].met, c.met[i]) << d.checks[i].words;
            EXPECT_FALSE(d.checks[i].words.empty());
        }
    }
}

TEST(CourseGate, ExplainsItselfAndKnowsTheEndOfTheOrder) {
    const CourseDecision weak = courseGate(courseEvidence({{'M', {10, 7}}, {'R', {30, 29}}}));
    // A weak character is named with its rate, here 7 of 10.
    EXPECT_NE(weak.checks[2].words.find("M (70 %)"), std::string::npos) << weak.checks[2].words;
    const CourseDecision young = courseGate(courseEvidence({{'O', {12, 12}}, {'M', {28, 24}}}));
    EXPECT_NE(young.checks[1].words.find('O'), std::string::npos);
    EXPECT_NE(young.checks[1].words.find("12 times"), std::string::npos) << young.checks[1].words;
    // The words give both what was reached, 12, and what is needed, 20.
    EXPECT_NE(young.checks[1].words.find("20"), std::string::npos) << young.checks[1].words;

    CourseEvidence all = courseEvidence({});
    all.set = learning(kLearningOrderLength);
    for (char c : all.set) all.recent[c] = {50, 50};
    // The totals are fields of their own, summed by courseEvidence for the ten-character set, so
    // they are set again after the characters change.
    all.overallSent = all.overallCorrect = 400;
    all.orderComplete = true;
    const CourseDecision end = courseGate(all);
    // All three checks are met and the gate still stays shut, so moveOn cannot be worked out from
    // the checks alone.
    EXPECT_FALSE(end.moveOn) << "nothing left to add";
    EXPECT_TRUE(std::all_of(end.checks.begin(), end.checks.end(),
                            [](const CourseCheck& c) { return c.met; }));
}

TEST(CharacterBoxes, MoveUpOnGoodQuickRunsOnceADayAndBackDownOnPoorOnes) {
    struct Case {
        const char* what;
        int box;
        const char* promoted;
        int sent;
        int correct;
        std::optional<double> median;
        const char* day;
        int expected;
    };
    // To move up, a run needs 10 or more occurrences, 95 % right, a quick median if there is one,
    // and no promotion on the same day. 19 of 20 is 95 % and passes; 18 of 19 is 94.7 % and does
    // not. Below 80 % the character drops straight to box 1, not down by one: 15 of 20 sends it
    // from 4 to 1.
    const std::vector<Case> cases = {
        {"a good quick run moves it up", 1, "", 20, 20, 0.4, "2025-03-02", 2},
        {"exactly 95 %", 2, "2025-03-01", 20, 19, 0.4, "2025-03-02", 3},
        {"just under 95 % stays", 2, "", 19, 18, 0.4, "2025-03-02", 2},
        {"nine occurrences are not judged", 3, "", 9, 9, 0.3, "2025-03-02", 3},
        {"nine poor occurrences are not judged either", 3, "", 9, 1, 0.3, "2025-03-02", 3},
        {"slow answers keep it", 1, "", 30, 30, 0.9, "2025-03-02", 1},
        {"a second good run the same day keeps it", 2, "2025-03-02", 30, 30, 0.3, "2025-03-02", 2},
        {"the top box is the top", 5, "2025-03-01", 30, 30, 0.3, "2025-03-02", 5},
        {"below 80 % goes back to the first", 4, "", 20, 15, 0.3, "2025-03-02", 1},
        {"exactly 80 % stays", 4, "", 20, 16, 0.3, "2025-03-02", 4},
        {"a run without times is judged on accuracy", 1, "", 20, 20, std::nullopt, "2025-03-02", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterSummary run;
        run.character = 'K';
        run.sent = c.sent;
        run.correct = c.correct;
        run.missed = c.sent - c.correct;
        run.medianResponse = c.median;
        const CharacterBox next = nextBox({'K', c.box, c.promoted}, run, c.day);
        EXPECT_EQ(next.box, c.expected);
        EXPECT_EQ(next.character, 'K');
        // Only a move up stamps the day. A character that stays, also in the top box, or that
        // drops keeps its old date.
        if (next.box > c.box) {
            EXPECT_EQ(next.promotedDay, c.day);
        } else {
            EXPECT_EQ(next.promotedDay, c.promoted);
        }
    }
}

TEST(Drills, TheSameSeedAndHistoryGiveTheSameTexts) {
    const std::vector<char> set = learning(12);
    SimulatedLearner learner(profilesFor(set, 0.1), 4);
    LearnerModel history;
    for (int i = 0; i < 60; ++i) history.record(learner.copy("KMRSUAPTLOWI"));
    for (const DrillKind kind : {DrillKind::Weak, DrillKind::Pairs, DrillKind::Recognition}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto textsOf = [&](std::uint32_t seed) {
            auto drill = makeDrill(kind, set, history, seed, 5);
            // A new copier with a fixed seed for each run: its answers steer the drill, so the
            // drill's seed must be the only thing that differs between runs.
            SimulatedLearner copier(profilesFor(set, 0.1), 8);
            std::vector<std::string> texts;
            for (int i = 0; i < 60; ++i) {
                texts.push_back(drill->nextText());
                drill->observe(copier.copy(texts.back()));
            }
            return texts;
        };
        const auto first = textsOf(42);
        EXPECT_EQ(textsOf(42), first);
        EXPECT_NE(textsOf(43), first) << "the seed is used";
        // Recognition shows single characters and does not use the group length of 5.
        EXPECT_EQ(first[0].size(), kind == DrillKind::Recognition ? 1u : 5u);
    }
}

TEST(Drills, TextsGoIntoTheCurrentTextAsLetterGroupsDo) {
    CurrentText text;
    setDrillText(text, "K+R");
    // The text gets a trailing space, which makes the length 4. Reading it as a C string also
    // needs the buffer to end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.SendText.data())), "K+R ");
    EXPECT_EQ(text.sendLength, 4);
    EXPECT_EQ(std::string(text.display()),
              std::string(displayTextOf('K')) + displayTextOf('+') + displayTextOf('R'));
    // An empty set gives no text, as an empty selection gives a lone space.
    WeakCharacterDrill empty({}, LearnerModel{}, 1, 5);
    // The empty text is the sign that there is nothing to drill, and `practise` stops on it.
    // Passed on to setDrillText it becomes just the trailing space, of length 1.
    EXPECT_EQ(empty.nextText(), "");
    setDrillText(text, "");
    EXPECT_EQ(text.sendLength, 1);
}

}  // namespace
}  // namespace tavik
