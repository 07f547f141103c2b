// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped practice files: the generated ones are what the generator makes from their seeds,
// and every file is one the program loads whole, draws every line of, and can send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "synth/code_table.h"
#include "tools/qsogen/qso_generator.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

const fs::path kDataDir = TAVIK_DATA_DIR;

// Binary mode keeps line ends untranslated, so the comparison is byte for byte. A file that cannot
// be opened gives an empty string, which callers must check for.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty last line: "A\nB\n" gives two lines. A carriage return would stay
// in the line and fail isSendable.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Characters with a Morse code, plus the word space.
bool isSendable(char c) {
    // strchr also finds the terminating zero of the alphabet, so '\0' has to be ruled out first.
    return c == ' ' || (c != '\0' && std::strchr(CODE_ALPHABET, c) != nullptr);
}

class GeneratedFile : public testing::TestWithParam<ShippedPracticeFile> {};

TEST_P(GeneratedFile, IsWhatItsSeedGenerates) {
    const ShippedPracticeFile& file = GetParam();
    const std::string shipped = readWholeFile(kDataDir / file.path);
    ASSERT_FALSE(shipped.empty()) << file.path << " is missing";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(shipped == generatePracticeFile(file.style, file.seed))
        << file.path << " differs from a fresh run; rebuild it with regenerate_practice_files";
}

// The style alone names the test, and GoogleTest needs unique names, so two shipped files of one
// style would clash.
INSTANTIATE_TEST_SUITE_P(Shipped, GeneratedFile, testing::ValuesIn(kShippedPracticeFiles),
                         [](const auto& info) { return qsoStyleName(info.param.style); });

// Runs while the tests are being registered, so a missing folder throws before any test starts.
// Directory order is unspecified; sorting gives the same test order on every machine.
std::vector<fs::path> shippedTextFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"words", "qsos"}) {
        for (const auto& entry : fs::directory_iterator(kDataDir / folder)) {
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ShippedTextFile : public testing::TestWithParam<fs::path> {};

TEST_P(ShippedTextFile, LoadsWholeAndEveryLineCanBeSent) {
    const fs::path& path = GetParam();
    const std::string folder = path.parent_path().filename().string();
    const std::string name = path.filename().string();
    EXPECT_EQ(name.substr(0, 3), folder == "words" ? "wd_" : "qs_");

    const std::string text = readWholeFile(path);
    EXPECT_LE(text.size(), 50000u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');

    const std::vector<std::string> lines = splitLines(text);
    // Blank lines would not be drawn but would count here; none are allowed.
    EXPECT_LE(lines.size(), 512u) << "lines after the 512th are never drawn";
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(name + " line " + std::to_string(i + 1) + ": " + line);
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), 800u);
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        for (char c : line) EXPECT_TRUE(isSendable(c)) << "unsendable '" << c << "'";
        // A word list names each entry once, so that draws spread over all of it.
        if (folder == "words") {
            // insert reports false in second when the entry is already there. Lines in qsos may
            // repeat, so they are not checked.
            EXPECT_TRUE(seen.insert(line).second) << "repeated entry";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTextFile, testing::ValuesIn(shippedTextFiles()),
                         [](const auto& info) {
                             std::string name = info.param.stem().string();
                             // GoogleTest allows only letters, digits and underscores in these
                             // names. Two stems that differ only in '-' and '_' would end up the
                             // same.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(PracticeFileGenerator, SeedDecidesTheText) {
    for (QsoStyle style :
         {QsoStyle::Basic, QsoStyle::Ragchew, QsoStyle::Contest, QsoStyle::Calls}) {
        SCOPED_TRACE(qsoStyleName(style));
        const std::string first = generatePracticeFile(style, 99);
        EXPECT_EQ(first, generatePracticeFile(style, 99));
        EXPECT_NE(first, generatePracticeFile(style, 100));
    }
}

TEST(PracticeFileGenerator, StopsBeforeTheLineThatBreaksALimit) {
    struct Case {
        const char* name;
        PracticeFileLimits limits;
    };
    // Each limit is {maxBytes, maxLines}, and the first two cases make a different one bind. With
    // 3 bytes no line fits, so the text may be empty, which is why the check on its last character
    // is guarded.
    const std::vector<Case> cases = {
        {"few bytes", {1000, 512}},
        {"few lines", {50000, 7}},
        {"smaller than any line", {3, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = generatePracticeFile(QsoStyle::Ragchew, 5, c.limits);
        EXPECT_LE(text.size(), c.limits.maxBytes);
        const std::vector<std::string> lines = splitLines(text);
        EXPECT_LE(lines.size(), c.limits.maxLines);
        if (!text.empty()) {
            EXPECT_EQ(text.back(), '\n');
        }
        // What fits is the start of the unlimited file, cut at a line end.
        EXPECT_EQ(text, generatePracticeFile(QsoStyle::Ragchew, 5).substr(0, text.size()));
    }
}

TEST(PracticeFileGenerator, ContactsUseTheProcedureSignals) {
    // The seed is fixed, so the result does not vary from run to run; a change to the generator's
    // wording or draw order can still remove a signal.
    const std::string ragchew = generatePracticeFile(QsoStyle::Ragchew, 1);
    for (char signal : {'+', '(', '\\', '&'}) {
        EXPECT_NE(ragchew.find(signal), std::string::npos) << "no '" << signal << "'";
    }
}

TEST(QsoRandom, StaysBelowItsBound) {
    QsoRandom random = seedQsoRandom(42);
    std::set<std::uint32_t> values;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t value = qsoRandomBelow(random, 7);
        ASSERT_LT(value, 7u);
        values.insert(value);
    }
    // Seven distinct values below 7 are exactly 0 to 6, so no remainder is left out.
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(qsoRandomBelow(random, 1), 0u);
}

}  // namespace
}  // namespace tavik
