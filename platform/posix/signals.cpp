// SPDX-License-Identifier: GPL-3.0-or-later
// Signals on POSIX: the stop signals blocked in every thread and taken by sigwait(3) on one.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace tavik::platform {

struct StopSignals::Waiter {
    sigset_t signals{};
    std::atomic<bool> finished{false};
    std::thread thread;
};

StopSignals::StopSignals(std::function<void(int signal)> onSignal)
    : waiter_(std::make_unique<Waiter>()) {
    ::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&waiter_->signals);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&waiter_->signals, s);
    // Threads started later (SDL's audio thread) inherit the mask.
    pthread_sigmask(SIG_BLOCK, &waiter_->signals, nullptr);
    Waiter* w = waiter_.get();
    w->thread = std::thread([w, onSignal = std::move(onSignal)] {
        for (;;) {
            int signal = 0;
            sigwait(&w->signals, &signal);
            if (w->finished) return;
            onSignal(signal);
        }
    });
}

StopSignals::~StopSignals() {
    waiter_->finished = true;
    // The waiter takes SIGTERM with sigwait (blocked everywhere), so this only wakes it.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    pthread_kill(waiter_->thread.native_handle(), SIGTERM);
    waiter_->thread.join();
}

int interruptSignal() {
    return SIGINT;
}

}  // namespace tavik::platform
