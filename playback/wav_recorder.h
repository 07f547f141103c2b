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
};
WavFileOps systemWavFileOps();

struct WavRecorder {
    int fd = -1;              // -1 while no recording is open
    std::uint32_t total = 0;  // sample bytes written since the file was opened
    std::string path;         // of the open file
    bool full = false;        // appending stopped at the format's size limit
    WavFileOps ops = systemWavFileOps();
};

// The format's size fields are 32-bit: at most this many sample bytes fit in one file.
inline constexpr std::uint32_t kMaxWavSampleBytes = 0xFFFFFFFFu - 36u;
inline constexpr std::uint32_t kWavHeaderSize = 44;

// Opens the first free programDir + "wavfiles/tavikNNN.wav" (001..999), creating the folder
// when missing. A file still open is finished first. All 999 numbers taken: nothing is opened.
void openWavFile(WavRecorder& recorder, Shell& shell, const std::string& programDir);
// Opens a file at a given path; with overwrite false an existing file is refused. false on
// failure (the message shown).
bool openWavFileAt(WavRecorder& recorder, Shell& shell, const std::string& path, bool overwrite);
// Writes the samples after those already written; total grows by what the write reports. Past
// kMaxWavSampleBytes nothing more is written and `full` is set.
void appendToWavFile(WavRecorder& recorder, const std::uint8_t* bytes, std::uint32_t count);
// Writes the real sizes into the header and closes; nothing when no file is open.
void closeWavFile(WavRecorder& recorder);

}  // namespace tavik
