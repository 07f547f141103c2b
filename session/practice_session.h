// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A practice run as the learner lives it, for every front end: START and STOP, Next, the copy
// typed along with the time of each key, the texts scored as they are typed past and written to
// the history one by one, the drill and the speed ladder between texts, the wait for the last
// text's copy, the result and the learning course's decision. A front end forwards the
// learner's commands and keys, calls follow() after it has handled the device's notifications,
// and draws what the session reports; it never reaches the history, the drills or the copy
// checker itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/program_state.h"
#include "engine/shell.h"
#include "session/copy_session.h"
#include "session/drill_run.h"
#include "session/progress.h"
#include "text/copy_report.h"

namespace tavik {

// After the last sound the learner still has this long to finish the copy of the last text:
// the pause after each text, in which the learner answers. A pause this long without a key
// ends the wait, as Enter does.
inline constexpr std::uint32_t kCopyAnswerWindowMs = 2000;

// Where the copy of a checked run stands.
enum class CopyPhase {
    None,      // no checked run is open
    Typing,    // the run plays: keys are typed along and the texts typed past are scored
    LastText,  // the run has ended by itself; the copy of its last text is awaited
    Paper,     // the run has ended with nothing typed: a copy from paper, its errors, or none
    Ready,     // the copy is complete: finish() gives the result
};

// The result of a checked run as the learner reads it.
struct RunResult {
    CopyResult copy;
    // Instant recognition's rows: each character's answers; none for other runs.
    std::optional<std::vector<RecognitionDrill::Row>> recognition;
    // In the learning course, with a history: whether to take the next character.
    std::optional<CourseDecision> course;
};

struct SessionOptions {
    std::string historyPath;  // the learner's history file: the drills read it
    bool keepHistory = true;  // checked runs are written to it
    // A run that ended with nothing typed waits for a copy from paper (the window); otherwise
    // it waits for the last text's copy as any other run.
    bool paperCopies = false;
};

class PracticeSession {
  public:
    // `clock` is the device's tick counter. The program, the shell and the clock must outlive
    // the session; the session hangs its drill on the program while it lives.
    PracticeSession(ProgramState& program, Shell& shell, std::function<std::uint32_t()> clock,
                    SessionOptions options);
    ~PracticeSession();
    PracticeSession(const PracticeSession&) = delete;
    PracticeSession& operator=(const PracticeSession&) = delete;

    ProgramState& program() { return p_; }
    const ProgramState& program() const { return p_; }
    const std::string& historyPath() const { return options_.historyPath; }

    // START or STOP, as the button. START reads what the history knows of the learner for a
    // drill (`modelMessage` gets what stood in the way, if anything) and, with `checkCopy`,
    // opens the run's copy. A copy still open must have been finished or discarded first.
    void startStop(bool checkCopy, std::string* modelMessage = nullptr);
    // STOP: the run ends at once, and so does the wait for its copy.
    void stop();
    void next();
    bool running() const { return !p_.flags.stopped; }

    // Keys typed along at the device tick `tick`: printable bytes, a line end (which types a
    // blank and, once the run has ended, says the copy is complete), Backspace (erase).
    void type(std::string_view bytes, std::uint32_t tick);
    void lineEnd(std::uint32_t tick);
    // Removes the last typed byte unless it has been scored; false when none may go.
    bool erase();
    // Nothing more can be typed (the input has ended): the copy is complete.
    void inputEnded();

    // After every command and every notification handled: scores the texts typed past, notices
    // the run's end and whether the copy is complete (a pause as long as the answer window
    // ends the wait for the last text). Returns how many texts became scored.
    std::size_t follow();
    CopyPhase phase() const { return phase_; }
    // Milliseconds of the answer window left while the last text's copy is awaited.
    std::uint32_t answerWindowLeft() const;

    const TypedCopy& copy() const { return copy_.copy(); }
    std::size_t scoredCopyBytes() const { return copy_.scoredCopyBytes(); }
    const std::vector<TextResult>& scored() const { return copy_.scored(); }
    // Code characters sent in the ended run.
    int sentCharacters() const { return copy_.sentCharacters(); }

    // The result: the copy typed along (or, in a copy from paper, what was typed after the run,
    // without its key times) scored and written to the history; the run is closed.
    RunResult finish();
    // The same with a copy given whole in place of one typed along (a file).
    RunResult finishWith(TypedCopy whole);
    // A copy checked on paper: only its number of errors is kept. false when the history could
    // not take it (or there is none).
    bool selfScore(int errors);
    // Closes the run's copy without a result.
    void discard();

    // The learning course: after a result that advises it, the next character of the learning
    // order is picked. false when the whole order already is.
    bool takeNextCharacter();

    // The history's figures for the Progress window; nothing when there is no history yet
    // (none is made by looking) or it cannot be opened (which has been told).
    std::optional<ProgressFigures> progress();
    // The whole history as CSV; false with `error` when it cannot be written.
    bool exportHistory(std::ostream& out, std::string& error);
    // Takes the runs of another history file (from another computer or the browser) into the
    // learner's history, made when there is none yet; a file that cannot be taken changes
    // nothing, and the answer says why. Practice is stopped and a run's copy finished or
    // discarded first.
    HistoryMerge importHistory(const std::string& path);

    // Instant recognition: the copy typed while a character is asked answers it and shows it;
    // true when this typing showed it (the front end then repaints).
    bool recognitionTyped(std::string_view typed) {
        return tavik::recognitionTyped(drills_, p_, typed);
    }

    // The drill and the ladder of the runs (what the history taught them, what they sent).
    const DrillRun& drills() const { return drills_; }

  private:
    void startStopCommand();
    void runEnded();
    RunResult resultOf(const CopyResult& copy);

    ProgramState& p_;
    Shell& shell_;
    std::function<std::uint32_t()> clock_;
    SessionOptions options_;
    DrillRun drills_;
    CopySession copy_;
    CopyPhase phase_ = CopyPhase::None;
    bool stopPressed_ = false;
    bool fromPaper_ = false;          // nothing was typed while the run played
    std::uint32_t lastActivity_ = 0;  // the run's end, or the last key after it
};

}  // namespace tavik
