// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/wav_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/loaders.h"
#include "support/fake_shell.h"
#include "support/files.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that is missing or cannot be opened gives an empty vector, with no error of its own. That
// is why the tests assert the size before they index into the result.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more does not run
// into the sign bit of an int. The bytes 0x40 0x1F 0 0 give 0x1F40, which is 8000. There is no
// bounds check: the caller must know that the four bytes from `at` on exist.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Byte i is seed + 7 * i modulo 256, so samples(3, 0) is 0, 7, 14. As 7 is odd the pattern repeats
// after 256 bytes and not sooner, and neighbouring bytes differ. A lost, doubled or swapped piece
// of a buffer therefore shows up when a test compares the file with what it appended.
Bytes samples(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

void append(WavRecorder& r, const Bytes& b) {
    appendToWavFile(r, b.data(), static_cast<std::uint32_t>(b.size()));
}

// Writes so that the file never grows past the header and `Limit` sample bytes: a disk that
// fills up. A write that cannot add anything fails.
template <std::uint64_t Limit>
long writeUpTo(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    // Counted from the start of the file, so the limit covers the header too. With Limit 100 the
    // end is 144: a 60-byte buffer at 44 fits, and the next one at 104 gets 40 bytes in. Rewriting
    // the header at offset 0 still succeeds on the full disk, as that does not grow the file.
    const std::uint64_t end = kWavHeaderSize + Limit;
    // This also keeps the unsigned subtraction below from wrapping round. errno is left alone, so
    // the WavWriteFault rows that use this operation expect no system reason.
    if (offset >= end) return -1;
    const unsigned long n =
        static_cast<unsigned long>(std::min<std::uint64_t>(count, end - offset));
    return systemWavFileOps().writeAt(fd, data, n, offset);
}

// Writes at most `Most` bytes a call and reports that: a short write, as on a disk that fills up
// part-way through a buffer.
template <unsigned long Most>
long writeAtMost(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    // With Most at 50 the 44-byte header still goes in whole, so opening succeeds and the first
    // buffer of more than 50 bytes is the one that falls short.
    return systemWavFileOps().writeAt(fd, data, std::min(count, Most), offset);
}

// Even the header is turned away, so the failure already comes from the open and not from an
// append.
long writeNothing(int, const void*, unsigned long, std::uint64_t) {
    return -1;
}

// The header goes in; every later write finds the disk full, and says so.
long writeOnlyTheHeader(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    // The offset decides, not the number of the call, so a later update of the header in place
    // goes through as well as the first one.
    if (offset < kWavHeaderSize) return systemWavFileOps().writeAt(fd, data, count, offset);
    errno = ENOSPC;
    return -1;
}

// EXDEV is what the system reports for a rename between two file systems. Neither file is touched,
// which lets a test check that the old one survives and the new one is cleared away.
int renameAcrossDevices(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

// Closes for real and reports a failure, as a network file system may on close.
int closeFailing(int fd) {
    ::close(fd);
    // The descriptor has really been released by now, so the test leaks nothing; just the report
    // is false.
    return -1;
}

// Each test gets a scratch folder, a recorder and a message-collecting shell of its own. Tests
// bend the recorder by replacing entries in `recorder_.ops`, or by setting its format and limit,
// before they open a file, because the header is already written during the open.
class WavRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = testing::newScratchFolder("tavik-wav");
        programDir_ = root_.string() + "/";
    }
    void TearDown() override {
        // An ASSERT that fails leaves the test body early, perhaps with a recording still open, so
        // it is finished here before its folder goes. After a test that closed its file this
        // second close does nothing.
        closeWavFile(recorder_);
        fs::remove_all(root_);
    }

    fs::path wavPath(int n) const {
        char name[16];
        // Three digits with leading zeros, so 1 gives tavik001.wav. That is 12 characters and the
        // terminator, which fits the 16 bytes.
        std::snprintf(name, sizeof name, "tavik%03d.wav", n);
        return root_ / "wavfiles" / name;
    }
    // Opens the next numbered file, records a few samples and finishes it; the path it took.
    std::string recordShort() {
        openWavFile(recorder_, shell_, programDir_);
        // An open that failed gives an empty string, which equals no wavPath(), so the comparison
        // in the calling test fails rather than passing on a stale path.
        std::string path = recorder_.fd >= 0 ? recorder_.path : std::string();
        // At least one sample is needed here: a recording closed without any is removed, and its
        // number would be free again for the next call.
        append(recorder_, samples(3, 0));
        closeWavFile(recorder_);
        return path;
    }
    // Every entry of the test's folder, names only, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root_)) {
            names.push_back(e.path().lexically_relative(root_).string());
        }
        // Directory iteration has no set order, so the names are sorted to let tests compare the
        // whole list. Links are listed under their own names and not followed.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    std::string programDir_;
    WavRecorder recorder_;
    testing::FakeShell shell_;
};

TEST_F(WavRecorderTest, TakesTheFirstFreeNumberAndReusesADeletedOne) {
    EXPECT_EQ(recordShort(), wavPath(1).string());
    EXPECT_EQ(recordShort(), wavPath(2).string());
    // Numbers 1 and 2 are used at this point. Freeing 1 shows that the search starts from the
    // bottom each time: the next file fills the gap, and the one after it passes 2, which still
    // exists, and takes 3.
    fs::remove(wavPath(1));
    EXPECT_EQ(recordShort(), wavPath(1).string());
    EXPECT_EQ(recordShort(), wavPath(3).string());
    EXPECT_TRUE(shell_.messages.empty());
}

