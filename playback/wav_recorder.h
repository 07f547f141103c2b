#pragma once
// Records everything a run sends into a WAV file: 8000 Hz, mono, unsigned 8-bit PCM.
#include <cstdint>
#include <string>

#include "app/shell.h"

namespace tavik {

// The file operations the recorder uses; the defaults are the operating system's. Tests put
// in operations that fail after a number of bytes.
struct WavFileOps {
    // Creates a new file for writing; fails when anything exists at the path. -1 on failure.
    int (*createNew)(const char* path) = nullptr;
    // Bytes actually written, or -1.
    long (*writeAt)(int fd, const void* data, unsigned long count, std::uint64_t offset) = nullptr;
    int (*close)(int fd) = nullptr;
    // Creates or empties a file for writing, for a recording at a path the user named; -1 on
    // failure. Without it such a recording is refused when the file exists.
    int (*createAlways)(const char* path) = nullptr;
    // Removes a file; used only for a file that was created and could not be begun. May be left
    // out (nothing is removed).
    int (*remove)(const char* path) = nullptr;
};
WavFileOps systemWavFileOps();

struct WavRecorder {
    int fd = -1;               // -1 while no recording is open
    std::uint32_t total = 0;   // sample bytes written since the file was opened
    std::string path;          // of the open file
    bool full = false;         // appending stopped at the format's size limit
    bool writeFailed = false;  // a write failed or fell short: appending stopped there
    WavFileOps ops = systemWavFileOps();
};

// What became of a recording when it was finished. A recording cut short still has a valid
// header for what it holds; the user is told why it is shorter than the run.
enum class RecordingEnd {
    NoRecording,  // no file was open
    Complete,     // everything appended is in the file
    WriteFailed,  // a write failed part-way (a full disk, say): the file ends there
    SizeLimit,    // the format's size limit was reached: the file ends there
};

// The format's size fields are 32-bit: at most this many sample bytes fit in one file.
inline constexpr std::uint32_t kMaxWavSampleBytes = 0xFFFFFFFFu - 36u;
inline constexpr std::uint32_t kWavHeaderSize = 44;

// Opens the first free programDir + "wavfiles/tavikNNN.wav" (001..999), creating the folder
// when missing. A file still open is finished first. All 999 numbers taken: nothing is opened
// and the user is told. A file created whose header cannot be written (a full disk) is removed
// again and reported as one that could not be opened.
void openWavFile(WavRecorder& recorder, Shell& shell, const std::string& programDir);
// Opens a file at a given path; with overwrite false an existing file is refused. false on
// failure (the message shown).
bool openWavFileAt(WavRecorder& recorder, Shell& shell, const std::string& path, bool overwrite);
// Writes the samples after those already written; total grows by what the write reports. Past
// kMaxWavSampleBytes nothing more is written and `full` is set. A write that fails or falls
// short sets `writeFailed`, and nothing more is appended, so the file holds exactly the start of
// the run. Never shows anything: it runs between filling a buffer and queueing it.
void appendToWavFile(WavRecorder& recorder, const std::uint8_t* bytes, std::uint32_t count);
// Writes the real sizes into the header and closes; nothing when no file is open. A header or
// close that fails counts as WriteFailed.
RecordingEnd closeWavFile(WavRecorder& recorder);
// Tells the user, in one message naming the file, that a finished recording ended early;
// nothing for NoRecording and Complete.
void reportRecordingEnd(Shell& shell, RecordingEnd end, const std::string& path);

}  // namespace tavik
