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
// (when the set is small enough for that), none more than weakCap(n) of a set of n.
inline constexpr double kWeakFloor = 0.02;
inline constexpr double kWeakCap = 0.30;
// The most one character may take of a set of n: kWeakCap, or twice an even share in a small
// set, so that even among three characters one copied wrong half the time gets two thirds.
double weakCap(std::size_t n);
// Of the confused-pairs groups, this share comes from the characters of the pairs it holds.
inline constexpr double kPairShare = 0.7;
// A pair is taken up when the confusions between its two characters, among the last
// kPairWindow copies of either, weigh at least kPairEvidence (each confusion weighs the Morse
// similarity of the two, 0.2 to 1) and number at least kPairConfusions. It is let go once both
// have been copied right kPairLetGo times in a row.
inline constexpr std::size_t kPairWindow = 20;
inline constexpr double kPairEvidence = 2.0;
inline constexpr int kPairConfusions = 2;
inline constexpr int kPairLetGo = 20;
inline constexpr int kBoxCount = 5;

// How alike two characters sound, 0.2 (nothing alike) to 1 (the same): one less the edit
// distance of their patterns over the longer one; a pattern of two elements or more that is the
// other's mirror image (backwards, or dits and dahs swapped: K and R, A and N) counts 0.8.
double morseSimilarity(char a, char b);

// What is known of one character, oldest results forgotten bit by bit.
struct CharacterEvidence {
    double errors = 0;                // decayed count of substituted and missed occurrences
    double rights = 0;                // decayed count of correct ones
    int occurrences = 0;              // plain count of every occurrence seen
    std::vector<double> responses;    // the newest correct response times, seconds
    std::map<char, double> copiedAs;  // decayed count of substitutions, by what was copied
    std::vector<char> lastCopies;     // the newest kPairWindow copies: what was copied, 0 missed
    int rightRun = 0;                 // right copies in a row, up to the newest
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

    // The weight of the confusions between a and b among the newest copies of either, and
    // whether the pair is held (taken up and not yet let go).
    double pairEvidence(char a, char b) const;
    bool pairHeld(char a, char b) const;

  private:
    void updatePair(char a, char b);
    std::map<char, CharacterEvidence> characters_;
    std::map<std::pair<char, char>, bool> pairs_;  // every pair ever confused, ordered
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

// The weight of a character in the weak-character drill before the shares are shaped: the
// square of its error estimate (at least a fading part of a never-heard character's weight
// over its first 20 occurrences), raised up to twice for a median correct response slower than
// kSlowResponse, lowered for higher boxes.
double weakWeight(const CharacterEvidence& e);
// Scales weights to shares summing to 1 with every share at least `floor` and at most `cap`
// (both relaxed to 1/n when the set is too small or too large for them). All weights 0 share
// alike.
std::vector<double> shapeShares(std::vector<double> weights, double floor, double cap);
// The weak-character shares of each character of the set, in the set's order.
std::vector<double> weakShares(const LearnerModel& model, const std::vector<char>& set);

// A pair of characters that the learner copies as each other, scored by the weight of its
// confusions among the newest copies of either (LearnerModel::pairEvidence).
struct ConfusedPair {
    char a;
    char b;
    double score;
};
// The held pairs within the set, most confused first (ties by code alphabet).
std::vector<ConfusedPair> confusedPairs(const LearnerModel& model, const std::vector<char>& set);

// Draws characters for a stream of texts: by the shares given, never the same character three
// times in a row, and (after the first twenty characters) none beyond `cap` of the stream
// (weakCap of the set when not given).
class StreamDrawer {
  public:
    char draw(const std::vector<char>& set, const std::vector<double>& shares, DrillRandom& rnd,
              double cap = 0.0);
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
// confused held pairs, a pair picked by its score, and the rest from the set as the
// weak-character drill draws it. With no pair held, all of it is drawn as the weak-character
// drill does.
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
    void answer(char sent, Outcome outcome, std::optional<double> response);