TEST_F(WavRecorderTest, MissingFolderIsCreated) {
    ASSERT_FALSE(fs::exists(root_ / "wavfiles"));
    EXPECT_EQ(recordShort(), wavPath(1).string());
    EXPECT_TRUE(fs::is_regular_file(wavPath(1)));
}

TEST_F(WavRecorderTest, AFolderInTheWayOfANameIsPassedOver) {
    // This makes a folder that is itself called tavik001.wav, together with the wavfiles folder
    // above it.
    fs::create_directories(wavPath(1));
    EXPECT_EQ(recordShort(), wavPath(2).string());
    EXPECT_TRUE(fs::is_directory(wavPath(1)));
}

TEST_F(WavRecorderTest, WithAllNumbersTakenNothingIsOpenedAndTheUserIsTold) {
    fs::create_directories(root_ / "wavfiles");
    // The temporary stream closes at the end of each statement, so every file has its byte on disk
    // and the loop does not pile up 999 open descriptors.
    for (int n = 1; n <= 999; ++n) std::ofstream(wavPath(n)) << "x";
    openWavFile(recorder_, shell_, programDir_);
    EXPECT_EQ(recorder_.fd, -1);
    ASSERT_EQ(shell_.messages.size(), 1u);
    EXPECT_EQ(shell_.messages[0].text,
              "No free Wave Output File name: tavik001.wav to tavik999.wav all exist!\n"
              "This run is not recorded. Move or delete some recordings in\n" +
                  (root_ / "wavfiles").string());
    // Still 999 entries, and the first still holds its one byte: the refusal neither added a file
    // nor overwrote one.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "wavfiles"), fs::directory_iterator()),
              999);
    EXPECT_EQ(readBytes(wavPath(1)), Bytes{'x'});
}

TEST_F(WavRecorderTest, FileThatCannotBeCreatedIsReportedAndNotRecorded) {
    // A regular file takes the place of the folder, so a path below it fails with ENOTDIR, the
    // reason expected in the message further down.
    std::ofstream(root_ / "wavfiles") << "a file where the folder should be";
    openWavFile(recorder_, shell_, programDir_);
    EXPECT_EQ(recorder_.fd, -1);
    ASSERT_EQ(shell_.messages.size(), 1u);
    // The system's reason follows the path.
    EXPECT_EQ(shell_.messages[0].text, "Could not open Wave Output File!\n" + wavPath(1).string() +
                                           "\n" + std::strerror(ENOTDIR));
    EXPECT_EQ(shell_.messages[0].icon, MessageIcon::Warning);
    const Bytes b = samples(10, 1);
    // With no file open the samples are dropped, and the total must not count them.
    append(recorder_, b);
    EXPECT_EQ(recorder_.total, 0u);
}

// Open, the file is an empty PCM recording; closed without a sample it is no recording and
// goes, leaving its number free.
TEST_F(WavRecorderTest, RecordingWithoutASampleIsValidWhileOpenAndRemovedWhenClosed) {
    openWavFile(recorder_, shell_, programDir_);
    // The 44 bytes of a plain header, numbers low byte first: the size field is 36 (44 less the 8
    // bytes up to and including that field), the format block has 16 bytes, then PCM, one channel,
    // 0x1F40 = 8000 samples a second, 8000 bytes a second, one byte a sample, 8 bits, and a data
    // size of 0.
    const Bytes expected = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                            'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                            1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,   0,   1,
                            0,   8,   0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    EXPECT_EQ(readBytes(wavPath(1)), expected);
    // An empty recording still ends as Complete although its file goes: nothing was lost, so there
    // is nothing to tell the user.
    EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::Complete);
    EXPECT_FALSE(fs::exists(wavPath(1)));
    EXPECT_EQ(recordShort(), wavPath(1).string());
    EXPECT_TRUE(shell_.messages.empty());
}

// Only the file the recorder created is removed: one that has taken its name since stays.
TEST_F(WavRecorderTest, AnEmptyRecordingRemovesNothingThatTookItsName) {
    openWavFile(recorder_, shell_, programDir_);
    const fs::path other = root_ / "other.wav";
    std::ofstream(other) << "the user's own file";
    // The rename puts a different file under the recorder's name while the recorder still holds
    // its own one open. Removing by name alone at the close would delete the user's file, whose 19
    // bytes are checked below.
    fs::rename(other, wavPath(1));
    closeWavFile(recorder_);
    EXPECT_EQ(readBytes(wavPath(1)).size(), 19u);
}

// Another program took the free number between the look and the creation: the next one is
// taken, and the other program's file is left as it was.
int createAfterAnotherProgram(const char* path) {
    // The file appears just before the real creation runs, after the recorder has already judged
    // the number free. createNew must then refuse the existing file instead of emptying it.
    if (std::string(path).find("tavik001") != std::string::npos) {
        std::ofstream(path) << "another program's recording";
    }
    return systemWavFileOps().createNew(path);
}

TEST_F(WavRecorderTest, ANumberTakenMeanwhileIsPassedOverForTheNextFreeOne) {
    recorder_.ops.createNew = createAfterAnotherProgram;
    EXPECT_EQ(recordShort(), wavPath(2).string());
    EXPECT_TRUE(shell_.messages.empty());
    // 27 bytes is the length of the other program's text, untouched. The recording beside it has
    // 47, the 44 of the header and the 3 samples of recordShort().
    EXPECT_EQ(readBytes(wavPath(1)).size(), 27u);
    EXPECT_EQ(readBytes(wavPath(2)).size(), 47u);
}

