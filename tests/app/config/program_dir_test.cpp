/*
 * Checks how the program picks the folder it keeps its files in: beside the executable, in the
 * user's data folder, or in the installed share folder as a last resort. The first tests ask about
 * the real executable and about pure path rules. The fixture tests then build a small installation
 * under a temporary root, pass its paths in as ProgramDirInputs, and compare both the returned
 * folder and the files found on disk. Each shipped file's text names its origin, so a copy shows
 * which folder it was taken from.
 */
#include "app/config/program_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavik {
namespace {
namespace fs = std::filesystem;

TEST(ProgramDirectory, ExecutableDirectoryIsTheAbsoluteFolderOfThisTestProgram) {
    const std::string dir = executableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    // Ties the answer to this very binary: the test executable has to be named config_tests, and
    // renaming it breaks this check.
    EXPECT_TRUE(fs::is_regular_file(dir + "config_tests"));
}

TEST(ProgramDirectory, ABuildTreeKeepsItsFilesBesideTheExecutable) {
    const std::string dir = executableDirectory();
    // The expectation holds only where the executable's folder can be written; elsewhere a
    // different folder is the right answer, so the test skips.
    if (::access(dir.c_str(), W_OK) != 0) GTEST_SKIP() << "the build folder is read-only";
    EXPECT_EQ(programDirectory(), dir);
}

// The argument is accepted with or without its final slash, while the result ends in one in both
// cases.
TEST(ProgramDirectory, InstalledShareFolderIsBesideTheBinFolder) {
    EXPECT_EQ(installedShareDirectory("/usr/bin/"), "/usr/share/tavik/");
    EXPECT_EQ(installedShareDirectory("/opt/tavik/bin"), "/opt/tavik/share/tavik/");
}

struct UserFolderRow {
    const char* name;
    std::string xdgDataHome;
    std::string home;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of a dump of its bytes.
void PrintTo(const UserFolderRow& row, std::ostream* os) {
    *os << row.name;
}

class UserDataDirectoryTest : public ::testing::TestWithParam<UserFolderRow> {};

TEST_P(UserDataDirectoryTest, FollowsTheXdgRules) {
    EXPECT_EQ(userDataDirectory(GetParam().xdgDataHome, GetParam().home), GetParam().expected);
}

// An absolute XDG path wins over the home folder. An empty or relative one falls back to
// .local/share under home, and when home is empty or relative as well the result is the empty
// string, meaning no user folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, UserDataDirectoryTest,
    ::testing::Values(UserFolderRow{"XdgDataHome", "/x/data", "/home/u", "/x/data/tavik/"},
                      UserFolderRow{"XdgWithSlash", "/x/data/", "/home/u", "/x/data/tavik/"},
                      UserFolderRow{"UnsetXdg", "", "/home/u", "/home/u/.local/share/tavik/"},
                      UserFolderRow{"RelativeXdgIgnored", "data", "/home/u",
                                    "/home/u/.local/share/tavik/"},
                      UserFolderRow{"NoHome", "", "", ""},
                      UserFolderRow{"RelativeHome", "", "home/u", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened reads as an empty string, so a missing copy fails the comparison
// with its expected text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// code under test looks for it.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The files a program ships, each with text that names where it came from.
const std::vector<std::string> kShipped = {"words/wd_common.txt", "words/wd_calls.txt",
                                           "qsos/qs_basic.txt",   "voice.iwv",
                                           "tavik-help.html",     "tavik-help.de.html"};

// With origin "share", words/wd_calls.txt holds "share words/wd_calls.txt".
void writeShipped(const fs::path& dir, const std::string& origin) {
    for (const std::string& file : kShipped) writeFile(dir / file, origin + " " + file);
}

// A prefix with bin/ (the executable's folder), perhaps share/tavik/, and a home folder.
class ProgramFolderTest : public ::testing::Test {
  protected:
    // Only bin and home exist at the start. The share and xdg folders are left out on purpose:
    // their presence or absence is what the tests vary or check.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavik-progdir-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(bin());
        fs::create_directories(home());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path bin() const { return root_ / "prefix" / "bin"; }
    fs::path share() const { return root_ / "prefix" / "share" / "tavik"; }
    fs::path home() const { return root_ / "home"; }
    fs::path xdg() const { return root_ / "xdg"; }
    // Adds the final slash that the program's directory strings carry, so results can be compared
    // as plain strings.
    static std::string dir(const fs::path& p) { return p.string() + "/"; }

    // Not a mere getter: each call writes the shipped files into the share folder again, restoring
    // their text but leaving other files there alone.
    ProgramDirInputs installed(bool writable) const {
        writeShipped(share(), "share");
        return {dir(bin()), writable, xdg().string(), home().string()};
    }

    // Every shipped file in `dir`, with the text it had in `origin`, and no leftover copies.
    void expectShippedCopies(const fs::path& dir, const std::string& origin) const {
        for (const std::string& file : kShipped) {
            EXPECT_EQ(readFile(dir / file), origin + " " + file) << file;
        }
        // A name with a leading dot counts as a leftover. The iterator does not report the
        // starting folder itself and only the last path component is tested, so a user folder
        // below .local passes.
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }

    fs::path root_;
};

TEST_F(ProgramFolderTest, WritableFolderWithoutShareFolderIsTheProgramFolder) {
    writeShipped(bin(), "bin");
    EXPECT_EQ(programDirectoryFor({dir(bin()), true, xdg().string(), home().string()}), dir(bin()));
    // A program that stays in its own folder must not create a user folder as a side effect.
    EXPECT_FALSE(fs::exists(xdg()));
}

TEST_F(ProgramFolderTest, InstalledProgramUsesTheUserDataFolderWithShippedCopies) {
    // Writable too: root, or an installation into a prefix the user owns, must not write
    // beside the executable either.
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable bin" : "read-only bin");
        EXPECT_EQ(programDirectoryFor(installed(writable)), dir(xdg() / "tavik"));
        expectShippedCopies(xdg() / "tavik", "share");
        EXPECT_FALSE(fs::exists(bin() / "words"));
        // The second pass has to start without a user folder, or copies from the first would
        // satisfy its checks.
        fs::remove_all(xdg());
    }
}

TEST_F(ProgramFolderTest, WithoutXdgDataHomeTheFolderIsInLocalShare) {
    ProgramDirInputs inputs = installed(false);
    inputs.xdgDataHome.clear();
    const fs::path user = home() / ".local" / "share" / "tavik";
    EXPECT_EQ(programDirectoryFor(inputs), dir(user));
    expectShippedCopies(user, "share");
}

// No share folder is made here, so the files beside the executable are the only source, as the
// origin "bin" in the copies confirms.
TEST_F(ProgramFolderTest, ReadOnlyPortableCopyGivesItsOwnFilesToTheUserFolder) {
    writeShipped(bin(), "bin");
    EXPECT_EQ(programDirectoryFor({dir(bin()), false, xdg().string(), home().string()}),
              dir(xdg() / "tavik"));
    expectShippedCopies(xdg() / "tavik", "bin");
}

TEST_F(ProgramFolderTest, FilesTheUserHasAreKeptAndNewShippedFilesAdded) {
    const fs::path user = xdg() / "tavik";
    // These two bear shipped names but different text, so an overwrite would show. The next two
    // are in no shipped set and must survive as well.
    writeFile(user / "words" / "wd_common.txt", "MY WORDS");
    writeFile(user / "voice.iwv", "MY VOICE");
    writeFile(user / "words" / "wd_mine.txt", "OWN FILE");
    writeFile(user / "tavik.ini", "[Settings]\nWpm=25\n");

    EXPECT_EQ(programDirectoryFor(installed(false)), dir(user));
    EXPECT_EQ(readFile(user / "words" / "wd_common.txt"), "MY WORDS");
    EXPECT_EQ(readFile(user / "voice.iwv"), "MY VOICE");
    EXPECT_EQ(readFile(user / "words" / "wd_mine.txt"), "OWN FILE");
    EXPECT_EQ(readFile(user / "tavik.ini"), "[Settings]\nWpm=25\n");
    EXPECT_EQ(readFile(user / "words" / "wd_calls.txt"), "share words/wd_calls.txt");
    EXPECT_EQ(readFile(user / "qsos" / "qs_basic.txt"), "share qsos/qs_basic.txt");

    // A later version ships one more file: the next start adds it.
    writeFile(share() / "qsos" / "qs_new.txt", "NEW");
    // The repeated call rewrites the standard shipped files only, so qs_new.txt is still in the
    // share folder when the program looks.
    EXPECT_EQ(programDirectoryFor(installed(false)), dir(user));
    EXPECT_EQ(readFile(user / "qsos" / "qs_new.txt"), "NEW");
    EXPECT_EQ(readFile(user / "words" / "wd_common.txt"), "MY WORDS");
}

TEST_F(ProgramFolderTest, WithoutAUserFolderTheShippedFilesAreStillFound) {
    ProgramDirInputs noHome = installed(false);
    noHome.xdgDataHome.clear();
    noHome.home.clear();

    // A regular file where the user folder would have to be made.
    writeFile(root_ / "blocker", "");
    // No folder can be created below a regular file, not even by root, whereas removed write
    // permission would not stop root.
    ProgramDirInputs blocked = installed(false);
    blocked.xdgDataHome = (root_ / "blocker" / "data").string();

    for (const ProgramDirInputs& inputs : {noHome, blocked}) {
        EXPECT_EQ(programDirectoryFor(inputs), dir(share()));
    }
}

}  // namespace
}  // namespace tavik
