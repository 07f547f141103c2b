// SPDX-License-Identifier: GPL-3.0-or-later
// Files written and names in folders on POSIX: open(2) with O_EXCL, pwrite(2), fsync(2), the
// kinds of file stat(2) tells, rename(2), link(2), mkstemp(3), and the account's entry.
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tavik::platform {

// O_EXCL makes the check and the creation one step, so two callers cannot both create the same
// path. The process's umask narrows the mode 0666.
int createNewFile(const std::string& path, int& errnum, bool readable) {
    const int fd =
        ::open(path.c_str(), (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) errnum = errno;
    return fd;
}

// Without O_CREAT a missing path is an error, not a new file. Without O_NONBLOCK the opening of a
// named pipe waits until it has a reader.
int openForWriting(const std::string& path, int& errnum) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) errnum = errno;
    return fd;
}

long long writeFileAt(int handle, std::uint64_t offset, const void* data, std::size_t count,
                      int& errnum) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    // Each round writes the rest further on: with a count of 10 and a first write of 4, the next
    // asks for 6 bytes at offset + 4. pwrite leaves the handle's own position alone.
    while (written < count) {
        const ssize_t n = ::pwrite(handle, bytes + written, count - written,
                                   static_cast<off_t>(offset + written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) errnum = errno;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Bytes written before a failure still count, so a result below count means a partial write. A
    // count of 0 skips the loop and gives 0, not -1.
    if (written == 0 && count > 0) return -1;
    return static_cast<long long>(written);
}

bool writeAll(int handle, const void* data, std::size_t count, int& errnum) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(handle, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so EIO stands in for it; giving up here also keeps the
        // loop from running for ever.
        if (n <= 0) {
            errnum = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool closeWritten(int handle, int& errnum) {
    if (::close(handle) == 0) return true;
    errnum = errno;
    return false;
}

// A seek by 0 from the current position asks whether the position can move without moving it.
bool isSeekableFile(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) &&
           ::lseek(handle, 0, SEEK_CUR) != static_cast<off_t>(-1);
}

bool syncData(int handle, int& errnum) {
    if (::fdatasync(handle) == 0) return true;
    errnum = errno;
    return false;
}

bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return synced;
}

// Failures are dropped: replaceFile calls this after its rename has taken effect, when there is
// nothing left to undo.
void syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

namespace {

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode)) return FileKind::CharDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Other;
}

// `result` is what fstat or lstat returned; after a failure `known` stays false. Check it before
// comparing, since two unknown identities hold the same zeros.
FileIdentity identity(int result, const struct stat& st) {
    if (result != 0) return {};
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

PathInfo infoAt(const std::string& path) {
    PathInfo info;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return info;
    info.link = S_ISLNK(st.st_mode);
    // stat overwrites `st` with what the link leads to, so the kind and size below are the
    // target's, while `link` still tells of the path itself.
    if (info.link && ::stat(path.c_str(), &st) != 0) return info;  // a link that leads nowhere
    info.kind = kindOf(st.st_mode);
    if (info.kind == FileKind::Regular && st.st_size > 0) {
        info.size = static_cast<std::uint64_t>(st.st_size);
    }
    return info;
}

bool existsAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

FileIdentity identityOf(int handle) {
    struct stat st {};
    const int result = ::fstat(handle, &st);
    return identity(result, st);
}

FileIdentity identityAt(const std::string& path) {
    struct stat st {};
    const int result = ::lstat(path.c_str(), &st);
    return identity(result, st);
}

// Inode numbers repeat from one file system to another, so the device must match too. Two hard
// links to one file count as the same.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string resolvedPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool renameFile(const std::string& from, const std::string& to, int& errnum) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    errnum = errno;
    return false;
}

bool linkFile(const std::string& from, const std::string& to, int& errnum) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    errnum = errno;
    return false;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::string createUniqueFile(const std::string& stem) {
    // mkstemp needs the six X's at the end and overwrites them in place, so `name` holds the real
    // name afterwards. The empty file stays for the caller to use or remove.
    std::string name = stem + "XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

bool mayWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

long processId() {
    return static_cast<long>(::getpid());
}

std::string executablePath() {
    // readlink does not say how long the name is; grow the buffer until the name fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // A name that fills the buffer may have been cut short: 256 bytes in a buffer of 256 leads
        // to another try with 512.
        if (static_cast<std::size_t>(n) < buf.size()) {
            return std::string(buf.data(), static_cast<std::size_t>(n));
        }
        buf.resize(buf.size() * 2);
    }
}

std::string accountHomeFolder() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A result of 0 with `found` null means that the user has no entry. pw_dir points into `buf`,
    // so it is copied into the returned string before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace tavik::platform
