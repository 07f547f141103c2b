// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drills on what the learner misses. A learner model keeps, for each character, an estimate of
// its error rate that forgets old results, its recent response times and what it was copied as;
// the drills draw their texts from it with a random generator of their own, so the letter groups
// of the practice modes are untouched. Also the speed ladder, the course gate that says when to
// take the next character of the learning order, and the five boxes of spaced practice.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/copy_check.h"
#include "text/current_text.h"

namespace tavik {

// Every count of a character is multiplied by this at each of its occurrences, so a result
// twenty occurrences old weighs about a third of the newest one.
inline constexpr double kEvidenceDecay = 0.95;
// A correct answer slower than this (seconds) raises the character's weight.
inline constexpr double kSlowResponse = 0.6;
// Shares of the weak-character stream: every character of the set at least kWeakFloor of it
// (when the set is small enough for that), none more than kWeakCap.
inline constexpr double kWeakFloor = 0.02;
inline constexpr double kWeakCap = 0.30;
// Of the confused-pairs groups, this share comes from the characters of the most confused pairs.
inline constexpr double kPairShare = 0.6;
inline constexpr int kBoxCount = 5;

// What is known of one character, oldest results forgotten bit by bit.
struct CharacterEvidence {
    double errors = 0;                // decayed count of substituted and missed occurrences
    double rights = 0;                // decayed count of correct ones
    int occurrences = 0;              // plain count of every occurrence seen
    std::vector<double> responses;    // the newest correct response times, seconds
    std::map<char, double> copiedAs;  // decayed count of substitutions, by what was copied
    int box = 1;                      // 1..kBoxCount

    // The mean of a Beta(1 + errors, 1 + rights) estimate: 0.5 with no evidence at all.
    double errorEstimate() const { return (errors + 1.0) / (errors + rights + 2.0); }
    std::optional<double> medianResponse() const;
};

// The learner as the drills see them: one CharacterEvidence per character, built from the
// history (oldest first) and brought up to date with every scored text.
class LearnerModel {
  public:
    static constexpr std::size_t kResponsesKept = 15;

    void record(char sent, Outcome outcome, char copied, std::optional<double> response);
    void record(const TextResult& text);
    void setBox(char c, int box);

    // The evidence of c; a character never seen has none (an empty CharacterEvidence).
    const CharacterEvidence& evidence(char c) const;
    const std::map<char, CharacterEvidence>& characters() const { return characters_; }

  private:
    std::map<char, CharacterEvidence> characters_;
};

// The drills' own pseudo-random numbers (a 32-bit Mersenne twister, which every standard
// library computes alike), seeded apart from the practice modes' generator.
class DrillRandom {
  public:
    explicit DrillRandom(std::uint32_t seed) : engine_(seed) {}
    double uniform() { return engine_() / 4294967296.0; }  // [0, 1)
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(uniform() * double(n)); }

  private:
    std::mt19937 engine_;
};

// The code characters of a list of code indices (a selection list's front, a learning set).
std::vector<char> charactersOf(std::span<const std::uint8_t> codes);

// The weight of a character in the weak-character drill before the shares are shaped: its
// error estimate, raised up to twice for a median correct response slower than kSlowResponse,
// lowered for higher boxes.
double weakWeight(const CharacterEvidence& e);
// Scales weights to shares summing to 1 with every share at least `floor` and at most `cap`
// (both relaxed to 1/n when the set is too small or too large for them). All weights 0 share
// alike.
std::vector<double> shapeShares(std::vector<double> weights, double floor, double cap);
// The weak-character shares of each character of the set, in the set's order.
std::vector<double> weakShares(const LearnerModel& model, const std::vector<char>& set);

// A pair of characters that the learner copies as each other, scored by how often either was
// copied as the other over how often the two were sent (both counts decayed).
struct ConfusedPair {
    char a;
    char b;
    double score;
};
// Pairs within the set with any confusion, most confused first (ties by code alphabet).
std::vector<ConfusedPair> confusedPairs(const LearnerModel& model, const std::vector<char>& set);

// Draws characters for a stream of texts: by the shares given, never the same character three
// times in a row, and (after the first twenty characters) none beyond kWeakCap of the stream.
class StreamDrawer {
  public:
    char draw(const std::vector<char>& set, const std::vector<double>& shares, DrillRandom& rnd);
    int drawn() const { return total_; }

  private:
    std::map<char, int> counts_;
    int total_ = 0;
    char last_ = 0;
    int run_ = 0;
};

enum class DrillKind { Weak, Pairs, Recognition };

// A drill: it makes each text (code characters, without the closing space) and learns from each
// scored one.
class Drill {
  public:
    virtual ~Drill() = default;
    virtual std::string nextText() = 0;
    virtual void observe(const TextResult& text);
    const LearnerModel& model() const { return model_; }

  protected:
    Drill(std::vector<char> set, LearnerModel model, std::uint32_t seed)
        : set_(std::move(set)), model_(std::move(model)), random_(seed) {}
    std::vector<char> set_;
    LearnerModel model_;
    DrillRandom random_;
    StreamDrawer drawer_;
};

