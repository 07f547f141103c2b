// SPDX-License-Identifier: GPL-3.0-or-later
// The platform seam's contract, as every implementation must keep it: what opening a path for
// reading gives for each kind of file (never blocking on a named pipe), a replaced file whole
// with its mode kept, what stands at a path, new files and second names that never replace
// anything, and the bounded wait for input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/files.h"

namespace tavik::testing {
namespace {

namespace fs = std::filesystem;

// Calls the platform functions on real files, folders, pipes, devices and links, mostly in a
// scratch folder made before each test and removed after it. Where the answer depends on the kind
// of path, a table pairs paths with expected results and one loop checks them. The other tests are
// sequences in which later checks build on files or descriptors left by earlier steps, so their
// order matters. Where a call takes errnum, the tests read the cause of a failure from it.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = testing::newScratchFolder("tavik-platform"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PlatformTest, OpeningGivesEachKindOfPathItsAnswerAndNeverWaitsForAWriter) {
    writeFile(dir / "file.txt", "CQ CQ");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        fs::path path;
        platform::OpenKind regular;  // openRegularFile
        platform::OpenKind input;    // openInput
    };
    using K = platform::OpenKind;
    // No writer ever opens the pipe, so an open that waited for one would hang here. openInput
    // takes the pipe where openRegularFile turns it down. A path below a regular file counts as
    // missing, although POSIX has a separate error for it.
    for (const Row& row : {Row{"a regular file", dir / "file.txt", K::Opened, K::Opened},
                           Row{"a folder", dir / "folder", K::NotRegular, K::NotRegular},
                           Row{"a named pipe", dir / "pipe", K::NotRegular, K::Opened},
                           Row{"nothing there", dir / "none", K::Missing, K::Missing},
                           Row{"below a file", dir / "file.txt" / "x", K::Missing, K::Missing}}) {
        SCOPED_TRACE(row.name);
        const platform::OpenedFile file = platform::openRegularFile(row.path.string());
        EXPECT_EQ(file.kind, row.regular);
        if (file.kind == K::Opened) {
            EXPECT_EQ(file.size, 5u);
            char bytes[8] = {};
            int errnum = 0;
            // The file holds five bytes, so from offset 3 two are left though eight are asked for.
            // The array starts zeroed, which ends the string after them.
            EXPECT_EQ(platform::readFileAt(file.handle, 3, bytes, sizeof bytes, errnum), 2);
            EXPECT_EQ(std::string(bytes), "CQ");
            EXPECT_EQ(platform::readFileAt(file.handle, 99, bytes, sizeof bytes, errnum), 0);
        }
        // Picks out the folder, the one row that both functions refuse.
        if (row.regular == K::NotRegular && row.input == K::NotRegular) {
            EXPECT_EQ(file.errnum, EISDIR);
        }
        // Called after failed opens too, so closeFile has to accept the handle such an open
        // returns.
        platform::closeFile(file.handle);
        const platform::OpenedFile input = platform::openInput(row.path.string());
        EXPECT_EQ(input.kind, row.input);
        platform::closeFile(input.handle);
    }
}

TEST_F(PlatformTest, AReplacedFileIsWholeAndKeepsItsMode) {
    const fs::path path = dir / "tavik.ini";
    writeFile(path, "[Settings]\nOpMode=0\n");
    // chmod ignores the umask, so the mode is exactly 0640 beforehand, and a replacement made with
    // some default mode would show in the check below.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    int errnum = 0;
    ASSERT_TRUE(platform::replaceFile(path.string(), "[Settings]\nOpMode=4\n", errnum)) << errnum;
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Settings]\nOpMode=4\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
        << "nothing is left beside it";
    EXPECT_FALSE(platform::replaceFile((dir / "none" / "x").string(), "x", errnum));
    EXPECT_EQ(errnum, ENOENT);
}

TEST_F(PlatformTest, WhatStandsAtAPathIsToldByItsKindThroughLinks) {
    writeFile(dir / "file.wav", "RIFF");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "file.wav", dir / "to-file");
    fs::create_symlink(dir / "pipe", dir / "to-pipe");
    fs::create_symlink(dir / "none", dir / "to-nothing");
    struct Row {
        const char* name;
        fs::path path;
        platform::FileKind kind;
        bool link;
        bool exists;  // existsAt: the name itself
    };
    using K = platform::FileKind;
    // kind describes what a link leads to, while link and exists describe the name itself. The
    // link that leads nowhere shows the difference: its kind is None, yet both flags are true.
    for (const Row& row :
         {Row{"a regular file", dir / "file.wav", K::Regular, false, true},
          Row{"a folder", dir / "folder", K::Folder, false, true},
          Row{"a named pipe", dir / "pipe", K::Fifo, false, true},
          Row{"a device", "/dev/null", K::CharDevice, false, true},
          Row{"a link to a file", dir / "to-file", K::Regular, true, true},
          Row{"a link to a pipe", dir / "to-pipe", K::Fifo, true, true},
          Row{"a link that leads nowhere", dir / "to-nothing", K::None, true, true},
          Row{"nothing there", dir / "none", K::None, false, false}}) {
        SCOPED_TRACE(row.name);
        const platform::PathInfo info = platform::infoAt(row.path.string());
        EXPECT_EQ(info.kind, row.kind);
        EXPECT_EQ(info.link, row.link);
        // The regular file holds the four bytes of RIFF. A folder may have a size of its own in
        // the file system, but infoAt has to give 0 for it.
        EXPECT_EQ(info.size, row.kind == K::Regular ? 4u : 0u);
        EXPECT_EQ(platform::existsAt(row.path.string()), row.exists);
    }
}

