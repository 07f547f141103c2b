// SPDX-License-Identifier: GPL-3.0-or-later
// The built tavik-cli as a process of its own: killed while it records, racing another one for
// the next numbered file, and recording under a file-size limit that cuts the file short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "synth/renderer.h"

namespace tavik::testing {
namespace {

namespace fs = std::filesystem;

// Starts tavik-cli with these arguments, its standard error into `errFile`. With a file-size
// limit, a write past it fails (EFBIG) instead of ending the process.
pid_t startCli(const std::vector<std::string>& args, const std::string& errFile,
               rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<char*> argv{const_cast<char*>(TAVIK_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int in = ::open("/dev/null", O_RDWR);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(in, 1);
    ::dup2(err, 2);
    if (fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The exit status, or -1 for a process that did not exit by itself.
int exitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string text(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    return {b.begin(), b.end()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

std::uint64_t sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The number of samples sox reads from the file's header; -1 without sox.
long soxSamples(const std::string& path) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) return -1;
    FILE* pipe = ::popen(("sox --i -s '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return -1;
    long samples = -2;
    char line[64] = {};
    if (std::fgets(line, sizeof line, pipe) != nullptr) {
        char* end = nullptr;
        errno = 0;
        const long read = std::strtol(line, &end, 10);
        if (end != line && errno == 0) samples = read;
    }
    ::pclose(pipe);
    return samples;
}

struct KillCase {
    const char* name;
    std::vector<std::string> args;  // {D} is the program folder
    const char* file;               // the recording, inside the program folder
    bool oldFile;                   // a file is there before, replaced with --force
};

// Killed at any moment, a recording reads as complete up to the last append: the header's
// sizes count the file's samples, all of them but, at most, one buffer being appended as the
// kill came. Each recording is killed once it has grown past a few buffers.
TEST(CommandLineProcess, KilledWhileRecordingLeavesAFileItsHeaderCounts) {
    const std::vector<KillCase> cases = {
        {"named file", {"--out", "{D}/k.wav"}, "k.wav", false},
        {"numbered file", {"--record"}, "wavfiles/tavik001.wav", false},
        {"replaced file", {"--out", "{D}/k.wav", "--force"}, "k.wav", true},
    };
    int exact = 0;
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string wav = dir.file(c.file);
        if (c.oldFile) writeFile(wav, "old");
        std::vector<std::string> args = {"--program-dir", dir.path().string(),
                                         "--cues",        "0",
                                         "--texts",       "100000",
                                         "--seed",        "5"};
        for (std::string a : c.args) {
            if (a.rfind("{D}", 0) == 0) a = dir.path().string() + a.substr(3);
            args.push_back(a);
        }
        const pid_t pid = startCli(args, dir.file("err.txt"));
        ASSERT_GT(pid, 0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sizeOf(wav) < 4 * kSampleBufferSize && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended by itself; standard error:\n"
                                         << text(dir.file("err.txt"));

        const std::vector<std::uint8_t> b = readBytes(wav);
        ASSERT_GE(b.size(), 4 * kSampleBufferSize);
        const std::uint32_t data = le32(b, 40);
        const auto held = static_cast<std::uint32_t>(b.size() - 44);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), data + 36);
        EXPECT_LE(data, held);
        EXPECT_LT(held - data, kSampleBufferSize) << "the header lags more than one append";
        if (data == held) ++exact;
        const long sox = soxSamples(wav);
        if (sox != -1) {
            EXPECT_EQ(sox, static_cast<long>(data));
        }
        // Nothing of the recorder's own is left beside the recording (and the standard error).
        const bool inItsOwnFolder = std::string(c.file).find('/') != std::string::npos;
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(wav).parent_path()),
                                fs::directory_iterator()),
                  inItsOwnFolder ? 1 : 2);
    }
    // How many were counted to their last byte depends on where each kill fell (between an
    // append and its header, or not), which the machine's load decides: it is not asserted.
    RecordProperty("counted_to_the_last_byte", exact);
}

// Two recordings started together in one folder both record, into different numbers.
TEST(CommandLineProcess, TwoRecordingsStartedTogetherTakeTwoNumbers) {
    TempDir dir;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<std::string> args = {
            "--program-dir", dir.path().string(), "--cues", "0", "--texts", "1", "--seed", "2",
            "--record"};
        const pid_t first = startCli(args, dir.file("err1.txt"));
        const pid_t second = startCli(args, dir.file("err2.txt"));
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_EQ(exitStatus(first), 0) << text(dir.file("err1.txt"));
        EXPECT_EQ(exitStatus(second), 0) << text(dir.file("err2.txt"));
        std::vector<std::uint8_t> expected;
        for (int n : {2 * round + 1, 2 * round + 2}) {
            char name[32];
            std::snprintf(name, sizeof name, "wavfiles/tavik%03d.wav", n);
            const std::vector<std::uint8_t> samples = wavSamples(dir.file(name));
            EXPECT_FALSE(samples.empty()) << name;
            if (expected.empty()) expected = samples;
            EXPECT_TRUE(samples == expected) << name << " differs from the other run";
        }
        if (HasFailure()) return;
    }
}

struct CutShortCase {
    const char* name;
    std::vector<std::string> args;
    const char* file;
};

// A recording that a write failure cuts short ends the run with status 1, told with the file's
// name and the system's reason; the file holds a valid start of the run.
TEST(CommandLineProcess, RecordingCutShortEndsWithStatusOne) {
    const std::vector<CutShortCase> cases = {
        {"named file", {"--out", "{D}/c.wav"}, "c.wav"},
        {"numbered file", {"--record"}, "wavfiles/tavik001.wav"},
    };
    constexpr rlim_t kLimit = 30000;
    for (const CutShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = {
            "--program-dir", dir.path().string(), "--cues", "0", "--texts", "20", "--seed", "4"};
        for (std::string a : c.args) {
            if (a.rfind("{D}", 0) == 0) a = dir.path().string() + a.substr(3);
            args.push_back(a);
        }
        const std::string wav = dir.file(c.file);
        const pid_t pid = startCli(args, dir.file("err.txt"), kLimit);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(exitStatus(pid), 1);
        EXPECT_EQ(
            text(dir.file("err.txt")),
            "tavik-cli: The recording stopped early: the disk is full or the file could not be "
            "written.\n" +
                wav + "\n" + std::strerror(EFBIG) + "\n");
        const std::vector<std::uint8_t> samples = wavSamples(wav);
        EXPECT_GT(samples.size(), 0u);
        EXPECT_LE(samples.size() + 44, kLimit);
    }
}

// -o - into a pipe: the readers of the field take the stream as it comes, and the samples and
// their number are those of the same run written to a file.
TEST(CommandLineProcess, SoundToStandardOutputIsReadByPipedTools) {
    TempDir dir;
    const std::string cli = std::string(TAVIK_CLI_PATH) + " --program-dir " + dir.path().string() +
                            " --cues 0 -s 5 -n 3 -q </dev/null";
    ASSERT_EQ(std::system((cli + " -o " + dir.file("ref.wav")).c_str()), 0);
    const std::size_t frames = wavSamples(dir.file("ref.wav")).size();
    ASSERT_GT(frames, 0u);

    struct Tool {
        const char* name;
        const char* program;  // and its package
        std::string command;  // reads the stream on its standard input
        std::string expected;
    };
    const std::vector<Tool> tools = {
        {"sox", "sox",
         "sox -t wav - -t raw -e unsigned -b 8 " + dir.file("sox.raw") + " 2>/dev/null; wc -c < " +
             dir.file("sox.raw"),
         std::to_string(frames) + "\n"},
        {"ffprobe", "ffprobe (ffmpeg)",
         "ffprobe -v error -show_entries stream=codec_name,sample_rate -of csv=p=0 -",
         "pcm_u8,8000\n"},
        {"ffprobe, mp3 at 44100", "ffprobe (ffmpeg)",
         "ffprobe -v error -show_entries stream=codec_name,sample_rate -of csv=p=0 -",
         "mp3,44100\n"},
    };
    std::string missing;
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        const std::string program =
            std::string(t.program).substr(0, std::string(t.program).find(' '));
        if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) {
            if (missing.find(t.program) == std::string::npos)
                missing += std::string(" ") + t.program;
            continue;
        }
        const bool mp3 = std::string(t.name).find("mp3") != std::string::npos;
        const std::string out = commandOutput(
            cli + " -o -" + (mp3 ? " --format mp3 --rate 44100" : "") + " | " + t.command);
        EXPECT_EQ(out, t.expected);
    }
    // The raw samples sox read are the recording's.
    if (fs::exists(dir.file("sox.raw"))) {
        EXPECT_EQ(readBytes(dir.file("sox.raw")), wavSamples(dir.file("ref.wav")));
    }
    // An MP3 made through a pipe is as long as the run, as one written to a file is.
    ASSERT_EQ(std::system((cli + " -o - --format mp3 | cat > " + dir.file("p.mp3")).c_str()), 0);
    SF_INFO info{};
    SNDFILE* mp3 = sf_open(dir.file("p.mp3").c_str(), SFM_READ, &info);
    ASSERT_NE(mp3, nullptr) << sf_strerror(nullptr);
    std::vector<float> decoded(frames + 8192);
    EXPECT_EQ(sf_read_float(mp3, decoded.data(), static_cast<sf_count_t>(decoded.size())),
              static_cast<sf_count_t>(frames));
    sf_close(mp3);
    if (!missing.empty()) GTEST_SKIP() << "not installed, so not read with:" << missing;
}