TEST_F(WavRecorderTest, SamplesFollowTheHeaderInOrderWithTheirSizes) {
    openWavFile(recorder_, shell_, programDir_);
    // The sizes cover a single byte, a large buffer and an empty one in the middle, which must
    // change nothing. After the second buffer the file holds 641 samples, an odd number, and is
    // expected to be exactly 685 bytes long, with no padding byte.
    const std::vector<Bytes> buffers = {samples(640, 3), samples(1, 9), samples(65536, 200),
                                        samples(0, 0), samples(4321, 77)};
    Bytes all;
    for (const Bytes& b : buffers) {
        append(recorder_, b);
        all.insert(all.end(), b.begin(), b.end());
        // Readable at every moment: the header counts what the file holds so far.
        const Bytes now = readBytes(wavPath(1));
        ASSERT_EQ(now.size(), 44 + all.size());
        EXPECT_EQ(le32(now, 4), all.size() + 36);
        EXPECT_EQ(le32(now, 40), all.size());
    }
    closeWavFile(recorder_);

    const Bytes file = readBytes(wavPath(1));
    ASSERT_EQ(file.size(), 44 + all.size());
    EXPECT_EQ(le32(file, 4), all.size() + 36);
    EXPECT_EQ(le32(file, 40), all.size());
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), all);
}

TEST_F(WavRecorderTest, OpeningAgainFinishesTheFirstFile) {
    const Bytes first = samples(100, 1);
    const Bytes second = samples(33, 50);
    openWavFile(recorder_, shell_, programDir_);
    append(recorder_, first);
    // There is no close before this second open. The recorder has to finish the first file itself,
    // and since number 1 is then taken the new recording goes to number 2.
    openWavFile(recorder_, shell_, programDir_);
    append(recorder_, second);
    closeWavFile(recorder_);

    const Bytes a = readBytes(wavPath(1));
    const Bytes b = readBytes(wavPath(2));
    // 44 header bytes and 100 samples; the second file has 44 + 33 = 77. No sample of either run
    // may end up in the other file.
    ASSERT_EQ(a.size(), 144u);
    EXPECT_EQ(le32(a, 40), 100u);
    EXPECT_EQ(Bytes(a.begin() + 44, a.end()), first);
    ASSERT_EQ(b.size(), 77u);
    EXPECT_EQ(le32(b, 40), 33u);
    EXPECT_EQ(Bytes(b.begin() + 44, b.end()), second);
}

// Three buffers of 60 samples appended through file operations that misbehave: the file keeps a
// valid header for exactly the start of the run that reached it, and says how it ended.
struct WriteFaultCase {
    const char* name;
    // nullptr here and for `close` leaves the system's own operation in place, so a row names just
    // the step that misbehaves.
    long (*writeAt)(int, const void*, unsigned long, std::uint64_t);
    int (*close)(int);
    std::uint32_t kept;  // sample bytes in the file
    RecordingEnd end;
    int error = 0;  // the reason kept for the message
};

// GoogleTest finds this by argument type and prints the row's name in a failure. Without it the
// struct would be dumped as raw bytes.
void PrintTo(const WriteFaultCase& row, std::ostream* os) {
    *os << row.name;
}

class WavWriteFault : public WavRecorderTest,
                      public ::testing::WithParamInterface<WriteFaultCase> {};

TEST_P(WavWriteFault, FileHoldsAValidHeaderForWhatWasWritten) {
    const WriteFaultCase& c = GetParam();
    if (c.writeAt) recorder_.ops.writeAt = c.writeAt;
    if (c.close) recorder_.ops.close = c.close;
    openWavFile(recorder_, shell_, programDir_);
    // The faults in this table set in after the header, so each row must get through the open.
    ASSERT_GE(recorder_.fd, 0);
    Bytes all;
    // A seed for each buffer gives each its own content, so a buffer written after a lost one
    // would not pass for the missing samples.
    for (std::uint8_t seed : {1, 2, 3}) {
        const Bytes b = samples(60, seed);
        append(recorder_, b);
        all.insert(all.end(), b.begin(), b.end());
    }
    // For the disk that fills at 100, the first buffer gives 60, the second 40 of its 60, and the
    // third nothing. For the 50-byte writes the first buffer stops at 50 and the total stays
    // there, though the next write would have brought 50 more.
    EXPECT_EQ(recorder_.total, c.kept);
    EXPECT_EQ(recorder_.error, c.error);
    // Before it is closed the header already counts what reached the file.
    const Bytes open = readBytes(wavPath(1));
    ASSERT_EQ(open.size(), 44u + c.kept);
    EXPECT_EQ(le32(open, 40), c.kept);
    // In the row with the failing close all 180 samples are in the file and the end is still
    // WriteFailed, because a close that fails leaves open whether the data was stored.
    EXPECT_EQ(closeWavFile(recorder_), c.end);
    EXPECT_TRUE(shell_.messages.empty());  // appending and closing never show anything

    // A file that did not get a single sample is no recording: it is removed.
    if (c.kept == 0) {
        EXPECT_FALSE(fs::exists(wavPath(1)));
        return;
    }
    const Bytes file = readBytes(wavPath(1));
    ASSERT_EQ(file.size(), 44u + c.kept);
    EXPECT_EQ(le32(file, 4), c.kept + 36);
    EXPECT_EQ(le32(file, 40), c.kept);
    // `all` holds the 180 bytes that were offered; the file must match its first `kept` bytes, not
    // just any bytes of that number.
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), Bytes(all.begin(), all.begin() + c.kept));
}

