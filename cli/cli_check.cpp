// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_check.h"

#include "session/key_check.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "playback/audio_output.h"

namespace tavik {

// ---- Typing along -------------------------------------------------------------------------

TypeAlong::TypeAlong(int fd) : fd_(fd) {
    // The thread is started last: it reads from fd_ at once, and the terminal must already hand
    // over keys one by one instead of by the line.
    terminal_ = platform::isTerminal(fd_);
    oneByOne_ = std::make_unique<platform::KeysOneByOne>(fd_);
    reader_ = std::thread([this] { read(); });
}

// The reader notices the flag after its current short wait, and it is joined before the terminal
// is restored so that it no longer reads by then.
TypeAlong::~TypeAlong() {
    stop_ = true;
    reader_.join();
    oneByOne_.reset();  // the terminal as it was
}

// Not affected by changes of the wall clock. The starting point is arbitrary, so only differences
// between two values mean anything.
std::int64_t TypeAlong::steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Body of the reader thread. The lock is held only while keys are stored, not during the wait or
// the read, so take() is not held up by an idle keyboard. Bytes that arrive in one read share one
// time.
void TypeAlong::read() {
    std::array<char, 256> chunk{};
    while (!stop_) {
        // A short wait, so that the end of the run is noticed soon.
        const platform::Readable ready = platform::waitReadable(fd_, std::chrono::milliseconds(20));
        if (ready == platform::Readable::Failed) break;
        if (ready == platform::Readable::Timeout) continue;
        int errnum = 0;
        const long long got = platform::readSome(fd_, chunk.data(), chunk.size(), errnum);
        if (got <= 0) break;  // the end of the input, or it failed: nothing more is typed
        const std::int64_t at = steadyNowMs();
        {
            std::lock_guard lock(mutex_);
            for (long long i = 0; i < got; ++i) {
                keys_.push_back({chunk[static_cast<std::size_t>(i)], at});
            }
        }
        read_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that waitForKeys() cannot test it just before the change and then
        // sleep through the notification.
        ended_ = true;
    }
    read_.notify_all();
}

// Returns when keys are waiting, when the input has ended or when the bound is over, and leaves
// the keys for take(). Once the input has ended it no longer waits.
void TypeAlong::waitForKeys(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    read_.wait_for(lock, bound, [this] { return !keys_.empty() || ended_; });
}

// Swapping hands over the keys in typed order and leaves the shared list empty in one short step
// under the lock.
std::vector<TypeAlong::Key> TypeAlong::take() {
    std::lock_guard lock(mutex_);
    std::vector<Key> keys;
    keys.swap(keys_);
    return keys;
}

void typeKeys(PracticeSession& session, const std::vector<TypeAlong::Key>& keys,
              std::uint32_t deviceNow, std::int64_t steadyNow, std::ostream* echo) {
    for (const TypeAlong::Key& key : keys) {
        // Keys are stamped with the steady clock but the session counts in device ticks, so each
        // key's age is subtracted from the device's present time. With deviceNow 5000, steadyNow
        // 90000 and a key at 89960, the age is 40 and the tick 4960. A key stamped after steadyNow
        // counts as age 0, as a negative age would turn into a huge unsigned number.
        const auto ago =
            static_cast<std::uint32_t>(std::max<std::int64_t>(0, steadyNow - key.steadyMs));
        const std::uint32_t tick = deviceNow - ago;
        // Made unsigned so that the bytes of a UTF-8 character, negative where char is signed,
        // pass the test for 32 and above. Control characters not named here are dropped.
        const auto c = static_cast<unsigned char>(key.byte);
        if (c == 0x7f || c == '\b') {
            // The screen is wiped only if the session really took a character back; otherwise the
            // cursor would eat into text that was not typed.
            if (session.erase() && echo != nullptr) *echo << "\b \b";
        } else if (c == '\n' || c == '\r') {
            session.lineEnd(tick);
            if (echo != nullptr) *echo << ' ';
        } else if (c == '\t') {
            session.type(" ", tick);
            if (echo != nullptr) *echo << '\t';
        } else if (c >= 32) {
            session.type(std::string_view(&key.byte, 1), tick);
            if (echo != nullptr) *echo << key.byte;
        }
    }
    if (echo != nullptr) echo->flush();
}

// Runs after the sending is over and keeps feeding typed keys to the session until it leaves the
// last text. That happens through the session's own rules, the end of the input, a long enough
// pause or an interruption. Without a terminal nothing is echoed and no hint is shown.
void waitForTheLastCopy(PracticeSession& session, TypeAlong& typing, AudioOutput& device,
                        const std::atomic<int>* interrupted, std::ostream& err) {
    std::ostream* echo = typing.onTerminal() ? &err : nullptr;
    bool told = false;
    // The pause is also timed by the steady clock: a device whose clock stands still once the
    // run is over (the simulated one) must not keep the wait open.
    std::int64_t lastKey = TypeAlong::steadyNowMs();
    for (;;) {
        const std::vector<TypeAlong::Key> keys = typing.take();
        // The pause is measured from the time the last key was typed, not from when it was taken
        // here. If no key comes, it counts from the start of the wait.
        if (!keys.empty()) lastKey = keys.back().steadyMs;
        typeKeys(session, keys, device.tickCount(), TypeAlong::steadyNowMs(), echo);
        if (interrupted != nullptr && *interrupted != 0) session.stop();
        if (typing.ended() || TypeAlong::steadyNowMs() - lastKey >= kCopyAnswerWindowMs) {
            session.inputEnded();
        }
        session.follow();
        // Tested before the hint is printed, so a copy that is already complete ends without
        // asking for anything.
        if (session.phase() != CopyPhase::LastText) return;
        if (echo != nullptr && !told) {
            err << "\ntavik-cli: waiting for your copy of the last text; Enter ends it\n"
                << std::flush;
            told = true;
        }
        // Wakes at once for a key; the bound of 50 ms limits how long an interruption or the end
        // of the pause can go unnoticed.
        typing.waitForKeys(std::chrono::milliseconds(50));
    }
}

// ---- What is printed ------------------------------------------------------------------------

namespace {

std::string percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", fraction * 100.0);
    return text;
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

}  // namespace

void printTextMarks(std::ostream& out, std::size_t number, const TextResult& text) {
    const Transcript rows = transcriptOf(text);
    // Extra characters have no sent counterpart and stay out of the total. With 4 correct, 1
    // substituted, 1 missed and 2 extra the line reads "4 of 6 right, 1 wrong, 1 missed, 2 extra".
    const int sent = text.correct + text.substituted + text.missed;
    out << "Text " << number << ": " << text.correct << " of " << sent << " right";
    if (text.substituted > 0) out << ", " << text.substituted << " wrong";
    if (text.missed > 0) out << ", " << text.missed << " missed";
    if (text.extra > 0) out << ", " << text.extra << " extra";
    out << "\n  sent   " << rows.sent << "\n  copied " << rows.copied << "\n  marks  " << rows.marks
        << "\n";
}

void printSummary(std::ostream& out, const CopyResult& result) {
    out << "Sent " << result.sentCharacters << " characters: " << result.correct << " correct, "
        << result.substituted << " substituted, " << result.missed << " missed, " << result.extra
        << " extra\n";
    out << "Accuracy " << percent(result.accuracy()) << ", character error rate "
        << percent(result.characterErrorRate());
    if (result.medianResponse) out << ", median response " << seconds(*result.medianResponse);
    out << "\n";
    if (!result.confusions.empty()) {
        out << "Confused:";
        // Taken by reference because the comma is left out by comparing addresses with the last
        // element; a copy would not match it.
        for (const Confusion& c : result.confusions) {
            out << ' ' << shownForm(c.sent) << " as " << shownForm(c.copied) << " " << c.count
                << (&c == &result.confusions.back() ? "" : ",");
        }
        out << "\n";
    }
    bool header = false;
    for (const CharacterSummary& c : result.characters) {
        // Characters that were not sent have no accuracy to show. The header waits for the first
        // row, so a run without any prints no empty table.
        if (c.sent == 0) continue;
        if (!header) {
            out << "Character  Sent  Right  Wrong  Missed  Accuracy  Median response\n";
            header = true;
        }
        char line[128];
        // The temporary strings behind c_str() live until the end of this statement, so their
        // pointers hold for the whole call. A row longer than the buffer would be cut, not overrun
        // it.
        std::snprintf(line, sizeof line, "%-9s %5d %6d %6d %7d %9s  %s\n",
                      shownForm(c.character).c_str(), c.sent, c.correct, c.substituted, c.missed,
                      percent(c.accuracy()).c_str(),
                      c.medianResponse ? seconds(*c.medianResponse).c_str() : "-");
        out << line;
    }
}

void printRecognition(std::ostream& out, const std::vector<RecognitionDrill::Row>& rows) {
    if (rows.empty()) return;
    out << "Instant recognition\n";
    out << "Character  Shown  In time  Slow  Wrong  Missed  Median response\n";
    for (const RecognitionDrill::Row& r : rows) {
        char line[128];
        std::snprintf(line, sizeof line, "%-9s %6d %8d %5d %6d %7d  %s\n",
                      shownForm(r.character).c_str(), r.shown, r.inTime, r.slow, r.wrong, r.missed,
                      r.medianResponse ? seconds(*r.medianResponse).c_str() : "-");
        out << line;
    }
}

// Prints the verdict and its checks, then the next step: the following lesson number when moving
// on, the same number otherwise. A completed order has no next character, so it returns before
// `decision.next` is used.
void printCourseDecision(std::ostream& out, const CourseDecision& decision, int lrnNum) {
    out << decision.summary << "\n";
    for (const CourseCheck& check : decision.checks) {
        out << (check.met ? "  [x] " : "  [ ] ") << check.words << "\n";
    }
    if (decision.orderComplete) return;
    if (decision.moveOn) {
        out << "Next time: --learn " << lrnNum + 1 << " (adds " << shownForm(decision.next)
            << ")\n";
    } else {
        out << "Next time: --learn " << lrnNum << " again; " << shownForm(decision.next)
            << " comes once every character is " << CourseRules::kPercent
            << " % right over its last " << CourseRules::kCopies << " copies and the lesson "
            << CourseRules::kLessonPercent << " % over its newest " << CourseRules::kLessonWindow
            << "\n";
    }
}

// Replaces whatever `copy` held. An empty input is a valid, empty copy.
bool readCopy(std::istream& in, TypedCopy& copy, std::string& error) {
    copy = TypedCopy{};
    std::array<char, 65536> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        // The last read usually comes up short and sets the fail bit, yet its bytes count, so
        // gcount() is used and not the chunk's size.
        copy.text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        // Tested after each chunk, so an endless input is stopped at most one chunk past the limit
        // instead of filling the memory.
        if (copy.text.size() > kMaxCopyBytes) {
            error = "more than 16 MiB: that is no copy of a practice";
            return false;
        }
    }
    // Reaching the end also leaves the stream failed; only bad() tells a real read error from
    // that.
    if (in.bad()) {
        error = "could not be read";
        return false;
    }
    return true;
}

