// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli checking the learner's copy: a run of known texts (its seed) against copies with
// planted errors, the marks and summary printed, the JSON report, the history kept beside the
// settings and its statistics, and typing along while the run plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "history/history.h"
#include "playback/simulated_output.h"
#include "support/files.h"

namespace tavik::testing {
namespace {

// Binary mode brings the bytes in unchanged. A file that cannot be opened yields an empty string,
// so a missing report shows up as a failed search in the caller instead of an exception.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The run every case checks: six texts of a fixed seed, the prosigns among the characters.
std::vector<std::string> runArgs(const TempDir& dir) {
    // sentTexts and the checked runs are separate calls that must send the same texts, so seed,
    // count and character set are fixed here and cases only append to them. The program directory
    // is the case's own temporary one, which is also where the history is looked for.
    return {
        "--program-dir", dir.path().string(), "--no-config", "-s", "11", "-n", "6", "--cues", "0",
        "--chars",       "KMRE AR SK"};
}

// The texts of the run as --show writes them, one per entry ("KM<AR>", prosigns by name).
std::vector<std::string> sentTexts(const TempDir& dir) {
    // The expected texts come from the program itself under the same arguments, so no sent text is
    // written into these tests.
    return shownTexts(runArgs(dir));
}

// A written text's characters, blanks left out, a prosign's name in brackets as one.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    // "KM<AR>" gives K, M and AR: at i = 2 the closing bracket is found at 5, and the two
    // characters between are taken as one entry. A '<' with no '>' after it counts as a plain
    // character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const std::size_t close = text.find('>', i);
        if (text[i] == '<' && close != std::string::npos) {
            out.push_back(text.substr(i + 1, close - i - 1));
            // Stops on the bracket itself; the loop's own increment then steps past it.
            i = close;
        } else {
            out.emplace_back(1, text[i]);
        }
    }
    return out;
}

int characterCount(const std::vector<std::string>& texts) {
    int n = 0;
    for (const std::string& t : texts) n += static_cast<int>(characters(t).size());
    return n;
}

// The copy as a learner would type it: each text as written (prosigns as <AR> and <SK>), a
// blank after each.
std::string typed(const std::vector<std::string>& texts) {
    // The result ends in a blank whenever there is a text, and the cases that turn the last
    // character into a line end rely on that.
    std::string copy;
    for (const std::string& t : texts) copy += t + ' ';
    return copy;
}

// Correct, substituted and missed add up to the characters sent in the expectations below; extra
// stands outside that sum, since nothing was sent for it.
struct Counts {
    int correct, substituted, missed, extra;
};

// The wording has to match the program's output to the letter, because callers search for the
// whole line. With 20 sent and {19, 1, 0, 0} it reads "Sent 20 characters: 19 correct, 1
// substituted, 0 missed, 0 extra".
std::string summaryLine(int sent, const Counts& c) {
    return "Sent " + std::to_string(sent) + " characters: " + std::to_string(c.correct) +
           " correct, " + std::to_string(c.substituted) + " substituted, " +
           std::to_string(c.missed) + " missed, " + std::to_string(c.extra) + " extra";
}

// A character of the set that differs from c.
char other(char c) {
    // K becomes M and anything else becomes K. Both are in the set runArgs asks for, so the
    // planted error is still a character the run could have sent.
    return c == 'K' ? 'M' : 'K';
}

struct PlantRow {
    const char* name;
    // The copy from the sent texts; returns the counts expected, given all that was sent.
    std::function<Counts(std::vector<std::string>& texts, std::string& copy, int sent)> plant;
};

