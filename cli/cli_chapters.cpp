// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_chapters.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

namespace tavik {

bool writeKey(const AnswerKey& key, const std::string& path, KeyFormat format,
              const std::string& title, std::ostream& err) {
    const std::string part = path + ".tavik-" + std::to_string(::getpid()) + ".part";
    // Shared way out for each failure: tells the reason, removes the partial file and leaves an
    // existing key at `path` as it was.
    const auto fail = [&] {
        err << "tavik-cli: --key " << path << ": " << std::strerror(errno) << '\n';
        (void)std::remove(part.c_str());
        return false;
    };
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return fail();
        key.write(out, format, title);
        // Flushed before the test because a write error may stay hidden in the buffer until then.
        // The block ends before the rename so that the file is closed by that time.
        out.flush();
        if (!out) return fail();
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) return fail();
    return true;
}

std::string chapterPath(const std::string& path, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "-%03d", number);
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts as the start of an extension only inside the last path component and not as its
    // first character. "out/book.mp3" gives "out/book-003.mp3", but "v1.2/book" gives
    // "v1.2/book-003" and "out/.book" gives "out/.book-003". Numbers above 999 simply grow longer.
    const bool extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    if (!extension) return path + digits;
    return path.substr(0, dot) + digits + path.substr(dot);
}

ChapterWriter::ChapterWriter(ChapterPlan plan) : plan_(std::move(plan)) {}

bool ChapterWriter::start(std::string& error) {
    if (!openChapter()) {
        error = error_;
        return false;
    }
    return true;
}

// The number is one more than the files opened so far, and a path is added only once its file is
// open, so a failed opening uses up no number.
bool ChapterWriter::openChapter() {
    const int number = static_cast<int>(files_.size()) + 1;
    const std::string path = chapterPath(plan_.outPath, number);
    ExportSettings settings = plan_.settings;
    if (!settings.title.empty()) settings.title += " " + std::to_string(number);
    std::string error;
    if (!exporter_.open(path, settings, plan_.force, error)) {
        if (error_.empty()) error_ = error;
        return false;
    }
    files_.push_back(path);
    if (!plan_.keyPath.empty()) {
        key_ = std::make_unique<AnswerKey>();
        key_->setRunNote(plan_.runNote + " Chapter=" + std::to_string(number));
    }
    samples_ = 0;
    texts_ = 0;
    return true;
}

// Completes the audio and then the key, which takes the number of the file opened last so that the
// two names match. Without `err` the key's messages are dropped, but the failure itself still
// lands in error_, where the first one stays.
void ChapterWriter::closeChapter(std::ostream* err) {
    std::string error;
    if (!exporter_.finish(error) && error_.empty()) error_ = error;
    if (key_) {
        std::ostringstream told;
        const std::string path = chapterPath(plan_.keyPath, static_cast<int>(files_.size()));
        if (!writeKey(*key_, path, plan_.keyFormat, plan_.settings.title, err ? *err : told) &&
            error_.empty()) {
            error_ = "the key " + path + " could not be written";
        }
        key_.reset();
    }
}

// After the first failure further audio is ignored, and finish() reports the reason. A chapter
// changes only at the first character of a new text, so a text is not split between files and a
// chapter may run past its length. With maxTexts 2, the third text finds texts_ at 2, opens a new
// chapter and is counted as its first.
void ChapterWriter::append(const std::uint8_t* samples, std::uint32_t count,
                           const SentBuffer& what) {
    if (!error_.empty()) return;
    if (what.kind == SentKind::Character && text_ != what.text) {
        // A new text begins: in the next chapter when this one is full.
        text_ = what.text;
        const bool longEnough = plan_.maxSamples != 0 && samples_ >= plan_.maxSamples;
        const bool enoughTexts = plan_.maxTexts != 0 && texts_ >= plan_.maxTexts;
        if (longEnough || enoughTexts) {
            closeChapter(nullptr);
            if (!error_.empty() || !openChapter()) return;
        }
        ++texts_;
    }
    exporter_.append(samples, count, what);
    if (key_) key_->append(samples, count, what);
    // `count` is in bytes, and higher rates are scaled down to the recording rate so that
    // maxSamples means the same time for any format. With a kRecordingRate of 8000, 3200 bytes of
    // 2-byte samples at 16000 per second add 3200 / 2 / 2 = 800. The lower bound of 1 prevents a
    // division by zero at lower rates.
    const std::uint32_t factor = std::max<std::uint32_t>(1, what.format.rate / kRecordingRate);
    samples_ += count / what.format.bytesPerSample() / factor;
}

bool ChapterWriter::finish(std::string& error, std::ostream& err) {
    closeChapter(&err);
    // Reports the first failure of the whole run, even if the last chapter went well.
    error = error_;
    return error_.empty();
}

}  // namespace tavik