// The function at the end turns a row's name into the last part of the test's name, so names must
// be unique within the table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavWriteFault,
    ::testing::Values(
        WriteFaultCase{"AllWritten", nullptr, nullptr, 180, RecordingEnd::Complete},
        WriteFaultCase{"DiskFullInTheSecondBuffer", writeUpTo<100>, nullptr, 100,
                       RecordingEnd::WriteFailed},
        WriteFaultCase{"DiskFullRightAfterTheHeader", writeUpTo<0>, nullptr, 0,
                       RecordingEnd::WriteFailed},
        WriteFaultCase{"TheSystemsReasonIsKept", writeOnlyTheHeader, nullptr, 0,
                       RecordingEnd::WriteFailed, ENOSPC},
        // Later writes would succeed again; appending after the gap would splice the sound.
        WriteFaultCase{"ShortWriteEndsTheFileThere", writeAtMost<50>, nullptr, 50,
                       RecordingEnd::WriteFailed},
        WriteFaultCase{"FailedCloseIsAnIncompleteRecording", nullptr, closeFailing, 180,
                       RecordingEnd::WriteFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavRecorderTest, FileWithoutRoomForItsHeaderIsRemovedAndReported) {
    // Set before the open, so that the header is the write that fails. The operation gives no
    // errno, hence a message that ends with the path and has no line for a reason.
    recorder_.ops.writeAt = writeNothing;
    openWavFile(recorder_, shell_, programDir_);
    EXPECT_EQ(recorder_.fd, -1);
    ASSERT_EQ(shell_.messages.size(), 1u);
    EXPECT_EQ(shell_.messages[0].text, "Could not open Wave Output File!\n" + wavPath(1).string());
    EXPECT_FALSE(fs::exists(wavPath(1)));
    // After the failed open the recorder behaves as one that was never opened: the samples are
    // ignored and the close reports NoRecording.
    append(recorder_, samples(10, 0));
    EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::NoRecording);
}

struct RecordingEndCase {
    const char* name;
    RecordingEnd end;
    int error;            // the system's reason given with it
    const char* message;  // nullptr: nothing is shown
    bool withReason;      // the reason follows the path on a line of its own
};

void PrintTo(const RecordingEndCase& row, std::ostream* os) {
    *os << row.name;
}

class RecordingEndReport : public ::testing::TestWithParam<RecordingEndCase> {};

TEST_P(RecordingEndReport, TellsTheUserOnlyOfARecordingCutShort) {
    const RecordingEndCase& c = GetParam();
    testing::FakeShell shell;
    // The path is just text for the message here; no such file is needed. A number other than 1
    // makes sure that the name shown is the one passed in.
    reportRecordingEnd(shell, c.end, "/music/wavfiles/tavik007.wav", c.error);
    if (c.message == nullptr) {
        EXPECT_TRUE(shell.messages.empty());
        return;
    }
    ASSERT_EQ(shell.messages.size(), 1u);
    // Each expected message ends in a line break, so the path stands on its own line. A reason
    // adds one more break and the system's text for the error; with error 0 the message stops
    // after the path.
    EXPECT_EQ(shell.messages[0].text,
              std::string(c.message) + "/music/wavfiles/tavik007.wav" +
                  (c.withReason ? "\n" + std::string(std::strerror(c.error)) : std::string()));
    EXPECT_EQ(shell.messages[0].icon, MessageIcon::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingEndReport,
    ::testing::Values(
        RecordingEndCase{"NoRecording", RecordingEnd::NoRecording, 0, nullptr, false},
        RecordingEndCase{"Complete", RecordingEnd::Complete, 0, nullptr, false},
        RecordingEndCase{"WriteFailed", RecordingEnd::WriteFailed, 0,
                         "The recording stopped early: the disk is full or the file could not "
                         "be written.\n",
                         false},
        RecordingEndCase{"WriteFailedOnAFullDisk", RecordingEnd::WriteFailed, ENOSPC,
                         "The recording stopped early: the disk is full or the file could not "
                         "be written.\n",
                         true},
        RecordingEndCase{"SizeLimit", RecordingEnd::SizeLimit, ENOSPC,
                         "The recording is longer than the 4 GiB a Wave Output File holds and "
                         "could not be rewritten as an RF64 file: players read its first 4 "
                         "GiB.\n",
                         true}),
    [](const auto& info) { return std::string(info.param.name); });

// The low word comes first. The high word is widened before the shift, as shifting a 32-bit value
// by 32 is undefined.
std::uint64_t le64(const Bytes& b, std::size_t at) {
    return std::uint64_t{le32(b, at)} | std::uint64_t{le32(b, at + 4)} << 32;
}

// Chunk names in the file have four characters and no terminator, so the length is fixed here. The
// caller must have checked that `at` + 4 lies within the bytes.
std::string text4(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// Everything in `folder` but `keep`: what a recording left beside itself.
std::vector<std::string> filesBeside(const fs::path& folder, const fs::path& keep) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        // Paths are compared as text, so `keep` must be spelled with the same folder as `folder`.
        // The callers pass a file and its own parent_path(), which ensures that.
        if (e.path() != keep) names.push_back(e.path().filename().string());
    }
    return names;
}

