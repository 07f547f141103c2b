// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli --drill: letter groups drawn from the practice history, the same again for the same
// seed and history, and refused where a drill cannot go.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "history/history.h"
#include "playback/simulated_output.h"
#include "support/simulated_learner.h"

namespace tavik::testing {
namespace {

// Replaces each "{D}" in the arguments with the test's own folder, wherever it stands in the
// argument. The list is taken by value, so a caller can pass a braced list and gets the changed
// copy back.
std::vector<std::string> inDir(const TempDir& dir, std::vector<std::string> args) {
    for (std::string& a : args) {
        // The search starts again at the front after each replacement, so it ends only because the
        // folder's path does not itself hold "{D}".
        for (auto at = a.find("{D}"); at != std::string::npos; at = a.find("{D}")) {
            a.replace(at, 3, dir.path().string());
        }
    }
    return args;
}

// A history in which K is copied wrong half the time and the other characters of KMRSUA are
// copied well.
void writeHistory(const std::string& path) {
    History::Opened opened = History::open(path);
    // In a helper this ASSERT ends only writeHistory. The calling test records the failure and
    // runs on, so later failures there may stem from this one.
    ASSERT_TRUE(opened.history) << opened.message;
    std::map<char, LearnerProfile> profiles;
    for (char c : std::string("KMRSUA")) profiles[c] = LearnerProfile{c == 'K' ? 0.5 : 0.02};
    SimulatedLearner learner(profiles, 3);
    const auto run = opened.history->beginRun({"2026-01-02T10:00:00Z", 0, 13, 1, ""});
    ASSERT_TRUE(run);
    // Forty copies of six characters give 240 answers. With the rates above that is about 20
    // misses in 40 for K, against about 4 in 200 for the other five together.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(opened.history->addText(*run, i, learner.copy("KMRSUA")));
    }
}

int countOf(const std::string& text, char c) {
    int n = 0;
    for (char x : text) n += x == c ? 1 : 0;
    return n;
}

int lettersOf(const std::string& text) {
    int n = 0;
    // Blanks and line ends are at or below ' ' in value and are not counted, so printed texts can
    // be counted without taking them apart.
    for (char x : text) n += x > ' ' ? 1 : 0;
    return n;
}

TEST(CommandLineDrill, SameHistoryAndSeedGiveTheSameGroupsWeightedByTheHistory) {
    TempDir dir;
    writeHistory(dir.file("h.sqlite"));
    // Each call has its own device and its own sound file. Only the seed and the output name vary,
    // so a difference in what is returned can come from the seed alone.
    const auto run = [&](const std::string& seed, const std::string& out) {
        SimulatedOutput device;
        const CliResult r =
            runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--chars", "KMRSUA",
                               "--drill", "weak", "--history", "{D}/h.sqlite", "--seed", seed,
                               "--texts", "40", "--show", "--out", "{D}/" + out}),
                   device);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string first = run("9", "a.wav");
    EXPECT_EQ(first, run("9", "b.wav"));
    EXPECT_EQ(readBytes(dir.file("a.wav")), readBytes(dir.file("b.wav")));
    // A different seed must change the texts. Without this the two equalities above would also
    // hold for a drill that ignores its seed.
    EXPECT_NE(first, run("10", "c.wav"));
    // K, the weak one, far above its uniform sixth; every character of the set still comes.
    const int letters = lettersOf(first);
    // Enough letters are needed for the share below to mean something. Of 240 letters a uniform
    // draw gives K about 40, while the test asks for more than 60.
    ASSERT_GT(letters, 100);
    EXPECT_GT(countOf(first, 'K'), letters / 4);
    for (char c : std::string("MRSUA")) EXPECT_GT(countOf(first, c), 0) << c;
}

TEST(CommandLineDrill, WithoutAHistoryEveryCharacterIsWeakAndNoFileIsMade) {
    TempDir dir;
    SimulatedOutput device;
    const CliResult r = runCli(
        inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--chars", "KMRSUA", "--drill", "icr",
                    "--history", "{D}/none.sqlite", "--seed", "1", "--texts", "12", "--show"}),
        device);
    EXPECT_EQ(r.status, 0) << r.err;
    // Asking for a drill from a history that does not exist must not create an empty one as a side
    // effect.
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.sqlite")));
    const std::vector<std::string> shown = lines(r.out);
    ASSERT_EQ(shown.size(), 12u);
    // Instant recognition: one character a text, and the first pass goes through the set.
    std::string firstPass;
    for (const std::string& s : shown) EXPECT_EQ(lettersOf(s), 1) << s;
    // Each text holds one letter, so the first characters of six texts make one pass through the
    // six-character set. A count of exactly one for each letter below shows that none is repeated
    // or left out.
    for (std::size_t i = 0; i < 6; ++i) firstPass += shown[i].substr(0, 1);
    for (char c : std::string("KMRSUA")) EXPECT_EQ(countOf(firstPass, c), 1) << firstPass;
}

struct RefusedRow {
    const char* name;
    std::vector<std::string> args;
};

TEST(CommandLineDrill, DrillsGoOnlyWithLetterGroups) {
    const std::vector<RefusedRow> rows = {
        {"grid squares", {"--drill", "weak", "--mode", "1"}},
        {"word file", {"--drill", "pairs", "--mode", "2"}},
        {"unknown drill", {"--drill", "fast"}},
    };
    for (const RefusedRow& row : rows) {
        TempDir dir;
        SimulatedOutput device;
        std::vector<std::string> args = inDir(dir, {"--program-dir", "{D}", "--texts", "2"});
        // The row's options follow the common ones, so each row is an otherwise ordinary run with
        // only its drill and mode changed.
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliResult r = runCli(args, device);
        // Status 2 is expected for all three rows: the first two pair a known drill with another
        // mode, and the last names a drill that does not exist.
        EXPECT_EQ(r.status, 2) << row.name;
        EXPECT_NE(r.err.find("drill"), std::string::npos) << row.name << ": " << r.err;
    }
}

TEST(CommandLineDrill, PrintedSettingsNameTheDrillOptions) {
    TempDir dir;
    SimulatedOutput device;
    const CliResult r = runCli(
        inDir(dir, {"--program-dir", "{D}", "--drill", "pairs", "--ladder", "--print-settings"}),
        device);
    // The run must have succeeded before its output is searched, since an error would leave the
    // settings unprinted and the three checks below would only repeat that failure.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[Tavik]"), std::string::npos) << r.out;
    // The name given on the command line is printed as the number kept in the settings: "pairs"
    // appears as 2, and the bare --ladder switch as 1.
    EXPECT_NE(r.out.find("Drill=2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ladder=1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tavik::testing
