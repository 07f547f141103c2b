// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/copy_session.h"

#include <algorithm>
#include <utility>

#include "config/settings_keys.h"
#include "playback/audio_export.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "training/training.h"

namespace tavik {

// ---- What the run sends ---------------------------------------------------------------------

SentCollector::SentCollector(std::function<std::uint32_t()> clock) : clock_(std::move(clock)) {}

void SentCollector::begin() {
    startTick_ = clock_();
    queuedEnd_ = 0;
    texts_.clear();
}

double SentCollector::secondsAt(std::uint32_t tick) const {
    // The distance taken modulo the counter and read as signed: a run across the counter's wrap
    // still counts forward, and a key stamped before the run began (typed ahead) is before it,
    // not 49 days after.
    const auto ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(tick - startTick_));
    return static_cast<double>(ms) / 1000.0;
}

void SentCollector::append(const std::uint8_t* samples, std::uint32_t count,
                           const SentBuffer& what) {
    // Queued buffers play back to back: this one starts when the sound before it ends, or now
    // when the device has run dry (a wait for Next).
    const double start = std::max(secondsAt(clock_()), queuedEnd_);
    queuedEnd_ = start + static_cast<double>(count) / kRecordingRate;
    if (what.kind != SentKind::Character || what.introducing) return;
    if (texts_.empty() || texts_.back().index != what.text) {
        Text text;
        text.index = what.text;
        text.bytes.assign(what.sending.begin(), what.sending.end());
        text.soundEnd.assign(text.bytes.size(), -1.0);
        text.begins = start;
        texts_.push_back(std::move(text));
    }
    Text& text = texts_.back();
    // The character's sound ends with its last sounding sample; the rest of the buffer is the
    // gap after it.
    std::uint32_t sounding = 0;
    for (std::uint32_t i = count; i > 0; --i) {
        if (samples[i - 1] != kSilence) {
            sounding = i;
            break;
        }
    }
    const double end = start + static_cast<double>(sounding) / kRecordingRate;
    for (std::size_t i = text.cursor; i < text.bytes.size(); ++i) {
        if (static_cast<std::uint8_t>(text.bytes[i]) == what.ch) {
            // A blank's buffer is silence: it has no sound of its own to end.
            if (sounding > 0) text.soundEnd[i] = end;
            text.cursor = i + 1;
            break;
        }
    }
}

namespace {

// A character that sounds: one with a code of its own, not the word space.
bool isCodeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    const auto upper = static_cast<std::uint8_t>(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
    return upper != ' ' && codeIndexOf(upper) != kNoCodeIndex;
}

// Bytes without a sound of their own take the end of the sound before them (the first ones the
// first end known).
std::vector<double> filledEnds(const std::vector<double>& ends, std::size_t length) {
    std::vector<double> out(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(length));
    double last = -1;
    for (double e : out) {
        if (e >= 0) {
            last = e;
            break;
        }
    }
    for (double& e : out) {
        if (e >= 0) {
            last = e;
        } else {
            e = std::max(last, 0.0);
        }
    }
    return out;
}

}  // namespace

std::vector<SentText> SentCollector::heardBy(std::uint32_t tick) const {
    const double now = secondsAt(tick);
    std::vector<SentText> heard;
    for (const Text& text : texts_) {
        std::size_t length = 0;  // up to the last character heard
        for (std::size_t i = 0; i < text.bytes.size(); ++i) {
            if (text.soundEnd[i] >= 0 && text.soundEnd[i] <= now) length = i + 1;
        }
        if (length == 0) break;
        // A text heard to its last character keeps what follows it (its closing blank).
        bool whole = true;
        for (std::size_t i = length; i < text.bytes.size(); ++i) {
            if (text.soundEnd[i] >= 0) whole = false;
        }
        if (whole) {
            for (std::size_t i = length; i < text.bytes.size(); ++i) {
                if (isCodeCharacter(text.bytes[i])) whole = false;
            }
        }
        if (whole) length = text.bytes.size();
        heard.push_back(
            {text.bytes.substr(0, length), filledEnds(text.soundEnd, length), text.begins});
        if (length < text.bytes.size()) break;
    }
    return heard;
}

std::vector<SentText> SentCollector::begun() const {
    std::vector<SentText> all;
    for (const Text& text : texts_) {
        all.push_back({text.bytes, filledEnds(text.soundEnd, text.bytes.size()), text.begins});
    }
    return all;
}

// ---- The session ----------------------------------------------------------------------------

std::string settingsLines(const SettingsRecord& settings) {
    std::string lines;
    for (const SettingKey& key : settingKeys()) {
        lines.append(key.name).append("=").append(settingText(settings, key)).append("\n");
    }
    return lines;
}

CopySession::CopySession(std::function<std::uint32_t()> clock, Shell& shell, HistoryPlace place)
    : collector_(std::move(clock)), shell_(shell), place_(std::move(place)) {}

CopySession::~CopySession() = default;

void CopySession::tell(const std::string& what) {
    shell_.messageBox(what, MessageIcon::Warning);
}

