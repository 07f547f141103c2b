// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/drills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Puts the practice drills, the speed ladder, the course gate and the character boxes through
// recorded histories and simulated copying, then checks what they send or decide. In the drill
// tests a LearnerModel supplies the past, nextText gives a text, and the copy of it goes back
// through observe or answer before the next text is asked for, so later texts can react to earlier
// copies. The ladder and the course tests feed results in first and read the speed or the decision
// afterwards. Random parts take fixed seeds, so the statistical bounds are checked on repeatable
// streams.
std::vector<char> learning(int n) {
    return charactersOf(learningSet(static_cast<std::uint16_t>(n)));
}

// Every character of the set at `error`, except those given.
std::map<char, LearnerProfile> profilesFor(const std::vector<char>& set, double error,
                                           const std::map<char, LearnerProfile>& except = {}) {
    // An entry in `except` replaces the whole profile, not just its error, and a character there
    // that is not in `set` gets no profile, because the loop walks `set`.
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
    // Whole texts are appended, so the stream may run a little past `characters`. Callers divide
    // by stream.size() rather than by the number they asked for.
    std::string stream;
    while (static_cast<int>(stream.size()) < characters) {
        const std::string text = drill.nextText();
        // An empty text adds nothing to the stream, so without this break a drill with an empty
        // set would loop forever.
        if (text.empty()) break;
        stream += text;
        drill.observe(learner.copy(text));
    }
    return stream;
}

// A character that never occurs has no entry: at() throws for it, so callers look with count()
// first where a zero is possible.
std::map<char, int> countsOf(const std::string& stream) {
    std::map<char, int> counts;
    for (char c : stream) ++counts[c];
    return counts;
}

// Each pass measures one whole run from i to j and then jumps to its end. "AABBB" gives runs of 2
// and 3, so 3; an empty stream gives 0.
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
    // The expected shares sum to 1. For 10, 1, 1, 1, 1 the plain share 10/14 exceeds the cap of
    // 0.3, and the remaining 0.7 is split over four equal weights, 0.175 each. In the floor case
    // two shares of 0.05 leave 0.9 for the two heavy weights. Two shares capped at 0.3 could reach
    // only 0.6, hence the even split for 5 and 1.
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
        // The sizes must agree before the loop, which indexes both vectors with the same i.
        ASSERT_EQ(shares.size(), c.expected.size());
        for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.expected[i], 1e-9);
    }
    // A set larger than the floor allows: every share still at least an even share's worth.
    std::vector<double> many(60, 0.0);
    // Sixty floors of 0.02 would add up to 1.2, so the floor cannot hold as given. With the sum at
    // 1 and no share under 1/60, the checks below force every share to 1/60, even for the one
    // character that has a weight.
    many[0] = 1.0;
    const std::vector<double> shares = shapeShares(many, 0.02, 0.3);
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-9);
    for (double s : shares) EXPECT_GE(s, 1.0 / 60 - 1e-12);
}

TEST(DrillShares, FollowWhatTheHistorySaysOfACharacter) {
    // Every other character of the set: 40 quick right answers.
    const std::vector<char> set = learning(20);
    const char target = 'M';
    // Builds a history in which only the target differs from the rest, so a change in its share
    // comes from the arguments alone.
    auto modelWith = [&](int rights, int errors, double response, int box) {
        LearnerModel m;
        for (char c : set) {
            if (c == target) continue;
            for (int i = 0; i < 40; ++i) m.record(c, Outcome::Correct, c, 0.3);
        }
        for (int i = 0; i < rights + errors; ++i) {
            // The errors are recorded first and the right answers after them: with 20 and 20, i
            // from 0 to 19 is wrong and 20 to 39 is right. With no records at all the loop body
            // never runs, so there is no division by zero.
            const bool wrong = i % (rights + errors) < errors;
            m.record(target, wrong ? Outcome::Substituted : Outcome::Correct, wrong ? 'O' : target,
                     response);
        }
        m.setBox(target, box);
        return m;
    };
    // weakShares answers in the order of the set, so the target's position in the set is also the
    // position of its share. The target has to be in the set, or the index would be past the end.
    auto shareOf = [&](const LearnerModel& m) {
        const std::vector<double> s = weakShares(m, set);
        return s[std::size_t(std::find(set.begin(), set.end(), target) - set.begin())];
    };
    // The baseline: the target has the same 40 right answers at 0.3 s as the others. The
    // expectations below are multiples of this share, so they do not depend on the absolute
    // weights.
    const double known = shareOf(modelWith(40, 0, 0.3, 1));
    const double other = weakShares(modelWith(40, 0, 0.3, 1), set)[0];
    EXPECT_NEAR(known, other, 1e-12) << "the same record weighs the same";
    EXPECT_GT(shareOf(modelWith(0, 0, 0.3, 1)), 3 * known) << "never seen counts as weak";
    EXPECT_GT(shareOf(modelWith(20, 20, 0.3, 1)), 3 * known) << "half wrong";
    EXPECT_GT(shareOf(modelWith(40, 0, 1.1, 1)), 1.5 * known) << "slow answers";
    EXPECT_LT(shareOf(modelWith(40, 0, 0.3, 5)), 0.5 * known) << "a high box";
    // Old errors are forgotten: the same errors followed by many right answers weigh less.
    LearnerModel m = modelWith(0, 10, 0.3, 1);
    // The weight itself is compared here, not the share, so the other characters and the bounds on
    // shares play no part.
    const double fresh = weakWeight(m.evidence(target));
    for (int i = 0; i < 40; ++i) m.record(target, Outcome::Correct, target, 0.3);
    EXPECT_LT(weakWeight(m.evidence(target)), fresh / 2);
}

