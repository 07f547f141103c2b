// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal on POSIX: termios without ICANON and ECHO, poll(2) and read(2).
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace tavik::platform {

bool isTerminal(int fd) {
    return ::isatty(fd) != 0;
}

bool isPipeOrFile(int fd) {
    struct stat in {};
    return ::fstat(fd, &in) == 0 &&
           (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode) || S_ISSOCK(in.st_mode));
}

struct KeysOneByOne::Saved {
    termios settings{};
};

KeysOneByOne::KeysOneByOne(int fd) : fd_(fd) {
    auto saved = std::make_unique<Saved>();
    if (!isTerminal(fd_) || ::tcgetattr(fd_, &saved->settings) != 0) return;
    termios keys = saved->settings;
    // ISIG stays as it was, so clearing these two flags does not stop Ctrl-C from raising its
    // signal.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // A blocking read returns as soon as one byte is there, with no timer of its own; waitReadable
    // sets the bound.
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    // `saved_` is filled only once the new settings are in force; while it is null the destructor
    // leaves the terminal alone.
    if (::tcsetattr(fd_, TCSANOW, &keys) == 0) saved_ = std::move(saved);
}

KeysOneByOne::~KeysOneByOne() {
    if (saved_) ::tcsetattr(fd_, TCSANOW, &saved_->settings);
}

Readable waitReadable(int fd, std::chrono::milliseconds bound) {
    pollfd in{fd, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(bound.count()));
    if (ready < 0) return errno == EINTR ? Readable::Timeout : Readable::Failed;
    // poll also reports a hang-up or an error on the descriptor as ready, so Data may mean that
    // the next readSome gives 0 or -1.
    return ready == 0 ? Readable::Timeout : Readable::Data;
}

long long readSome(int fd, void* into, std::size_t count, int& errnum) {
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0) return n;
        if (errno != EINTR) {
            errnum = errno;
            return -1;
        }
    }
}

}  // namespace tavik::platform
