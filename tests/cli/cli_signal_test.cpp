// SPDX-License-Identifier: GPL-3.0-or-later
// The built tavik-cli ended by the signals of a terminal and a session: whatever the signal, and
// however often it comes, the recording is completed and the status tells which signal it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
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

}  // namespace
}  // namespace tavik::testing
