// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer key of a run: every text sent, with when it sounds in the recording, exact to the
// sample: from the first sound of its first character to the last of its last. Written as
// plain text, synchronised lyrics (.lrc), subtitles (.vtt, .srt) or a table (.csv).
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playback/recording_sink.h"

namespace tavik {

enum class KeyFormat { Text, Lyrics, WebVtt, SubRip, Csv };

// By the file name's extension: .txt, .lrc, .vtt, .srt, .csv.
std::optional<KeyFormat> keyFormatOfPath(std::string_view path);

// The note of the run that a key begins with, after this prefix: what repeats the run.
inline constexpr std::string_view kRunNotePrefix = "# tavik run: ";

struct KeyEntry {
    std::string text;         // as written: prosigns in angle brackets (<AR>), valid UTF-8
    std::uint64_t start = 0;  // the first sounding sample, counted from the run's start
    std::uint64_t end = 0;    // one past the last sounding sample
};

// A key as read back: its run note (empty when it has none) and its texts with their times
// (0 in a .txt key, which has none).
struct ReadKey {
    std::string runNote;
    std::vector<KeyEntry> entries;
};
ReadKey readAnswerKey(std::istream& in, KeyFormat format);

class AnswerKey : public RecordingSink {
  public:
    void append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) override;
    const std::vector<KeyEntry>& entries() const { return entries_; }
    // Samples of the run so far.
    std::uint64_t length() const { return position_; }
    // A line that tells how to repeat the run (its seed and the settings that change what is
    // sent), written at the head of the key where its format has room (not in .srt).
    void setRunNote(std::string note) { runNote_ = std::move(note); }
    // Every text that sounded, in order; a text that never sounded has no cue.
    std::vector<KeyEntry> soundingEntries() const;
    void write(std::ostream& out, KeyFormat format, const std::string& title) const;

  private:
    std::string runNote_;
    std::vector<KeyEntry> entries_;
    std::uint64_t position_ = 0;         // samples at 8000 per second
    std::uint64_t widePosition_ = 0;     // samples at the rate of the buffers appended
    std::optional<std::uint32_t> text_;  // the text the last entry is of
    bool sounded_ = false;               // whether that entry has sounded yet
};

}  // namespace tavik
