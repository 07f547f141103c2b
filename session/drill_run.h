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
#include "engine/run_hooks.h"
#include "synth/timing.h"
#include "text/copy_check.h"
#include "text/drills.h"

namespace tavik {

// Instant recognition sends each character at least this fast, with the gaps of the speed
// chosen (Farnsworth spacing).
inline constexpr std::uint16_t kRecognitionCharWpm = 20;
// The ladder keeps the effective speed within the speeds the settings offer.
inline constexpr int kLadderLowest = 5;
inline constexpr int kLadderHighest = 40;

// The drill and the ladder of the runs of one program, hung on its state as its run hooks.
struct DrillRun : RunHooks {
    // What a drill starts from: the learner as the history knows them. The session fills it
    // before START; an empty model counts every character as weak.
    LearnerModel model;
    // The drills' own seeds follow from the program's seed (drillSeedOf); every START with a
    // drill takes the next one.
    std::uint32_t runs = 0;             // STARTs with a drill so far
    std::unique_ptr<Drill> drill;       // while a drill run plays
    std::optional<SpeedLadder> ladder;  // while a laddered run plays
    std::uint16_t characterWpm = 0;     // the run's character speed, which the ladder keeps
    // Instant recognition: the character asked, the learner's answer (0 until one comes) and
    // whether the character is shown yet.
    char asked = 0;
    char answer = 0;
    bool revealed = false;

    // START: makes the run's drill (from the model, the picked characters and the group size)
    // and its ladder, or clears them.
    void runBegins(ProgramState& p) override;
    // Puts the drill's next text into the current text; false when no drill runs.
    bool drawGroup(ProgramState& p) override;
    // The speed of the ladder and instant recognition's fast characters, where they move it.
    std::optional<SendTiming> timing(const ProgramState& p) const override;
    bool asksTheLearner() const override { return recognition() != nullptr; }
    bool answerShown() const override { return revealed; }
    // The character asked is shown, at the answer or at the end of the answer window,
    // whichever comes first.
    void showAnswer(ProgramState& p) override;

    // The run's instant recognition drill, for its results; null when the drill is another or
    // none.
    const RecognitionDrill* recognition() const;
};

// The drill of the settings: only letter groups (mode 0) take one.
std::optional<DrillKind> drillKindOf(const SettingsRecord& s);

// The drills' first seed, from the seed of the program's own generator (which the drills
// never draw from).
std::uint32_t drillSeedOf(std::uint32_t programSeed);

// How instant recognition marks the character asked: not yet (until it is shown), or right,
// wrong or missed (no answer within the answer window).
enum class RecognitionMark { Asking, Right, Wrong, Missed };

// A text the copy check has scored: the drill learns from it, the ladder takes a step.
void drillTextScored(DrillRun& run, const TextResult& text);

// Instant recognition: the copy typed while a character is asked. Its first character that is
// not a blank is the answer, and the character is shown at once; true when this typing showed it
// (the front end then repaints). Anything else, and in any other run, changes nothing.
bool recognitionTyped(DrillRun& run, ProgramState& p, std::string_view typed);

// The mark of the character asked; Asking in any other run.
RecognitionMark recognitionMark(const DrillRun& run);

}  // namespace tavik
