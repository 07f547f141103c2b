// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavik-cli's checking of the learner's copy: the copy read whole or typed along in the
// terminal, the marks and summary printed, and the history's statistics.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "session/practice_session.h"

namespace tavik {

// The copy typed along: a thread reads the file descriptor (the terminal, or a pipe) as bytes
// arrive and notes when each came. On a terminal, line editing and echo are turned off while
// it runs, so each key counts when it is pressed; the caller echoes what it takes.
class TypeAlong {
  public:
    explicit TypeAlong(int fd);
    ~TypeAlong();
    TypeAlong(const TypeAlong&) = delete;
    TypeAlong& operator=(const TypeAlong&) = delete;

    struct Key {
        char byte;
        std::int64_t steadyMs;  // when it was read, on the steady clock
    };
    // The bytes read since the last call, in order.
    std::vector<Key> take();
    // Waits until a byte has been read or the input has ended, for at most `bound`.
    void waitForKeys(std::chrono::milliseconds bound);
    // The input has ended (or failed): nothing more will be read.
    bool ended() const { return ended_; }
    bool onTerminal() const { return terminal_; }
    static std::int64_t steadyNowMs();

  private:
    void read();

    int fd_;
    bool terminal_ = false;
    std::unique_ptr<platform::KeysOneByOne> oneByOne_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::condition_variable read_;
    std::vector<Key> keys_;
    std::thread reader_;
};

// Feeds the keys into the session: printable bytes are typed, a line end types a blank (and
// once the run has ended says the copy is complete), a tab types a blank, Backspace and Delete
// erase what has not been scored. `deviceNow` and `steadyNow` are the two
// clocks read at one moment, to place each key on the device clock. `echo` (may be null) gets
// what a terminal should show.
void typeKeys(PracticeSession& session, const std::vector<TypeAlong::Key>& keys,
              std::uint32_t deviceNow, std::int64_t steadyNow, std::ostream* echo);

// The marks of one text: its number and its three transcript rows.
void printTextMarks(std::ostream& out, std::size_t number, const TextResult& text);
// The run's totals, accuracy, error rate, median response and confusions.
void printSummary(std::ostream& out, const CopyResult& result);

// Instant recognition's result: each character's count, answers in time, slow and wrong, and
// its median response.
void printRecognition(std::ostream& out, const std::vector<RecognitionDrill::Row>& rows);
// The course gate after a checked run in learning mode: whether to take the next character of
// the learning order (the next --learn), and each condition in words.
void printCourseDecision(std::ostream& out, const CourseDecision& decision, int lrnNum);

// Reads a copy given whole. false when it cannot be read (`error` says why).
bool readCopy(std::istream& in, TypedCopy& copy, std::string& error);

// Once a run typed along has ended: waits for the learner's copy of its last text, until Enter,
// a pause as long as the answer window, the end of the input or a signal (`interrupted`, may be
// null). On a terminal the wait is told on `err`, and the keys are echoed there.
void waitForTheLastCopy(PracticeSession& session, TypeAlong& typing, AudioOutput& device,
                        const std::atomic<int>* interrupted, std::ostream& err);

// --stats: per-character statistics of the history (weakest first), or with `csv` the whole
// history as CSV. Returns the exit status.
int printHistoryStats(const std::filesystem::path& path, bool csv, std::ostream& out,
                      std::ostream& err);

}  // namespace tavik
