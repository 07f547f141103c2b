// SPDX-License-Identifier: GPL-3.0-or-later
// Recording onto a disk that fails: the practice plays on in full, the user is told once (at
// START when nothing can be opened, when the run stops when a file was cut short), and a file
// already begun keeps a valid header for what it holds. Then the same on a real full or
// read-only file system, and the configuration file on one.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "reliability_support.h"

namespace tavik::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kTexts = 3;

class DiskFault : public ReliabilityTest {
  protected:
    void createRecorded() {
        create(/*seed=*/11);
        p.settings.Voice = 0;
        p.flags.recordWav = true;
        p.textLimit = kTexts;
    }
    // Runs the whole practice, checking that nothing is shown while it plays.
    void runChecked(std::size_t messagesAtStart) {
        const bool first = device->played().empty();
        startStop(p, shell);
        ASSERT_FALSE(p.flags.stopped);
        EXPECT_EQ(shell.messages.size(), messagesAtStart);
        while (!p.flags.stopped && step()) {
            ASSERT_EQ(shell.messages.size(), messagesAtStart) << "a message while the run plays";
        }
        runToEnd();
        expectAtRest(p, *device);
        // Whatever became of the recording, the practice was heard in full.
        if (!first) return;
        const ExpectedRun expected = expectedGroups(11, kTexts, p.settings, p.selection, nullptr);
        EXPECT_EQ(device->played(), expected.samples);
    }
    fs::path wav(int n = 1) const {
        char name[16];
        std::snprintf(name, sizeof name, "tavik%03d.wav", n);
        return dir / "wavfiles" / name;
    }
};

struct WriteFaultCase {
    const char* name;
    long (*writeAt)(int, const void*, unsigned long, std::uint64_t);
    std::size_t kept;  // sample bytes the file holds; SIZE_MAX: all of the run
};

void PrintTo(const WriteFaultCase& row, std::ostream* os) {
    *os << row.name;
}

class RecordingCutShort : public DiskFault, public ::testing::WithParamInterface<WriteFaultCase> {};

