// SPDX-License-Identifier: GPL-3.0-or-later
// The built desktop program ended by the signals of a session: it closes by itself and tells
// which signal ended it, rather than being killed by it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawn_desktop.h"

namespace tavik::testing {
namespace {

// Whether the process has a handler of its own for the signal (SigCgt of /proc/PID/status).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1) & 1) != 0;
    }
    return false;
}

// Starts the program, waits until it handles its signals, and ends it with `signal`.
void expectClosesByItselfOn(int signal) {
    const pid_t pid = spawnDesktop(TAVIK_PATH);
    ASSERT_GT(pid, 0);

    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catches(pid, SIGTERM) && std::chrono::steady_clock::now() < givenUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On a program that never takes the signal this kills it, which the status then shows.
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < givenUp) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "still running";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
}

// One after the other: each instance of the build tree's program shares its settings file, and
// a second instance on the same file hands over to the first and exits.
TEST(DesktopSignal, EachSessionSignalClosesItByItselfWithTheSignalsStatus) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        expectClosesByItselfOn(signal);
    }
}

}  // namespace
}  // namespace tavik::testing