// A recording past the plain header's limit (lowered here from 4 GiB) goes on being written,
// readable as a plain file of the limit's length meanwhile, and is an RF64 file with every
// sample once it is closed; one that reaches the limit exactly stays plain.
struct PastTheLimitCase {
    const char* name;
    AudioFormat format;
    std::size_t bytes;  // recorded, in two appends
    bool rf64;
    bool replacing;  // into a file the user named, which exists, through a link to it
};

void PrintTo(const PastTheLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordingPastThePlainLimit : public WavRecorderTest,
                                   public ::testing::WithParamInterface<PastTheLimitCase> {};

TEST_P(RecordingPastThePlainLimit, BecomesAnRf64FileWithEverySample) {
    const PastTheLimitCase& c = GetParam();
    // With 1600 bytes in two appends of 800, the first stays below the limit and the second
    // crosses it part-way. With 1000 bytes the two appends of 500 land exactly on it.
    constexpr std::uint64_t kLimit = 1000;
    recorder_.format = c.format;
    recorder_.plainLimit = kLimit;
    fs::path file = wavPath(1);
    if (c.replacing) {
        file = root_ / "old.wav";
        std::ofstream(file) << "the recording before";
        fs::create_symlink(file, root_ / "link.wav");
        // The recorder is given the link and must end up replacing old.wav, the file behind it.
        ASSERT_TRUE(openWavFileAt(recorder_, shell_, (root_ / "link.wav").string(), true));
    } else {
        openWavFile(recorder_, shell_, programDir_);
    }
    const Bytes first = samples(c.bytes / 2, 3);
    const Bytes second = samples(c.bytes - c.bytes / 2, 90);
    append(recorder_, first);
    append(recorder_, second);
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    // Left out when replacing: there the old file keeps its name until the new one is moved into
    // place, and the appends do not wait for that, so what the name shows at this moment is not
    // fixed.
    if (!c.replacing) {
        // Before the close, the file plays as a plain recording of what the header counts.
        const Bytes open = readBytes(file);
        ASSERT_EQ(open.size(), kWavHeaderSize + all.size());
        // The header stops counting at the limit while the file goes on growing. In the 1600-byte
        // rows it says 1000 while 1644 bytes are on disk, so a player reads a valid, shorter
        // recording.
        EXPECT_EQ(le32(open, 40), std::min<std::uint64_t>(all.size(), kLimit));
        EXPECT_EQ(le32(open, 4), std::min<std::uint64_t>(all.size(), kLimit) + 36);
    }
    EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::Complete);
    EXPECT_TRUE(shell_.messages.empty());

    const Bytes bytes = readBytes(file);
    // The larger header makes room for the 64-bit sizes, so every sample sits further back than in
    // the plain file. That is why the close has to make a rewritten copy instead of patching the
    // header in place.
    const std::size_t header = c.rf64 ? kRf64HeaderSize : kWavHeaderSize;
    ASSERT_EQ(bytes.size(), header + all.size());
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(header), bytes.end()), all);
    if (c.rf64) {
        EXPECT_EQ(text4(bytes, 0), "RF64");
        // In an RF64 file a 32-bit size of all ones means that the real value is in the ds64
        // chunk. The same mark stands in the data chunk's size below.
        EXPECT_EQ(le32(bytes, 4), 0xFFFFFFFFu);
        EXPECT_EQ(text4(bytes, 12), "ds64");
        // The ds64 chunk holds three 64-bit numbers in turn: the file size less 8, the bytes of
        // sample data, and the number of samples. 1600 bytes at two bytes a sample would give 800
        // for the last one.
        EXPECT_EQ(le64(bytes, 20), bytes.size() - 8);
        EXPECT_EQ(le64(bytes, 28), all.size());
        EXPECT_EQ(le64(bytes, 36), all.size() / c.format.bytesPerSample());
        EXPECT_EQ(text4(bytes, 48), "fmt ");
        EXPECT_EQ(le32(bytes, 60), c.format.rate);
        EXPECT_EQ(text4(bytes, 72), "data");
        EXPECT_EQ(le32(bytes, 76), 0xFFFFFFFFu);
    } else {
        EXPECT_EQ(text4(bytes, 0), "RIFF");
        EXPECT_EQ(le32(bytes, 40), all.size());
    }
    // Nothing is left beside it; a link stays a link to the recording.
    if (c.replacing) {
        EXPECT_TRUE(fs::is_symlink(root_ / "link.wav"));
        // The link is the one other entry allowed, so a working copy left behind would fail here
        // as well.
        EXPECT_EQ(filesBeside(file.parent_path(), file), std::vector<std::string>{"link.wav"});
    } else {
        EXPECT_TRUE(filesBeside(file.parent_path(), file).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingPastThePlainLimit,
    ::testing::Values(PastTheLimitCase{"Classic", kClassicFormat, 1600, true, false},
                      PastTheLimitCase{"HighQuality", kHighFormat, 1600, true, false},
                      PastTheLimitCase{"ReplacingANamedFileThroughALink", kClassicFormat, 1600,
                                       true, true},
                      PastTheLimitCase{"ExactlyAtTheLimit", kClassicFormat, 1000, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The RF64 copy fails: the plain recording stays exactly as it was, and nothing beside it.
int firstCreated = -1;  // the recording's own file; every other is the RF64 copy

int createNoCopy(const char* path) {
    // The copy is told apart by the ending of its name. The recording itself has a .wav name and
    // is created as usual, so the failure comes at the close.
    if (std::string_view(path).ends_with(".part")) {
        errno = ENOSPC;
        return -1;
    }
    return systemWavFileOps().createNew(path);
}

int createRemembering(const char* path) {
    const int fd = systemWavFileOps().createNew(path);
    // The first successful creation is the recording and later ones leave the value alone. Telling
    // files apart by descriptor works while the recording stays open during the copy, since the
    // system hands a number out again once it is closed.
    if (firstCreated < 0) firstCreated = fd;
    return fd;
}

long writeCopyUntilFull(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    // The copy's header and up to 300 sample bytes fit; a write that would pass this point fails
    // whole. The recording has 2100 samples, so the copy cannot be finished.
    if (fd != firstCreated && offset + count > kRf64HeaderSize + 300) {
        errno = ENOSPC;
        return -1;
    }
    return systemWavFileOps().writeAt(fd, data, count, offset);
}

struct RewriteFaultCase {
    const char* name;
    // nullptr in any of the three operations means the default chosen in the test.
    int (*createNew)(const char*);
    long (*writeAt)(int, const void*, unsigned long, std::uint64_t);
    int (*rename)(const char*, const char*);
    int error;
};

void PrintTo(const RewriteFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Rf64RewriteFault : public WavRecorderTest,
                         public ::testing::WithParamInterface<RewriteFaultCase> {};

TEST_P(Rf64RewriteFault, LeavesThePlainRecordingAsItWas) {
    const RewriteFaultCase& c = GetParam();
    // The variable is global and outlives a row, so a descriptor left from an earlier one would
    // keep createRemembering from noting this recording.
    firstCreated = -1;
    const WavFileOps system = systemWavFileOps();
    // createRemembering is the default because writeCopyUntilFull depends on the descriptor it
    // stores.
    recorder_.ops.createNew = c.createNew ? c.createNew : createRemembering;
    recorder_.ops.writeAt = c.writeAt ? c.writeAt : system.writeAt;
    recorder_.ops.rename = c.rename ? c.rename : system.rename;
    recorder_.plainLimit = 1000;
    openWavFile(recorder_, shell_, programDir_);
    // This buffer alone crosses the limit of 1000, and the next one lies wholly beyond it, so the
    // file holds 2100 samples that its plain header cannot fully count.
    append(recorder_, samples(1200, 5));
    append(recorder_, samples(900, 11));
    const Bytes before = readBytes(wavPath(1));
    ASSERT_EQ(before.size(), kWavHeaderSize + 2100);

    EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::SizeLimit);
    EXPECT_EQ(recorder_.error, c.error);
    // Byte for byte the same, header included: the user keeps a file that plays up to the limit
    // and has the rest of the samples behind it.
    EXPECT_EQ(readBytes(wavPath(1)), before);
    EXPECT_TRUE(filesBeside(wavPath(1).parent_path(), wavPath(1)).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Rf64RewriteFault,
                         ::testing::Values(RewriteFaultCase{"TheCopyCannotBeCreated", createNoCopy,
                                                            nullptr, nullptr, ENOSPC},
                                           RewriteFaultCase{"TheDiskFillsDuringTheCopy", nullptr,
                                                            writeCopyUntilFull, nullptr, ENOSPC},
                                           RewriteFaultCase{"TheCopyCannotTakeItsPlace", nullptr,
                                                            nullptr, renameAcrossDevices, EXDEV}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavRecorderTest, NamedFileIsRefusedWhenItExistsUnlessOverwriting) {
    const std::string path = (root_ / "out.wav").string();
    std::ofstream(path) << "old contents";
    // Without permission to overwrite, the existing file makes the creation fail with EEXIST, and
    // its 12 bytes stay.
    EXPECT_FALSE(openWavFileAt(recorder_, shell_, path, false));
    ASSERT_EQ(shell_.messages.size(), 1u);
    EXPECT_EQ(shell_.messages[0].text,
              "Could not open Wave Output File!\n" + path + "\n" + std::strerror(EEXIST));
    EXPECT_EQ(readBytes(path).size(), 12u);

    // The same recorder is used again after the refusal, so a failed open must leave it ready for
    // the next one.
    ASSERT_TRUE(openWavFileAt(recorder_, shell_, path, true));
    append(recorder_, samples(5, 0));
    closeWavFile(recorder_);
    const Bytes file = readBytes(path);
    ASSERT_EQ(file.size(), 49u);
    EXPECT_EQ(le32(file, 40), 5u);
}

// A file the user named and asked to replace: it stays as it was until the new recording has
// its header and first samples on disk, and for good when the new one never gets that far. No
// file of the recorder's own is left beside it.
struct ReplaceCase {
    const char* name;
    long (*writeAt)(int, const void*, unsigned long, std::uint64_t);
    int (*rename)(const char*, const char*);
    int buffers;    // appended after the open
    bool opens;     // the open succeeds
    bool replaced;  // the old file is replaced in the end
    RecordingEnd end;
};

class ReplacingANamedFile : public WavRecorderTest,
                            public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingANamedFile, TheOldFileGoesOnlyForARecordingWithSound) {
    const ReplaceCase& c = GetParam();
    if (c.writeAt) recorder_.ops.writeAt = c.writeAt;
    if (c.rename) recorder_.ops.rename = c.rename;
    const std::string path = (root_ / "out.wav").string();
    const Bytes old = samples(500, 42);
    {
        // The stream lives in a block of its own so that the 500 bytes are flushed and the file is
        // closed before the recorder looks at it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), static_cast<long>(old.size()));
    }
    ASSERT_EQ(openWavFileAt(recorder_, shell_, path, true), c.opens);
    EXPECT_EQ(shell_.messages.size(), c.opens ? 0u : 1u);
    // This holds for an open that succeeded as well: the new header has gone somewhere else, and
    // the named file still has its old content.
    EXPECT_EQ(readBytes(path), old) << "replaced before anything was recorded";
    Bytes all;
    for (int i = 0; i < c.buffers; ++i) {
        const Bytes b = samples(100, static_cast<std::uint8_t>(i));
        append(recorder_, b);
        all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_EQ(closeWavFile(recorder_), c.opens ? c.end : RecordingEnd::NoRecording);
    // One entry means that the recorder's working file has either taken over the name or been
    // removed, whichever way the row ends.
    EXPECT_EQ(entries(), std::vector<std::string>{"out.wav"});
    if (c.replaced) {
        const Bytes file = readBytes(path);
        ASSERT_EQ(file.size(), 44 + all.size());
        EXPECT_EQ(le32(file, 40), all.size());
        EXPECT_EQ(Bytes(file.begin() + 44, file.end()), all);
    } else {
        EXPECT_EQ(readBytes(path), old);
    }
}

// In the row with no room for samples the header fits, so the open succeeds and the first append
// fails. In the short-write row 50 of the first 100 bytes arrive, and that is still not enough to
// give up the old file. With nothing recorded the end is Complete and the old file stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacingANamedFile,
    ::testing::Values(ReplaceCase{"ARecordingReplacesIt", nullptr, nullptr, 3, true, true,
                                  RecordingEnd::Complete},
                      ReplaceCase{"NothingRecordedKeepsIt", nullptr, nullptr, 0, true, false,
                                  RecordingEnd::Complete},
                      ReplaceCase{"NoRoomForTheHeaderKeepsIt", writeNothing, nullptr, 0, false,
                                  false, RecordingEnd::NoRecording},
                      ReplaceCase{"NoRoomForTheFirstSamplesKeepsIt", writeUpTo<0>, nullptr, 2, true,
                                  false, RecordingEnd::WriteFailed},
                      ReplaceCase{"AFirstWriteFallingShortKeepsIt", writeAtMost<50>, nullptr, 2,
                                  true, false, RecordingEnd::WriteFailed},
                      ReplaceCase{"ARenameThatFailsKeepsIt", nullptr, renameAcrossDevices, 2, true,
                                  false, RecordingEnd::WriteFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// A rename that waits until the test lets it go, as a flush to a busy disk may: the recording
// must not wait with it.
struct HeldRename {
    // Guards the three flags below. `changed` is notified when `entered` or `released` is set, so
    // each waiter tests its own flag again on waking.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool releasedByTheWatch = false;
};
// Global because the recorder's operations are plain function pointers and cannot carry any state
// of their own.
HeldRename heldRename;

// Says that it has arrived, then waits. The wait gives the mutex up, which lets the test and the
// watch take it in the meantime; the real rename follows once one of them has set `released`.
int renameWhenReleased(const char* from, const char* to) {
    std::unique_lock lock(heldRename.mutex);
    heldRename.entered = true;
    heldRename.changed.notify_all();
    heldRename.changed.wait(lock, [] { return heldRename.released; });
    return ::rename(from, to);
}

TEST_F(WavRecorderTest, TheRecordingGoesOnWhileTheReplacementIsFlushedAndRenamed) {
    // The object is shared by the whole process, so flags from an earlier run of this test would
    // let the rename through at once.
    heldRename.entered = heldRename.released = heldRename.releasedByTheWatch = false;
    recorder_.ops.rename = renameWhenReleased;
    const std::string path = (root_ / "out.wav").string();
    const Bytes old = samples(500, 42);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), static_cast<long>(old.size()));
    }
    ASSERT_TRUE(openWavFileAt(recorder_, shell_, path, true));
    // Should an append wait for the rename, the watch lets it go after a while and says so.
    std::thread watch([] {
        std::unique_lock lock(heldRename.mutex);
        // False means that ten seconds passed without a release, so the test is probably stuck in
        // an append. Letting the rename go allows it to finish and report a failure instead of
        // hanging.
        if (!heldRename.changed.wait_for(lock, std::chrono::seconds(10),
                                         [] { return heldRename.released; })) {
            heldRename.releasedByTheWatch = true;
            heldRename.released = true;
            heldRename.changed.notify_all();
        }
    });
    Bytes all;
    for (int i = 0; i < 4; ++i) {
        const Bytes b = samples(100, static_cast<std::uint8_t>(i));
        append(recorder_, b);
        all.insert(all.end(), b.begin(), b.end());
    }
    {
        std::unique_lock lock(heldRename.mutex);
        // The appends may all be done before the rename has begun, so the test waits for it to
        // arrive before looking at the old file.
        heldRename.changed.wait(lock, [] { return heldRename.entered; });
        EXPECT_FALSE(heldRename.releasedByTheWatch) << "an append waited for the rename";
        // The old file is still whole while the rename waits.
        EXPECT_EQ(readBytes(path), old);
        heldRename.released = true;
        heldRename.changed.notify_all();
    }
    // Joined outside the block above, because the watch needs the mutex to return from its wait.
    // The close comes after the release, as the replacement must be able to finish for it to
    // report Complete.
    watch.join();
    EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::Complete);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.wav"});
    const Bytes file = readBytes(path);
    ASSERT_EQ(file.size(), 44 + all.size());
    EXPECT_EQ(le32(file, 40), all.size());
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), all);
}

TEST_F(WavRecorderTest, ReplacingThroughALinkReplacesTheFileItLeadsTo) {
    const fs::path target = root_ / "target.wav";
    const fs::path link = root_ / "link.wav";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(openWavFileAt(recorder_, shell_, link.string(), true));
    const Bytes b = samples(10, 0);
    append(recorder_, b);
    closeWavFile(recorder_);
    // A rename onto the link's own path would have put a regular file in its place and left the
    // target with its old content.
    EXPECT_TRUE(fs::is_symlink(link));
    const Bytes file = readBytes(target);
    ASSERT_EQ(file.size(), 54u);
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), b);
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.wav", "target.wav"}));
}

