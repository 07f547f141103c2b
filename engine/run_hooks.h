// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the practice session adds to a run of the program: letter groups of its own in place of
// the mode's generator (a drill), a speed that moves between texts (the ladder, instant
// recognition's fast characters), and a text asked before it is shown (instant recognition). The
// sequencers ask through this seam and know nothing of what answers it; with no hooks set a run is
// exactly the settings' run.
#include <optional>

#include "synth/timing.h"

namespace tavik {

struct ProgramState;

class RunHooks {
  public:
    virtual ~RunHooks() = default;
    // A sequencer's begin step: a run starts with the state's settings and selection.
    virtual void runBegins(ProgramState& p) = 0;
    // A letter group is due: true when the hook has put one into the current text.
    virtual bool drawGroup(ProgramState& p) = 0;
    // The timing of the next text, when it is other than the settings' own.
    virtual std::optional<SendTiming> timing(const ProgramState& p) const = 0;
    // Instant recognition: the learner is asked first. The text is shown only at the answer or
    // at the end of the pause in which the learner answers, and the voice names it after that.
    virtual bool asksTheLearner() const = 0;
    // Whether the text asked has been shown (the learner has answered).
    virtual bool answerShown() const = 0;
    // The answer pause has ended: the text asked is shown.
    virtual void showAnswer(ProgramState& p) = 0;
};

// The timing of the next text: the hooks', or else the settings' (runTimingOf; a refused pair
// of speeds never gets to a run, and plain timing stands in all the same).
SendTiming runTiming(const ProgramState& p);
// Whether the timing can differ from text to text in this run.
bool runTimingMoves(const ProgramState& p);

}  // namespace tavik
