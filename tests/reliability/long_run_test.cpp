// SPDX-License-Identifier: GPL-3.0-or-later
// Long and repeated runs on the simulated device: thousands of runs stopped at random moments
// leave nothing behind (the AddressSanitizer build finds any leak), and a day of recorded
// practice keeps the file's sizes right while memory stays flat.
#include <unistd.h>

#include <fstream>
#include <random>

#include "playback/voice_bank.h"
#include "reliability_support.h"

namespace tavik::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCycles = 10000;

std::string voiceFile(std::size_t clipLength) {
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < kCodeCount; ++i) {
        clips.emplace_back(clipLength + static_cast<std::size_t>(i),
                           static_cast<std::uint8_t>(20 + i));
    }
    const auto bytes = encodeVoiceFile(clips);
    return {bytes.begin(), bytes.end()};
}

// Resident memory of this process, in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

enum class Command { StartStop, Dialog };

struct CycleCase {
    const char* name;
    Command command;
    std::uint32_t seed;
};

void PrintTo(const CycleCase& row, std::ostream* os) {
    *os << row.name;
}

class RepeatedRuns : public ReliabilityTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(RepeatedRuns, RunsStoppedAtRandomMomentsLeaveNothingBehind) {
    const CycleCase& c = GetParam();
    writeFile(dir / "voice.iwv", voiceFile(400));
    writeFile(dir / "lines.txt", "CQ CQ DE K1ABC\nNAME IS JO\nRST 599 K\n");
    create(c.seed);
    shell.chooserAnswer = (dir / "lines.txt").string();
    std::mt19937 random(c.seed);
    const std::uint16_t modes[] = {0, 0, 1, 2, 3};
    int recorded = 0;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::uint16_t mode = modes[random() % 5];
        p.settings.OpMode = mode;
        p.settings.Voice = static_cast<std::int32_t>(random() % 2);
        p.settings.Wpm = static_cast<std::uint16_t>(15 + random() % 26);
        p.flags.recordWav = random() % 4 == 0;
        startStop(p, shell);
        ASSERT_FALSE(p.flags.stopped);
        drain();

        // Somewhere in the run: up to a few characters' worth, across buffer boundaries, Next
        // pressed when it waits.
        std::uint64_t left = random() % 12000;
        while (left > 0) {
            if (p.flags.waitingForNext) {
                if (random() % 2 == 0) break;  // the command comes while Next waits
                pressNext(p, shell);
                drain();
                continue;
            }
            const std::uint64_t played = device->advanceSamples(left);
            drain();
            if (played == 0) break;
            left -= played;
        }

        if (c.command == Command::Dialog) {
            stopPractice(p, shell);
        } else {
            startStop(p, shell);
        }
        drain();

        expectAtRest(p, *device);
        EXPECT_FALSE(p.flags.closePending);
        EXPECT_TRUE(shell.messages.empty());
        if (p.flags.recordWav) {
            const fs::path wav = dir / "wavfiles" / "tavik001.wav";
            EXPECT_EQ(wavSamples(wav).size(), p.wav.total);
            fs::remove(wav);  // so every recording takes the first number again
            ++recorded;
        }
        if (HasFailure()) return;
        events.clear();
        shell.textBoxHistory.clear();
        shell.chooserRequests.clear();
    }
    EXPECT_GT(recorded, kCycles / 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedRuns,
                         ::testing::Values(CycleCase{"StartStop", Command::StartStop, 101},
                                           CycleCase{"DialogCommand", Command::Dialog, 202}),
                         [](const auto& info) { return std::string(info.param.name); });

// A day of single-letter groups at 40 WPM, each named by a long voice clip, recorded: the
// samples are counted by the file's own position (no gigabytes on disk), so every write must
// land exactly after the one before. The run ends on the first text boundary after 24 hours.
TEST_F(ReliabilityTest, ADayOfRecordedPracticeKeepsTheFileSizesRightAndMemoryFlat) {
    constexpr std::uint64_t kHour = 3600ull * 1000 * kSamplesPerMs;
    writeFile(dir / "voice.iwv", voiceFile(60000));
    create(/*seed=*/9);
    device->keepPlayed(false);
    p.settings.WdLen = 1;
    p.settings.Wpm = 40;
    p.settings.Farns = 0;
    p.flags.recordWav = true;
    p.wav.ops.writeAt = countSamples;
    startStop(p, shell);
    ASSERT_FALSE(p.flags.stopped);
    ASSERT_TRUE(p.voice.loaded);

    std::size_t residentAfterAnHour = 0;
    DeviceNotification n;
    while (p.device.handleOpen) {
        if (!device->takeNotification(n)) {
            ASSERT_TRUE(device->waitForNotification());
            continue;
        }
        handleNotification(p, shell, n);
        if (residentAfterAnHour == 0 && device->elapsedSamples() >= kHour) {
            residentAfterAnHour = residentBytes();
        }
        if (p.textLimit == 0 && device->elapsedSamples() >= 24 * kHour) {
            p.textLimit = p.textsCompleted + 1;
        }
    }
    const std::size_t residentAtTheEnd = residentBytes();

    expectAtRest(p, *device);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_GT(p.textsCompleted, 10000u);
    // Everything recorded was heard, and the header says so.
    EXPECT_EQ(p.wav.total, device->elapsedSamples());
    const auto header = readBytes(dir / "wavfiles" / "tavik001.wav");
    ASSERT_EQ(header.size(), kWavHeaderSize);
    EXPECT_EQ(le32At(header, 40), p.wav.total);
    EXPECT_EQ(le32At(header, 4), p.wav.total + 36);
    // Nothing is allocated while a run plays: 23 more hours cost no memory.
    EXPECT_LT(residentAtTheEnd, residentAfterAnHour + 4 * 1024 * 1024)
        << residentAfterAnHour << " after an hour, " << residentAtTheEnd << " after a day";
}

}  // namespace
}  // namespace tavik::testing
