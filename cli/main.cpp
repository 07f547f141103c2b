// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli: the program logic without a window, on the simulated device (as fast as the
// machine can) or, with --play, on the sound device in real time.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "cli/cli_run.h"
#include "playback/sdl/sdl_output.h"
#include "playback/simulated_output.h"

namespace {

// Further signals while a stop is under way are taken as impatience, not as a reason to drop
// the recording; only once the stop has gone on this long does one end the program at once.
constexpr std::chrono::seconds kStopPatience{5};

}  // namespace

int main(int argc, char* argv[]) {
    // A reader of --show that goes away early (a pipe into head) must not kill the run before
    // its recording is completed: writes to a closed pipe then just fail.
    signal(SIGPIPE, SIG_IGN);
    // Ctrl-C, Ctrl-\, the terminal closing and a termination request stop the run as STOP
    // does, so that a recording is completed. The signals are blocked in every thread (SDL's
    // audio thread inherits the mask) and taken by one thread that only sets the flag.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::atomic<int> interrupted = 0;
    std::atomic<bool> finished = false;
    std::thread signalWaiter([&] {
        std::chrono::steady_clock::time_point firstAt;
        for (;;) {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (finished) return;
            if (interrupted == 0) {
                firstAt = std::chrono::steady_clock::now();
                interrupted = signal;
            } else if (std::chrono::steady_clock::now() - firstAt > kStopPatience) {
                // The stop is stuck (a disk that does not answer): give up on it.
                std::_Exit(tavik::interruptedStatus(interrupted));
            }
        }
    });

    int status = 0;
    {
        // The SDL device touches the sound system only when it is opened.
        tavik::SimulatedOutput simulated;
        tavik::SdlOutput sound;
        const tavik::DeviceChooser chooseDevice = [&](bool play) -> tavik::AudioOutput& {
            if (play) return sound;
            return simulated;
        };
        // Enter presses Next only when someone is at the terminal; otherwise it is pressed at
        // once.
        std::istream* nextKeys = ::isatty(STDIN_FILENO) ? &std::cin : nullptr;
        tavik::CliStreams streams{std::cout, std::cerr, nextKeys, &interrupted};
        struct stat in {};
        streams.input = &std::cin;
        streams.inputFd = STDIN_FILENO;
        streams.inputIsPiped =
            ::fstat(STDIN_FILENO, &in) == 0 &&
            (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode) || S_ISSOCK(in.st_mode));
        streams.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
        streams.copyFd = STDIN_FILENO;
        status = tavik::runCommandLine(argc, argv, streams, chooseDevice);
    }
    finished = true;
    // The waiter takes SIGTERM with sigwait (blocked everywhere), so this only wakes it.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return status;
}
