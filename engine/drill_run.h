// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drills and the speed ladder in a run. A drill chosen with letter groups draws every group
// from a random generator of its own and learns from every text the copy check scores; the
// ladder moves the effective speed after every scored text, and the new speed applies from the
// next text on. With no drill and no ladder chosen nothing here touches a run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "config/settings_record.h"
#include "synth/timing.h"
#include "text/copy_check.h"
#include "text/drills.h"

namespace tavik {

struct ProgramState;

// Instant recognition sends each character at least this fast, with the gaps of the speed
// chosen (Farnsworth spacing).
inline constexpr std::uint16_t kRecognitionCharWpm = 20;
// The ladder keeps the effective speed within the speeds the settings offer.
inline constexpr int kLadderLowest = 5;
inline constexpr int kLadderHighest = 40;

struct DrillRunState {
    // What a drill starts from: the learner as the history knows them. The front end fills it
    // before START; an empty model counts every character as weak.
    LearnerModel model;
    std::uint32_t seed = 0;             // the drills' own; every START takes the next one
    std::uint32_t runs = 0;             // STARTs with a drill so far
    std::unique_ptr<Drill> drill;       // while a drill run plays
    std::optional<SpeedLadder> ladder;  // while a laddered run plays
    std::uint16_t characterWpm = 0;     // the run's character speed, which the ladder keeps
    // Instant recognition: the character asked, the learner's answer (0 until one comes) and
    // whether the character is shown yet.
    char asked = 0;
    char answer = 0;
    bool revealed = false;
};

// How instant recognition marks the character asked: not yet (until it is shown), or right,
// wrong or missed (no answer within the answer window).
enum class RecognitionMark { Asking, Right, Wrong, Missed };

// The drill of the settings: only letter groups (mode 0) take one.
std::optional<DrillKind> drillKindOf(const SettingsRecord& s);

// The drills' first seed, from the seed of the program's own generator (which the drills
// never draw from).
std::uint32_t drillSeedOf(std::uint32_t programSeed);

// START: makes the run's drill (from the model, the picked characters and the group size) and
// its ladder, or clears them.
void beginDrillRun(ProgramState& p);

// Puts the drill's next text into the current text; false when no drill runs.
bool drawDrillText(ProgramState& p);

// A text the copy check has scored: the drill learns from it, the ladder takes a step.
void drillTextScored(ProgramState& p, const TextResult& text);

// The timing of the next text: the settings' speed, the ladder's, and instant recognition's
// fast characters.
SendTiming runTiming(const ProgramState& p);

// The run's instant recognition drill, for its results; null when the drill is another or none.
const RecognitionDrill* recognitionDrillOf(const ProgramState& p);

// Instant recognition: the copy typed while a character is asked. Its first character that is
// not a blank is the answer, and the character is shown at once; true when this typing showed it
// (the front end then repaints). Anything else, and in any other run, changes nothing.
bool recognitionTyped(ProgramState& p, std::string_view typed);

// Instant recognition: the character asked is shown, at the answer or at the end of the answer
// window, whichever comes first.
void revealRecognition(ProgramState& p);

// The mark of the character asked; Asking in any other run.
RecognitionMark recognitionMark(const ProgramState& p);

// Whether this run's speed can differ from computeSendTiming(Wpm, Farns).
bool runTimingMoves(const ProgramState& p);

}  // namespace tavik
