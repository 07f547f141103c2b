// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/file_read.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace tavik {

// Reads files and streams into memory under a caller's byte limit, recording a failure as a kind,
// a path and an errno. Two paths lead to the bytes. readRegularFile goes through InputFile, whose
// size is known at the open, so the buffer is allocated once and filled by readAt. readWholeInput
// opens by name and hands the descriptor to readStream, which grows the buffer chunk by chunk
// until the end. A failed read leaves no partial bytes on either path.
std::string FileProblem::reason() const {
    // A recorded errno wins over the kind, so code that sets a kind of its own clears errnum where
    // an old value would hide it.
    if (errnum != 0) return std::strerror(errnum);
    switch (kind) {
        case FileError::None:
            return {};
        case FileError::NotRegular:
            return "Not a regular file";
        case FileError::TooBig:
            return std::strerror(EFBIG);
        case FileError::ShortRead:
            return "The file ended early";
        case FileError::Missing:
            return std::strerror(ENOENT);
        case FileError::NoMemory:
            return std::strerror(ENOMEM);
        case FileError::Stopped:
            return std::strerror(EINTR);
        case FileError::CannotOpen:
        case FileError::ReadFailed:
            return std::strerror(EIO);
    }
    return {};
}

InputFile::InputFile(const std::string& path) {
    problem_.path = path;
    const platform::OpenedFile file = platform::openRegularFile(path);
    problem_.errnum = file.errnum;
    switch (file.kind) {
        case platform::OpenKind::Opened:
            // Set only here: after any other outcome fd_ stays -1, which is what isOpen() tests.
            fd_ = file.handle;
            size_ = file.size;
            break;
        case platform::OpenKind::Missing:
            problem_.kind = FileError::Missing;
            break;
        case platform::OpenKind::CannotOpen:
            problem_.kind = FileError::CannotOpen;
            break;
        case platform::OpenKind::NotRegular:
            problem_.kind = FileError::NotRegular;
            break;
    }
}

InputFile::~InputFile() {
    platform::closeFile(fd_);
}

bool InputFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
    // The problem recorded by the constructor is left as it was.
    if (fd_ < 0) return false;
    auto* data = static_cast<std::uint8_t*>(into);
    std::size_t got = 0;
    // One read may deliver less than asked: if 60 of 100 bytes arrive, the next round asks for 40
    // at offset + 60. A count of 0 succeeds without a read.
    while (got < count) {
        int errnum = 0;
        const long long n =
            platform::readFileAt(fd_, offset + got, data + got, count - got, errnum);
        if (n < 0) {
            problem_.kind = FileError::ReadFailed;
            problem_.errnum = errnum;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == count) return true;
    problem_.kind = FileError::ShortRead;
    // With errnum at 0, reason() gives the text for ShortRead.
    problem_.errnum = 0;
    return false;
}

FileContents readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileContents contents;
    InputFile file(path);
    if (!file.isOpen()) {
        contents.problem = file.problem();
        return contents;
    }
    // Compared in 64 bits before the cast below, so a size that passes also fits std::size_t. A
    // file of exactly maxBytes is accepted.
    if (file.size() > maxBytes) {
        contents.problem = file.problem();
        contents.problem.kind = FileError::TooBig;
        return contents;
    }
    const auto size = static_cast<std::size_t>(file.size());
    try {
        contents.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        contents.problem = file.problem();
        contents.problem.kind = FileError::NoMemory;
        return contents;
    }
    if (!file.readAt(0, contents.bytes.data(), size)) {
        contents.problem = file.problem();
        // Swapping with an empty vector releases the storage too, which clear() would not do.
        std::vector<std::uint8_t>().swap(contents.bytes);
    }
    return contents;
}

// The descriptor stays the caller's to close, whatever the outcome.
FileContents readStream(int fd, const std::string& name, std::size_t maxBytes,
                        const std::atomic<int>* stop) {
    constexpr std::chrono::milliseconds kWait{100};
    FileContents contents;
    contents.problem.path = name;
    const auto fail = [&](FileError kind, int errnum) {
        contents.problem.kind = kind;
        contents.problem.errnum = errnum;
        std::vector<std::uint8_t>().swap(contents.bytes);
        // contents is captured by reference, so without the move the return would copy it.
        return std::move(contents);
    };
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        // Tested before every wait, so a stream that never pauses can be stopped as well as a
        // silent one. A null stop means the read cannot be interrupted this way.
        if (stop != nullptr && *stop != 0) return fail(FileError::Stopped, 0);
        const platform::Readable ready = platform::waitReadable(fd, kWait);
        if (ready == platform::Readable::Failed) return fail(FileError::ReadFailed, EIO);
        if (ready == platform::Readable::Timeout) continue;
        int errnum = 0;
        const long long n = platform::readSome(fd, chunk.data(), chunk.size(), errnum);
        if (n == 0) return contents;
        if (n < 0) {
            // The descriptor had nothing to give after all; go back to waiting.
            if (errnum == EAGAIN) continue;
            return fail(FileError::ReadFailed, errnum);
        }
        // Checked before the append, so bytes never exceeds the limit. With maxBytes 100000, two
        // full chunks make 131072, and the first is discarded too.
        if (contents.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return fail(FileError::TooBig, 0);
        }
        try {
            contents.bytes.insert(contents.bytes.end(), chunk.data(), chunk.data() + n);
        } catch (const std::bad_alloc&) {
            return fail(FileError::NoMemory, 0);
        }
    }
}

FileContents readWholeInput(const std::string& path, std::size_t maxBytes,
                            const std::atomic<int>* stop) {
    FileContents contents;
    contents.problem.path = path;
    const platform::OpenedFile input = platform::openInput(path);
    contents.problem.errnum = input.errnum;
    switch (input.kind) {
        case platform::OpenKind::Opened:
            break;
        case platform::OpenKind::Missing:
            contents.problem.kind = FileError::Missing;
            return contents;
        case platform::OpenKind::CannotOpen:
            contents.problem.kind = FileError::CannotOpen;
            return contents;
        case platform::OpenKind::NotRegular:
            contents.problem.kind = FileError::NotRegular;
            return contents;
    }
    // Only a regular file's size is judged up front; other inputs, and a file that grows after the
    // open, meet the limit in readStream.
    if (input.regular && input.size > maxBytes) {
        platform::closeFile(input.handle);
        contents.problem.kind = FileError::TooBig;
        contents.problem.errnum = 0;
        return contents;
    }
    // Replaces contents whole, problem included; passing path as the name keeps it in the result.
    contents = readStream(input.handle, path, maxBytes, stop);
    platform::closeFile(input.handle);
    return contents;
}

}  // namespace tavik
