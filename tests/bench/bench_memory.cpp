// SPDX-License-Identifier: GPL-3.0-or-later
// Peak resident memory of tavik-cli's own run: letter groups with voice cues on the simulated
// device, recorded to a file, for a short and a very long run. Each run goes in a fresh process
// of this program, so that one run's peak never shows in the other's figure.
//
//   bench_memory            runs every case and prints a row each
//   bench_memory TEXTS      one run of TEXTS texts in this process (what the rows come from)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"

namespace {

std::filesystem::path makeProgramDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("tavik-bench-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Spoken names are about half a second; give each clip its own length around that.
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < tavik::kVoiceClipsUsed; ++i) {
        std::vector<std::uint8_t> clip(3000 + 40 * i);
        for (std::size_t s = 0; s < clip.size(); ++s) clip[s] = static_cast<std::uint8_t>(s * 7);
        clips.push_back(std::move(clip));
    }
    const auto bytes = tavik::encodeVoiceFile(clips);
    std::ofstream(dir / "voice.iwv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return dir;
}

// One run in this process: prints its row and returns the run's exit status.
int runOnce(const std::string& texts) {
    const std::filesystem::path dir = makeProgramDir();
    const std::string out = (dir / "run.wav").string();
    const std::vector<std::string> args = {
        "tavik-cli", "--program-dir", dir.string(), "--texts", texts, "--cues", "1", "--group",
        "1",         "--wpm",         "40",         "--seed",  "1",   "--out",  out, "--force"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    tavik::SimulatedOutput device;
    std::ostringstream sink;
    const auto begin = std::chrono::steady_clock::now();
    const int status = tavik::runCommandLine(static_cast<int>(argv.size()), argv.data(),
                                             {sink, std::cerr, nullptr, nullptr},
                                             [&](bool) -> tavik::AudioOutput& { return device; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // A run that failed may have left no recording: its size is then 0, not an exception.
    std::error_code noFile;
    const auto size = std::filesystem::file_size(out, noFile);
    const auto recorded = noFile ? 0 : size;
    std::filesystem::remove_all(dir);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%9s texts  %10.1f MB recorded  %7.1f s  peak resident %6.1f MB  status %d\n",
                texts.c_str(), static_cast<double>(recorded) / 1e6, seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0, status);
    return status;
}

}  // namespace

bool isCount(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && !isCount(argv[1]))) {
        const std::string arg = argc == 2 ? argv[1] : "";
        const bool help = arg == "--help" || arg == "-h";
        std::fprintf(help ? stdout : stderr,
                     "Usage: %s [TEXTS]\n"
                     "Renders runs of 1000 and 100000 texts (or TEXTS alone) with voice cues to a "
                     "WAV file,\neach in a process of its own, and prints the recording's size, "
                     "the time taken and\nthe peak resident memory.\n",
                     argv[0]);
        return help ? 0 : 2;
    }
    if (argc == 2) return runOnce(argv[1]);
    int failed = 0;
    for (const char* texts : {"1000", "100000"}) {
        (void)std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/proc/self/exe", argv[0], texts, static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