// Each row edits its own copy of the sent texts, writes the result as the copy file and states the
// counts that edit must produce. The program then checks the file against the same run, and both
// its printed summary and its JSON report are compared with those counts.
TEST(CliCheck, CopiesWithPlantedErrorsAreCountedAsPlanted) {
    TempDir dir;
    const std::vector<std::string> sent = sentTexts(dir);
    // The group left out below is t[2], so the number of texts is settled before any row runs.
    ASSERT_EQ(sent.size(), 6u);
    const int n = characterCount(sent);
    // The first text of the run that starts with a letter (not a prosign), for the edits below.
    std::size_t lettered = 0;
    while (lettered < sent.size() && characters(sent[lettered]).front().size() != 1) ++lettered;
    // The rows index t[lettered] and overwrite its first byte. That is one whole character only
    // when the text opens with a letter; in a prosign it would break the bracket.
    ASSERT_LT(lettered, sent.size());

    const std::vector<PlantRow> rows = {
        {"the whole copy right",
         [](auto& t, std::string& copy, int all) {
             copy = typed(t);
             return Counts{all, 0, 0, 0};
         }},
        {"lower case, blanks doubled and a line end",
         [](auto& t, std::string& copy, int all) {
             for (char c : typed(t)) {
                 // Prosign names are lowered too, so "<AR>" is typed as "<ar>" and must still
                 // match.
                 copy += c == ' ' ? std::string("  ") : std::string(1, char(std::tolower(c)));
             }
             // The copy ends in two blanks by now; the second becomes the line end.
             copy.back() = '\n';
             return Counts{all, 0, 0, 0};
         }},
        {"one character copied as another",
         [&](auto& t, std::string& copy, int all) {
             // One character replaces another, so the group keeps its length and the error can
             // only be a substitution, not a miss with an extra.
             t[lettered][0] = other(t[lettered][0]);
             copy = typed(t);
             return Counts{all - 1, 1, 0, 0};
         }},
        {"a group left out",
         [](auto& t, std::string& copy, int all) {
             // Counted before the erase, and in characters instead of bytes, so that a prosign in
             // the group adds one to the missed count.
             const int left = static_cast<int>(characters(t[2]).size());
             t.erase(t.begin() + 2);
             copy = typed(t);
             return Counts{all - left, 0, left, 0};
         }},
        {"an extra character at the end of a group",
         [&](auto& t, std::string& copy, int all) {
             // Added before typed() puts the blank on, so the E belongs to this group and does not
             // stand as a group of its own.
             t[lettered] += "E";
             copy = typed(t);
             return Counts{all, 0, 0, 1};
         }},
        {"a star for a missed character",
         [&](auto& t, std::string& copy, int all) {
             // The star holds the place of the character, which is therefore expected as missed
             // and not as substituted.
             t[lettered][0] = '*';
             copy = typed(t);
             return Counts{all - 1, 0, 1, 0};
         }},
        {"an empty copy",
         [](auto&, std::string& copy, int all) {
             copy.clear();
             return Counts{0, 0, all, 0};
         }},
    };
    for (const PlantRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh set for each row, since the edits change the texts in place and would otherwise
        // pile up.
        std::vector<std::string> texts = sent;
        std::string copy;
        const Counts expected = row.plant(texts, copy, n);
        writeFile(dir.file("copy.txt"), copy);
        SimulatedOutput device;
        // The report has the same name in every row, so from the second row on it already exists
        // and --force is needed to write it again.
        const CliResult r =
            runCli(with(runArgs(dir), {"--check", dir.file("copy.txt"), "--report",
                                       dir.file("report.json"), "--force", "--no-history"}),
                   device);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(summaryLine(n, expected)), std::string::npos) << r.out;
        const std::string report = readText(dir.file("report.json"));
        EXPECT_NE(report.find("\"sent_characters\": " + std::to_string(n)), std::string::npos);
        EXPECT_NE(report.find("\"missed\": " + std::to_string(expected.missed)), std::string::npos)
            << report;
        // Every text gets its marks.
        for (std::size_t i = 1; i <= sent.size(); ++i) {
            EXPECT_NE(r.out.find("Text " + std::to_string(i) + ": "), std::string::npos);
        }
    }
    // The rows all ran with --no-history, so the default history file must not have appeared.
    EXPECT_FALSE(std::filesystem::exists(dir.file("tavik-history.sqlite")));
}