TEST(WeakCharacterDrill, DrillsTheCharacterALearnerMissesButEveryCharacterComesUp) {
    const std::vector<char> set = learning(20);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        LearnerProfile weak;
        weak.error = 0.5;
        SimulatedLearner learner(profilesFor(set, 0.03, {{'R', weak}}), seed);
        // The drill starts with an empty model, so it can learn that R is weak only from the
        // copies practise feeds back to it.
        WeakCharacterDrill drill(set, LearnerModel{}, seed, 5);
        const std::string stream = practise(drill, learner, 2000);
        const std::map<char, int> counts = countsOf(stream);
        const double uniform = 1.0 / double(set.size());
        // With 20 characters an even share is 5 %, so R has to take at least 15 % of the stream.
        EXPECT_GE(double(counts.at('R')) / double(stream.size()), 3 * uniform);
        for (char c : set) {
            EXPECT_GT(counts.count(c) ? counts.at(c) : 0, 0) << c;
            EXPECT_LE(double(counts.count(c) ? counts.at(c) : 0),
                      weakCap(set.size()) * double(stream.size()))
                << c;
        }
        // The loop above found every character of the set in the stream, so an equal number of
        // distinct characters leaves no room for a stranger.
        EXPECT_EQ(counts.size(), set.size()) << "nothing from outside the set";
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(WeakCharacterDrill, HoldsTheCapAndTheRunRuleWhenOneCharacterIsFarWeakerThanAll) {
    // A small set where one character alone is missed: its weight would take most of the
    // stream without the cap.
    for (const std::size_t n : {3u, 4u, 6u}) {
        SCOPED_TRACE(n);
        const std::vector<char> set = learning(static_cast<int>(n));
        // The first character is missed 30 times out of 30 and the others are never wrong, the
        // most lopsided record 30 copies can give.
        LearnerModel model;
        for (char c : set) {
            for (int i = 0; i < 30; ++i) {
                const bool wrong = c == set[0];
                model.record(c, wrong ? Outcome::Missed : Outcome::Correct, 0, 0.3);
            }
        }
        WeakCharacterDrill drill(set, model, 9, 5);
        std::string stream;
        // No copies are fed back here, so the imbalance recorded above is all the drill has to go
        // on.
        for (int i = 0; i < 400; ++i) stream += drill.nextText();
        // One character over the cap is allowed, since a count is whole while the cap times the
        // length need not be.
        EXPECT_LE(double(countsOf(stream)[set[0]]), weakCap(n) * double(stream.size()) + 1.0);
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(WeakCharacterDrill, AmongThreeCharactersTheOneCopiedWrongHalfTheTimeTakesMost) {
    const std::vector<char> set = learning(3);
    LearnerModel model;
    for (int i = 0; i < 40; ++i) {
        // Even values of i are wrong, so exactly 20 of the 40 copies of the first character fail,
        // each taken for the second. The other two have 40 right answers at the same response
        // time, which leaves accuracy as the difference.
        model.record(set[0], i % 2 == 0 ? Outcome::Substituted : Outcome::Correct, set[1], 0.4);
        model.record(set[1], Outcome::Correct, set[1], 0.4);
        model.record(set[2], Outcome::Correct, set[2], 0.4);
    }
    const std::vector<double> shares = weakShares(model, set);
    EXPECT_GT(shares[0], 0.5) << "clearly more than a third";
    EXPECT_GT(shares[1], 0.1);
    EXPECT_GT(shares[2], 0.1);
    WeakCharacterDrill drill(set, model, 4, 5);
    std::string stream;
    for (int i = 0; i < 200; ++i) stream += drill.nextText();
    const std::map<char, int> counts = countsOf(stream);
    // More than half is possible under the run rule: a pattern such as AAB, with no run over two,
    // gives one character up to two places in three.
    EXPECT_GT(double(counts.at(set[0])) / double(stream.size()), 0.5);
    // 200 texts of five make 1000 characters, so 100 is the tenth that the shares above also ask
    // for.
    EXPECT_GT(counts.at(set[1]), 100) << "every character is still heard";
    EXPECT_GT(counts.at(set[2]), 100);
    EXPECT_LE(longestRun(stream), 2);
}

TEST(ConfusedPairsDrill, BuildsGroupsMostlyFromTheCharactersALearnerSwaps) {
    const std::vector<char> set = learning(10);
    for (const unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        LearnerProfile k;
        k.error = 0.4;
        k.mistakenFor = 'R';
        // K goes wrong in 40 % of its copies and nine in ten of those become R, so about 36 % of
        // all K's are read as R. The 4 % error of the other characters is only background noise.
        k.mistakenShare = 0.9;
        SimulatedLearner learner(profilesFor(set, 0.04, {{'K', k}}), seed);
        // A history first: uniform practice of the set.
        LearnerModel model;
        DrillRandom uniform(seed);
        // 200 groups of five drawn evenly from ten characters send K about 100 times, which gives
        // some 36 confusions with R, far more than chance errors give another pair.
        for (int g = 0; g < 200; ++g) {
            std::string text;
            for (int i = 0; i < 5; ++i) text += set[uniform.below(set.size())];
            model.record(learner.copy(text));
        }
        const std::vector<ConfusedPair> pairs = confusedPairs(model, set);
        // Must hold before pairs[0] is read, as indexing an empty vector is undefined.
        ASSERT_FALSE(pairs.empty());
        // Checks the order inside the pair as well as its place at the head of the list: "RK"
        // would fail.
        EXPECT_EQ(std::string({pairs[0].a, pairs[0].b}), "KR");
        ConfusedPairsDrill drill(set, model, seed, 5);
        const std::string stream = practise(drill, learner, 1000);
        const std::map<char, int> counts = countsOf(stream);
        // Doubling the count keeps the comparison in integers: K and R together must fill at least
        // half the stream.
        EXPECT_GE(2 * (counts.at('K') + counts.at('R')), static_cast<int>(stream.size()));
        EXPECT_EQ(counts.size(), set.size()) << "the rest still comes from the whole set";
        EXPECT_LE(longestRun(stream), 2);
    }
}

TEST(ConfusedPairsDrill, MorseSimilarityWeighsLookAlikePatternsMost) {
    struct Row {
        char a, b;
        double similarity;
    };
    // The 0.75 and 0.25 rows equal one minus the edits needed over the longer pattern's length: S
    // to H is one edit in four, L to O three in four. The swapped and reversed patterns score
    // higher than that measure would give, and E with T, which would come to 0, is expected at
    // 0.2.
    const std::vector<Row> rows = {
        {'K', 'R', 0.8},   // -.- and .-.: dits and dahs swapped
        {'A', 'N', 0.8},   // .- and -.: backwards
        {'S', 'H', 0.75},  // one dit more
        {'U', 'V', 0.75},  // one dah more
        {'L', 'O', 0.25},  // .-.. and ---
        {'T', 'P', 0.25},  // - and .--.
        {'E', 'T', 0.2},   // nothing alike: the least
        {'K', 'K', 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string({r.a, r.b}));
        EXPECT_NEAR(morseSimilarity(r.a, r.b), r.similarity, 1e-9);
        // The same value is expected with the arguments exchanged, so a pair weighs the same
        // whichever character was sent.
        EXPECT_NEAR(morseSimilarity(r.b, r.a), r.similarity, 1e-9);
    }
}

TEST(ConfusedPairsDrill, APairNeedsRepeatedConfusionsAndIsLetGoAfterRunsOfRightCopies) {
    // Each row: copies of a pair, one letter each: 'a' the first copied as the second, 'b' the
    // second as the first, 'A' and 'B' right copies, 'x' the first missed.
    struct Row {
        const char* what;
        char first, second;
        std::string copies;
        bool held;
    };
    const std::string twentyA(20, 'A');
    const std::string twentyB(20, 'B');
    // Confusions times the similarity from the test above set the first rows apart: three for K
    // and R give 2.4 and ten for L and O give 2.5, both held, while two for K and R give 1.6 and
    // three for L and O 0.75, both not held. In the last row the extra 'a' breaks the first
    // character's run after twenty, so it ends with no right copies in a row although the second
    // has its twenty.
    const std::vector<Row> rows = {
        {"one old confusion is no pair", 'L', 'O', "a" + twentyA + twentyB, false},
        {"one confusion among right copies is no pair", 'K', 'R', "AaBABAB", false},
        {"three look-alike confusions are", 'K', 'R', "aABbAa", true},
        {"two look-alike confusions weigh too little", 'K', 'R', "aABbAA", false},
        {"three of a dissimilar pair weigh too little", 'L', 'O', "aAbBaA", false},
        {"ten of a dissimilar pair are enough", 'L', 'O', "ababababab", true},
        {"misses are no confusion", 'K', 'R', "xxxxxxxx", false},
        {"held while either is short of twenty right in a row", 'K', 'R',
         "aba" + twentyA + std::string(19, 'B'), true},
        {"let go once both are right twenty times in a row", 'K', 'R', "aba" + twentyA + twentyB,
         false},
        {"a slip in the run keeps it", 'K', 'R', "aba" + twentyA + "a" + twentyB, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LearnerModel m;
        for (char c : r.copies) {
            switch (c) {
                case 'a':
                    // Both directions feed the same unordered pair: 'a' and 'b' differ only in
                    // which character was sent. The empty last argument leaves out the response
                    // time, so these rows turn on outcomes alone.
                    m.record(r.first, Outcome::Substituted, r.second, {});
                    break;
                case 'b':
                    m.record(r.second, Outcome::Substituted, r.first, {});
                    break;
                case 'A':
                    m.record(r.first, Outcome::Correct, r.first, {});
                    break;
                case 'B':
                    m.record(r.second, Outcome::Correct, r.second, {});
                    break;
                case 'x':
                    m.record(r.first, Outcome::Missed, 0, {});
                    break;
            }
        }
        EXPECT_EQ(m.pairHeld(r.first, r.second), r.held);
        // The set holds both characters of every row, so a held pair can show up in the list, and
        // exactly one is expected.
        const std::vector<char> set = {'K', 'M', 'R', 'L', 'O'};
        const std::vector<ConfusedPair> pairs = confusedPairs(m, set);
        EXPECT_EQ(pairs.size(), r.held ? 1u : 0u);
        // Without a pair the drill is the weak-character drill, text for text.
        if (!r.held) {
            // Both drills get the same set, history, seed and group length, so equal texts mean
            // that the pairs drill draws its random numbers in the same order when it has no pair
            // to work on.
            ConfusedPairsDrill pairsDrill(set, m, 3, 5);
            WeakCharacterDrill weakDrill(set, m, 3, 5);
            for (int i = 0; i < 20; ++i) EXPECT_EQ(pairsDrill.nextText(), weakDrill.nextText());
        }
    }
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
        // Counted before the outcome is chosen, so K's first showing is odd and therefore a wrong
        // copy, the second is missed, and so on.
        ++shown[c];
        // K is copied wrong and left unanswered by turns.
        const Outcome outcome = c != 'K'            ? Outcome::Correct
                                : shown[c] % 2 == 0 ? Outcome::Missed
                                                    : Outcome::Substituted;
        // M's 1.5 s lies above the 1.0 given to the drill and the 0.4 s of the others below it, so
        // M is right but slow while K is never right.
        drill.answer(c, outcome, c == 'M' ? 1.5 : 0.4);
    }
    // The most often shown of the easy characters is the yardstick, so M has to beat every one of
    // them twofold, not just their average.
    int quickMost = 0;
    for (char c : set) {
        if (c != 'K' && c != 'M') quickMost = std::max(quickMost, shown[c]);
    }
    EXPECT_GT(shown['M'], 2 * quickMost);
    EXPECT_GT(shown['K'], shown['M']);
    for (char c : set) EXPECT_GT(shown[c], 0) << c;
    // Even K, which is due most often, may not follow itself, since its answer would still be
    // fresh in the learner's mind.
    for (std::size_t i = 1; i < stream.size(); ++i) EXPECT_NE(stream[i], stream[i - 1]);

    const auto rows = drill.results();
    ASSERT_EQ(rows.size(), set.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.character);
        EXPECT_EQ(row.shown, shown[row.character]);
        // Each showing lands in exactly one of the four tallies, so none is lost or counted twice.
        EXPECT_EQ(row.inTime + row.slow + row.wrong + row.missed, row.shown);
        if (row.character == 'K') {
            // Odd showings were wrong and even ones missed: 7 showings give 4 wrong and 3 missed.
            EXPECT_EQ(row.wrong, (row.shown + 1) / 2);
            EXPECT_EQ(row.missed, row.shown / 2) << "no answer is missed, not wrong";
            // K's answers carry 0.4 s too, but none was right, so there is no time to take a
            // median of.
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
    // With two characters and no immediate repeats E comes up every second text, so 12 texts are
    // enough for the four E's. The ASSERT after the loop catches a drill that sends fewer.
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
        // The character is timed at 1.0 and the key at 1.0 plus the response, so the drill gets
        // its response through the copy check instead of being handed it as in the test above.
        drill.observe(checkCopy({{t + " ", {1.0, 1.2}}}, {typed, {1.0 + response}}).texts[0]);
    }
    ASSERT_EQ(e, 4);
    const auto rows = drill.results();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].character, 'E');
    EXPECT_EQ(rows[0].inTime, 3);
    EXPECT_EQ(rows[0].wrong, 1);
    ASSERT_TRUE(rows[0].medianResponse);
    // The median of 0.3, 0.5 and 0.4 is 0.4. The wrong answer came after 0.2 s, and if it counted
    // the median would be 0.35.
    EXPECT_NEAR(*rows[0].medianResponse, 0.4, 1e-9);
    EXPECT_EQ(drill.model().evidence('E').occurrences, 4);
    EXPECT_EQ(drill.model().evidence('E').copiedAs.count('I'), 1u);
}

TEST(SpeedLadder, StepsByTheErrorRateOfTheNewestCharacters) {
    struct Case {
        const char* what;
        double start;
        std::vector<std::pair<int, int>> texts;  // (characters, errors)
        double expected;
    };
    // The expected steps fit a rule of one word a minute for 20 clean characters, scaled by length
    // and by the distance from 10 % errors. Three clean groups give 13.75; the fourth is judged at
    // 1 error in 20, half a step, and 5 of 20 characters make that 0.125, hence 13.875. Larger
    // moves stop at two words a minute, and the result stays between 5 and 40.
    const std::vector<Case> cases = {
        {"a clean text of 20 steps up a word a minute", 13, {{20, 0}}, 14.0},
        {"a clean group of 5 a quarter", 13, {{5, 0}}, 13.25},
        {"90 % right stays", 13, {{20, 2}}, 13.0},
        {"80 % right steps down as much as clean steps up", 13, {{20, 4}}, 12.0},
        {"one error in a group of 5 is judged with the texts before it: 95 %, a half step up",
         13,
         {{5, 0}, {5, 0}, {5, 0}, {5, 1}},
         13.875},
        {"no step is more than two words a minute", 13, {{20, 20}}, 11.0},
        {"never above the top", 39.5, {{20, 0}}, 40.0},
        {"never below the bottom", 6, {{20, 10}}, 5.0},
        {"a start outside is brought in", 50, {}, 40.0},
        {"a text without characters is no step", 13, {{0, 0}}, 13.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeedLadder ladder(c.start, 5, 40);
        for (const auto& [n, e] : c.texts) ladder.afterText(n, e);
        EXPECT_NEAR(ladder.wpm(), c.expected, 1e-9);
    }
    SpeedLadder ladder(13, 5, 40);
    ladder.afterText(checkCopy({{"KMKMK ", {}}}, {"KMKMK", {}}).texts[0]);
    EXPECT_NEAR(ladder.wpm(), 13.25, 1e-9);
    // The ten characters so far now hold one error, the extra R, which is exactly 90 % right, so
    // the speed stays where the first text left it.
    ladder.afterText(checkCopy({{"KMKMK ", {}}}, {"KMKMKR", {}}).texts[0]);
    EXPECT_NEAR(ladder.wpm(), 13.25, 1e-9) << "an extra character is an error too: 90 %";
    // The ladder keeps fractions so that quarter steps add up, while the effective speed is a
    // whole number: 13 for 13.25.
    EXPECT_EQ(ladder.effectiveWpm(), 13);
}

// A learner who copies 90 % at 18 WPM: each character wrong with 10 % at 18, three times less
// likely for every 3 WPM slower, more for faster, as a learner's errors grow with speed.
double errorAt(double wpm) {
    // At 15 WPM the exponent is minus log 3, giving about 3.3 %; at 21 WPM it is plus log 3,
    // giving 30 %. The limit of 0.95 takes over a little above 24 WPM and keeps the result a
    // probability.
    return std::min(0.95, 0.1 * std::exp((wpm - 18.0) / 3.0 * std::log(3.0)));
}

TEST(SpeedLadder, SettlesWhereTheLearnerCopiesNinetyPercent) {
    for (const int length : {5, 20}) {
        SCOPED_TRACE(length);
        DrillRandom random(17);
        SpeedLadder ladder(8, 5, 40);
        int sent = 0;
        int wrong = 0;
        double wpmSum = 0.0;
        int judged = 0;
        for (int i = 0; i < 4000; ++i) {
            int errors = 0;
            // Each comparison adds 1 for an error and 0 otherwise, at the speed the ladder holds
            // while this text is sent.
            for (int c = 0; c < length; ++c) errors += random.uniform() < errorAt(ladder.wpm());
            // The first 400 texts are left out because the climb from 8 WPM would pull the
            // averages down. At a quarter step for each clean group of five, the ten words a
            // minute to 18 take at least 40 texts.
            if (i >= 400) {
                sent += length;
                wrong += errors;
                wpmSum += ladder.wpm();
                ++judged;
            }
            // Comes after the sums, so wpmSum takes the speed at which the errors were made and
            // not the one chosen because of them.
            ladder.afterText(length, errors);
        }
        EXPECT_NEAR(1.0 - double(wrong) / sent, 0.9, 0.02);
        EXPECT_NEAR(wpmSum / judged, 18.0, 1.0);
    }
}

// The course of the first five characters, K M R S U; the next would be A.
struct CourseRun {
    std::map<char, std::string> copies;  // per character: 'r' right, 'w' wrong, in order
};
// The marks of one character keep their order, which the window over its last copies depends on.
// The characters themselves follow one another in map order and are not interleaved as in a real
// lesson.
std::vector<CourseCopy> copiesOf(const std::map<char, std::string>& perCharacter) {
    std::vector<CourseCopy> copies;
    for (const auto& [c, marks] : perCharacter) {
        for (char m : marks) copies.push_back({c, m == 'r'});
    }
    return copies;
}
std::string marks(int right, int wrong) {
    // The wrong copies come first, so they are the oldest and the first to leave a window:
    // marks(20, 5) makes 25 copies of which the last 20 are all right.
    return std::string(std::size_t(wrong), 'w') + std::string(std::size_t(right), 'r');
}

TEST(CourseGate, OffersTheNextCharacterOnlyWhenEveryCharacterAndTheLessonAreGood) {
    const std::vector<char> set = learning(5);
    struct Case {
        const char* what;
        std::map<char, std::string> changes;  // the rest: 20 copies, 19 right
        bool moveOn;
        std::string short_;  // the characters with a line of their own
    };
    // Unchanged characters have 19 of 20 right, 95 %. The rows probe two separate conditions, 90 %
    // right and 20 copies heard: U with 19 copies fails although all of them are right.
    const std::vector<Case> cases = {
        {"every character 95 %", {}, true, ""},
        {"exactly 90 % is enough", {{'M', marks(18, 2)}}, true, ""},
        {"a character at 85 % holds it back", {{'R', marks(17, 3)}}, false, "R"},
        {"the newest heard 19 times", {{'U', marks(19, 0)}}, false, "U"},
        {"two characters short", {{'K', marks(15, 5)}, {'U', marks(10, 0)}}, false, "KU"},
        {"the newest never sent", {{'U', ""}}, false, "U"},
        {"only the last 20 count", {{'S', marks(20, 5)}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<char, std::string> run;
        for (char ch : set) run[ch] = marks(19, 1);
        // A change replaces the character's whole history rather than adding to it, so an empty
        // string means never sent.
        for (const auto& [ch, m] : c.changes) run[ch] = m;
        CourseTracker tracker(set, 'A');
        tracker.addRun(copiesOf(run));
        const CourseDecision d = tracker.decision();
        EXPECT_EQ(d.moveOn, c.moveOn) << d.summary;
        EXPECT_EQ(d.next, 'A');
        std::string named;
        for (const CourseCheck& check : d.checks) {
            EXPECT_FALSE(check.words.empty());
            if (check.kind == CourseCheck::Kind::Character) {
                named += check.character;
                // In these runs a character gets a line of its own just when it falls short, so
                // the names collected here must match the expected ones, in order.
                EXPECT_FALSE(check.met) << check.words;
                EXPECT_NE(check.words.find(check.character), std::string::npos) << check.words;
            }
        }
        EXPECT_EQ(named, c.short_);
        EXPECT_EQ(d.checks.back().kind, CourseCheck::Kind::Lesson);
        EXPECT_NE(d.summary.find('A'), std::string::npos) << "it names what it would add";
    }
}

TEST(CourseGate, TheLessonMustBeGoodOverItsNewest200Characters) {
    // Every character at 90 % over its last 20, but the 100 copies before were poor.
    const std::vector<char> set = learning(5);
    std::map<char, std::string> poor;
    std::map<char, std::string> good;
    for (char c : set) {
        poor[c] = marks(10, 10);
        good[c] = marks(18, 2);
    }
    CourseTracker tracker(set, 'A');
    tracker.addRun(copiesOf(poor));
    // Each run is 5 characters times 20 copies, so the two runs fill the window of 200 exactly.
    // The right copies are 50 from the poor run and 90 from the good one, 140 of 200 or 70 %.
    tracker.addRun(copiesOf(good));
    CourseDecision d = tracker.decision();
    EXPECT_FALSE(d.moveOn);
    // Each character passes on its own last 20, so a single line stands for all of them and the
    // lesson line alone holds the offer back.
    EXPECT_EQ(d.checks.front().kind, CourseCheck::Kind::Every);
    EXPECT_FALSE(d.checks.back().met) << d.checks.back().words;
    EXPECT_EQ(d.checks.back().count, 200);
    EXPECT_EQ(d.checks.back().percent, 70);
    for (int i = 0; i < 2; ++i) tracker.addRun(copiesOf(good));
    EXPECT_TRUE(tracker.decision().moveOn) << "the poor ones have left the window";
}

TEST(CourseGate, AnOfferHoldsDownTo85PercentAndKnowsTheEndOfTheOrder) {
    const std::vector<char> set = learning(5);
    std::map<char, std::string> run;
    for (char c : set) run[c] = marks(20, 0);
    CourseTracker tracker(set, 'A');
    tracker.addRun(copiesOf(run));
    // Asked before any call to decision, so adding the run must itself have set the offer. The
    // rest of the test needs a standing offer.
    ASSERT_TRUE(tracker.offered());
    // R at 85 % over its last 20: the offer holds, and says why.
    tracker.addRun(copiesOf({{'R', marks(0, 3)}}));
    // Three wrong copies push out three right ones, leaving 17 of the last 20. R gets a line
    // because it is under 90 %, yet the line is met, since a standing offer asks for 85 %.
    CourseDecision d = tracker.decision();
    EXPECT_TRUE(d.moveOn);
    ASSERT_EQ(d.checks.front().character, 'R');
    EXPECT_TRUE(d.checks.front().met);
    EXPECT_EQ(d.checks.front().percent, 85);
    // Below 85 %: withdrawn, and 90 % is needed again.
    tracker.addRun(copiesOf({{'R', marks(0, 1)}}));
    // A fourth wrong copy leaves 16 of the last 20 right, which is 80 %.
    EXPECT_FALSE(tracker.offered());
    tracker.addRun(copiesOf({{'R', marks(1, 0)}}));
    EXPECT_FALSE(tracker.offered()) << "back to 85 % is not enough to offer it again";
    EXPECT_EQ(tracker.decision().checks.front().needed, 90);

    const std::vector<char> all = learning(kLearningOrderLength);
    std::map<char, std::string> everything;
    for (char c : all) everything[c] = marks(20, 0);
    // A next character of 0 stands for none left. Every check can then be met while moveOn stays
    // false, so orderComplete is what tells this case from a lesson that is not good enough.
    CourseTracker end(all, 0);
    end.addRun(copiesOf(everything));
    const CourseDecision whole = end.decision();
    EXPECT_FALSE(whole.moveOn) << "nothing left to add";
    EXPECT_TRUE(whole.orderComplete);
    EXPECT_TRUE(std::all_of(whole.checks.begin(), whole.checks.end(),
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
    // The accuracy limits are probed from both sides: 19 of 20 is 95 % and moves up, 18 of 19 is
    // 94.7 % and stays; 16 of 20 is 80 % and stays, 15 of 20 is 75 % and drops. A median of 0.9 s
    // blocks the move up even with every copy right, while a missing median does not.
    const std::vector<Case> cases = {
        {"a good quick run moves it up", 1, "", 20, 20, 0.4, "2025-03-02", 2},
        {"exactly 95 %", 2, "2025-03-01", 20, 19, 0.4, "2025-03-02", 3},
        {"just under 95 % stays", 2, "", 19, 18, 0.4, "2025-03-02", 2},
        {"nine occurrences are not judged", 3, "", 9, 9, 0.3, "2025-03-02", 3},
        {"nine poor occurrences are not judged either", 3, "", 9, 1, 0.3, "2025-03-02", 3},
        {"slow answers keep it", 1, "", 30, 30, 0.9, "2025-03-02", 1},
        {"a second good run the same day keeps it", 2, "2025-03-02", 30, 30, 0.3, "2025-03-02", 2},
        {"the top box is the top", 5, "2025-03-01", 30, 30, 0.3, "2025-03-02", 5},
        {"below 80 % goes one box down", 4, "", 20, 15, 0.3, "2025-03-02", 3},
        {"the first box is the bottom", 1, "", 20, 2, 0.3, "2025-03-02", 1},
        {"exactly 80 % stays", 4, "", 20, 16, 0.3, "2025-03-02", 4},
        {"a run without times is judged on accuracy", 1, "", 20, 20, std::nullopt, "2025-03-02", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterSummary run;
        run.character = 'K';
        run.sent = c.sent;
        run.correct = c.correct;
        // Every copy that is not right is entered as missed, so the counts of the summary add up
        // to what was sent.
        run.missed = c.sent - c.correct;
        run.medianResponse = c.median;
        const CharacterBox next = nextBox({'K', c.box, c.promoted}, run, c.day);
        EXPECT_EQ(next.box, c.expected);
        EXPECT_EQ(next.character, 'K');
        // The day changes only with a move up. A character that stays or drops keeps its old day,
        // so a poor run does not use up the day's promotion.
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
            // A new copier with the same seed for each call starts from the same state, so two
            // runs can differ only through the drill's own seed.
            SimulatedLearner copier(profilesFor(set, 0.1), 8);
            std::vector<std::string> texts;
            for (int i = 0; i < 60; ++i) {
                texts.push_back(drill->nextText());
                // Feeding the copies back makes the comparison cover the learning as well: one
                // different text would change what the drill knows from there on.
                drill->observe(copier.copy(texts.back()));
            }
            return texts;
        };
        const auto first = textsOf(42);
        EXPECT_EQ(textsOf(42), first);
        EXPECT_NE(textsOf(43), first) << "the seed is used";
        EXPECT_EQ(first[0].size(), kind == DrillKind::Recognition ? 1u : 5u);
    }
}

TEST(Drills, TextsGoIntoTheCurrentTextAsLetterGroupsDo) {
    CurrentText text;
    setDrillText(text, "K+R");
    // Read as a C string, so this also needs a zero after the trailing space that setDrillText
    // adds. That space is why three characters give a length of 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.SendText.data())), "K+R ");
    EXPECT_EQ(text.sendLength, 4);
    EXPECT_EQ(std::string(text.display()),
              std::string(displayTextOf('K')) + displayTextOf('+') + displayTextOf('R'));
    // An empty set gives no text, as an empty selection gives a lone space.
    WeakCharacterDrill empty({}, LearnerModel{}, 1, 5);
    // practise relies on this empty text to stop.
    EXPECT_EQ(empty.nextText(), "");
    setDrillText(text, "");
    // The one character left is the trailing space, so even an empty text has something to send.
    EXPECT_EQ(text.sendLength, 1);
}

}  // namespace
}  // namespace tavik
