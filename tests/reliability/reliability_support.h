// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reliability tests share: a check that a stopped program has left nothing behind, file
// operations that fail like a full disk, and a small tmpfs for the faults of a real file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/logic_fixture.h"
#include "playback/wav_recorder.h"
#include "support/files.h"

namespace tavik::testing {

inline constexpr std::string_view kDeviceFailedMessage =
    "The sound device stopped working.\nPractice has been stopped.\n";
inline constexpr std::string_view kWriteFailedMessage =
    "The recording stopped early: the disk is full or the file could not be written.\n";
inline constexpr std::string_view kSizeLimitMessage =
    "The recording is longer than the 4 GiB a Wave Output File holds and could not be "
    "rewritten as an RF64 file: players read its first 4 GiB.\n";
inline constexpr std::string_view kCouldNotOpenMessage = "Could not open Wave Output File!\n";

// A whole program on the simulated device in a folder of its own, so that the same test run
// from two build folders at once cannot meet.
class ReliabilityTest : public LogicTest {
  protected:
    void SetUp() override { dir = testing::newScratchFolder("tavik-reliability"); }
};

// After a run has stopped and every notification has been handled: the device is closed, its
// buffers are released, no recording is open and the flags are those of a fresh program.
inline void expectAtRest(const ProgramState& p, const SimulatedOutput& device) {
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_FALSE(p.flags.showText);
    EXPECT_FALSE(p.flags.waitingForNext);
    EXPECT_FALSE(p.device.handleOpen);
    EXPECT_EQ(p.device.bufferA, nullptr);
    EXPECT_EQ(p.device.bufferB, nullptr);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.queuedCount(), 0u);
    EXPECT_EQ(device.waitingNotifications(), 0u);
    EXPECT_EQ(p.wav.fd, -1);
    EXPECT_EQ(startStopCaption(p), "START");
}

inline bool startsWith(const std::vector<std::uint8_t>& whole,
                       const std::vector<std::uint8_t>& start) {
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

// A file never grows past the header and `Limit` sample bytes: a disk that fills up. A write
// that cannot add anything fails.
template <std::uint64_t Limit>
long writeUpTo(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    const std::uint64_t end = kWavHeaderSize + Limit;
    if (offset >= end) return -1;
    const auto n = static_cast<unsigned long>(std::min<std::uint64_t>(count, end - offset));
    return systemWavFileOps().writeAt(fd, data, n, offset);
}

// At most `Most` bytes a call: a short write.
template <unsigned long Most>
long writeAtMost(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    return systemWavFileOps().writeAt(fd, data, std::min(count, Most), offset);
}

inline long writeNothing(int, const void*, unsigned long, std::uint64_t) {
    return -1;
}

// The header goes to the file; the samples are only counted, through the file's own position:
// each must start exactly where the last one ended, or the write fails. So a file can grow to
// gigabytes without a byte on disk, and a gap or an overlap shows as a failed recording.
inline long countSamples(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    if (offset < kWavHeaderSize) return systemWavFileOps().writeAt(fd, data, count, offset);
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < static_cast<off_t>(kWavHeaderSize)) at = kWavHeaderSize;
    if (static_cast<std::uint64_t>(at) != offset) return -1;
    if (::lseek(fd, static_cast<off_t>(offset + count), SEEK_SET) < 0) return -1;
    return static_cast<long>(count);
}

inline std::uint32_t le32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// A tmpfs of a given size at `where`, for a disk that is really full or read-only. Needs root
// (or the right to mount); ok() is false when it could not be mounted, and the test skips.
class ScratchDisk {
  public:
    ScratchDisk(const std::filesystem::path& where, const std::string& options) : where_(where) {
        std::filesystem::create_directories(where_);
        if (::geteuid() != 0) return;
        mounted_ = ::mount("tavik-test", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScratchDisk() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::filesystem::path& path() const { return where_; }

    // Makes the file system read-only, or writable again.
    bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tavik-test", where_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

    // Fills the disk with a filler file until nothing more fits, then gives `leave` bytes back
    // (rounded to whole pages by the file system).
    void fill(std::uint64_t leave) {
        const std::string filler = (where_ / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        std::uint64_t size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            size += static_cast<std::uint64_t>(n);
        }
        ASSERT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size - std::min(size, leave))), 0);
        ::close(fd);
    }

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

}  // namespace tavik::testing