// The expected count is that of the generated texts, so standard input has to be taken as the copy
// while the run still sends what its seed gives.
TEST(CliCheck, TheCopyFromStandardInputIsTheCopyNotTheTextToSend) {
    TempDir dir;
    const std::vector<std::string> sent = sentTexts(dir);
    const int n = characterCount(sent);
    SimulatedOutput device;
    const CliResult r =
        runCli(with(runArgs(dir), {"--check", "-", "--no-history"}), device, CliInput{typed(sent)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(summaryLine(n, {n, 0, 0, 0})), std::string::npos) << r.out;
}

TEST(CliCheck, TypingAlongWhileTheRunPlaysScoresEachTextTypedPast) {
    TempDir dir;
    std::vector<std::string> sent = sentTexts(dir);
    const int n = characterCount(sent);
    // The search relies on the run having a text that opens with a letter, which the first test
    // asserts for the same arguments.
    std::size_t lettered = 0;
    while (characters(sent[lettered]).front().size() != 1) ++lettered;
    // n was counted before this edit and stays right, because one character takes the place of
    // one.
    sent[lettered][0] = other(sent[lettered][0]);
    // Each text typed once heard: a wrong key taken back with Backspace first, and the copy's
    // last blank a line end.
    std::vector<std::string> copies;
    for (const std::string& text : sent) copies.push_back(typed({text}));
    // 0x7f is the byte terminals commonly send for Backspace. The M is taken back before the first
    // text is typed, so the expected summary has no extra character.
    copies.front().insert(0, "M\x7f");
    copies.back().back() = '\n';
    // The learner is both the output device and the source of the keys; the standard input text is
    // left empty, so the copy can only come from the typing.
    TypingLearner device(copies);
    const CliResult r = runCli(with(runArgs(dir), {"--play", "--check", "-", "--no-history"}),
                               device, CliInput{"", device.keys()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(device.typedTexts(), sent.size());
    EXPECT_NE(r.out.find(summaryLine(n, {n - 1, 1, 0, 0})), std::string::npos) << r.out;
    for (std::size_t i = 1; i <= sent.size(); ++i) {
        EXPECT_NE(r.out.find("Text " + std::to_string(i) + ": "), std::string::npos) << r.out;
    }
}

// Two identical checked runs with one planted substitution are kept in the default history, then
// read back three ways: through the History class, as printed statistics and as CSV.
TEST(CliCheck, CheckedRunsGoIntoTheHistoryAndItsStatistics) {
    TempDir dir;
    std::vector<std::string> sent = sentTexts(dir);
    const int n = characterCount(sent);
    std::size_t lettered = 0;
    while (characters(sent[lettered]).front().size() != 1) ++lettered;
    // Holds the character that was sent and is about to be miscopied, not the one typed for it. If
    // the text opens with R, this is R and the copy has K.
    const char wrong = sent[lettered][0];
    sent[lettered][0] = other(wrong);
    writeFile(dir.file("copy.txt"), typed(sent));
    for (int run = 0; run < 2; ++run) {
        SimulatedOutput device;
        // Neither --history nor --no-history is given, so the run goes into the file beside the
        // settings.
        const CliResult r = runCli(with(runArgs(dir), {"--check", dir.file("copy.txt")}), device);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    {
        History::Opened opened = History::open(dir.file("tavik-history.sqlite"));
        ASSERT_NE(opened.history, nullptr) << opened.message;
        const std::vector<RunRow> runs = opened.history->runs();
        ASSERT_EQ(runs.size(), 2u);
        for (const RunRow& run : runs) {
            EXPECT_EQ(run.sent, n);
            EXPECT_EQ(run.correct, n - 1);
            EXPECT_EQ(run.substituted, 1);
        }
        const std::vector<ConfusionCount> confusions = opened.history->confusions();
        // The same confusion in both runs must be merged into one entry with a count of 2.
        ASSERT_EQ(confusions.size(), 1u);
        EXPECT_EQ(confusions[0].sent, wrong);
        EXPECT_EQ(confusions[0].copied, other(wrong));
        EXPECT_EQ(confusions[0].count, 2);
    }

    SimulatedOutput device;
    const CliResult stats = runCli({"--program-dir", dir.path().string(), "--stats"}, device);
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("2 runs, " + std::to_string(2 * n) + " characters sent"),
              std::string::npos)
        << stats.out;
    // The character copied wrong is the weakest: it comes first.
    const std::vector<std::string> rows = lines(stats.out);
    // The row for the weakest character is the third line of the output, so that many lines must
    // exist before it is read.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2].substr(0, 1), std::string(1, wrong)) << stats.out;

    const CliResult csv =
        runCli({"--program-dir", dir.path().string(), "--stats", "--csv"}, device);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> csvRows = lines(csv.out);
    ASSERT_FALSE(csvRows.empty());
    EXPECT_EQ(csvRows[0].substr(0, 4), "run,");
    // One heading and one row per sent character in each run: with n = 20 that makes 41 rows.
    EXPECT_EQ(static_cast<int>(csvRows.size()), 1 + 2 * n);
}

// The blocks share one directory and their order matters: the first asserts that no default
// history exists, and the second then plants a damaged one there.
TEST(CliCheck, HistoryElsewhereDamagedOrMissing) {
    TempDir dir;
    const std::vector<std::string> sent = sentTexts(dir);
    writeFile(dir.file("copy.txt"), typed(sent));
    const std::vector<std::string> check = {"--check", dir.file("copy.txt")};

    // --history names another file; nothing is kept beside the settings.
    {
        SimulatedOutput device;
        const CliResult r =
            runCli(with(runArgs(dir), with(check, {"--history", dir.file("mine.db")})), device);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.file("mine.db")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("tavik-history.sqlite")));
    }
    // A file that is not a history is told about once and left as it is; the run is still
    // checked, and --stats reads nothing from it either.
    {
        const std::string notes(4096, 'x');
        writeFile(dir.file("tavik-history.sqlite"), notes);
        // Taken before the run, so a file left behind by the attempt to open the history would
        // show as a difference.
        const auto before = dir.listing();
        SimulatedOutput device;
        const CliResult r = runCli(with(runArgs(dir), check), device);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("tavik-cli: The practice history " + dir.file("tavik-history.sqlite") +
                             " is not a Tavik practice history"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find("Sent "), std::string::npos);
        const CliResult stats = runCli({"--program-dir", dir.path().string(), "--stats"}, device);
        // Unlike a checked run, which still succeeds without its history, --stats has nothing else
        // to offer and fails with 1.
        EXPECT_EQ(stats.status, 1);
        EXPECT_NE(stats.err.find("is not a Tavik practice history"), std::string::npos)
            << stats.err;
        EXPECT_EQ(dir.listing(), before);
        // The listing alone would not reveal changed bytes in a file of the same size, so the
        // contents are compared as well.
        EXPECT_EQ(readBytes(dir.file("tavik-history.sqlite")),
                  std::vector<std::uint8_t>(notes.begin(), notes.end()));
    }
    // A history that cannot be made: told, and practice goes on.
    {
        SimulatedOutput device;
        const CliResult r =
            runCli(with(runArgs(dir), with(check, {"--history", dir.file("no/such/folder/h.db")})),
                   device);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("tavik-cli: "), std::string::npos);
        EXPECT_NE(r.out.find("Sent "), std::string::npos);
    }
    // No history yet: --stats says so and makes none.
    {
        // A second directory is needed because the first still holds the planted file.
        TempDir empty;
        SimulatedOutput device;
        const CliResult r = runCli({"--program-dir", empty.path().string(), "--stats"}, device);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("no practice history"), std::string::npos) << r.err;
        EXPECT_TRUE(empty.listing().empty());
    }
}