    struct Row {
        char character;
        int shown = 0;
        int inTime = 0;                        // correct within the window
        int slow = 0;                          // correct, but beyond it
        int wrong = 0;                         // copied as another character
        int missed = 0;                        // not answered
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

// The effective speed follows the copy, a staircase on the error rate per character: after
// every checked text it moves by kStep WPM for each character of the text, times (1 - r / (1 -
// kTarget)), r the error rate over the newest kWindow characters (at least the whole text).
// A clean window steps up, one at 90 % right stays, one at 80 % steps down as much as a clean
// one steps up; so it settles where the learner copies about 90 %. No step is more than kMaxStep.
// It stays in [lowest, highest]; the character speed is not its business.
class SpeedLadder {
  public:
    static constexpr double kTarget = 0.9;
    static constexpr double kStep = 0.05;
    static constexpr int kWindow = 20;
    static constexpr double kMaxStep = 2.0;
    SpeedLadder(double start, int lowest, int highest);
    // A text of `characters` sent characters with `errors` (substituted, missed and extra).
    void afterText(int characters, int errors);
    void afterText(const TextResult& text);
    double wpm() const { return wpm_; }
    int effectiveWpm() const;  // rounded to whole words per minute

  private:
    double wpm_;
    int lowest_;
    int highest_;
    std::vector<std::pair<int, int>> recent_;  // the newest texts: (characters, errors)
};

// Whether a learner in the learning course should take the next character of the learning
// order. Only runs of plain letter groups from the learning set count (the front ends and the
// history choose them); each run's copies are added oldest first. The next character is offered
// when every character of the set has been heard at least kCopies times and is at least
// kPercent right over its last kCopies copies, and the whole lesson at least kLessonPercent
// right over its newest kLessonWindow characters (all of them while fewer were sent). Once
// offered, it stays offered until a character falls below kHoldPercent over its last kCopies
// (or the lesson below it over its window).
struct CourseRules {
    static constexpr int kCopies = 20;
    static constexpr int kPercent = 90;
    static constexpr int kLessonWindow = 200;
    static constexpr int kLessonPercent = 90;
    static constexpr int kHoldPercent = 85;
};
struct CourseCopy {
    char sent = 0;
    bool right = false;
};
struct CourseCheck {
    enum class Kind {
        Character,   // one character of the set, short of the rule or holding the offer
        Every,       // every character of the set met the rule
        EveryOther,  // every character not named in a line of its own
        Lesson,      // the lesson as a whole
    };
    Kind kind = Kind::Character;
    bool met = false;
    char character = 0;  // Kind::Character
    int count = 0;       // Character: copies heard; EveryOther: how many characters; Lesson: n
    int percent = 0;     // right over the window, whole percent rounded down
    int needed = 0;      // the percent it needs
    std::string words;   // the line in English
};
struct CourseDecision {
    bool moveOn = false;
    bool orderComplete = false;
    char next = 0;                    // the character the offer adds; 0 at the order's end
    std::string summary;              // one sentence for the learner
    std::vector<CourseCheck> checks;  // what is short, per character, then the lesson
};
class CourseTracker {
  public:
    // `next` is the character the course adds next, 0 when the set is the whole order.
    CourseTracker(std::vector<char> set, char next);
    void addRun(std::span<const CourseCopy> copies);
    bool offered() const { return offered_; }
    CourseDecision decision() const;

  private:
    struct Window {
        std::vector<bool> copies;  // the newest kCopies, oldest first
        int heard = 0;
    };
    int rightPercent(const Window& w) const;
    std::vector<char> set_;
    char next_;
    std::map<char, Window> characters_;
    std::vector<bool> lesson_;  // the newest kLessonWindow, oldest first
    bool offered_ = false;
};

// Spaced practice: each character sits in one of kBoxCount boxes. A run with at least
// kBoxJudged occurrences of it, kPromotePercent or better and a quick median response moves it
// up one box (at most once a day, the learner's day, so a high box means good results on
// several days); below kDemotePercent it goes one box down.
inline constexpr int kBoxJudged = 10;
inline constexpr int kPromotePercent = 95;
inline constexpr int kDemotePercent = 80;
struct CharacterBox {
    char character = 0;
    int box = 1;
    std::string promotedDay;  // "YYYY-MM-DD" of the last promotion, empty if never
};
// The character's box after a run on `day` ("YYYY-MM-DD", the learner's local date) with this
// summary of it.
CharacterBox nextBox(const CharacterBox& current, const CharacterSummary& run,
                     std::string_view day);

}  // namespace tavik
