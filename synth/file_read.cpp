// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/file_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace tavik {

std::string FileProblem::reason() const {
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
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem_.errnum = errno;
        problem_.kind =
            errno == ENOENT || errno == ENOTDIR ? FileError::Missing : FileError::CannotOpen;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem_.errnum = errno;
        problem_.kind = FileError::CannotOpen;
        ::close(fd);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        problem_.kind = FileError::NotRegular;
        problem_.errnum = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
    if (fd_ < 0) return false;
    auto* data = static_cast<std::uint8_t*>(into);
    std::size_t got = 0;
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    while (got < count) {
        if (offset > kMaxOffset - got) break;  // beyond any file: the read falls short
        const ssize_t n = ::pread(fd_, data + got, count - got, static_cast<off_t>(offset + got));
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0) {
                problem_.kind = FileError::ReadFailed;
                problem_.errnum = errno;
                return false;
            }
            break;
        }
    }
    if (got == count) return true;
    problem_.kind = FileError::ShortRead;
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
        std::vector<std::uint8_t>().swap(contents.bytes);
    }
    return contents;
}

FileContents readStream(int fd, const std::string& name, std::size_t maxBytes,
                        const std::atomic<int>* stop) {
    constexpr int kWaitMs = 100;
    FileContents contents;
    contents.problem.path = name;
    const auto fail = [&](FileError kind, int errnum) {
        contents.problem.kind = kind;
        contents.problem.errnum = errnum;
        std::vector<std::uint8_t>().swap(contents.bytes);
        return std::move(contents);
    };
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        if (stop != nullptr && *stop != 0) return fail(FileError::Stopped, 0);
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kWaitMs);
        if (ready < 0 && errno != EINTR) return fail(FileError::ReadFailed, errno);
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0) return contents;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return fail(FileError::ReadFailed, errno);
        }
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        contents.problem.errnum = errno;
        contents.problem.kind =
            errno == ENOENT || errno == ENOTDIR ? FileError::Missing : FileError::CannotOpen;
        return contents;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        contents.problem.errnum = S_ISDIR(info.st_mode) ? EISDIR : errno;
        contents.problem.kind =
            S_ISDIR(info.st_mode) ? FileError::NotRegular : FileError::CannotOpen;
        ::close(fd);
        return contents;
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        contents.problem.kind = FileError::TooBig;
        return contents;
    }
    contents = readStream(fd, path, maxBytes, stop);
    ::close(fd);
    return contents;
}

}  // namespace tavik
