// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals that ask the desktop program to end (SIGHUP when the session or terminal goes,
// SIGINT, SIGQUIT, SIGTERM at logout) brought into the Qt event loop. A handler may do almost
// nothing, so it only writes the signal's number into a pipe; the read end is watched by the
// event loop, which emits received() on the GUI thread. One instance at a time; the handlers
// that were there before are put back when it goes.
#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <memory>

#include <signal.h>

namespace tavik {

class StopSignals : public QObject {
    Q_OBJECT
  public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, 0 while none has been.
    int first() const { return first_; }

  signals:
    void received(int signal);

  private:
    void readPipe();

    static constexpr std::array<int, 4> kSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    std::array<struct sigaction, kSignals.size()> previous_{};
    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    int first_ = 0;
};

// 128 plus the signal, as a shell tells a program ended by it.
constexpr int signalExitStatus(int signal) {
    return 128 + signal;
}

}  // namespace tavik