// The same run is recorded with and without --check, and the two WAV files must agree byte for
// byte.
TEST(CliCheck, CheckingLeavesTheRecordingAsItIs) {
    TempDir dir;
    const std::vector<std::string> sent = sentTexts(dir);
    writeFile(dir.file("copy.txt"), typed(sent));
    SimulatedOutput plainDevice;
    ASSERT_EQ(runCli(with(runArgs(dir), {"-o", dir.file("plain.wav")}), plainDevice).status, 0);
    SimulatedOutput checkedDevice;
    ASSERT_EQ(runCli(with(runArgs(dir), {"-o", dir.file("checked.wav"), "--check",
                                         dir.file("copy.txt"), "--no-history"}),
                     checkedDevice)
                  .status,
              0);
    EXPECT_EQ(readBytes(dir.file("plain.wav")), readBytes(dir.file("checked.wav")));
}

struct RefuseRow {
    const char* name;
    std::vector<std::string> args;
};

TEST(CliCheck, OptionsThatCannotGoTogetherAreRefused) {
    TempDir dir;
    writeFile(dir.file("copy.txt"), "KM");
    // The third and fourth rows differ only in --force: it lets a report replace an existing file,
    // but not the copy being checked.
    const std::vector<RefuseRow> rows = {
        {"copy and text both from standard input", {"--check", "-", "--text", "-"}},
        {"sound and marks both to standard output", {"--check", "{copy}", "-o", "-"}},
        {"a report in place of the copy", {"--check", "{copy}", "--report", "{copy}", "--force"}},
        {"a report over a file without --force", {"--check", "{copy}", "--report", "{copy}"}},
        {"a report without a copy", {"--report", "{D}/r.json"}},
        {"csv without stats", {"--csv"}},
        {"no history and another history",
         {"--check", "{copy}", "--no-history", "--history", "{D}/h.db"}},
    };
    for (const RefuseRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = runArgs(dir);
        for (std::string a : row.args) {
            if (a == "{copy}") a = dir.file("copy.txt");
            // The prefix test limits the replacement to arguments that begin with the marker, and
            // substr(3) drops its three characters: "{D}/r.json" becomes the directory followed by
            // "/r.json".
            if (a.rfind("{D}", 0) == 0) a = dir.path().string() + a.substr(3);
            args.push_back(a);
        }
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        // Status 2 marks a refused command line, as opposed to the 1 that --stats returns when it
        // has no history to read.
        EXPECT_EQ(r.status, 2) << r.err;
        // An entry is a file's name and size, and "KM" is two bytes. The refusal must come before
        // any report, recording or history is created and must leave the copy at its size.
        EXPECT_EQ(dir.listing(), std::vector<std::string>{"copy.txt 2"});
    }
}

}  // namespace
}  // namespace tavik::testing
