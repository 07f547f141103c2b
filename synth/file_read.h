// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the files the program takes from outside. Only a regular file is read: the open never
// blocks (a named pipe given as a file cannot hang the program), and every read has a bound, so a
// device such as /dev/zero or a huge file never fills the memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavik {

enum class FileError {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    CannotOpen,  // the open failed for another reason (permissions, too many links...)
    NotRegular,  // a folder, a named pipe, a device, a socket
    TooBig,      // larger than the reader's bound
    ReadFailed,  // a read reported an error
    ShortRead,   // fewer bytes arrived than the file holds
    NoMemory,    // no memory for the contents
    Stopped,     // a stream's reader was told to stop while it waited (a signal came)
};

struct FileProblem {
    FileError kind = FileError::None;
    std::string path;
    int errnum = 0;  // the errno of the failing call; 0 where no call failed
    // The system's words for the problem ("No such file or directory", "Is a directory").
    std::string reason() const;
};

// A regular file opened for reading; closed when destroyed.
class InputFile {
  public:
    // Opens path (a symbolic link is followed) without blocking and checks that it is a regular
    // file; problem() tells why not.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    const FileProblem& problem() const { return problem_; }

    // Reads exactly count bytes at offset; false (and problem() set) when fewer arrive.
    bool readAt(std::uint64_t offset, void* into, std::size_t count);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    FileProblem problem_;
};

struct FileContents {
    std::vector<std::uint8_t> bytes;
    FileProblem problem;  // kind None when bytes hold the whole file
    bool ok() const { return problem.kind == FileError::None; }
};

// The whole of a regular file of at most maxBytes bytes (its size when opened); a larger file is
// TooBig and nothing of it is read.
FileContents readRegularFile(const std::string& path, std::size_t maxBytes);

// Everything a stream gives until its end: standard input, a named pipe, a terminal, a regular
// file; at most maxBytes (more is TooBig). The wait for data is never longer than a tenth of a
// second at a time, and the read gives up (Stopped) once *stop is non-zero: a writer that never
// writes, or never closes, cannot keep the program from ending on a signal.
FileContents readStream(int fd, const std::string& name, std::size_t maxBytes,
                        const std::atomic<int>* stop);

// readStream() of a file opened by name, without blocking on the open (a named pipe waits for
// its writer in readStream, where a signal can end the wait). A folder is NotRegular.
FileContents readWholeInput(const std::string& path, std::size_t maxBytes,
                            const std::atomic<int>* stop);

}  // namespace tavik
