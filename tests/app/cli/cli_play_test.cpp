// The built tavik-cli with --play on SDL's disk audio driver: what reaches the "sound card" is
// what the program recorded, in order, with no gap inside a text.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "synth/renderer.h"

extern char** environ;

namespace tavik::testing {
namespace {

// Runs a program with extra environment variables and its standard error into a file; returns
// its exit status, or -1 when it could not be run or did not exit by itself.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& errFile) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (const std::string& e : extraEnv) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// While the device is open but not yet started, SDL's audio thread plays whole blocks of its
// own silence, 128 for unsigned 8-bit sound, where the program's idle level is kSilence. How
// many blocks come before the program's first callback depends on the machine's load. Returns
// the length of that pre-roll at the start of what was played.
constexpr std::uint8_t kSdlSilence = 128;
constexpr std::size_t kDeviceBlock = 256;  // the block tavik-cli asks SDL for

std::size_t sdlPreRoll(const std::vector<std::uint8_t>& played) {
    std::size_t n = 0;
    while (n < played.size() && played[n] == kSdlSilence) ++n;
    return n - n % kDeviceBlock;
}

// Aligns what was played with what was recorded, the played stream being allowed extra idle
// samples wherever the device had nothing queued. Returns the recorded positions before which
// idle samples were inserted; fails when the recording is not found in order.
std::vector<std::size_t> idleInsertions(const std::vector<std::uint8_t>& played,
                                        const std::vector<std::uint8_t>& recorded) {
    std::vector<std::size_t> insertions;
    std::size_t j = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (j < recorded.size() && played[i] == recorded[j]) {
            ++j;
        } else if (played[i] == kSilence) {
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

    std::vector<std::uint8_t> played = readBytes(disk);
    played.erase(played.begin(), played.begin() + std::ptrdiff_t(sdlPreRoll(played)));
    for (std::size_t at : idleInsertions(played, recorded)) {
        EXPECT_TRUE(betweenTexts(recorded, at)) << "a gap in the sound at recorded sample " << at;
    }
    std::filesystem::remove(disk);
}

}  // namespace
}  // namespace tavik::testing
