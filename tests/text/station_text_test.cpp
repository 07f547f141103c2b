// SPDX-License-Identifier: GPL-3.0-or-later
// What the other stations of the band send: lines of the QSO and word files in capitals with
// nothing unsendable, made-up calls of the usual shape, and the same texts for the same seed.
#include "text/station_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// Checks that lines loaded from a folder come out cleaned and that the texts drawn from them can
// be sent. The fixture writes a small folder of QSO and word files before each test and deletes it
// afterwards, so loadStationLines reads known contents. Those lines then feed nextStationText,
// called with two equally seeded generators whose texts must agree. The test of randomCall needs
// no files and stands outside the fixture.
class StationTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testing::newScratchFolder("station-text");
        fs::create_directories(dir / "qsos");
        fs::create_directories(dir / "words");
        // One string holds the awkward cases: small letters, CRLF ends, a blank line, leading
        // spaces and characters that must be dropped. Three lines have to remain, the padded one
        // as 599 TU with no space at either end.
        write("qsos/qs_one.txt", "cq de dl1abc k\r\n\r\n  599 tu %*<\nR R\n");
        write("qsos/other.txt", "NOT READ\n");
        write("words/wd_a.txt", "OAK\nELM\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps the \r\n above as written, even where text mode would translate line
        // ends.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    fs::path dir;
};

bool sendable(const std::string& text) {
    for (const char c : text) {
        if (c == ' ') continue;
        const auto u = static_cast<std::uint8_t>(c);
        // The range is tested first, so codeRow is asked only about characters inside the table.
        if (u <= kFirstTableChar || u > kLastTableChar || codeRow(u).pattern == 0) return false;
        if (std::islower(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

TEST_F(StationTextTest, LinesOfTheShippedFilesInCapitalsWithoutWhatHasNoCode) {
    const StationLines lines = loadStationLines(dir.string() + "/");
    EXPECT_EQ(lines.qsoLines, (std::vector<std::string>{"CQ DE DL1ABC K", "599 TU", "R R"}));
    EXPECT_EQ(lines.words, (std::vector<std::string>{"OAK", "ELM"}));
    EXPECT_TRUE(loadStationLines((dir / "missing").string()).qsoLines.empty());
}

TEST_F(StationTextTest, TextsAreSendableDrawnFromTheFilesAndRepeatForTheSameSeed) {
    const StationLines lines = loadStationLines(dir.string() + "/");
    BandRandom a, b;
    seedBandRandom(a, 9);
    seedBandRandom(b, 9);
    std::set<std::string> kinds;
    std::string ta, tb;
    for (int i = 0; i < 400; ++i) {
        nextStationText(lines, a, ta);
        nextStationText(lines, b, tb);
        ASSERT_EQ(ta, tb);
        EXPECT_TRUE(sendable(ta)) << ta;
        // This has to stop the test, because back() on an empty string is undefined.
        ASSERT_FALSE(ta.empty());
        EXPECT_EQ(ta.back(), ' ') << "a text ends with a space, as the practice texts do";
        if (ta.starts_with("CQ CQ DE ")) kinds.insert("cq");
        if (ta.find(" 5NN ") != std::string::npos) kinds.insert("contest");
        if (ta.find("OAK") != std::string::npos || ta.find("ELM") != std::string::npos)
            kinds.insert("words");
        if (ta == "R R " || ta == "599 TU " || ta == "CQ DE DL1ABC K ") kinds.insert("qso");
    }
    // The fixed seed makes the 400 draws repeatable, so finding all four kinds does not depend on
    // luck from run to run.
    EXPECT_EQ(kinds, (std::set<std::string>{"cq", "contest", "words", "qso"}));
}

TEST(StationCalls, CallsHaveAPrefixADigitAndASuffix) {
    BandRandom r;
    seedBandRandom(r, 3);
    std::string call;
    for (int i = 0; i < 500; ++i) {
        randomCall(r, call);
        ASSERT_GE(call.size(), 3u);
        ASSERT_LE(call.size(), 6u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(call[0]))) << call;
        // The digit that ends the prefix, then letters only.
        std::size_t d = call.find_last_of("0123456789");
        ASSERT_NE(d, std::string::npos) << call;
        // For DL1ABC the digit is at 2 and the size is 6, so 6 - 2 - 1 = 3 letters follow.
        EXPECT_GE(call.size() - d - 1, 1u) << call;
        EXPECT_LE(call.size() - d - 1, 3u) << call;
        for (std::size_t k = d + 1; k < call.size(); ++k)
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(call[k]))) << call;
    }
}

}  // namespace
}  // namespace tavik