// Messages go to `err` and figures to `out`, so redirected CSV holds data only. A message alone
// does not stop the printing; missing figures do, with status 1.
int printHistoryStats(const std::filesystem::path& path, bool csv, std::ostream& out,
                      std::ostream& err) {
    const HistoryRead read = readProgress(path.string());
    if (!read.exists) {
        err << "tavik-cli: there is no practice history yet (" << path.string()
            << "); check a run with --check to start one\n";
        return 1;
    }
    if (!read.message.empty()) err << "tavik-cli: " << read.message << '\n';
    if (!read.figures) return 1;
    if (csv) {
        std::string error;
        // The export works from the file itself, not from the figures read above; those only had
        // to show that the history is readable.
        if (!exportHistoryCsv(path.string(), out, error)) {
            err << "tavik-cli: " << error << '\n';
            return 1;
        }
        return 0;
    }
    const std::vector<RunRow>& runs = read.figures->runs;
    long long sent = 0;
    // Summed in a long long so that many runs cannot overflow the total.
    for (const RunRow& r : runs) sent += r.sent;
    out << runs.size() << (runs.size() == 1 ? " run, " : " runs, ") << sent << " characters sent\n";
    out << "Character  Sent  Right  Last 50  Right of them  Accuracy  Median response\n";
    for (const CharacterStat& s : read.figures->characters) {
        char line[160];
        std::snprintf(line, sizeof line, "%-9s %5d %6d %8d %14d %9s  %s\n",
                      shownForm(s.character).c_str(), s.sentTotal, s.correctTotal, s.recent,
                      s.recentCorrect, percent(s.recentAccuracy()).c_str(),
                      s.medianResponse ? seconds(*s.medianResponse).c_str() : "-");
        out << line;
    }
    return 0;
}

}  // namespace tavik
