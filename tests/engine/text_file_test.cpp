// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "support/fake_shell.h"
#include "support/file_kinds.h"
#include "support/files.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;
using testing::FakeShell;

// Checks how a text file is loaded, split into indexed lines and turned into a line to send. The
// fixture writes real files into a scratch folder and loads them into one TextFile, so a test that
// loads twice also shows what happens to the file held before. Line tests read the index back from
// the buffer, and pick tests compare the bytes to send and the display text, which differ for
// signals. Failures are read from the fake shell's messages, so tests that count them clear the
// list before the load they examine.
std::string sent(const CurrentText& text) {
    return {reinterpret_cast<const char*>(text.SendText.data()), text.sendLength};
}

// The lines the index names, each read up to its first control byte.
std::vector<std::string> indexedLines(const TextFile& file) {
    std::vector<std::string> lines;
    for (int i = 0; i < file.lineCount; ++i) {
        std::string line;
        for (std::size_t p = file.LineIndex[i]; file.buffer[p] >= 32; ++p) {
            line += static_cast<char>(file.buffer[p]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Each test gets a folder of its own, removed afterwards.
class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = testing::newScratchFolder("tavik-text"); }
    // The file is released before its folder goes, and remove_all accepts a folder whose files a
    // test has already removed.
    void TearDown() override {
        releaseTextFile(file_);
        fs::remove_all(dir_);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // Binary mode keeps CR and LF bytes as given. The unnamed stream closes at the end of this
        // statement, so the bytes are on disk before the path is used.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Every call rewrites the same t.txt, so cases in a loop replace each other's file.
    bool load(const std::string& bytes) {
        return loadTextFileAt(file_, shell_, write("t.txt", bytes));
    }

    fs::path dir_;
    FakeShell shell_;
    TextFile file_;
};

struct LineCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(TextFileTest, ControlBytesSeparateLines) {
    using namespace std::string_literals;
    const std::vector<std::string> two = {"ab cd", "ef"};
    const std::vector<LineCase> cases = {
        {"CR LF", "ab cd\r\nef\r\n", two},
        {"LF", "ab cd\nef\n", two},
        {"CR", "ab cd\ref\r", two},
        {"blank lines between", "ab cd\r\n\r\n\n\ref", two},
        {"TAB ends a line", "ab cd\tef", two},
        {"leading CR LF gives an empty line 0", "\r\nab cd\r\nef", {"", "ab cd", "ef"}},
        {"leading control bytes", "\x01\0\x1f ab"s, {"", " ab"}},
        {"leading spaces and a line of spaces", "  x\n   \nef", {"  x", "   ", "ef"}},
        {"no line end is one line", "ab cd", {"ab cd"}},
        {"empty file has one empty line", "", {""}},
        {"bytes 128..255 are text", "\xe9t\xe9\n\x80\xff", {"\xe9t\xe9", "\x80\xff"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(c.bytes));
        EXPECT_TRUE(file_.held);
        // One byte more than the file: the closing 13 checked next.
        EXPECT_EQ(file_.buffer.size(), c.bytes.size() + 1);
        EXPECT_EQ(file_.buffer.back(), 13);
        EXPECT_EQ(indexedLines(file_), c.lines);
        EXPECT_TRUE(shell_.messages.empty());
    }
}

TEST_F(TextFileTest, OnlyTheFirst512LinesAreIndexedAndDrawn) {
    std::string bytes;
    // Writes L0 to L699, so a line's text gives its index and the last one kept must be L511.
    for (int i = 0; i < 700; ++i) bytes.append("L").append(std::to_string(i)).append("\r\n");
    ASSERT_TRUE(load(bytes));
    ASSERT_EQ(file_.lineCount, 512);
    EXPECT_EQ(indexedLines(file_).back(), "L511");

    RandomState random;
    seedRandom(random, 1);
    std::set<int> drawn;
    for (int i = 0; i < 5000; ++i) {
        RandomState expected = random;
        CurrentText text;
        pickRandomLine(file_, text, random);
        const int line = nextRandom(expected) % 512;
        ASSERT_EQ(sent(text), "L" + std::to_string(line) + " ");
        drawn.insert(line);
    }
    // The set is sorted, so rbegin is the highest line drawn. The fixed seed makes the 5000 draws
    // the same on every run.
    EXPECT_EQ(*drawn.rbegin(), 511);
}

struct PickCase {
    std::string name;
    std::string bytes;  // a file of one line, so every pick takes it
    std::string send;
    std::string display;
};

TEST_F(TextFileTest, PickedLineEndsInOneSpace) {
    const std::string letters(1000, 'e');
    const std::string signals(800, '#');
    std::string paras;
    // Each signal byte grows to six characters on display, so 800 of them need 4800, far more than
    // the 800 characters kept for sending.
    for (int i = 0; i < 800; ++i) paras += " Para ";
    // The added space goes only into the bytes sent: "cq de k1abc" is displayed without it, while
    // a space already in the file is displayed. The cut at 800 characters comes before the space,
    // so the longest send is 801 bytes.
    const std::vector<PickCase> cases = {
        {"empty file is a lone space", "", " ", ""},
        {"leading CR LF makes line 0 a lone space", "\r\n", " ", ""},
        {"a space is added", "cq de k1abc\r\n", "cq de k1abc ", "cq de k1abc"},
        {"a trailing space is not doubled", "abc \n", "abc ", "abc "},
        {"a long line keeps 800 characters", letters, letters.substr(0, 800) + " ",
         letters.substr(0, 800)},
        {"800 signals are all shown", signals + "\n", signals + " ", paras},
        {"signals show by name, other bytes as they stand", "K+ (x\\&#^\xe9\n", "K+ (x\\&#^\xe9 ",
         "K AR   KN x SK  AS  Para  Err \xe9"},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(c.bytes));
        RandomState random;
        seedRandom(random, 3);
        CurrentText text;
        // Old display text must be gone after the pick, or it would stand in front of the new
        // line.
        text.appendDisplay("left over");
        pickRandomLine(file_, text, random);
        EXPECT_EQ(sent(text), c.send);
        // A zero follows the counted bytes, at index 801 for the longest line, and sendLength does
        // not include it.
        EXPECT_EQ(text.SendText[text.sendLength], 0);
        EXPECT_EQ(text.display(), c.display);
    }
}

TEST(AppendShownChar, SignalsShowTheirNamesAndOtherBytesThemselves) {
    const std::vector<std::pair<std::uint8_t, std::string>> rows = {
        {'#', " Para "}, {'&', " AS "}, {'(', " KN "}, {'+', " AR "}, {'\\', " SK "},
        {'^', " Err "},  {'a', "a"},    {'%', "%"},    {')', ")"},    {0xE9, "\xe9"}};
    for (const auto& [ch, shown] : rows) {
        CurrentText text;
        // Starting from "K" shows that the character is appended and does not replace what is
        // there.
        text.appendDisplay("K");
        appendShownChar(text, ch);
        EXPECT_EQ(text.display(), "K" + shown) << "byte " << int{ch};
    }
}

struct SizeCase {
    std::string name;
    std::size_t size;
    bool loads;
};

TEST_F(TextFileTest, FilesAbove50000BytesAreRefused) {
    // The limit is inclusive, and the refused file comes second, so the empty buffer afterwards
    // also shows that the first file was dropped.
    const std::vector<SizeCase> cases = {
        {"exactly 50000 bytes loads", 50000, true},
        {"50001 bytes is too big", 50001, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.messages.clear();
        EXPECT_EQ(load(std::string(c.size, 'w')), c.loads);
        EXPECT_EQ(file_.held, c.loads);
        if (c.loads) {
            EXPECT_TRUE(shell_.messages.empty());
            EXPECT_EQ(file_.lineCount, 1);
        } else {
            ASSERT_EQ(shell_.messages.size(), 1u);
            EXPECT_EQ(shell_.messages[0].text, "Text file is too big.\n");
            EXPECT_EQ(shell_.messages[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(file_.buffer.empty());
            EXPECT_EQ(file_.lineCount, 0);
        }
    }
}

TEST_F(TextFileTest, WhatCannotBeOpenedIsReportedWithItsPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a name that does not exist", (dir_ / "wd_new.txt").string()},
        {"a folder", dir_.string()},
    };
    // Paired with the cases by position: the missing name gives ENOENT and the folder EISDIR.
    const std::vector<std::string> reasons = {std::strerror(ENOENT), std::strerror(EISDIR)};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [name, path] = cases[i];
        SCOPED_TRACE(name);
        // A file is held first, so the checks below show that a failed open drops it.
        ASSERT_TRUE(load("held before\n"));
        shell_.messages.clear();
        EXPECT_FALSE(loadTextFileAt(file_, shell_, path));
        ASSERT_EQ(shell_.messages.size(), 1u);
        EXPECT_EQ(shell_.messages[0].text, "File not opened!\n" + path + "\n" + reasons[i]);
        EXPECT_EQ(shell_.messages[0].icon, MessageIcon::Warning);
        EXPECT_FALSE(file_.held);
        EXPECT_TRUE(file_.buffer.empty());
    }
}

TEST_F(TextFileTest, OnlyARegularFileOfAtMost50000BytesIsRead) {
    for (const testing::HostileFile& kind : testing::hostileFiles()) {
        SCOPED_TRACE(kind.name);
        if (testing::cannotTry(kind)) continue;
        const std::string path = kind.make(dir_, "wd_" + kind.name + ".txt");
        ASSERT_TRUE(load("held before\n"));
        shell_.messages.clear();
        // Starts as true so that only a load that really returned false can pass.
        bool result = true;
        testing::finishesSoon(kind.name, [&] { result = loadTextFileAt(file_, shell_, path); });
        EXPECT_FALSE(result);
        ASSERT_EQ(shell_.messages.size(), 1u);
        // A huge file gets the size message without a path; the other kinds get the open message
        // with path and reason.
        EXPECT_EQ(shell_.messages[0].text, kind.huge
                                               ? std::string("Text file is too big.\n")
                                               : "File not opened!\n" + path + "\n" + kind.reason);
        EXPECT_EQ(shell_.messages[0].icon, MessageIcon::Warning);
        EXPECT_FALSE(file_.held);
        EXPECT_TRUE(file_.buffer.empty());
        EXPECT_EQ(file_.lineCount, 0);
    }
}

TEST_F(TextFileTest, ChooserStartsInTheModesFolderWithItsFilters) {
    struct ChooserCase {
        std::uint16_t opMode;
        std::string folder;
        FileFilter first;
    };
    const std::vector<ChooserCase> cases = {
        {2, "/prog/words", {"Word-list files (wd_*.TXT)", "wd_*.txt"}},
        {3, "/prog/qsos", {"QSO-list files (qs_*.TXT)", "qs_*.txt"}},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.folder);
        shell_.chooserRequests.clear();
        // The same qs_ name answers in both modes, so the filters only guide the chooser and do
        // not restrict what is loaded.
        shell_.chooserAnswer = write("qs_1.txt", "one\ntwo\n");
        ASSERT_TRUE(loadTextFile(file_, shell_, c.opMode, "/prog/"));
        ASSERT_EQ(shell_.chooserRequests.size(), 1u);
        const FileChooserRequest& request = shell_.chooserRequests[0];
        EXPECT_EQ(request.folder, c.folder);
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].description, c.first.description);
        EXPECT_EQ(request.filters[0].pattern, c.first.pattern);
        EXPECT_EQ(request.filters[1].description, "All files (*.*)");
        EXPECT_EQ(request.filters[1].pattern, "*.*");
        EXPECT_EQ(request.defaultExtension, "txt");
        EXPECT_FALSE(request.promptToCreate) << "a missing name is reported, not created";
        EXPECT_EQ(indexedLines(file_), (std::vector<std::string>{"one", "two"}));
    }
}

// Unlike a failed open, a cancelled choice keeps the file already held and shows no message.
TEST_F(TextFileTest, CancelledChooserChangesNothing) {
    ASSERT_TRUE(load("kept\n"));
    shell_.chooserAnswer.reset();
    EXPECT_FALSE(loadTextFile(file_, shell_, 2, "/prog/"));
    EXPECT_TRUE(shell_.messages.empty());
    EXPECT_TRUE(file_.held);
    EXPECT_EQ(indexedLines(file_), std::vector<std::string>{"kept"});
}

TEST_F(TextFileTest, ReleaseDropsTheFile) {
    ASSERT_TRUE(load("a\nb\n"));
    releaseTextFile(file_);
    EXPECT_FALSE(file_.held);
    EXPECT_EQ(file_.lineCount, 0);
    EXPECT_TRUE(file_.buffer.empty());
    // Zero capacity means the memory itself was given back; clear() alone would leave it reserved.
    EXPECT_EQ(file_.buffer.capacity(), 0u);
}

}  // namespace
}  // namespace tavik