TEST_P(RecordingCutShort, IsToldOnceWhenTheRunStopsAndKeepsAValidStart) {
    const WriteFaultCase& c = GetParam();
    createRecorded();
    p.wav.ops.writeAt = c.writeAt;
    runChecked(0);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, std::string(kWriteFailedMessage) + wav().string());
    EXPECT_EQ(p.recordingsCutShort, 1u);
    // A file left without a single sample is no recording: it is gone, and its number is free.
    int next = 1;
    if (c.kept == 0) {
        EXPECT_FALSE(fs::exists(wav()));
    } else {
        const auto recorded = wavSamples(wav());
        EXPECT_EQ(recorded.size(), c.kept);
        EXPECT_TRUE(startsWith(device->played(), recorded));
        next = 2;
    }

    // The next run records in full into the next free file.
    const std::size_t heardBefore = device->played().size();
    p.wav.ops = systemWavFileOps();
    shell.messages.clear();
    runChecked(0);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(p.recordingsCutShort, 1u);
    const auto& played = device->played();
    EXPECT_EQ(
        wavSamples(wav(next)),
        std::vector<std::uint8_t>(played.begin() + static_cast<long>(heardBefore), played.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingCutShort,
                         ::testing::Values(WriteFaultCase{"DiskFullMidRun", writeUpTo<5000>, 5000},
                                           WriteFaultCase{"DiskFullBeforeTheFirstSample",
                                                          writeUpTo<0>, 0},
                                           WriteFaultCase{"ShortWrite", writeAtMost<1000>, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording past the plain header's 4 GiB (lowered here) is an RF64 file with the whole run
// once the run stops; when there is no room for the RF64 copy the plain file is kept whole and
// the user is told at the stop.
int createNoCopy(const char* path) {
    if (std::string_view(path).ends_with(".part")) {
        errno = ENOSPC;
        return -1;
    }
    return systemWavFileOps().createNew(path);
}

class PastThePlainLimit : public DiskFault, public ::testing::WithParamInterface<bool> {};

TEST_P(PastThePlainLimit, TheRecordingIsRewrittenAsRf64WhenTheRunStops) {
    {
        const bool room = GetParam();
        createRecorded();
        p.wav.plainLimit = 2000;
        if (!room) p.wav.ops.createNew = createNoCopy;
        runChecked(0);
        const fs::path file = wav();
        const std::vector<std::uint8_t> played = device->played();
        const auto bytes = readBytes(file);
        ASSERT_GT(played.size(), 2000u);
        if (room) {
            EXPECT_TRUE(shell.messages.empty());
            EXPECT_EQ(p.recordingsCutShort, 0u);
            ASSERT_EQ(bytes.size(), kRf64HeaderSize + played.size());
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
            EXPECT_TRUE(std::equal(played.begin(), played.end(), bytes.begin() + kRf64HeaderSize));
        } else {
            ASSERT_EQ(shell.messages.size(), 1u);
            EXPECT_EQ(shell.messages[0].text, std::string(kSizeLimitMessage) + file.string() +
                                                  "\n" + std::strerror(ENOSPC));
            EXPECT_EQ(p.recordingsCutShort, 1u);
            ASSERT_EQ(bytes.size(), kWavHeaderSize + played.size());
            EXPECT_EQ(le32At(bytes, 40), 2000u);
            EXPECT_TRUE(std::equal(played.begin(), played.end(), bytes.begin() + kWavHeaderSize));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PastThePlainLimit, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("WithRoomForTheCopy") : std::string("WithoutRoomForTheCopy");
});

struct UnrecordableCase {
    const char* name;
    void (*prepare)(const fs::path& dir, WavRecorder& wav);
    std::string (*message)(const fs::path& dir);
    bool fileLeft;
};

void PrintTo(const UnrecordableCase& row, std::ostream* os) {
    *os << row.name;
}

class Unrecordable : public DiskFault, public ::testing::WithParamInterface<UnrecordableCase> {};

TEST_P(Unrecordable, IsToldAtStartAndThePracticeRunsUnrecorded) {
    const UnrecordableCase& c = GetParam();
    createRecorded();
    c.prepare(dir, p.wav);
    runChecked(1);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, c.message(dir));
    EXPECT_EQ(fs::is_regular_file(wav()) && fs::file_size(wav()) > 1, c.fileLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unrecordable,
    ::testing::Values(
        UnrecordableCase{
            "WavfilesIsAFile",
            [](const fs::path& dir, WavRecorder&) { writeFile(dir / "wavfiles", "not a folder"); },
            [](const fs::path& dir) {
                return std::string(kCouldNotOpenMessage) +
                       (dir / "wavfiles/tavik001.wav").string() + "\n" + std::strerror(ENOTDIR);
            },
            false},
        UnrecordableCase{"NoRoomForTheHeader",
                         [](const fs::path&, WavRecorder& wav) { wav.ops.writeAt = writeNothing; },
                         [](const fs::path& dir) {
                             return std::string(kCouldNotOpenMessage) +
                                    (dir / "wavfiles/tavik001.wav").string();
                         },
                         false},
        UnrecordableCase{
            "AllNumbersTaken",
            [](const fs::path& dir, WavRecorder&) {
                fs::create_directories(dir / "wavfiles");
                for (int n = 1; n <= 999; ++n) {
                    char name[16];
                    std::snprintf(name, sizeof name, "tavik%03d.wav", n);
                    writeFile(dir / "wavfiles" / name, "x");
                }
            },
            [](const fs::path& dir) {
                return "No free Wave Output File name: tavik001.wav to tavik999.wav all exist!\n"
                       "This run is not recorded. Move or delete some recordings in\n" +
                       (dir / "wavfiles").string();
            },
            false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same faults on a real file system: a 64 KiB tmpfs as the program's folder.
class RealDisk : public DiskFault {
  protected:
    void SetUp() override {
        DiskFault::SetUp();
        outer = dir;
        disk = std::make_unique<ScratchDisk>(dir / "disk", "size=64k,mode=0755");
        if (!disk->ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        dir = disk->path();  // the program's folder is on the small disk
    }
    void TearDown() override {
        destroyProgram(p);
        disk.reset();
        dir = outer;
        DiskFault::TearDown();
    }

    fs::path outer;
    std::unique_ptr<ScratchDisk> disk;
};

TEST_F(RealDisk, FullDiskMidRunKeepsAValidStartAndIsToldAtTheStop) {
    createRecorded();
    fs::create_directories(dir / "wavfiles");
    disk->fill(12 * 1024);
    runChecked(0);
    ASSERT_EQ(shell.messages.size(), 1u);
    // The system's reason follows the file's name.
    EXPECT_EQ(shell.messages[0].text,
              std::string(kWriteFailedMessage) + wav().string() + "\n" + std::strerror(ENOSPC));
    const auto recorded = wavSamples(wav());
    EXPECT_GT(recorded.size(), 0u);
    EXPECT_LT(recorded.size(), device->played().size());
    EXPECT_TRUE(startsWith(device->played(), recorded));
}

TEST_F(RealDisk, DiskWithoutRoomForAHeaderLeavesNoEmptyFile) {
    createRecorded();
    fs::create_directories(dir / "wavfiles");
    disk->fill(0);
    runChecked(1);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text,
              std::string(kCouldNotOpenMessage) + wav().string() + "\n" + std::strerror(ENOSPC));
    EXPECT_FALSE(fs::exists(wav()));
}

TEST_F(RealDisk, ReadOnlyWavfilesIsToldAndThePracticeRunsUnrecorded) {
    createRecorded();
    fs::create_directories(dir / "wavfiles");
    ASSERT_TRUE(disk->setReadOnly(true));
    runChecked(1);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text,
              std::string(kCouldNotOpenMessage) + wav().string() + "\n" + std::strerror(EROFS));
    ASSERT_TRUE(disk->setReadOnly(false));
}

// Saving the configuration where it cannot be written reports failure and leaves the file
// exactly as it was: read-only, or a disk with no room for the new text.
TEST_F(RealDisk, SaveThatCannotBeWrittenLeavesTavikIniIntact) {
    const std::string before = "[Settings]\nWpm=20\n; the user's own note\n[Codes]\nCode_K=1\n";
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        writeFile(dir / "tavik.ini", before);
        create();
        ASSERT_EQ(p.settings.Wpm, 20);
        p.settings.Wpm = 35;
        p.settings.Freq = 800;
        if (readOnly) {
            ASSERT_TRUE(disk->setReadOnly(true));
        } else {
            disk->fill(0);
        }
        EXPECT_FALSE(saveConfiguration(p));
        std::vector<std::uint8_t> after = readBytes(dir / "tavik.ini");
        EXPECT_EQ(std::string(after.begin(), after.end()), before);
        if (readOnly) {
            ASSERT_TRUE(disk->setReadOnly(false));
        }
        fs::remove(dir / "filler");
        // Nothing but the file itself is left behind, and with room again the save succeeds.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        EXPECT_TRUE(saveConfiguration(p));
        create();
        EXPECT_EQ(p.settings.Wpm, 35);
        destroyProgram(p);
        p = ProgramState{};
    }
}

}  // namespace
}  // namespace tavik::testing
