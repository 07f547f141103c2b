// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/program_dir.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavik {
namespace {
namespace fs = std::filesystem;

// Checks where the program looks for its files and how it sets up the learner's folders. The early
// tests need no fixture: they ask for the real executable's folder or map given strings to paths.
// The fixture tests build a scratch tree, describe it in a ProgramDirInputs, pass that to the
// locating, finding or preparing call, and compare the returned paths and the disk with what they
// expect. Tests that loop over several states remove the XDG folders between rounds, because the
// scratch tree lasts for the whole test. Others call the functions that move the settings and
// history files directly.
TEST(ProgramDirectory, ExecutableDirectoryIsTheAbsoluteFolderOfThisTestProgram) {
    const std::string dir = executableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    // The test binary must be built under the name config_tests for this to hold.
    EXPECT_TRUE(fs::is_regular_file(dir + "config_tests"));
}

TEST(ProgramDirectory, ABuildTreeKeepsItsFilesBesideTheExecutable) {
    const std::string dir = executableDirectory();
    // The expectations below hold for a writable folder; a read-only one sends the learner's files
    // to the user folder, as ReadOnlyPortableCopyOffersItsOwnFiles shows.
    if (::access(dir.c_str(), W_OK) != 0) GTEST_SKIP() << "the build folder is read-only";
    const ProgramFiles files = programFiles();
    EXPECT_EQ(files.programDir, dir);
    EXPECT_EQ(files.configFile, dir + "tavik.ini");
    EXPECT_EQ(files.voiceFile, dir + "voice.iwv");
    EXPECT_EQ(files.helpPage, dir + "tavik-help.html");
}

// The last folder name is replaced whether or not a slash follows it, and the result ends in a
// slash so that a file name can be appended.
TEST(ProgramDirectory, InstalledShareFolderIsBesideTheBinFolder) {
    EXPECT_EQ(installedShareDirectory("/usr/bin/"), "/usr/share/tavik/");
    EXPECT_EQ(installedShareDirectory("/opt/tavik/bin"), "/opt/tavik/share/tavik/");
}

struct UserFolderRow {
    const char* name;
    // Goes to both functions, as the data variable for one and the configuration variable for the
    // other; empty means unset.
    std::string xdg;
    std::string home;
    // Empty when no usable folder can be named.
    std::string expectedData;
    std::string expectedConfig;
};

void PrintTo(const UserFolderRow& row, std::ostream* os) {
    *os << row.name;
}

class UserDirectoryTest : public ::testing::TestWithParam<UserFolderRow> {};

TEST_P(UserDirectoryTest, FollowsTheXdgRules) {
    EXPECT_EQ(userDataDirectory(GetParam().xdg, GetParam().home), GetParam().expectedData);
    EXPECT_EQ(userConfigDirectory(GetParam().xdg, GetParam().home), GetParam().expectedConfig);
}

// An XDG value counts when it is absolute: `data` is ignored and the home folder used instead. A
// home that is empty or relative gives an empty result rather than a path that depends on the
// current folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, UserDirectoryTest,
    ::testing::Values(
        UserFolderRow{"XdgSet", "/x/data", "/home/u", "/x/data/tavik/", "/x/data/tavik/"},
        UserFolderRow{"XdgWithSlash", "/x/data/", "/home/u", "/x/data/tavik/", "/x/data/tavik/"},
        UserFolderRow{"UnsetXdg", "", "/home/u", "/home/u/.local/share/tavik/",
                      "/home/u/.config/tavik/"},
        UserFolderRow{"RelativeXdgIgnored", "data", "/home/u", "/home/u/.local/share/tavik/",
                      "/home/u/.config/tavik/"},
        UserFolderRow{"NoHome", "", "", "", ""},
        UserFolderRow{"RelativeHome", "", "home/u", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows symbolic links. A missing file gives "" just as an empty one does, so tests check
// existence separately where the difference matters.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the parent folders and replaces old contents. The temporary stream closes at the end of
// the statement, so the text is complete before the next call looks at it.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The files a program ships, each with text that names where it came from.
const std::vector<std::string> kShippedPractice = {"words/wd_common.txt", "words/wd_calls.txt",
                                                   "qsos/qs_basic.txt"};

// The origin becomes part of the contents, for example `share words/wd_calls.txt`, so a copy made
// from one folder differs from the file of another.
void writeShipped(const fs::path& dir, const std::string& origin) {
    for (const std::string& file : kShippedPractice) writeFile(dir / file, origin + " " + file);
    writeFile(dir / "voice.iwv", origin + " voice");
    writeFile(dir / "tavik-help.html", origin + " help");
}

// A prefix with bin/ (the executable's folder), perhaps share/tavik/, and a home folder.
class ProgramFolderTest : public ::testing::Test {
  protected:
    // The share and XDG folders are not made here, so a test can see whether the code under test
    // creates them.
    void SetUp() override {
        root_ = testing::newScratchFolder("tavik-progdir");
        fs::create_directories(bin());
        fs::create_directories(home());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path bin() const { return root_ / "prefix" / "bin"; }
    fs::path share() const { return root_ / "prefix" / "share" / "tavik"; }
    fs::path home() const { return root_ / "home"; }
    fs::path xdg() const { return root_ / "xdg"; }
    fs::path xdgConfig() const { return root_ / "xdgconfig"; }
    fs::path userData() const { return xdg() / "tavik"; }
    fs::path userConfig() const { return xdgConfig() / "tavik" / "tavik.ini"; }
    // Folder strings carry a closing slash, both in the executable folder passed in and in the
    // programDir that comes back.
    static std::string dir(const fs::path& p) { return p.string() + "/"; }
    // A new folder on another file system than root_, where a hard link cannot reach (/dev/shm
    // is a file system of its own on most Linux machines); empty, with the reason, when there is
    // none.
    fs::path folderOnAnotherFileSystem(std::string& why) const {
        // mkdtemp writes the real name over the XXXXXX, so it needs a buffer it may change, and
        // `pattern` holds the path afterwards.
        std::string pattern = "/dev/shm/tavik-move-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            why = "no /dev/shm";
            return {};
        }
        struct stat a {
        }, b{};
        // Equal device numbers mean one file system, where a hard link would work and the copying
        // route would go untested.
        if (::stat(pattern.c_str(), &a) != 0 || ::stat(root_.c_str(), &b) != 0 ||
            a.st_dev == b.st_dev) {
            fs::remove_all(pattern);
            why = "/dev/shm is on the same file system as the temporary folder";
            return {};
        }
        // The folder lies outside root_, where TearDown does not reach, so the caller has to
        // remove it.
        return pattern;
    }

    // `writable` is just passed on and the real permissions of bin stay as they are, so both cases
    // can run on the same tree. The values are positional and must keep the order of the fields.
    ProgramDirInputs inputs(bool writable) const {
        return {dir(bin()), writable, xdg().string(), home().string(), xdgConfig().string()};
    }
    // Rewrites the shipped files on each call. After a test has changed the share folder it must
    // use inputs() instead, or its changes are undone.
    ProgramDirInputs installed(bool writable) const {
        writeShipped(share(), "share");
        return inputs(writable);
    }

    // The learner's folder offers every shipped practice file of `shipped` as a link to it,
    // and holds nothing else of the program's.
    static void expectShippedLinks(const fs::path& user, const fs::path& shipped) {
        for (const std::string& file : kShippedPractice) {
            // A failed ASSERT leaves this helper but not the test that called it. The link itself
            // is checked first because equivalent() follows links and would accept a hard link
            // too.
            ASSERT_TRUE(fs::is_symlink(user / file)) << file;
            EXPECT_TRUE(fs::equivalent(user / file, shipped / file)) << file;
        }
        EXPECT_FALSE(fs::exists(user / "voice.iwv"));
        EXPECT_FALSE(fs::exists(user / "tavik-help.html"));
        // A leading dot marks a working name such as `.tavik-history.sqlite.moving`; finding one
        // means a step left its temporary file behind.
        for (const auto& entry : fs::recursive_directory_iterator(user)) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }

    fs::path root_;
};

TEST_F(ProgramFolderTest, WritableFolderWithoutShareFolderKeepsEverythingBesideTheProgram) {
    // Without a share folder and with a writable bin, the program runs as a portable copy and must
    // leave the user folders unmade.
    writeShipped(bin(), "bin");
    const ProgramFiles files = prepareProgramFiles(inputs(true));
    EXPECT_EQ(files.programDir, dir(bin()));
    EXPECT_EQ(files.configFile, dir(bin()) + "tavik.ini");
    EXPECT_EQ(files.voiceFile, dir(bin()) + "voice.iwv");
    EXPECT_FALSE(fs::exists(xdg()));
    EXPECT_FALSE(fs::exists(xdgConfig()));
}

TEST_F(ProgramFolderTest, InstalledProgramFollowsTheXdgFoldersAndReadsShippedFilesInPlace) {
    // Writable too: root, or an installation into a prefix the user owns, must not write
    // beside the executable either.
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable bin" : "read-only bin");
        const ProgramFiles files = prepareProgramFiles(installed(writable));
        EXPECT_EQ(files.programDir, dir(userData()));
        EXPECT_EQ(files.configFile, userConfig().string());
        EXPECT_EQ(files.voiceFile, dir(share()) + "voice.iwv");
        EXPECT_EQ(files.helpPage, dir(share()) + "tavik-help.html");
        EXPECT_TRUE(fs::is_directory(userConfig().parent_path()));
        expectShippedLinks(userData(), share());
        EXPECT_FALSE(fs::exists(bin() / "words"));
        // The next round has to start without user folders, since links left from this one would
        // satisfy the checks even if nothing were created.
        fs::remove_all(xdg());
        fs::remove_all(xdgConfig());
    }
}

TEST_F(ProgramFolderTest, NamingTheFilesCreatesNothing) {
    // Gives the same paths as prepareProgramFiles but makes no folders or links, even though the
    // shipped files are there to be linked.
    const ProgramFiles files = locateProgramFiles(installed(false));
    EXPECT_EQ(files.programDir, dir(userData()));
    EXPECT_EQ(files.configFile, userConfig().string());
    EXPECT_FALSE(fs::exists(xdg()));
    EXPECT_FALSE(fs::exists(xdgConfig()));
}

TEST_F(ProgramFolderTest, WithoutXdgVariablesTheFoldersAreInTheHomeFolder) {
    ProgramDirInputs in = installed(false);
    in.xdgDataHome.clear();
    in.xdgConfigHome.clear();
    const ProgramFiles files = prepareProgramFiles(in);
    EXPECT_EQ(files.programDir, dir(home() / ".local" / "share" / "tavik"));
    EXPECT_EQ(files.configFile, (home() / ".config" / "tavik" / "tavik.ini").string());
    expectShippedLinks(home() / ".local" / "share" / "tavik", share());
}

TEST_F(ProgramFolderTest, ReadOnlyPortableCopyOffersItsOwnFiles) {
    // The shipped files lie in bin and there is no share folder, so the links and the voice file
    // must point into bin while the learner's own folder moves to the user data.
    writeShipped(bin(), "bin");
    const ProgramFiles files = prepareProgramFiles(inputs(false));
    EXPECT_EQ(files.programDir, dir(userData()));
    EXPECT_EQ(files.voiceFile, dir(bin()) + "voice.iwv");
    expectShippedLinks(userData(), bin());
}

TEST_F(ProgramFolderTest, LearnersFilesAreKeptAndShippedOnesFollowTheUpgrades) {
    const fs::path words = userData() / "words";
    writeFile(words / "wd_common.txt", "MY WORDS");                 // edited
    writeFile(words / "wd_calls.txt", "share words/wd_calls.txt");  // unedited copy
    writeFile(words / "wd_mine.txt", "OWN FILE");                   // the learner's own
    writeFile(userData() / "voice.iwv", "MY VOICE");                // left by an older version
    // installed() runs before the preparing call and writes the shipped texts. wd_calls.txt then
    // equals its shipped file byte for byte and is replaced by a link; wd_common.txt differs and
    // stays a regular file, and wd_mine.txt has no shipped namesake.
    ASSERT_EQ(prepareProgramFiles(installed(false)).programDir, dir(userData()));

    EXPECT_EQ(readFile(words / "wd_common.txt"), "MY WORDS");
    EXPECT_FALSE(fs::is_symlink(words / "wd_common.txt"));
    EXPECT_TRUE(fs::is_symlink(words / "wd_calls.txt"));
    EXPECT_EQ(readFile(words / "wd_mine.txt"), "OWN FILE");
    EXPECT_EQ(readFile(userData() / "voice.iwv"), "MY VOICE");
    EXPECT_TRUE(fs::is_symlink(userData() / "qsos" / "qs_basic.txt"));

    // An upgrade changes a file, adds one and drops one: the learner sees the new contents at
    // once, and the next start adds the new name and removes the dropped one.
    writeFile(share() / "qsos" / "qs_basic.txt", "BASIC 2");
    writeFile(share() / "qsos" / "qs_new.txt", "NEW");
    fs::remove(share() / "words" / "wd_calls.txt");
    EXPECT_EQ(readFile(userData() / "qsos" / "qs_basic.txt"), "BASIC 2");
    // inputs() rather than installed(), which would put the old qs_basic.txt and the dropped
    // wd_calls.txt back.
    const ProgramDirInputs again = inputs(false);
    prepareProgramFiles(again);
    EXPECT_EQ(readFile(userData() / "qsos" / "qs_new.txt"), "NEW");
    // symlink_status looks at the link itself. Plain exists() follows it and would say false for a
    // dangling link that is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(words / "wd_calls.txt")));
    EXPECT_EQ(readFile(words / "wd_common.txt"), "MY WORDS");
    EXPECT_EQ(readFile(words / "wd_mine.txt"), "OWN FILE");
}

TEST_F(ProgramFolderTest, SettingsMoveOnceFromTheDataFolderOfOlderVersions) {
    const fs::path old = userData() / "tavik.ini";
    const std::string saved = "[Settings]\nWpm=25\n; a comment the user wrote\n";
    struct Row {
        const char* name;
        bool oldExists;
        bool newExists;
    };
    // The four combinations of old and new file. A move happens in just one of them, where the old
    // file exists and the new one does not.
    for (const Row& row : {Row{"only the old file", true, false}, Row{"both", true, true},
                           Row{"only the new file", false, true}, Row{"neither", false, false}}) {
        SCOPED_TRACE(row.name);
        fs::remove_all(xdg());
        fs::remove_all(xdgConfig());
        if (row.oldExists) writeFile(old, saved);
        if (row.newExists) writeFile(userConfig(), "[Settings]\nWpm=30\n");

        EXPECT_EQ(prepareProgramFiles(installed(false)).configFile, userConfig().string());
        if (row.newExists) {
            // A file in the new place is the one in use; an old one beside it stays.
            EXPECT_EQ(readFile(userConfig()), "[Settings]\nWpm=30\n");
            EXPECT_EQ(fs::exists(old), row.oldExists);
            if (row.oldExists) {
                EXPECT_EQ(readFile(old), saved);
            }
        } else {
            // With neither file present the path is named but no settings file is created.
            EXPECT_EQ(fs::exists(userConfig()), row.oldExists);
            if (row.oldExists) {
                EXPECT_EQ(readFile(userConfig()), saved);
            }
            EXPECT_FALSE(fs::exists(old));
        }
    }
}

// What only shows the settings reads them where a run would, and changes nothing on disk.
TEST_F(ProgramFolderTest, FindingTheFilesReadsAnOlderSettingsFileWhereItIs) {
    const fs::path old = userData() / "tavik.ini";
    struct Row {
        const char* name;
        bool oldExists;
        bool newExists;
        bool readsOld;
    };
    // The old path is read in the one row where a preparing start would move that file; when both
    // exist, the new one wins.
    for (const Row& row :
         {Row{"only the old file", true, false, true}, Row{"both", true, true, false},
          Row{"only the new file", false, true, false}, Row{"neither", false, false, false}}) {
        SCOPED_TRACE(row.name);
        fs::remove_all(xdg());
        fs::remove_all(xdgConfig());
        if (row.oldExists) writeFile(old, "[Settings]\nWpm=25\n");
        if (row.newExists) writeFile(userConfig(), "[Settings]\nWpm=30\n");
        const ProgramDirInputs in = installed(false);
        // The rows leave different folders behind: with just the old file the data folder exists
        // and the configuration folder does not, and with neither file both are absent. Comparing
        // with this snapshot catches a folder made by the lookup.
        const bool dataExisted = fs::exists(xdg());
        const bool configExisted = fs::exists(xdgConfig());

        const ProgramFiles files = findProgramFiles(in);
        EXPECT_EQ(files.configFile, row.readsOld ? old.string() : userConfig().string());
        EXPECT_EQ(files.programDir, dir(userData()));
        EXPECT_EQ(fs::exists(old), row.oldExists);
        EXPECT_EQ(fs::exists(userConfig()), row.newExists);
        EXPECT_EQ(fs::exists(xdg()), dataExisted);
        EXPECT_EQ(fs::exists(xdgConfig()), configExisted);
        // The practice links belong to preparing, so finding must not make them.
        EXPECT_FALSE(fs::exists(userData() / "words"));
    }
}

TEST_F(ProgramFolderTest, AConfigurationFileIsNotMovedOverAnotherOrFromALink) {
    // The first refusal: the source is a link. Neither the link nor its target may change, and no
    // new file may appear.
    writeFile(root_ / "target.ini", "TARGET");
    fs::create_symlink(root_ / "target.ini", root_ / "link.ini");
    EXPECT_FALSE(moveConfigFile((root_ / "link.ini").string(), (root_ / "moved.ini").string()));
    EXPECT_FALSE(fs::exists(root_ / "moved.ini"));
    EXPECT_TRUE(fs::is_symlink(root_ / "link.ini"));

    // The second refusal: the target name is taken. Both files keep their contents, so no settings
    // are lost.
    writeFile(root_ / "a.ini", "A");
    EXPECT_FALSE(moveConfigFile((root_ / "a.ini").string(), (root_ / "target.ini").string()));
    EXPECT_EQ(readFile(root_ / "target.ini"), "TARGET");
    EXPECT_EQ(readFile(root_ / "a.ini"), "A");
}

TEST_F(ProgramFolderTest, AConfigurationFileMovesAcrossFileSystemsWhole) {
    std::string why;
    // Neither a rename nor a hard link reaches another file system, so the move has to copy the
    // bytes and then remove the source.
    const fs::path other = folderOnAnotherFileSystem(why);
    if (other.empty()) GTEST_SKIP() << why;
    const std::string saved(70000, 'x');  // more than one buffer of a copy
    writeFile(other / "tavik.ini", saved);
    EXPECT_TRUE(moveConfigFile((other / "tavik.ini").string(), (root_ / "tavik.ini").string()));
    EXPECT_EQ(readFile(root_ / "tavik.ini"), saved);
    EXPECT_FALSE(fs::exists(other / "tavik.ini"));
    // The copy may grow under a dot name next to the target; none may remain once the move has
    // succeeded.
    for (const auto& entry : fs::directory_iterator(root_)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    fs::remove_all(other);
}

// The practice history moves once from beside the settings, where older versions kept it, to
// the data folder. Each row is a state a kill at some moment of an earlier move leaves, or one
// a learner makes; after the start exactly one history is in use and no copy is left over.
TEST_F(ProgramFolderTest, TheHistoryMovesOnceToTheDataFolderWhateverAKillLeft) {
    const fs::path old = userConfig().parent_path() / "tavik-history.sqlite";
    const fs::path moved = userData() / "tavik-history.sqlite";
    // The name a copy carries until it is complete. A file found under it at the start may be cut
    // short.
    const fs::path partial = userData() / ".tavik-history.sqlite.moving";
    const std::string history(70000, 'h');  // more than one buffer of a copy
    struct Row {
        const char* name;
        // Builds the row's state on disk. It runs after the XDG folders are removed and must make
        // the folders it needs.
        std::function<void()> leave;
        fs::path inUse;          // the history the start names
        bool oldStays;           // the old name is still there afterwards
        std::string movedHolds;  // what the new name holds afterwards ("" : nothing)
    };
    const std::vector<Row> rows = {
        {"only the old history", [&] { writeFile(old, history); }, moved, false, history},
        {"killed after the link",
         [&] {
             writeFile(old, history);
             // A hard link needs its folder to exist already; in the other rows writeFile makes
             // it.
             fs::create_directories(userData());
             // Both names now stand for the same file, so finishing the move takes no copying,
             // just the removal of the old name.
             fs::create_hard_link(old, moved);
         },
         moved, false, history},
        {"killed during a copy",
         [&] {
             writeFile(old, history);
             // 1000 of 70000 bytes: this piece must not pass for the history, and the full one
             // comes from the old name.
             writeFile(partial, history.substr(0, 1000));
         },
         moved, false, history},
        {"killed after a copy was linked",
         [&] {
             writeFile(old, history);
             writeFile(partial, history);
             fs::create_hard_link(partial, moved);
         },
         moved, false, history},
        {"killed before the old name went",
         [&] {
             writeFile(old, history);
             // Two separate files with equal contents, so the old one can go without loss. The row
             // with two different histories keeps both.
             writeFile(moved, history);
         },
         moved, false, history},
        {"not closed: its write-ahead log beside it",
         [&] {
             writeFile(old, history);
             // SQLite finds the log by the database's name, and it can hold committed changes the
             // main file lacks. Moving the database alone could lose them, so the old place stays
             // in use.
             writeFile(old.string() + "-wal", "log");
         },
         old, true, ""},
        {"two different histories",
         [&] {
             // Different contents may both matter to the learner: the new name is used and the old
             // file is left alone.
             writeFile(old, "OLD");
             writeFile(moved, history);
         },
         moved, true, history},
        {"only the new history", [&] { writeFile(moved, history); }, moved, false, history},
        {"none yet", [] {}, moved, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(xdg());
        fs::remove_all(xdgConfig());
        row.leave();
        const ProgramFiles files = prepareProgramFiles(installed(false));
        EXPECT_EQ(files.historyFile, row.inUse.string());
        EXPECT_EQ(fs::exists(old), row.oldStays);
        EXPECT_EQ(fs::exists(moved), !row.movedHolds.empty());
        if (!row.movedHolds.empty()) {
            EXPECT_EQ(readFile(moved), row.movedHolds);
        }
        // Picks out the row with the log, the one where the old history stays in use. In the other
        // row that keeps the old name, that file holds "OLD" and this comparison would fail.
        if (row.oldStays && row.inUse == old) {
            EXPECT_EQ(readFile(old), history);
        }
        EXPECT_FALSE(fs::exists(partial));
    }
}

TEST_F(ProgramFolderTest, TheHistoryMovesAcrossFileSystemsWhole) {
    std::string why;
    const fs::path other = folderOnAnotherFileSystem(why);
    if (other.empty()) GTEST_SKIP() << why;
    const std::string history(70000, 'h');
    writeFile(other / "tavik-history.sqlite", history);
    const std::string to = (root_ / "tavik-history.sqlite").string();
    // The call returns the path of the history to use, so getting `to` back means the move
    // succeeded.
    EXPECT_EQ(moveHistoryFile((other / "tavik-history.sqlite").string(), to), to);
    EXPECT_EQ(readFile(to), history);
    EXPECT_FALSE(fs::exists(other / "tavik-history.sqlite"));
    for (const auto& entry : fs::directory_iterator(root_)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    fs::remove_all(other);
}

TEST_F(ProgramFolderTest, WithoutAUserFolderTheShippedFilesAreStillFound) {
    ProgramDirInputs noHome = installed(false);
    noHome.xdgDataHome.clear();
    noHome.xdgConfigHome.clear();
    noHome.home.clear();

    // A regular file where the user folder would have to be made.
    writeFile(root_ / "blocker", "");
    ProgramDirInputs blocked = installed(false);
    // Making a folder below a regular file fails whatever the user's rights are, so this case also
    // works when the tests run as root.
    blocked.xdgDataHome = (root_ / "blocker" / "data").string();

    // Both cases fall back to the share folder for the settings as well, though nothing here
    // checks that it can be written.
    for (const ProgramDirInputs& in : {noHome, blocked}) {
        const ProgramFiles files = prepareProgramFiles(in);
        EXPECT_EQ(files.programDir, dir(share()));
        EXPECT_EQ(files.configFile, dir(share()) + "tavik.ini");
        EXPECT_EQ(files.voiceFile, dir(share()) + "voice.iwv");
    }
    // The history is never started anywhere else: where its folder cannot be made it keeps its
    // name there (and opening it says so), and without a home folder there is none.
    EXPECT_EQ(prepareProgramFiles(noHome).historyFile, "");
    EXPECT_EQ(prepareProgramFiles(blocked).historyFile,
              (root_ / "blocker" / "data" / "tavik" / "tavik-history.sqlite").string());
}

TEST_F(ProgramFolderTest, WithoutAConfigurationFolderTheSettingsStayInTheDataFolder) {
    writeFile(root_ / "blocker", "");
    // Here just the configuration folder cannot be made. The data folder still works, so the
    // settings stay there instead of falling back to the share folder.
    ProgramDirInputs in = installed(false);
    in.xdgConfigHome = (root_ / "blocker" / "config").string();
    writeFile(userData() / "tavik.ini", "KEPT");
    const ProgramFiles files = prepareProgramFiles(in);
    EXPECT_EQ(files.configFile, dir(userData()) + "tavik.ini");
    // The move had no place to go, so the old file must still be there with its contents.
    EXPECT_EQ(readFile(userData() / "tavik.ini"), "KEPT");
}

}  // namespace
}  // namespace tavik
