// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking the learner's copy of a run. What the run sends is collected from its buffers as
// they are queued: each text's characters and the moment each character's sound ends on the
// device clock. The copy is checked while the learner types (a text is scored once it has been
// typed past) and as a whole when the run ends, and every scored text goes into the practice
// history in a transaction of its own, so a crash loses at most the text that was playing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings_record.h"
#include "engine/shell.h"
#include "history/history.h"
#include "playback/recording_sink.h"
#include "text/copy_check.h"

namespace tavik {

// The texts of one run as they are queued. Times are seconds since begin() on the clock given,
// the device's millisecond tick counter (which wraps at 2^32; a run is far shorter).
class SentCollector : public RecordingSink {
  public:
    explicit SentCollector(std::function<std::uint32_t()> clock);

    // A new run starts now: the last one is forgotten.
    void begin();
    void append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) override;

    double secondsAt(std::uint32_t tick) const;
    // The texts heard by `tick`: each text cut after its last character whose sound had ended
    // by then, a text with none of them (and every text after it) left out. A byte without a
    // sound of its own (a blank, a character without code) takes the end of the character
    // before it.
    std::vector<SentText> heardBy(std::uint32_t tick) const;
    // Every text begun so far, whole: the bytes not sounded yet take the last end known.
    std::vector<SentText> begun() const;
    // How many texts have begun to be queued.
    std::size_t textCount() const { return texts_.size(); }

  private:
    struct Text {
        std::uint32_t index = 0;  // the run's count of texts completed before it
        std::string bytes;
        std::vector<double> soundEnd;  // < 0: not sounded (yet)
        double begins = 0;             // when its first character's buffer began to play
        std::size_t cursor = 0;        // the next byte a character buffer may carry
    };
    std::function<std::uint32_t()> clock_;
    std::uint32_t startTick_ = 0;
    double queuedEnd_ = 0;  // when the sound queued so far ends, seconds
    std::vector<Text> texts_;
};

// The history of a front end: where it is kept, or none.
struct HistoryPlace {
    std::filesystem::path path;  // empty: no history is kept
};

// The run's settings as "Key=Value" lines, as the history keeps them.
std::string settingsLines(const SettingsRecord& settings);

class CopySession {
  public:
    // `clock` is the device's tick counter; messages about the history go to `shell`, each
    // kind once. Both must outlive the session.
    CopySession(std::function<std::uint32_t()> clock, Shell& shell, HistoryPlace place);
    ~CopySession();
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;

    // The sink to add to the run's receivers while a run is checked.
    RecordingSink& sink() { return collector_; }

    // START began a run with these settings: the copy, the scores and the sent texts start
    // afresh. The history is opened at the first run (a history that cannot be used is told
    // once; practice goes on without it).
    void begin(const SettingsRecord& settings);
    // Whether a run has begun and its result has not been taken yet.
    bool open() const { return open_; }
    // Whether the run has ended (end() was called) and waits for its copy or its errors.
    bool ended() const { return ended_; }

    // Typing along: bytes typed at the device tick `tick`.
    void type(std::string_view bytes, std::uint32_t tick);
    // Backspace: removes the last typed byte unless it has been scored. false when there is
    // none that may go.
    bool erase();
    const TypedCopy& copy() const { return copy_; }
    // The typed bytes before this have been scored and can no longer be edited.
    std::size_t scoredCopyBytes() const { return checker_.scoredCopyBytes(); }
    // The texts scored so far, in order.
    const std::vector<TextResult>& scored() const { return checker_.scored(); }

    // Scores every text begun that the learner has typed past and writes it to the
    // history; returns how many became scored.
    std::size_t update();

    // The run has ended at `now`: what had been heard by then is what was sent.
    void end(std::uint32_t now);
    const std::vector<SentText>& sent() const { return sent_; }
    // Whether the copy has been typed past every text of the ended run.
    bool typedPastEverything() const;
    // Sent code characters of the ended run.
    int sentCharacters() const;
    // Scores the ended run against the copy typed along (or set by setCopy), writes the texts
    // not yet written and closes the run.
    CopyResult finish();
    // Takes a copy given whole in place of what was typed (a file, or a paper copy entered
    // after the run). Only before anything was scored; false otherwise.
    bool setCopy(TypedCopy whole);
    // A copy checked on paper: only the number of errors is kept, marked as self-scored.
    // Closes the run; false when the history could not take it (or there is none).
    bool selfScore(int errors);
    // Closes the run without a result.
    void discard();

    // The history, when one could be opened (for the statistics and the progress window).
    History* history();

    // Called with every text once it is scored, typing along and at the end, in order: the
    // drills and the speed ladder follow the learner during the run.
    void onScored(std::function<void(const TextResult&)> scored) { onScored_ = std::move(scored); }
    // The finished run's moment of START, as the history keeps it.
    const std::string& startedUtc() const { return run_.startedUtc; }

  private:
    bool ensureRun();
    void writeScored(const std::vector<TextResult>& texts);
    void passScored();
    void tell(const std::string& what);
    void openHistory();

    SentCollector collector_;
    Shell& shell_;
    HistoryPlace place_;
    CopyChecker checker_;
    TypedCopy copy_;
    std::pair<std::size_t, std::string> lastUpdate_;  // texts begun and copy at the last update
    std::vector<SentText> sent_;
    RunInfo run_;
    std::optional<std::int64_t> runId_;
    std::size_t written_ = 0;  // texts of this run in the history
    std::size_t passed_ = 0;   // texts of this run given to onScored_
    std::function<void(const TextResult&)> onScored_;
    bool open_ = false;
    bool ended_ = false;
    bool historyTried_ = false;
    bool writeFailureTold_ = false;
    std::unique_ptr<History> history_;
};

}  // namespace tavik