// Anything at the named path that is not a regular file is refused, named, and left alone.
struct NotAFileCase {
    const char* name;
    void (*make)(const fs::path& at);
    // The words that notARegularFile() returns for this kind of entry, and which the message must
    // contain when overwriting was asked for.
    const char* what;
    fs::file_type type;  // what stays at the path (links: what they lead to)
};

class NamedPathThatIsNoFile : public WavRecorderTest,
                              public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NamedPathThatIsNoFile, IsRefusedAndLeftAlone) {
    const NotAFileCase& c = GetParam();
    const fs::path at = root_ / "out.wav";
    c.make(at);
    const auto before = entries();
    EXPECT_EQ(notARegularFile(at.string()), c.what);
    for (const bool overwrite : {true, false}) {
        // Cleared in each round so that the count of one belongs to this open alone.
        shell_.messages.clear();
        EXPECT_FALSE(openWavFileAt(recorder_, shell_, at.string(), overwrite));
        ASSERT_EQ(shell_.messages.size(), 1u);
        const std::string& text = shell_.messages[0].text;
        // rfind with position 0 matches at the very start or not at all, so this checks the
        // beginning of the message and leaves the reason after it open.
        EXPECT_EQ(text.rfind("Could not open Wave Output File!\n" + at.string() + "\n", 0), 0u)
            << text;
        // Without overwriting, the refusal may come from the path simply being taken, so no
        // particular wording is required there.
        if (overwrite) {
            EXPECT_NE(text.find(c.what), std::string::npos) << text;
        }
        EXPECT_EQ(closeWavFile(recorder_), RecordingEnd::NoRecording);
        EXPECT_EQ(entries(), before);
        // status() follows links, so a link to /dev/null counts as a character device and a link
        // to nothing as not_found. That the link itself is still there is shown by entries().
        EXPECT_EQ(fs::status(at).type(), c.type);
    }
}

