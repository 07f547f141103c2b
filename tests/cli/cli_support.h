// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the command-line tests: a temporary program folder and a run of the command line
// on a simulated device with captured streams.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "playback/simulated_output.h"
#include "support/expected_run.h"
#include "support/files.h"
#include "text/selection.h"

namespace tavik::testing {

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Every entry of the folder with its size, sorted: what a run has written shows here.
    std::vector<std::string> listing() const;

  private:
    std::filesystem::path path_;
};

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tavik-cli with these arguments (the program name is added) on `device`, for the plain
// and the --play run alike. `keys` feeds the Enter key of --play.
CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const std::string& keys = {});

// Standard input of a run: its text (read by --text - and --check -), and the descriptor the
// learner types along on (-1: none).
struct CliInput {
    std::string text;
    int copyFd = -1;
};
CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const CliInput& input);

// A learner at the simulated device, typing along on a pipe (keys() is its end to read): the
// copy of each text goes into the pipe once the text has been heard (when the pause after it is
// queued), and the device plays on only once the program has read it, so the keys never lag
// behind the sound nor run ahead of it. The pipe is closed after the last copy.
class TypingLearner : public SimulatedOutput {
  public:
    explicit TypingLearner(std::vector<std::string> copies);
    ~TypingLearner() override;
    TypingLearner(const TypingLearner&) = delete;
    TypingLearner& operator=(const TypingLearner&) = delete;
    void write(WaveHeader& header) override;
    int keys() const { return keys_; }
    std::size_t typedTexts() const { return next_; }

  private:
    int keys_ = -1;
    int typing_ = -1;
    std::vector<std::string> copies_;
    std::size_t next_ = 0;
};

std::vector<std::string> lines(const std::string& text);

// The arguments a, then b.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b);
// The texts a run shows (--show added to its arguments), one per entry, without the blanks
// around them; the run must succeed.
std::vector<std::string> shownTexts(const std::vector<std::string>& args);

// A program started with extra environment variables, its standard input from `inputFile` and
// its standard error into a file; -1 when it could not be started.
pid_t startProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& errFile, const std::string& inputFile = "/dev/null");

// How a started program ended.
struct ProgramEnd {
    bool exited = false;  // by itself, with `status`; otherwise killed by signal `status`
    int status = -1;      // -1: still running after the bound of waitForEnd, and then killed
};
// Waits for a started program to end, for at most `bound`.
ProgramEnd waitForEnd(pid_t pid, std::chrono::seconds bound);

}  // namespace tavik::testing