TEST_F(PlatformTest, NewFilesAndSecondNamesNeverReplaceWhatIsThere) {
    const std::string taken = (dir / "taken.wav").string();
    writeFile(taken, "old");
    fs::create_symlink(dir / "none", dir / "dangling");
    int errnum = 0;
    // The dangling link is the subtler case: its target is missing, yet the name is taken, so
    // creation has to fail just as it does for the existing file.
    for (const fs::path& path : {fs::path(taken), dir / "dangling"}) {
        SCOPED_TRACE(path.string());
        errnum = 0;
        EXPECT_EQ(platform::createNewFile(path.string(), errnum), -1);
        EXPECT_EQ(errnum, EEXIST);
    }
    EXPECT_FALSE(fs::exists(dir / "none")) << "a link is not followed to create its target";

    const std::string made = (dir / "new.wav").string();
    const int fd = platform::createNewFile(made, errnum);
    ASSERT_GE(fd, 0) << errnum;
    // Written back to front: the write at offset 2 leaves a gap that the next one fills, giving
    // DECQ. Appending in call order would give CQDE.
    EXPECT_EQ(platform::writeFileAt(fd, 2, "CQ", 2, errnum), 2);
    EXPECT_EQ(platform::writeFileAt(fd, 0, "DE", 2, errnum), 2);
    // Taken from the open descriptor and later compared with the path's identity: equal device and
    // inode numbers show that the name leads to the file created here.
    const platform::FileIdentity created = platform::identityOf(fd);
    EXPECT_TRUE(platform::closeWritten(fd, errnum));
    EXPECT_EQ(readBytes(made), (std::vector<std::uint8_t>{'D', 'E', 'C', 'Q'}));
    const platform::FileIdentity there = platform::identityAt(made);
    ASSERT_TRUE(created.known && there.known);
    EXPECT_EQ(std::pair(created.device, created.inode), std::pair(there.device, there.inode));

    // Cleared so that the EEXIST checked next can come only from linkFile.
    errnum = 0;
    EXPECT_FALSE(platform::linkFile(made, taken, errnum));
    EXPECT_EQ(errnum, EEXIST);
    EXPECT_EQ(readBytes(taken), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    ASSERT_TRUE(platform::linkFile(made, (dir / "second.wav").string(), errnum)) << errnum;
    EXPECT_TRUE(platform::sameFile(made, (dir / "second.wav").string()));
    EXPECT_FALSE(platform::sameFile(made, taken));

    const std::string unique = platform::createUniqueFile((dir / ".tavik.ini.").string());
    ASSERT_FALSE(unique.empty());
    EXPECT_EQ(unique.rfind((dir / ".tavik.ini.").string(), 0), 0u);
    EXPECT_NE(platform::createUniqueFile((dir / ".tavik.ini.").string()), unique);
    EXPECT_EQ(fs::file_size(unique), 0u);
}

TEST_F(PlatformTest, TheWaitForInputIsBoundedAndTheEndOfTheInputReadsAsNothing) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(platform::waitReadable(ends[0], std::chrono::milliseconds(10)),
              platform::Readable::Timeout);
    ASSERT_EQ(::write(ends[1], "k", 1), 1);
    EXPECT_EQ(platform::waitReadable(ends[0], std::chrono::seconds(10)), platform::Readable::Data);
    char c = 0;
    int errnum = 0;
    EXPECT_EQ(platform::readSome(ends[0], &c, 1, errnum), 1);
    EXPECT_EQ(c, 'k');
    ::close(ends[1]);
    // With the last write end closed a read no longer blocks, so the wait reports Data and not
    // Timeout. The read that follows returns 0, which is how a caller learns that the input has
    // ended.
    EXPECT_EQ(platform::waitReadable(ends[0], std::chrono::seconds(10)), platform::Readable::Data);
    EXPECT_EQ(platform::readSome(ends[0], &c, 1, errnum), 0);
    ::close(ends[0]);
    // The descriptor is already closed, and an invalid one has to count as no terminal.
    EXPECT_FALSE(platform::isTerminal(ends[0]));
}

}  // namespace
}  // namespace tavik::testing
