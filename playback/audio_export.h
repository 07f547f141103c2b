// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's sound written as the user's player wants it: WAV at 8 or 16 bits, FLAC, Ogg Vorbis,
// Opus or MP3, at the recording's 8000 Hz or resampled, with a title tag, to a file or to
// standard output. A sink of the run: it is fed the buffers as they are queued.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "playback/recording_sink.h"

namespace tavik {

enum class ExportFormat { Wav, Flac, Ogg, Opus, Mp3 };

struct ExportSettings {
    ExportFormat format = ExportFormat::Wav;
    int bits = 8;         // WAV only: 8 or 16; the other formats take 16-bit samples
    int rate = 8000;      // samples per second of the file
    std::string title;    // the title tag; none when empty
    std::string comment;  // the comment tag (what repeats the run); none when empty
    // The run's samples as the sink is fed them: the recording's 8000 Hz 8-bit, or the high
    // quality's 48000 Hz 16-bit.
    AudioFormat input = kClassicFormat;
    // Asked while a named pipe at the path waits for its reader: true gives up the open (an
    // interrupt came). None: the open waits for the reader.
    std::function<bool()> stopWaiting;
};

inline constexpr int kRecordingRate = 8000;

// "wav", "flac", "ogg", "opus", "mp3" (any case).
std::optional<ExportFormat> exportFormatNamed(std::string_view name);
// By the file name's extension (.wav, .flac, .ogg or .oga, .opus, .mp3).
std::optional<ExportFormat> exportFormatOfPath(std::string_view path);
std::string_view exportFormatName(ExportFormat format);
// Why these settings cannot be written on this system; empty when they can. Asks libsndfile,
// so a build without MP3 or Opus says so here.
std::string exportProblem(const ExportSettings& settings);
// The frames of the file for `recorded` samples of the run: exact to the sample after
// resampling (rounded to the nearest).
std::uint64_t exportedFrames(std::uint64_t recorded, int rate, int inputRate = 8000);
// Whether something at `path` takes a stream rather than a file: a FIFO or a character device.
bool isStreamTarget(const std::string& path);
// Whether a WAV of the run's own samples is asked for (8-bit at 8000 Hz, or 16-bit at 48000 Hz
// at high quality); it is made by the WAV recorder, whose files are readable at every moment.
bool isPlainRecording(const ExportSettings& settings);

class AudioExport : public RecordingSink {
  public:
    AudioExport();
    ~AudioExport() override;
    AudioExport(const AudioExport&) = delete;
    AudioExport& operator=(const AudioExport&) = delete;

    // Starts writing to `path`, or to standard output for "-". A FIFO or a character device
    // (/dev/null) at the path is written through as a stream, as standard output is, and never
    // replaced or removed. An existing file is refused unless `overwrite`; then the new file
    // is written beside it and takes its place when it is finished. false with the reason in
    // `error`.
    bool open(const std::string& path, const ExportSettings& settings, bool overwrite,
              std::string& error);
    void append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) override;
    // Flushes the resampler, completes the file and closes it. A file without a sample is
    // removed (one it was to replace stays). false with the reason in `error` when anything
    // failed on the way.
    bool finish(std::string& error);
    bool isOpen() const;
    std::uint64_t framesWritten() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavik
