// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records everything a run sends into a WAV file: mono PCM in the device's format, 8000 Hz
// unsigned 8-bit as ever, or 48000 Hz signed 16-bit.
#include <cstdint>
#include <memory>
#include <string>

#include "playback/audio_output.h"

namespace tavik {

// The plain header's size fields are 32-bit: at most this many sample bytes fit in a plain WAV
// file. Past it a recording becomes RF64 (a ds64 chunk with the 64-bit sizes, and an 80-byte
// header), as the field's tools write long files.
inline constexpr std::uint32_t kMaxWavSampleBytes = 0xFFFFFFFFu - 36u;
inline constexpr std::uint32_t kWavHeaderSize = 44;
inline constexpr std::uint32_t kRf64HeaderSize = 80;

// The file operations the recorder uses; the defaults are the operating system's. Tests put
// in operations that fail after a number of bytes. Each sets errno when it fails.
struct WavFileOps {
    // Creates a new file for writing; fails (EEXIST) when anything exists at the path. -1 on
    // failure.
    int (*createNew)(const char* path) = nullptr;
    // Bytes actually written, or -1.
    long (*writeAt)(int fd, const void* data, unsigned long count, std::uint64_t offset) = nullptr;
    int (*close)(int fd) = nullptr;
    // Puts a finished-enough replacement in the place of a file the user named; 0 on success.
    // Without it an existing file is never replaced.
    int (*rename)(const char* from, const char* to) = nullptr;
    // Removes a file this recorder created: one that could not be begun, a replacement that
    // never took the place of the old file, or a recording without a sample. May be left out
    // (nothing is removed).
    int (*remove)(const char* path) = nullptr;
};
WavFileOps systemWavFileOps();

// The replacement's flush to disk and its rename over the old file, on a thread of their own.
struct ReplacementJob;

struct WavRecorder {
    int fd = -1;                          // -1 while no recording is open
    std::uint64_t total = 0;              // sample bytes written since the file was opened
    std::string path;                     // of the recording, as the user knows it
    AudioFormat format = kClassicFormat;  // of the samples, for the header; set before opening
    // While a file the user named is being replaced: the new file beside it that is written
    // until it holds its first samples and is renamed over the old one. Empty otherwise.
    std::string replacement;
    std::string replaces;  // the file the replacement takes the place of (a link's target)
    // Flushing the replacement to disk may take long on a busy disk, and the sound must not
    // wait for it: the first append starts it on a thread of its own, and a later append (once it
    // is done) or the close takes its outcome.
    std::shared_ptr<ReplacementJob> replacing;
    // The most sample bytes the plain 44-byte header counts (4 GiB less its sizes); a recording
    // that goes past it is written on, and made an RF64 file when it is closed. Tests lower it.
    std::uint64_t plainLimit = kMaxWavSampleBytes;
    bool writeFailed = false;  // a write failed or fell short: appending stopped there
    int error = 0;             // the system's reason (errno) of the last failure; 0 if none given
    // The file that was created for the open recording, so that removing it never removes
    // something else that has taken its name since.
    bool createdKnown = false;
    std::uint64_t createdDevice = 0;
    std::uint64_t createdInode = 0;
    WavFileOps ops = systemWavFileOps();
};

// What became of a recording when it was finished. A recording cut short still has a valid
// header for what it holds; the user is told why it is shorter than the run.
enum class RecordingEnd {
    NoRecording,  // no file was open
    Complete,     // everything appended is in the file
    WriteFailed,  // a write failed part-way (a full disk, say): the file ends there
    // The recording passed the plain header's 4 GiB and could not be rewritten as RF64 (no room
    // for the copy, say): it is left as a plain WAV file whose header counts its first 4 GiB,
    // with the rest of the samples after them.
    SizeLimit,
};

// Why a recording could not be opened.
enum class WavOpenError {
    None,
    CannotOpen,    // the file could not be created or its header written: path, error
    NotRegular,    // something other than a regular file is at the path: path, what
    NoFreeNumber,  // tavik001.wav to tavik999.wav all exist: folder
};

struct WavOpen {
    WavOpenError kind = WavOpenError::None;
    std::string path;  // the file, or for NoFreeNumber the folder
    int error = 0;     // the system's reason (errno); 0 if none given
    std::string what;  // NotRegular: what stands there ("a FIFO")
    bool ok() const { return kind == WavOpenError::None; }
};

// Opens the first free programDir + "wavfiles/tavikNNN.wav" (001..999), creating the folder
// when missing. A file still open is finished first. A number taken between the look and the
// creation (another program recording into the same folder) is passed over for the next free
// one. All 999 numbers taken: nothing is opened (NoFreeNumber). A file created whose header
// cannot be written (a full disk) is removed again and reported as one that could not be
// opened.
WavOpen beginWavFile(WavRecorder& recorder, const std::string& programDir);
// Opens a file at a given path; with overwrite false an existing file is refused. With
// overwrite an existing regular file (or one a link leads to) is kept until the new recording
// has its header and first samples on disk: the recording goes to a new file beside it, which
// takes its place then (flushed and renamed beside the recording, which goes on meanwhile).
// Anything else at the path (a FIFO, a device, a folder) is refused and left alone (NotRegular).
WavOpen beginWavFileAt(WavRecorder& recorder, const std::string& path, bool overwrite);
// Writes the samples after those already written, then the header's sizes, so that the file
// reads as a complete recording after every append; total grows by what the write reports.
// Past the plain limit the samples go on after it and the header keeps counting the limit. A
// write that fails or falls short sets `writeFailed`, and nothing more is appended, so the file
// holds exactly the start of the run. Never shows anything: it runs between filling a buffer and
// queueing it.
void appendToWavFile(WavRecorder& recorder, const std::uint8_t* bytes, std::uint32_t count);
// Writes the real sizes into the header and closes; nothing when no file is open. A header or
// close that fails counts as WriteFailed. A recording without a single sample is no recording:
// its file is removed (a file the user named and asked to replace stays as it was). A recording
// past the plain limit is copied once into an RF64 file beside it, which is synced and renamed
// into its place: whenever the program stops, the file there is the plain one or the RF64 one,
// whole (a copy cut short stays beside it as a .part file). When the copy cannot be made the
// plain file stays and the end is SizeLimit. The copy takes as long as the disk needs to write
// 4 GiB, once, after some twelve hours of recording at the high quality's rate.
RecordingEnd closeWavFile(WavRecorder& recorder);
// What stands at a path that a recording may not replace, for a message ("a FIFO", "a
// folder"); empty when nothing is there or a regular file (also through links).
std::string notARegularFile(const std::string& path);

}  // namespace tavik
