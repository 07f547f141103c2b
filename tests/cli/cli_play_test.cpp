// SPDX-License-Identifier: GPL-3.0-or-later
// The built tavik-cli with --play on SDL's disk audio driver: what reaches the "sound card" is
// what the program recorded, in order, with no gap inside a text.
#include <gtest/gtest.h>
#include <signal.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "synth/renderer.h"

namespace tavik::testing {
namespace {

// Runs a program to its end; its exit status, or -1 when it could not be run or did not exit
// by itself.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& errFile) {
    const ProgramEnd end =
        waitForEnd(startProgram(args, extraEnv, errFile), std::chrono::minutes(5));
    return end.exited ? end.status : -1;
}

// What SDL itself plays while the device is still paused, before the program's first buffer.
constexpr std::uint8_t kPausedSilence = 128;

// Aligns what was played with what was recorded, the played stream being allowed extra idle
// samples wherever the device had nothing queued (and SDL's own silence before the start). Returns
// the recorded positions before which idle samples were inserted; fails when the recording is not
// found in order.
std::vector<std::size_t> idleInsertions(const std::vector<std::uint8_t>& played,
                                        const std::vector<std::uint8_t>& recorded) {
    std::vector<std::size_t> insertions;
    std::size_t j = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (j < recorded.size() && played[i] == recorded[j]) {
            ++j;
        } else if (played[i] == kSilence || (j == 0 && played[i] == kPausedSilence)) {
            if (insertions.empty() || insertions.back() != j) insertions.push_back(j);
        } else {
            ADD_FAILURE() << "played sample " << i << " is " << int(played[i])
                          << ", recorded sample " << j << " is "
                          << (j < recorded.size() ? int(recorded[j]) : -1);
            return insertions;
        }
    }
    EXPECT_EQ(j, recorded.size()) << "the end of the recording was never played";
    return insertions;
}

// Idle samples may stand before the first text, after the last, and between two texts, where
// both buffers wait for the next text: there the recording has just had a pause of 16000
// silent samples. Anywhere else they are a gap in the sound of a text. A tone starting from
// phase 0 begins with the silence level itself, so the alignment may place idle samples just
// after silent recorded samples; such an insertion counts where that silent run begins.
bool betweenTexts(const std::vector<std::uint8_t>& recorded, std::size_t at) {
    if (at == 0 || at == recorded.size()) return true;
    std::size_t silent = 0;
    while (silent < at && recorded[at - 1 - silent] == kSilence) ++silent;
    return silent == at || silent >= 16000;
}

TEST(CommandLinePlay, DiskDeviceHearsTheRecordingInOrderWithoutGapsInsideTexts) {
    TempDir dir;
    // The disk driver's file lies in the build folder, the test's working folder.
    const std::string disk = (std::filesystem::current_path() / "tavik_cli_play.raw").string();
    std::filesystem::remove(disk);
    const std::string wav = dir.file("x.wav");
    const std::string errFile = dir.file("err.txt");

    const int status = runProgram(
        {TAVIK_CLI_PATH, "--program-dir", dir.path().string(), "--play", "--texts", "2", "--out",
         wav, "--seed", "3", "--cues", "0", "--wpm", "30", "--group", "2"},
        // Real time: a block of 256 samples every 32 ms. The shortest item (E at 30 WPM) then
        // plays for 160 ms, time enough for a refill even on a machine loaded by other tests.
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + disk, "SDL_DISKAUDIODELAY=32"}, errFile);
    const std::vector<std::uint8_t> err = readBytes(errFile);
    ASSERT_EQ(status, 0) << "standard error:\n" << std::string(err.begin(), err.end());

    const std::vector<std::uint8_t> recorded = wavSamples(wav);
    SettingsRecord settings;
    settings.Voice = 0;
    settings.Wpm = 30;
    settings.WdLen = 2;
    ASSERT_TRUE(recorded == expectedGroups(3, 2, settings, SelectionList{}, nullptr).samples)
        << "the recording holds exactly two groups with their pauses";

    const std::vector<std::uint8_t> played = readBytes(disk);
    for (std::size_t at : idleInsertions(played, recorded)) {
        EXPECT_TRUE(betweenTexts(recorded, at)) << "a gap in the sound at recorded sample " << at;
    }
    std::filesystem::remove(disk);
}

// Size of a file, 0 while it does not exist.
std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : size;
}

TEST(CommandLinePlay, SuspendedAndResumedTheRunGoesOnWithoutBlamingTheDevice) {
    TempDir dir;
    const std::string disk = (std::filesystem::current_path() / "tavik_cli_suspend.raw").string();
    std::filesystem::remove(disk);
    const std::string wav = dir.file("x.wav");
    const std::string errFile = dir.file("err.txt");
    const pid_t pid = startProgram(
        {TAVIK_CLI_PATH, "--program-dir", dir.path().string(), "--play", "--texts", "3", "--out",
         wav, "--seed", "3", "--cues", "0", "--wpm", "30", "--group", "2"},
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + disk, "SDL_DISKAUDIODELAY=32"}, errFile);
    ASSERT_GT(pid, 0);
    // Once the sound plays, the program is stopped (Ctrl-Z) for longer than a stall takes to be
    // noticed, and resumed.
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sizeOf(disk) < 8000 && std::chrono::steady_clock::now() < givenUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(sizeOf(disk), 8000u) << "the sound never began";
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);

    const ProgramEnd end = waitForEnd(pid, std::chrono::minutes(2));
    const std::vector<std::uint8_t> err = readBytes(errFile);
    const std::string errText(err.begin(), err.end());
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0) << "standard error:\n" << errText;
    EXPECT_EQ(errText.find("stopped"), std::string::npos) << errText;
    SettingsRecord settings;
    settings.Voice = 0;
    settings.Wpm = 30;
    settings.WdLen = 2;
    EXPECT_TRUE(wavSamples(wav) == expectedGroups(3, 3, settings, SelectionList{}, nullptr).samples)
        << "the recording holds the three groups with their pauses";
    std::filesystem::remove(disk);
}

}  // namespace
}  // namespace tavik::testing
