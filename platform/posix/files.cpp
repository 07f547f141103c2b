// SPDX-License-Identifier: GPL-3.0-or-later
// Files on POSIX: open(2) with O_NONBLOCK, pread(2), and the replacement by rename(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace tavik::platform {

namespace {

// Opens what is at `path` for reading without waiting (opening a named pipe for reading would
// otherwise wait for a writer) and looks at what it is: the file as opened, its handle still -1,
// and `fd`, or -1 with `file` saying why.
OpenedFile openWithoutWaiting(const std::string& path, int& fd, struct stat& info) {
    OpenedFile file;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.errnum = errno;
        file.kind = errno == ENOENT || errno == ENOTDIR ? OpenKind::Missing : OpenKind::CannotOpen;
        return file;
    }
    if (::fstat(fd, &info) != 0) {
        file.errnum = errno;
        ::close(fd);
        fd = -1;
    }
    return file;
}

// The file opened at `fd`, of what fstat said of it.
OpenedFile opened(int fd, const struct stat& info) {
    OpenedFile file;
    file.kind = OpenKind::Opened;
    file.handle = fd;
    file.regular = S_ISREG(info.st_mode);
    file.size = file.regular && info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return file;
}

}  // namespace

OpenedFile openRegularFile(const std::string& path) {
    int fd = -1;
    struct stat info {};
    OpenedFile file = openWithoutWaiting(path, fd, info);
    if (fd < 0) return file;
    if (!S_ISREG(info.st_mode)) {
        file.kind = OpenKind::NotRegular;
        file.errnum = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd);
        return file;
    }
    return opened(fd, info);
}

OpenedFile openInput(const std::string& path) {
    int fd = -1;
    struct stat info {};
    OpenedFile file = openWithoutWaiting(path, fd, info);
    if (fd < 0) return file;
    if (S_ISDIR(info.st_mode)) {
        file.errnum = EISDIR;
        file.kind = OpenKind::NotRegular;
        ::close(fd);
        return file;
    }
    return opened(fd, info);
}

long long readFileAt(int handle, std::uint64_t offset, void* into, std::size_t count, int& errnum) {
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > kMaxOffset) return 0;  // beyond any file
    for (;;) {
        const ssize_t n = ::pread(handle, into, count, static_cast<off_t>(offset));
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        errnum = errno;
        return -1;
    }
}

void closeFile(int handle) {
    if (handle >= 0) ::close(handle);
}

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool saveTarget(const std::string& path, std::string& target, int& errnum, bool& notRegular) {
    notRegular = false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            errnum = errno;
            return false;
        }
        target = path;  // a new file
        return true;
    }
    target = path;
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            errnum = errno;  // a link that leads nowhere
            return false;
        }
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0) {
            errnum = errno;
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        errnum = S_ISDIR(st.st_mode) ? EISDIR : 0;
        notRegular = !S_ISDIR(st.st_mode);
        return false;
    }
    // The mode bits, not access(): the superuser may write anything, but a file that nobody may
    // write has been made read-only on purpose.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) {
        errnum = EACCES;
        return false;
    }
    return true;
}

bool replaceFile(const std::string& target, std::string_view bytes, int& errnum) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        errnum = errno;
        return false;
    }

    errno = 0;
    int writeError = 0;
    bool ok = writeAll(fd, bytes.data(), bytes.size(), writeError);
    if (!ok) errno = writeError;
    if (ok && exists) ok = ::fchmod(fd, mode) == 0;  // the mode without the umask
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0 && ok) ok = false;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        errnum = errno != 0 ? errno : EIO;
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    syncFolder(folderOf(target));
    return true;
}

}  // namespace tavik::platform
