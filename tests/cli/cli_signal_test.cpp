// SPDX-License-Identifier: GPL-3.0-or-later
// The built tavik-cli ended by the signals of a terminal and a session: whatever the signal, and
// however often it comes, the recording is completed and the status tells which signal it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli_support.h"

namespace tavik::testing {
namespace {

struct SignalCase {
    const char* name;
    int signal;
    int times;  // sent back to back, as an impatient user does
};

class CommandLineSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CommandLineSignal, StopsTheRunCompletesTheRecordingAndExitsWithTheSignalsStatus) {
    const SignalCase& c = GetParam();
    TempDir dir;
    const std::string wav = dir.file("x.wav");
    const std::string errFile = dir.file("err.txt");
    // Rendered as fast as the machine can, for far longer than the test waits.
    const pid_t pid = startProgram({TAVIK_CLI_PATH, "--program-dir", dir.path().string(), "--texts",
                                    "100000000", "--out", wav, "--seed", "5"},
                                   {}, errFile);
    ASSERT_GT(pid, 0);
    const auto grown = [&] {
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(wav, ignored);
        return !ignored && size > 100000;
    };
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!grown() && std::chrono::steady_clock::now() < givenUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(grown()) << "the recording never grew";
    for (int i = 0; i < c.times; ++i) ASSERT_EQ(::kill(pid, c.signal), 0);

    const ProgramEnd end = waitForEnd(pid, std::chrono::seconds(60));
    const std::vector<std::uint8_t> err = readBytes(errFile);
    EXPECT_TRUE(end.exited) << "ended by signal " << end.status;
    EXPECT_EQ(end.status, 128 + c.signal) << std::string(err.begin(), err.end());
    // The header counts every sample the file holds.
    EXPECT_GT(wavSamples(wav).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSignal,
                         ::testing::Values(SignalCase{"Hangup", SIGHUP, 1},
                                           SignalCase{"Terminate", SIGTERM, 1},
                                           SignalCase{"Quit", SIGQUIT, 1},
                                           SignalCase{"InterruptOnce", SIGINT, 1},
                                           SignalCase{"InterruptTwice", SIGINT, 2},
                                           SignalCase{"TerminateThrice", SIGTERM, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the program's main thread blocks these signals: from then on its signal thread takes
// them, whatever the main thread is waiting for.
bool blocksSignals(pid_t pid, std::initializer_list<int> signals) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        bool all = true;
        for (int s : signals) all = all && (mask >> (s - 1) & 1) != 0;
        return all;
    }
    return false;
}

struct WaitingCase {
    const char* name;
    int signal;
    bool textFromPipe;  // --text PIPE; otherwise --text - with the pipe as standard input
};

class CommandLineWaitingForText : public ::testing::TestWithParam<WaitingCase> {};

// A writer that never writes and never closes (`sleep 100 | tavik-cli --text -`): the signal
// still ends the run, with its status, and nothing is left behind.
TEST_P(CommandLineWaitingForText, EndsOnTheSignalWithItsStatus) {
    const WaitingCase& c = GetParam();
    TempDir dir;
    const std::string pipe = dir.file("text.pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open for writing (never written) for as long as the test runs.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string wav = dir.file("b.wav");
    const pid_t pid = startProgram({TAVIK_CLI_PATH, "--program-dir", dir.path().string(), "--text",
                                    c.textFromPipe ? pipe : "-", "-o", wav},
                                   {}, dir.file("err.txt"), c.textFromPipe ? "/dev/null" : pipe);
    ASSERT_GT(pid, 0);
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!blocksSignals(pid, {SIGINT, SIGTERM}) && std::chrono::steady_clock::now() < givenUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(blocksSignals(pid, {SIGINT, SIGTERM}));
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const ProgramEnd end = waitForEnd(pid, std::chrono::seconds(20));
    ::close(writer);
    EXPECT_TRUE(end.exited) << "still waiting, or ended by signal " << end.status;
    EXPECT_EQ(end.status, 128 + c.signal);
    EXPECT_FALSE(std::filesystem::exists(wav));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineWaitingForText,
                         ::testing::Values(WaitingCase{"InterruptOnStandardInput", SIGINT, false},
                                           WaitingCase{"TerminateOnStandardInput", SIGTERM, false},
                                           WaitingCase{"InterruptOnANamedPipe", SIGINT, true},
                                           WaitingCase{"TerminateOnANamedPipe", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe as --out that no program reads yet: the open waits for a reader, and Ctrl-C or
// SIGTERM still ends the run at once with its status, the pipe left as it was.
TEST(CommandLineWaitingForAReader, EndsOnTheSignalWithItsStatus) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string pipe = dir.file("out.wav");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const pid_t pid = startProgram({TAVIK_CLI_PATH, "--program-dir", dir.path().string(),
                                        "--no-config", "--cues", "0", "--texts", "1", "-o", pipe},
                                       {}, dir.file("err.txt"), "/dev/null");
        ASSERT_GT(pid, 0);
        const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!blocksSignals(pid, {SIGINT, SIGTERM}) &&
               std::chrono::steady_clock::now() < givenUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(blocksSignals(pid, {SIGINT, SIGTERM}));
        ASSERT_EQ(::kill(pid, signal), 0);
        const ProgramEnd end = waitForEnd(pid, std::chrono::seconds(20));
        EXPECT_TRUE(end.exited) << "still waiting, or ended by signal " << end.status;
        EXPECT_EQ(end.status, 128 + signal);
        EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
    }
}

}  // namespace
}  // namespace tavik::testing