// A FIFO without a reader makes an ordinary open for writing wait, so the refusal must not depend
// on such an open. The link that leads nowhere must not have its target created either, which the
// comparison of entries() would reveal.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedPathThatIsNoFile,
    ::testing::Values(
        NotAFileCase{"Fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                     "a FIFO", fs::file_type::fifo},
        NotAFileCase{"Folder", [](const fs::path& at) { fs::create_directory(at); }, "a folder",
                     fs::file_type::directory},
        NotAFileCase{"LinkToADevice",
                     [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
                     "a link to a device", fs::file_type::character},
        NotAFileCase{"LinkToAFifo",
                     [](const fs::path& at) {
                         // Placed in the scratch folder beside the link, so it is part of the
                         // listing taken before the open and is removed with the folder.
                         const fs::path fifo = at.parent_path() / "fifo";
                         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                         fs::create_symlink(fifo, at);
                     },
                     "a link to a FIFO", fs::file_type::fifo},
        NotAFileCase{
            "LinkThatLeadsNowhere",
            [](const fs::path& at) { fs::create_symlink(at.parent_path() / "missing", at); },
            "a link that leads nowhere", fs::file_type::not_found}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavRecorderTest, WithoutAnOpenFileAppendAndCloseDoNothing) {
    append(recorder_, samples(10, 0));
    closeWavFile(recorder_);
    EXPECT_EQ(recorder_.total, 0u);
    EXPECT_EQ(recorder_.fd, -1);
    // Creating the wavfiles folder belongs to the open, so an append or close on its own must not
    // leave one behind.
    EXPECT_FALSE(fs::exists(root_ / "wavfiles"));
}

bool soxOnPath() {
    // `command -v` exits with 0 if the shell can find the program, and the output is thrown away
    // to keep the test log readable.
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

std::string soxInfo(const std::string& option, const std::string& path) {
    // The path stands in single quotes for the shell, so it must not contain one itself. The
    // trailing line break is cut off below so that callers can compare with a bare number.
    std::string out = testing::commandOutput("sox --i " + option + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST_F(WavRecorderTest, SoxReadsTheRecordingAsEightKilohertzMonoEightBit) {
    // A machine without the program skips the test instead of failing it.
    if (!soxOnPath()) GTEST_SKIP() << "sox is not installed";
    openWavFile(recorder_, shell_, programDir_);
    append(recorder_, samples(8000, 0));
    append(recorder_, samples(1234, 5));
    closeWavFile(recorder_);
    const std::string path = wavPath(1).string();
    // An independent reader confirms the header, where the other tests rely on offsets written out
    // by hand. The options ask for the rate, the channels, the bits and the number of samples: at
    // one byte each, 8000 + 1234 = 9234.
    EXPECT_EQ(soxInfo("-r", path), "8000");
    EXPECT_EQ(soxInfo("-c", path), "1");
    EXPECT_EQ(soxInfo("-b", path), "8");
    EXPECT_EQ(soxInfo("-s", path), "9234");
}

}  // namespace
}  // namespace tavik
