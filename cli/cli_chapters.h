// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long run (a book) written as chapters: numbered audio files NAME-001.mp3, NAME-002.mp3, ...,
// each with its own answer key NAME-001.txt ..., a new one begun at the first text after the
// chapter has reached its length in minutes or its number of texts.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playback/answer_key.h"
#include "playback/audio_export.h"
#include "playback/recording_sink.h"

namespace tavik {

// Writes the key beside its place and puts it there whole. false (told on `err`) on failure.
bool writeKey(const AnswerKey& key, const std::string& path, KeyFormat format,
              const std::string& title, std::ostream& err);

// "book.mp3" and 3: "book-003.mp3" (the number before the extension, or at the end).
std::string chapterPath(const std::string& path, int number);

struct ChapterPlan {
    std::string outPath;  // named as the whole: each chapter is numbered from it
    ExportSettings settings;
    bool force = false;   // a numbered file that exists may be replaced
    std::string keyPath;  // empty: no keys
    KeyFormat keyFormat = KeyFormat::Text;
    std::string runNote;           // each key's note
    std::uint64_t maxSamples = 0;  // a chapter's length at 8000 per second; 0: no such bound
    std::uint32_t maxTexts = 0;    // texts in a chapter; 0: no such bound
};

class ChapterWriter : public RecordingSink {
  public:
    explicit ChapterWriter(ChapterPlan plan);
    // Opens the first chapter. false with the reason in `error`.
    bool start(std::string& error);
    void append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) override;
    // Completes the last chapter and its key. false when any chapter failed (`error` says why).
    bool finish(std::string& error, std::ostream& err);
    // The audio files written so far, in order.
    const std::vector<std::string>& files() const { return files_; }

  private:
    bool openChapter();
    void closeChapter(std::ostream* err);

    ChapterPlan plan_;
    AudioExport exporter_;
    std::unique_ptr<AnswerKey> key_;
    std::vector<std::string> files_;
    std::optional<std::uint32_t> text_;  // the text whose buffers come now
    std::uint64_t samples_ = 0;          // of the open chapter, at 8000 per second
    std::uint32_t texts_ = 0;            // texts begun in the open chapter
    std::string error_;                  // the first failure
    std::string keyErrors_;              // what the keys' writing told
};

}  // namespace tavik