void CopySession::openHistory() {
    if (historyTried_ || place_.path.empty()) return;
    historyTried_ = true;
    History::Opened opened = History::open(place_.path);
    history_ = std::move(opened.history);
    if (!opened.message.empty()) tell(opened.message);
}

History* CopySession::history() {
    openHistory();
    return history_.get();
}

void CopySession::begin(const SettingsRecord& settings) {
    collector_.begin();
    checker_ = CopyChecker{};
    copy_ = TypedCopy{};
    lastUpdate_ = {};
    sent_.clear();
    runId_.reset();
    written_ = 0;
    passed_ = 0;
    open_ = true;
    ended_ = false;
    run_ = RunInfo{};
    run_.startedUtc = utcNow();
    run_.mode = settings.OpMode;
    run_.wpm = settings.Wpm;
    run_.farnsworth = settings.Farns;
    run_.settings = settingsLines(settings);
    openHistory();
}

void CopySession::type(std::string_view bytes, std::uint32_t tick) {
    if (!open_) return;
    const double at = collector_.secondsAt(tick);
    copy_.text.append(bytes);
    copy_.keyTimes.insert(copy_.keyTimes.end(), bytes.size(), at);
}

bool CopySession::erase() {
    if (copy_.text.size() <= checker_.scoredCopyBytes()) return false;
    copy_.text.pop_back();
    copy_.keyTimes.pop_back();
    return true;
}

bool CopySession::ensureRun() {
    if (runId_) return true;
    if (history_ == nullptr) return false;
    runId_ = history_->beginRun(run_);
    if (!runId_ && !writeFailureTold_) {
        writeFailureTold_ = true;
        tell(history_->lastError());
    }
    return runId_.has_value();
}

void CopySession::writeScored(const std::vector<TextResult>& texts) {
    while (written_ < texts.size()) {
        if (!ensureRun()) return;
        if (!history_->addText(*runId_, static_cast<int>(written_), texts[written_])) {
            if (!writeFailureTold_) {
                writeFailureTold_ = true;
                tell(history_->lastError());
            }
            // The text is not kept; the ones after it still are.
        }
        ++written_;
    }
}

void CopySession::passScored() {
    const std::vector<TextResult>& texts = checker_.scored();
    for (; passed_ < texts.size(); ++passed_) {
        if (onScored_) onScored_(texts[passed_]);
    }
}

std::size_t CopySession::update() {
    if (!open_ || ended_) return 0;
    // Every text begun counts whole: a text is typed past only once all of it was copied, so
    // the words of a line still being sent never close it early. The text being sent is scored
    // only once the next one has begun: until then a copy that runs ahead of the sound would
    // have nothing but it to pair with.
    // Nothing new typed and no new text begun: nothing can have become typed past.
    const std::pair<std::size_t, std::string> now{collector_.textCount(), copy_.text};
    if (now == lastUpdate_) return 0;
    lastUpdate_ = now;
    const std::vector<SentText> begun = collector_.begun();
    if (begun.empty()) return 0;
    const std::size_t newly = checker_.update(begun, copy_, begun.size() - 1);
    if (newly > 0) {
        writeScored(checker_.scored());
        passScored();
    }
    return newly;
}

void CopySession::end(std::uint32_t now) {
    if (!open_ || ended_) return;
    ended_ = true;
    sent_ = collector_.heardBy(now);
    // A text already scored stays as it was scored.
    const std::vector<SentText> whole = collector_.begun();
    for (std::size_t i = 0; i < checker_.scored().size() && i < whole.size(); ++i) {
        if (i < sent_.size()) {
            sent_[i] = whole[i];
        } else {
            sent_.push_back(whole[i]);
        }
    }
}

bool CopySession::typedPastEverything() const {
    CopyChecker trial = checker_;
    trial.update(sent_, copy_);
    return trial.scored().size() >= sent_.size();
}

int CopySession::sentCharacters() const {
    int count = 0;
    for (const SentText& text : sent_) {
        count +=
            static_cast<int>(std::count_if(text.text.begin(), text.text.end(), isCodeCharacter));
    }
    return count;
}

bool CopySession::setCopy(TypedCopy whole) {
    if (!checker_.scored().empty()) return false;
    copy_ = std::move(whole);
    return true;
}

CopyResult CopySession::finish() {
    CopyResult result = checker_.finish(sent_, copy_);
    writeScored(checker_.scored());
    passScored();
    // The boxes move on what the run's texts in the history say; a run of which none could be
    // kept leaves them where they are.
    if (history_ != nullptr && runId_ && written_ > 0 && result.sentCharacters > 0 &&
        !recordBoxes(*history_, result, run_.startedUtc) && !writeFailureTold_) {
        writeFailureTold_ = true;
        tell(history_->lastError());
    }
    open_ = false;
    return result;
}

bool CopySession::selfScore(int errors) {
    open_ = false;
    if (!ensureRun()) return false;
    if (!history_->setSelfScored(*runId_, sentCharacters(), errors)) {
        if (!writeFailureTold_) {
            writeFailureTold_ = true;
            tell(history_->lastError());
        }
        return false;
    }
    return true;
}

void CopySession::discard() {
    open_ = false;
}

}  // namespace tavik
