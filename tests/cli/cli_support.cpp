// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/cli_run.h"
#include "synth/renderer.h"
#include "synth/timing.h"

namespace tavik::testing {

// Runs the command line for tests in two ways: inside the test process, through runCommandLine
// with string streams and a simulated device, or as a real child process. For the first way,
// runCli collects the status and both outputs, and TypingLearner can stand in as the device while
// the read end of its pipe serves as the run's copyFd. For the second, startProgram gives a pid
// that waitForEnd must take, since it also reaps the child. TempDir holds the files that either
// kind of run leaves behind.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so path_ is taken from pattern only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a removal that fails does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A regular file gives a row such as "x.wav 1044", any other entry its relative path alone.
// Directory iteration has no fixed order, hence the sort.
std::vector<std::string> TempDir::listing() const {
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) {
        std::string row = std::filesystem::relative(e.path(), path_).string();
        if (e.is_regular_file()) row += " " + std::to_string(e.file_size());
        entries.push_back(row);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const std::string& keys) {
    std::vector<const char*> argv{"tavik-cli"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream keyStream(keys);
    CliResult r;
    r.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, &keyStream},
                              [&](bool) -> AudioOutput& { return device; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Here the run gets no key stream; its text counts as piped input, and copyFd is passed on without
// being closed here.
CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const CliInput& input) {
    std::vector<const char*> argv{"tavik-cli"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input.text);
    CliStreams streams{out, err, nullptr};
    streams.input = &in;
    streams.inputIsPiped = true;
    streams.copyFd = input.copyFd;
    CliResult r;
    r.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), streams,
                              [&](bool) -> AudioOutput& { return device; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

TypingLearner::TypingLearner(std::vector<std::string> copies) : copies_(std::move(copies)) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    keys_ = ends[0];
    typing_ = ends[1];
}

TypingLearner::~TypingLearner() {
    // write() sets typing_ to -1 when it closes that end after the last copy, so it is not closed
    // twice.
    if (typing_ >= 0) ::close(typing_);
    ::close(keys_);
}

// A silent buffer of exactly the pause's length marks the end of a text and releases the next
// copy. Once the copies are used up, buffers simply pass through.
void TypingLearner::write(WaveHeader& header) {
    // The pause after a text is as long at every speed.
    const bool pause = header.length == computeSendTiming(13, 1).pause &&
                       std::all_of(header.data, header.data + header.length,
                                   [](std::uint8_t s) { return s == kSilence; });
    if (pause && next_ < copies_.size()) {
        const std::string& copy = copies_[next_++];
        EXPECT_EQ(::write(typing_, copy.data(), copy.size()), static_cast<ssize_t>(copy.size()));
        // Plays on once the program has read the keys, or after a bound that no loaded machine
        // reaches.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int unread = 0;
        // FIONREAD gives the bytes still in the pipe. This loop holds up the thread that queues
        // the buffer, so the keys have to be read on another one.
        while (::ioctl(keys_, FIONREAD, &unread) == 0 && unread > 0 &&
               std::chrono::steady_clock::now() < bound) {
            std::this_thread::yield();
        }
        EXPECT_EQ(unread, 0) << "the program never read the keys";
        // With the writing end closed, the reader meets end of file after the last copy.
        if (next_ == copies_.size()) {
            ::close(typing_);
            typing_ = -1;
        }
    }
    SimulatedOutput::write(header);
}

// "a\n\nb\n" gives "a", "" and "b": inner blank lines stay, the final newline adds no entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A failed run is recorded as a test failure, yet whatever it printed is still returned.
std::vector<std::string> shownTexts(const std::vector<std::string>& args) {
    SimulatedOutput device;
    const CliResult r = runCli(with(args, {"--show"}), device);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> texts;
    for (std::string line : lines(r.out)) {
        while (!line.empty() && line.front() == ' ') line.erase(line.begin());
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) texts.push_back(line);
    }
    return texts;
}

pid_t startProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& errFile, const std::string& inputFile) {
    // These pointers borrow from args and extraEnv, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn takes a complete environment, so the test's own entries are copied before the
    // extra ones.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (const std::string& e : extraEnv) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // For a named pipe this open waits until someone holds the pipe open for writing.
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // A process group of its own, whose parent (this test) stays in the session: stopping the
    // program then never makes the kernel hang up on it as a stopped member of a group that
    // lost its parent.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered by the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

ProgramEnd waitForEnd(pid_t pid, std::chrono::seconds bound) {
    ProgramEnd end;
    // To waitpid and kill, zero or a negative pid means a group or many processes, so a failed
    // start must stop here.
    if (pid <= 0) return end;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which falls through to the deadline check.
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0) return end;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The default result goes back, so the SIGKILL sent here is not reported as the
            // program's own end.
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end.exited = WIFEXITED(status);
    // A program that handles SIGINT and exits with 130 gives exited true and 130; one killed by it
    // gives false and 2.
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

}  // namespace tavik::testing