// Letter groups with each character drawn by its weakWeight (shaped by the floor and the cap).
class WeakCharacterDrill : public Drill {
  public:
    WeakCharacterDrill(std::vector<char> set, LearnerModel model, std::uint32_t seed,
                       int groupLength);
    std::string nextText() override;
    std::vector<double> shares() const { return weakShares(model_, set_); }

  private:
    int groupLength_;
};

// Letter groups of which about kPairShare comes from the characters of the (up to three) most
// confused pairs, a pair picked by its score, and the rest from the set as the weak-character
// drill draws it. With no confusion known, all of it is drawn as the weak-character drill does.
class ConfusedPairsDrill : public Drill {
  public:
    static constexpr std::size_t kPairsUsed = 3;
    ConfusedPairsDrill(std::vector<char> set, LearnerModel model, std::uint32_t seed,
                       int groupLength);
    std::string nextText() override;

  private:
    int groupLength_;
};

// Single characters for instant recognition. A wrong answer brings the character back after two
// others, a slow one (beyond the window) after three; a quick one doubles its interval.
class RecognitionDrill : public Drill {
  public:
    static constexpr double kDefaultWindow = 1.0;  // seconds
    RecognitionDrill(std::vector<char> set, LearnerModel model, std::uint32_t seed,
                     double window = kDefaultWindow);
    std::string nextText() override;
    void observe(const TextResult& text) override;
    void answer(char sent, bool correct, std::optional<double> response);

    struct Row {
        char character;
        int shown = 0;
        int inTime = 0;                        // correct within the window
        int slow = 0;                          // correct, but beyond it
        int wrong = 0;                         // substituted or missed
        std::optional<double> medianResponse;  // of the correct answers, seconds
    };
    // One row per character of the set that came up, in the set's order.
    std::vector<Row> results() const;

  private:
    struct Slot {
        long due = 0;
        long interval = 0;
        std::vector<double> responses;
        Row row;
    };
    double window_;
    long step_ = 0;
    char last_ = 0;
    std::map<char, Slot> slots_;
};

std::unique_ptr<Drill> makeDrill(DrillKind kind, std::vector<char> set, LearnerModel model,
                                 std::uint32_t seed, int groupLength);

// Puts a drill's text into the current text as the group generator does: the characters, the
// closing space, and what is shown for them.
void setDrillText(CurrentText& text, std::string_view characters);

// The effective speed moves after every checked text: up a little after a clean one, down more
// after one with an error, so it settles where about nine texts in ten are clean. It stays in
// [lowest, highest]; the character speed is not its business.
class SpeedLadder {
  public:
    static constexpr double kUp = 0.25;
    static constexpr double kDown = 2.25;
    SpeedLadder(double start, int lowest, int highest);
    void afterText(bool clean);
    void afterText(const TextResult& text);  // clean: every character right, nothing extra
    double wpm() const { return wpm_; }
    int effectiveWpm() const;  // rounded to whole words per minute

  private:
    double wpm_;
    int lowest_;
    int highest_;
};

// Whether a learner in the learning course should take the next character of the learning
// order, and why, in words.
struct CourseEvidence {
    std::vector<char> set;  // the learning set; its last character is the newest
    // The newest characters sent of the set (for example the last 400) and how many were right.
    int overallSent = 0;
    int overallCorrect = 0;
    // Per character, its recent occurrences and how many were right (for example the last 50).
    std::map<char, std::pair<int, int>> recent;  // character -> (occurrences, correct)
    bool orderComplete = false;                  // the set is the whole learning order
};
// Accuracies in whole percent, so a threshold is met exactly at its value.
struct CourseThresholds {
    int overallPercent = 90;
    int overallCharacters = 200;
    int newestPercent = 90;
    int newestOccurrences = 20;
    int floorPercent = 80;
    int floorOccurrences = 10;
};
struct CourseCheck {
    bool met;
    std::string words;
};
struct CourseDecision {
    bool moveOn = false;
    std::string summary;              // one sentence for the learner
    std::vector<CourseCheck> checks;  // each condition, met or not, in words
};
CourseDecision courseGate(const CourseEvidence& evidence, const CourseThresholds& t = {});

// Spaced practice: each character sits in one of kBoxCount boxes. A run with at least
// kBoxJudged occurrences of it, kPromotePercent or better and a quick median response moves it
// up one box (at most once a day, so a high box means good results on several days); below
// kDemotePercent it goes back to the first box.
inline constexpr int kBoxJudged = 10;
inline constexpr int kPromotePercent = 95;
inline constexpr int kDemotePercent = 80;
struct CharacterBox {
    char character = 0;
    int box = 1;
    std::string promotedDay;  // "YYYY-MM-DD" of the last promotion, empty if never
};
// The character's box after a run on `day` ("YYYY-MM-DD") with this summary of it.
CharacterBox nextBox(const CharacterBox& current, const CharacterSummary& run,
                     std::string_view day);

}  // namespace tavik
