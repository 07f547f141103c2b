// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/practice_session.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/program.h"
#include "session/course.h"
#include "training/training.h"

namespace tavik {

// Takes a checked run from START to its result by way of phase_. startStop() attaches the copy's
// sink to the program and enters Typing; follow() scores what is typed past and, once the program
// has stopped, lets runEnded() detach the sink and choose between Paper, Ready and LastText.
// finish(), finishWith(), selfScore() and discard() bring the phase back to None, in which keys
// are ignored. The callback set here hands scored texts to drills_, which also serves as the
// program's hooks until the session is destroyed. The front end must keep calling follow(), since
// no timer here ends the answer window.
PracticeSession::PracticeSession(ProgramState& program, Shell& shell,
                                 std::function<std::uint32_t()> clock, SessionOptions options)
    : p_(program),
      shell_(shell),
      clock_(std::move(clock)),
      options_(std::move(options)),
      copy_(clock_, shell,
            HistoryPlace{options_.keepHistory ? std::filesystem::path(options_.historyPath)
                                              : std::filesystem::path()}) {
    copy_.onScored([this](const TextResult& text) { drillTextScored(drills_, text); });
    p_.hooks = &drills_;
}

// The program outlives the session, so pointers into it are taken back here. The hooks are cleared
// just when they are still this session's, which leaves a later owner's in place.
PracticeSession::~PracticeSession() {
    std::erase(p_.sinks, &copy_.sink());
    if (p_.hooks == &drills_) p_.hooks = nullptr;
}

// The program's stopped flag decides which command this is. When stopping, modelMessage is left
// untouched, and stopPressed_ is set before the command so that runEnded() can tell this end from
// a run that finished by itself.
void PracticeSession::startStop(bool checkCopy, std::string* modelMessage) {
    if (!p_.flags.stopped) {
        stopPressed_ = true;
        startStopCommand();
        return;
    }
    if (drillKindOf(p_.settings)) {
        // A drill starts from what the history knows of the learner; without one, as a new
        // learner.
        std::string message;
        drills_.model = learnerModelAt(options_.historyPath, message);
        if (modelMessage != nullptr) *modelMessage = message;
    }
    stopPressed_ = false;
    fromPaper_ = false;
    // Erasing first keeps the sink from being listed twice. It is attached, and the copy begun,
    // before the START command, so it is already in place while that command runs.
    std::erase(p_.sinks, &copy_.sink());
    if (checkCopy) {
        p_.sinks.push_back(&copy_.sink());
        copy_.begin(p_.settings);
        phase_ = CopyPhase::Typing;
    }
    startStopCommand();
    if (p_.flags.stopped && phase_ == CopyPhase::Typing) {
        // START refused: there is no run to check.
        discard();
    }
}

void PracticeSession::startStopCommand() {
    tavik::startStop(p_, shell_);
}

// Typing is not left here: the next follow() sees the stopped flag, and runEnded() then uses
// stopPressed_ to skip the wait for the last text.
void PracticeSession::stop() {
    if (!p_.flags.stopped) stopPressed_ = true;
    stopPractice(p_, shell_);
    // A run already over whose last text was awaited: STOP ends the wait.
    if (phase_ == CopyPhase::LastText) phase_ = CopyPhase::Ready;
}

void PracticeSession::next() {
    pressNext(p_, shell_);
}

// While the run plays, lastActivity_ stays as it is, because runEnded() sets it; after that each
// key restarts the answer window.
void PracticeSession::type(std::string_view bytes, std::uint32_t tick) {
    if (phase_ == CopyPhase::None || phase_ == CopyPhase::Ready) return;
    copy_.type(bytes, tick);
    if (phase_ != CopyPhase::Typing) lastActivity_ = tick;
}

// In Paper a line end is no more than a blank, so a copy from paper can be typed over several
// lines.
void PracticeSession::lineEnd(std::uint32_t tick) {
    type(" ", tick);
    if (phase_ == CopyPhase::LastText) phase_ = CopyPhase::Ready;
}

bool PracticeSession::erase() {
    if (phase_ == CopyPhase::None || phase_ == CopyPhase::Ready) return false;
    // After the run, Backspace restarts the answer window even when no byte can be removed.
    if (phase_ != CopyPhase::Typing) lastActivity_ = clock_();
    return copy_.erase();
}

void PracticeSession::inputEnded() {
    if (phase_ == CopyPhase::LastText) phase_ = CopyPhase::Ready;
}

std::size_t PracticeSession::follow() {
    switch (phase_) {
        case CopyPhase::Typing: {
            const std::size_t newly = copy_.update();
            if (p_.flags.stopped) runEnded();
            return newly;
        }
        case CopyPhase::LastText:
        case CopyPhase::Paper:
            // The time limit holds for LastText alone; a copy from paper may take as long as it
            // needs.
            if (copy_.typedPastEverything() ||
                (phase_ == CopyPhase::LastText && answerWindowLeft() == 0)) {
                phase_ = CopyPhase::Ready;
            }
            return 0;
        case CopyPhase::None:
        case CopyPhase::Ready:
            return 0;
    }
    return 0;
}

void PracticeSession::runEnded() {
    const std::uint32_t now = clock_();
    copy_.end(now);
    std::erase(p_.sinks, &copy_.sink());
    lastActivity_ = now;
    const std::string& typed = copy_.copy().text;
    // An empty copy counts as blank too, since all_of is true for an empty range. Blanks are
    // disregarded because lineEnd() types one even when the learner has copied nothing.
    fromPaper_ = std::all_of(typed.begin(), typed.end(), [](char c) { return c == ' '; });
    // With nothing sent there is nothing to score, so the run closes without a result.
    if (copy_.sentCharacters() == 0) {
        discard();
        return;
    }
    if (fromPaper_ && options_.paperCopies) {
        phase_ = CopyPhase::Paper;
    } else if (stopPressed_ || copy_.typedPastEverything()) {
        // STOP gives the result at once.
        phase_ = CopyPhase::Ready;
    } else {
        phase_ = CopyPhase::LastText;
    }
    // Cleared so that finish() keeps the key times of whatever is typed during the wait.
    if (!options_.paperCopies) fromPaper_ = false;
}

std::uint32_t PracticeSession::answerWindowLeft() const {
    if (phase_ != CopyPhase::LastText) return 0;
    // The distance taken modulo the counter: a wait across its wrap still counts forward.
    const std::uint32_t waited = clock_() - lastActivity_;
    // With the last key at tick 4294967196 and the clock now at 400, waited is 500 and 1500 ms are
    // left.
    return waited >= kCopyAnswerWindowMs ? 0 : kCopyAnswerWindowMs - waited;
}

// The callers pass copy_.finish() as the argument, so the run's copy is finished before the
// history is consulted here for the course decision.
RunResult PracticeSession::resultOf(const CopyResult& copy) {
    RunResult result;
    result.copy = copy;
    if (const RecognitionDrill* recognition = drills_.recognition()) {
        result.recognition = recognition->results();
    }
    History* history = copy_.history();
    // Drill, instant-recognition and QSO runs do not count towards the course.
    if (history != nullptr && copy.sentCharacters > 0 &&
        inLearningCourse(p_.settings, p_.selection) && countsForCourse(p_.settings)) {
        result.course = courseGateFrom(*history, p_.settings.LrnNum);
    }
    return result;
}

RunResult PracticeSession::finish() {
    if (phase_ == CopyPhase::Typing) {
        // A run still playing is ended where it is.
        runEnded();
    }
    // runEnded() discards a run that sent nothing, which leaves the phase at None; the caller then
    // gets an empty result.
    if (phase_ == CopyPhase::None || !copy_.open()) return {};
    if (fromPaper_) {
        // Typed in after the run: its key times say nothing about the answers.
        copy_.setCopy(TypedCopy{copy_.copy().text, {}});
    }
    phase_ = CopyPhase::None;
    return resultOf(copy_.finish());
}

RunResult PracticeSession::finishWith(TypedCopy whole) {
    if (phase_ == CopyPhase::Typing) runEnded();
    if (phase_ == CopyPhase::None || !copy_.open()) return {};
    copy_.setCopy(std::move(whole));
    phase_ = CopyPhase::None;
    return resultOf(copy_.finish());
}

bool PracticeSession::selfScore(int errors) {
    phase_ = CopyPhase::None;
    return copy_.selfScore(errors);
}

void PracticeSession::discard() {
    std::erase(p_.sinks, &copy_.sink());
    copy_.discard();
    phase_ = CopyPhase::None;
}

bool PracticeSession::takeNextCharacter() {
    return tavik::takeNextCharacter(p_.settings, p_.selection);
}

std::optional<ProgressFigures> PracticeSession::progress() {
    // Looking creates nothing: without a checked run there is no history yet.
    std::error_code ec;
    if (options_.historyPath.empty() || !std::filesystem::exists(options_.historyPath, ec)) {
        return std::nullopt;
    }
    History* history = copy_.history();
    if (history == nullptr) return std::nullopt;
    return progressOf(*history);
}

// The file is read before the learner's history is asked for, so a refused file returns without
// touching that history.
HistoryMerge PracticeSession::importHistory(const std::string& path) {
    History::Incoming incoming = History::read(path);
    if (!incoming.history) return incoming.refusal;
    History* history = copy_.history();
    if (history == nullptr) {
        HistoryMerge none;
        none.outcome = HistoryMerge::Outcome::CannotWrite;
        none.message = "There is no practice history to take the file into.";
        return none;
    }
    return history->merge(*incoming.history);
}

bool PracticeSession::exportHistory(std::ostream& out, std::string& error) {
    History* history = copy_.history();
    // Without an open history in the session, the file at historyPath is opened just for this
    // export.
    if (history == nullptr) return exportHistoryCsv(options_.historyPath, out, error);
    if (!history->exportCsv(out)) {
        error = history->lastError();
        return false;
    }
    return true;
}

}  // namespace tavik
