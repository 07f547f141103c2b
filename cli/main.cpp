// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli: the program logic without a window, on the simulated device (as fast as the
// machine can) or, with --play, on the sound device in real time.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "cli/cli_run.h"
#include "platform/platform.h"
#include "playback/sdl/sdl_output.h"
#include "playback/simulated_output.h"

namespace {

// Further signals while a stop is under way are taken as impatience, not as a reason to drop
// the recording; only once the stop has gone on this long does one end the program at once.
constexpr std::chrono::seconds kStopPatience{5};

}  // namespace

int main(int argc, char* argv[]) {
    // Ctrl-C, Ctrl-\, the terminal closing and a termination request stop the run as STOP
    // does, so that a recording is completed; a reader of --show that goes away early (a pipe
    // into head) does not end the run either: writes to a closed pipe just fail.
    std::atomic<int> interrupted = 0;
    std::chrono::steady_clock::time_point firstAt;
    tavik::platform::StopSignals stopSignals([&](int signal) {
        if (interrupted == 0) {
            firstAt = std::chrono::steady_clock::now();
            interrupted = signal;
        } else if (std::chrono::steady_clock::now() - firstAt > kStopPatience) {
            // The stop is stuck (a disk that does not answer): give up on it.
            std::_Exit(tavik::interruptedStatus(interrupted));
        }
    });

    // The SDL device touches the sound system only when it is opened.
    tavik::SimulatedOutput simulated;
    tavik::SdlOutput sound;
    const tavik::DeviceChooser chooseDevice = [&](bool play) -> tavik::AudioOutput& {
        if (play) return sound;
        return simulated;
    };
    using tavik::platform::kStandardError;
    using tavik::platform::kStandardInput;
    // Enter presses Next only when someone is at the terminal; otherwise it is pressed at once.
    std::istream* nextKeys = tavik::platform::isTerminal(kStandardInput) ? &std::cin : nullptr;
    tavik::CliStreams streams{std::cout, std::cerr, nextKeys, &interrupted};
    streams.input = &std::cin;
    streams.inputFd = kStandardInput;
    streams.inputIsPiped = tavik::platform::isPipeOrFile(kStandardInput);
    streams.errIsTerminal = tavik::platform::isTerminal(kStandardError);
    streams.copyFd = kStandardInput;
    return tavik::runCommandLine(argc, argv, streams, chooseDevice);
}
