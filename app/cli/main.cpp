// tavik-cli: the program logic without a window, on the simulated device (as fast as the
// machine can) or, with --play, on the sound device in real time.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/cli/cli_run.h"
#include "playback/sdl/sdl_output.h"
#include "playback/simulated_output.h"

int main(int argc, char* argv[]) {
    // A reader of --show that goes away early (a pipe into head) must not kill the run before
    // its recording is completed: writes to a closed pipe then just fail.
    signal(SIGPIPE, SIG_IGN);
    // Ctrl-C and a termination request stop the run as STOP does, so that a recording is
    // completed. The signals are blocked in every thread (SDL's audio thread inherits the mask)
    // and taken by one thread that only sets the flag.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::atomic<bool> interrupted = false;
    std::atomic<bool> finished = false;
    std::atomic<bool> terminated = false;  // the stop was asked by SIGTERM: status 143
    std::thread signalWaiter([&] {
        for (;;) {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (finished) return;
            // A second request does not wait for the device.
            if (interrupted) std::_Exit(signal == SIGTERM ? 143 : tavik::kInterruptedStatus);
            if (signal == SIGTERM) terminated = true;
            interrupted = true;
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
        streams.inputIsPiped =
            ::fstat(STDIN_FILENO, &in) == 0 &&
            (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode) || S_ISSOCK(in.st_mode));
        streams.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
        status = tavik::runCommandLine(argc, argv, streams, chooseDevice);
    }
    finished = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    if (status == tavik::kInterruptedStatus && terminated) status = 143;
    return status;
}
