// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavik-cli: the command line applied to the program state, and the run loop that drives the
// program logic over an audio device until the run ends.
#include <atomic>
#include <csignal>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/program_state.h"
#include "playback/audio_output.h"

namespace tavik {

// The device of a run: the sound device when `play` is set, the simulated one otherwise. The
// caller owns it; it must outlive the run.
using DeviceChooser = std::function<AudioOutput&(bool play)>;

struct CliStreams {
    std::ostream& out;  // --show lines, --help, --version
    std::ostream& err;  // errors, and the program's messages as "tavik-cli: <text>"
    // With --play in mode 3, each line read from here presses Next; null, or at its end, Next
    // is pressed as soon as it is shown.
    std::istream* nextKeys = nullptr;
    // Set from elsewhere to the number of the signal that asks the run to end (Ctrl-C, the
    // terminal closed, a termination request); 0 while none has. The run then stops as STOP
    // does; it ends once the device has returned its buffers, and the recording is completed.
    const std::atomic<int>* interrupted = nullptr;
    // Standard input, for --text - (and text piped in with nothing else chosen to send).
    std::istream* input = nullptr;
    // Standard input's descriptor, read in place of `input` by --text - so that a signal ends
    // the wait for a writer; -1: `input` is read.
    int inputFd = -1;
    bool inputIsPiped = false;  // a pipe or a file, not a terminal or a device
    // Whether `err` is a terminal: then a long render shows its progress and the run ends with
    // a line saying what was written where (unless --quiet).
    bool errIsTerminal = false;
    // Where the learner types along (--play with --check -): standard input's descriptor, or
    // -1 when there is none (the copy is then read whole from `input`).
    int copyFd = -1;
};

// Exit status: 0 after a complete run (or --help, --version); 1 when the run could not start,
// record or write its key (a mode that does not exist in the settings included); 2 for a bad
// command line, in which case nothing has been written; 128 plus the signal's number after a run
// ended by a signal, as a shell reports a program killed by it (130 for Ctrl-C).
constexpr int interruptedStatus(int signal) {
    return 128 + signal;
}
inline constexpr int kInterruptedStatus = interruptedStatus(SIGINT);

int runCommandLine(int argc, const char* const argv[], const CliStreams& streams,
                   const DeviceChooser& chooseDevice);

// The run with options already read; the exit status as above.
int runWithOptions(const CliOptions& options, const CliStreams& streams,
                   const DeviceChooser& chooseDevice);

// Where each setting in effect came from: "built-in", the configuration file's path, "--set"
// or the option that gave it; by the index of its key in settingKeys(), and the same for the
// picked characters.
struct SettingSources {
    std::vector<std::string> ofKey;
    std::string ofSelection;
};

// The settings and the selection of the command line over those of the configuration file:
// --set in the order given (each read as the file reads it; a value that the reading changes or
// that is not offered is reported on `err`), then the short forms, then --chars or --learn.
// false, with the error told on `err`, for an unknown key or a value that cannot be read. With
// `sources`, the source of every setting it changes is noted there.
bool applyCommandLineSettings(const CliOptions& options, ProgramState& program, std::ostream& err,
                              SettingSources* sources = nullptr);

}  // namespace tavik
