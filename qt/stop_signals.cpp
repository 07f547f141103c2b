// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavik {

namespace {

// The pipe's write end, for the handler.
volatile sig_atomic_t gWriteEnd = -1;

void onSignal(int signal) {
    // The write below may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that is waiting to be read: losing this one is fine.
    [[maybe_unused]] const ssize_t written = ::write(gWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    int ends[2] = {-1, -1};
    // Non-blocking matters at both ends: a full pipe cannot stall the handler, and the loop in
    // readPipe() ends once the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    gWriteEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe and notifier are ready; the former actions are kept for the
    // destructor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
    if (readEnd_ < 0) return;
    // The former actions return before the pipe closes, so onSignal() cannot write to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    notifier_.reset();
    const int writeEnd = gWriteEnd;
    gWriteEnd = -1;
    ::close(writeEnd);
    ::close(readEnd_);
}

void StopSignals::readPipe() {
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(readEnd_, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            // Zero means none yet, as signal numbers start at 1; later signals leave it unchanged
            // but are still emitted.
            if (first_ == 0) first_ = bytes[i];
            emit received(bytes[i]);
        }
    }
}

}  // namespace tavik