// An installed tavik-cli (bin/ beside share/tavik/) that only shows the settings or the
// statistics reads an older version's tavik.ini where it is and changes nothing in the home
// folder; a run afterwards moves the file to ~/.config/tavik/.
TEST(CommandLineProcess, ShowingTheSettingsOfAnInstalledProgramChangesNothingOnDisk) {
    TempDir dir;
    const fs::path bin = dir.path() / "usr" / "bin";
    fs::create_directories(bin);
    fs::create_directories(dir.path() / "usr" / "share" / "tavik");
    fs::copy_file(TAVIK_CLI_PATH, bin / "tavik-cli");
    const fs::path home = dir.path() / "home";
    const fs::path oldConfig = home / ".local" / "share" / "tavik" / "tavik.ini";
    fs::create_directories(oldConfig.parent_path());
    writeFile(oldConfig, "[Settings]\nWpm=25\n");
    const auto homeListing = [&] {
        std::vector<std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(home)) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::vector<std::string> before = homeListing();
    const std::string run = "env -i HOME=" + home.string() + " PATH=/usr/bin:/bin " +
                            (bin / "tavik-cli").string() + " </dev/null 2>&1";
    for (const char* command : {"--print-settings", "--stats"}) {
        SCOPED_TRACE(command);
        const std::string out = commandOutput(run + " " + command);
        if (std::string(command) == "--print-settings") {
            EXPECT_NE(out.find("Wpm=25"), std::string::npos) << out;
        }
        EXPECT_EQ(homeListing(), before);
    }
    ASSERT_EQ(std::system((run + " --cues 0 -n 1 -q --show >/dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists(oldConfig));
    EXPECT_EQ(text((home / ".config" / "tavik" / "tavik.ini").string()), "[Settings]\nWpm=25\n");
}

}  // namespace
}  // namespace tavik::testing
