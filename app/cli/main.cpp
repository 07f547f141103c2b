// tavik-cli: the program logic without a window, on the simulated device (as fast as the
// machine can) or, with --play, on the sound device in real time.
#include <unistd.h>

#include <iostream>

#include "app/cli/cli_run.h"
#include "playback/sdl/sdl_output.h"
#include "playback/simulated_output.h"

int main(int argc, char* argv[]) {
    // The SDL device touches the sound system only when it is opened.
    tavik::SimulatedOutput simulated;
    tavik::SdlOutput sound;
    const tavik::DeviceChooser chooseDevice = [&](bool play) -> tavik::AudioOutput& {
        if (play) return sound;
        return simulated;
    };
    // Enter presses Next only when someone is at the terminal; otherwise it is pressed at once.
    std::istream* nextKeys = ::isatty(STDIN_FILENO) ? &std::cin : nullptr;
    return tavik::runCommandLine(argc, argv, {std::cout, std::cerr, nextKeys}, chooseDevice);
}
