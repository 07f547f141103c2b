// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on the simulated device: what it refuses, how it sets up the program, and
// what a run sends, records and prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli_support.h"
#include "engine/program_state.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"
#include "tavik/version.h"

namespace tavik::testing {
namespace {

// Replaces "{D}" in every argument by the test's folder.
std::vector<std::string> inDir(const TempDir& dir, std::vector<std::string> args) {
    // The arguments are taken by value, so the caller's list keeps its placeholders and can be
    // used again with another folder.
    for (std::string& a : args) {
        // The search starts again from the front after each replacement, so an argument may hold
        // the placeholder several times. It ends because the text put in is a folder path without
        // "{D}" in it; a path that held the placeholder would loop without end. The 3 is the
        // length of "{D}".
        for (auto at = a.find("{D}"); at != std::string::npos; at = a.find("{D}")) {
            a.replace(at, 3, dir.path().string());
        }
    }
    return args;
}

// Appends b to a copy of a, so shared lists such as the common arguments of a test stay unchanged
// between rows. The order is kept: what is in b comes later on the command line than what is in a.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One command line that must be refused. The name labels a failure, and for "force without out" it
// also decides which arguments the loop adds.
struct RejectRow {
    const char* name;
    std::vector<std::string> args;
};

TEST(CommandLine, BadValuesExitWithStatusTwoAndWriteNothing) {
    // Each row holds just the faulty part; the loop puts it behind arguments that would make a
    // complete run. Some rows lean on that: "record and out together" gives --record alone and
    // gets its --out from the loop.
    const std::vector<RejectRow> rows = {
        {"wpm above 40", {"--wpm", "41"}},
        {"wpm below 5", {"--wpm", "4"}},
        {"tone neither offered nor free", {"--freq", "5000"}},
        {"speed that is no number", {"--wpm", "abc"}},
        {"group size not offered", {"--group", "3"}},
        {"mode that does not exist", {"--mode", "9"}},
        {"farnsworth 2", {"--farnsworth", "2"}},
        {"cues 2", {"--cues", "2"}},
        {"text mode 3", {"--text-mode", "3"}},
        {"time limit 21", {"--time-limit", "21"}},
        {"set without a value", {"--set", "Wpm"}},
        {"set of an unknown key", {"--set", "Speed=20"}},
        {"set of a number that is none", {"--set", "Wpm=fast"}},
        {"set of a grid letter after R", {"--set", "LonMin=S"}},
        {"set of a value with a line break", {"--set", "Wpm=20\n[Codes]\nCode_E=1"}},
        {"set of a mode that does not exist", {"--set", "OpMode=7"}},
        {"learn 1", {"--learn", "1"}},
        {"learn 44", {"--learn", "44"}},
        {"emphasize without learn", {"--emphasize", "1"}},
        {"emphasize 2", {"--learn", "4", "--emphasize", "2"}},
        {"chars with one that has no code", {"--chars", "K%"}},
        {"chars with none", {"--chars", "  "}},
        {"chars and learn together", {"--chars", "KM", "--learn", "3"}},
        {"configuration file that does not exist", {"--config", "{D}/none.ini"}},
        {"configuration file that is a folder", {"--config", "{D}"}},
        {"configuration file that is a named pipe", {"--config", "{D}/settings.pipe"}},
        {"configuration file that is a device", {"--config", "/dev/zero"}},
        {"mode 2 without a text file", {"--mode", "2"}},
        {"text file in mode 0", {"--file", "{D}/lines.txt"}},
        {"negative seed", {"--seed", "-1"}},
        {"seed that is no number", {"--seed", "abc"}},
        {"texts 0", {"--texts", "0"}},
        {"force without out", {"--force"}},
        {"record and out together", {"--record"}},
        {"unknown option", {"--bogus"}},
        {"words beside a text file", {"--text", "{D}/lines.txt", "extra"}},
        {"an unknown option after the words", {"CQ", "--bogus"}},
        // The sound options.
        {"keying of no such shape", {"--keying", "soft"}},
        {"edge of 11 ms", {"--ramp-ms", "11"}},
        {"edge of 0 ms", {"--ramp-ms", "0"}},
        {"character speed 61", {"--char-wpm", "61"}},
        {"character speed below the speed", {"--wpm", "20", "--char-wpm", "10"}},
        {"tone of 199 Hz", {"--tone", "199"}},
        {"tone of 2001 Hz", {"--tone", "2001"}},
        {"quality of no such name", {"--quality", "best"}},
        {"ratio of 41 dB", {"--snr", "41"}},
        {"ratio of -11 dB", {"--snr", "-11"}},
        {"ratio that is no number", {"--snr", "loud"}},
        {"ratio with more after it", {"--snr", "10dB"}},
        {"bandwidth not offered", {"--bandwidth", "300"}},
        {"fading of no such kind", {"--qsb", "medium"}},
        {"static of no such kind", {"--qrn", "loud"}},
        {"four other stations", {"--qrm", "4"}},
        {"level control neither on nor off", {"--agc", "1"}},
    };
    for (const RejectRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row, so that the listing compared at the end holds nothing from
        // an earlier row.
        TempDir dir;
        // The text file exists in every row, so a row that names it is refused for how it is used
        // and not because the file is missing.
        writeBytes(dir.file("lines.txt"), {'C', 'Q', '\n'});
        // No process writes to this pipe. A plain blocking open for reading would wait for a
        // writer and hang the test, so the refusal has to come without such an open.
        ASSERT_EQ(::mkfifo(dir.file("settings.pipe").c_str(), 0600), 0);
        // Taken after the fixtures are made and before the run: lines.txt and settings.pipe belong
        // to the expected listing, and whatever the run adds shows up as a difference.
        const auto before = dir.listing();
        SimulatedOutput device;
        // Everything else is a run that would go through.
        std::vector<std::string> args = {"--program-dir", "{D}", "--cues", "0"};
        // The row "texts 0" brings its own --texts. Adding "--texts 1" as well would give the
        // option twice, and the row would no longer test the value 0 alone.
        const bool setsTexts =
            std::find(row.args.begin(), row.args.end(), "--texts") != row.args.end();
        if (!setsTexts) args = concat(args, {"--texts", "1"});
        // Matched by the row's name, so renaming that row changes the test: it would be given
        // --out, --force would then be in order, and the run would go through.
        const bool setsOut = std::string(row.name) == "force without out";
        if (!setsOut) args = concat(args, {"--out", "{D}/run.wav"});
        // The row's arguments go last, behind the complete run, so "words beside a text file" and
        // the unknown option after the words are parsed with everything else already in place.
        const CliResult r = runCli(inDir(dir, concat(args, row.args)), device);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
        // An equal listing means that neither run.wav nor a working file beside it was made, even
        // for rows whose fault has nothing to do with the output.
        EXPECT_EQ(dir.listing(), before);
        EXPECT_EQ(device.calls().open, 0);
    }
}

// A settings file that cannot be read is named with the reason, never taken as no file.
TEST(CommandLine, ASettingsFileThatCannotBeReadIsSaidSo) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("settings.pipe").c_str(), 0600), 0);
    // The content is valid on purpose of the check: with permissions removed below, access is the
    // one thing that can fail here.
    writeFile(dir.file("locked.ini"), "[Settings]\nWpm=30\n");
    ASSERT_EQ(::chmod(dir.file("locked.ini").c_str(), 0), 0);
    // The path given to --config and the reason that must appear in front of it in the message.
    struct Row {
        std::string path;
        std::string reason;
    };
    // The pipe opens no differently from a file as far as the system is concerned, so its reason
    // is a text of the program; the folder and the locked file are reported with the system's own
    // error text. Comparing with strerror keeps the test independent of the platform's wording.
    std::vector<Row> rows = {{dir.file("settings.pipe"), "Not a regular file"},
                             {dir.path().string(), std::strerror(EISDIR)}};
    // Root reads any file.
    if (::geteuid() != 0) rows.push_back({dir.file("locked.ini"), std::strerror(EACCES)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        SimulatedOutput device;
        const CliResult r = runCli({"--program-dir", dir.path().string(), "--config", row.path,
                                    "--texts", "1", "--out", dir.file("run.wav")},
                                   device);
        EXPECT_EQ(r.status, 2);
        // The option, the reason and the path are looked for as one piece, so a message with the
        // right reason for another path, or with the parts in another order, fails.
        EXPECT_NE(r.err.find("--config: " + row.reason + ": " + row.path), std::string::npos)
            << r.err;
    }
}

TEST(CommandLine, SimulatedRunWithoutAnEndIsRefused) {
    TempDir dir;
    SimulatedOutput device;
    // Complete except for --texts. Nothing would tell a simulated run when to stop, so it has to
    // be refused before the device is opened, with a message that names the option to add.
    const CliResult r = runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0"}), device);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--texts"), std::string::npos);
    EXPECT_EQ(device.calls().open, 0);
}

TEST(CommandLine, ExistingOutputFileIsReplacedOnlyWithForce) {
    // What is asked for and what must become of the file already at the path. The three statuses
    // stand for different outcomes: 2 for a command line refused, 0 for a run that went through, 1
    // for a run that failed.
    struct Row {
        const char* name;
        bool force;
        bool deviceFails;  // the sound device cannot be opened: nothing is recorded
        int status;
        bool replaced;
    };
    for (const Row& row :
         {Row{"refused", false, false, 2, false}, Row{"replaced", true, false, 0, true},
          Row{"kept when nothing is recorded", true, true, 1, false}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // Three bytes that are no WAV file, so that the old content cannot be mistaken for a
        // recording.
        const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
        writeBytes(dir.file("x.wav"), old);
        SimulatedOutput device;
        // Makes the one open of this run fail. The command line itself is accepted, so this row
        // shows that --force alone does not cost the user the old file: it must survive until
        // there is a recording to put in its place.
        if (row.deviceFails) device.failNextOpens(1);
        // Has to be set before the run, since the samples are compared with the recording
        // afterwards.
        device.keepPlayed(true);
        std::vector<std::string> args = {"--program-dir", "{D}", "--cues", "0",
                                         "--texts",       "1",   "--out",  "{D}/x.wav"};
        if (row.force) args.push_back("--force");
        const CliResult r = runCli(inDir(dir, args), device);
        EXPECT_EQ(r.status, row.status) << r.err;
        if (row.replaced) {
            EXPECT_EQ(wavSamples(dir.file("x.wav")), device.played());
        } else {
            EXPECT_EQ(readBytes(dir.file("x.wav")), old);
        }
        // Nothing of the recorder's own is left beside it.
        EXPECT_EQ(dir.listing().size(), 1u);
    }
}

// --force replaces only a regular file: anything else at the path is named, refused before
// the run and left as it is.
TEST(CommandLine, ForceLeavesAloneWhatIsNotARegularFile) {
    // The maker puts something other than a regular file at x.wav, and the last field is how the
    // message must describe it. The makers capture nothing, which is what lets a lambda convert to
    // the plain function pointer.
    struct Row {
        const char* name;
        void (*make)(const TempDir& dir);
        const char* what;
    };
    // A FIFO or a device is written through as a stream (CliExport's tests); what can take
    // no stream is refused.
    const std::vector<Row> rows = {
        {"folder", [](const TempDir& d) { std::filesystem::create_directory(d.file("x.wav")); },
         "a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        row.make(dir);
        const auto before = dir.listing();
        // symlink_status looks at the entry itself and does not follow a link, so the comparison
        // after the run would notice the entry being swapped for one of another type under the
        // same name.
        const auto type = std::filesystem::symlink_status(dir.file("x.wav")).type();
        SimulatedOutput device;
        const CliResult r = runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts",
                                               "1", "--out", "{D}/x.wav", "--force"}),
                                   device);
        EXPECT_EQ(r.status, 2);
        // The whole message is compared, so its wording and the closing newline are fixed here
        // along with the path.
        EXPECT_EQ(r.err, "tavik-cli: --out: " + dir.file("x.wav") + " is " + row.what +
                             ", not a regular file: it is left alone\n");
        EXPECT_EQ(device.calls().open, 0);
        // The listing covers names and the type check below covers what stands behind the name; a
        // folder replaced by a file called x.wav would pass the first and fail the second.
        EXPECT_EQ(dir.listing(), before);
        EXPECT_EQ(std::filesystem::symlink_status(dir.file("x.wav")).type(), type);
    }
}

// Options and a check of the state they lead to. The check is a std::function and not a function
// pointer because several rows capture the local helper that reads the selection.
struct SettingsRow {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const ProgramState&)> check;
};

// Runs parsing and applying directly, without a device or a run, so each row looks at the settings
// themselves. The "set reads as the file does" rows fix how odd values are taken: LrnNum=50
// becomes 43, Wpm=0 becomes 5, LonMax=AB becomes A, and TimeLimit=300 keeps its low 8 bits, 300 -
// 256 = 44.
TEST(CommandLine, SettingsAndSelectionFollowTheOptions) {
    using Entries = std::vector<std::uint8_t>;
    // Just the first `length` entries are in use, so the rest of the array is left out of the
    // comparison.
    const auto entries = [](const SelectionList& s) {
        return Entries(s.entries.begin(), s.entries.begin() + s.length);
    };
    const std::vector<SettingsRow> rows = {
        {"set keys ignore case",
         {"--set", "wpm=20", "--set", "LATMIN=B"},
         [](const ProgramState& p) {
             EXPECT_EQ(p.settings.Wpm, 20);
             EXPECT_EQ(p.settings.LatMin, 'B');
         }},
        {"set reads as the file does: LrnNum clamped",
         {"--set", "LrnNum=50"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.LrnNum, 43); }},
        {"set reads as the file does: Wpm pulled up",
         {"--set", "Wpm=0"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.Wpm, 5); }},
        {"set reads as the file does: first letter",
         {"--set", "LonMax=AB"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.LonMax, 'A'); }},
        {"set reads as the file does: low 8 bits",
         {"--set", "TimeLimit=300"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.TimeLimit, 300 % 256); }},
        {"a later set wins",
         {"--set", "Freq=800", "--set", "freq=1000"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.Freq, 1000); }},
        {"short form wins over set",
         {"--set", "Wpm=20", "--wpm", "25"},
         [](const ProgramState& p) { EXPECT_EQ(p.settings.Wpm, 25); }},
        {"short forms",
         {"--mode", "1", "--freq", "500", "--group", "5", "--farnsworth", "0", "--cues", "0",
          "--text-mode", "2", "--time-limit", "3"},
         [](const ProgramState& p) {
             EXPECT_EQ(p.settings.OpMode, 1);
             EXPECT_EQ(p.settings.Freq, 500);
             EXPECT_EQ(p.settings.WdLen, 5);
             EXPECT_EQ(p.settings.Farns, 0);
             EXPECT_EQ(p.settings.Voice, 0);
             EXPECT_EQ(p.settings.TxtMode, 2);
             EXPECT_EQ(p.settings.TimeLimit, 3);
         }},
        {"chars with prosign names",
         {"--chars", "kmR 5 AR sk"},
         [&](const ProgramState& p) {
             // K M R, 5, AR, SK in code-index order, no copies.
             EXPECT_EQ(entries(p.selection), (Entries{10, 12, 17, 30, 52, 54}));
             // "kmR" is read letter by letter in either case, while AR and sk standing alone are
             // one prosign each. That makes K, M, R, 5, AR and SK, six in all, and no entry for
             // the letter A or S.
             EXPECT_EQ(p.selection.selectedCount, 6);
         }},
        {"chars by their signal characters",
         {"--chars", "+(\\&"},
         [&](const ProgramState& p) {
             EXPECT_EQ(entries(p.selection), (Entries{52, 53, 54, 55}));
         }},
        {"learn with emphasis",
         {"--learn", "5", "--emphasize", "1"},
         [&](const ProgramState& p) {
             // Emphasis repeats the last learned character in the list, here 20 three times, which
             // makes it come up more often in a draw over the entries. With three characters the
             // last is listed twice, as the row for the stored emphasis shows.
             EXPECT_EQ(entries(p.selection), (Entries{10, 12, 17, 18, 20, 20, 20}));
             EXPECT_EQ(p.settings.LrnNum, 5);
             EXPECT_EQ(p.settings.EmphLast, 1);
         }},
        {"learn without emphasis",
         {"--learn", "3", "--emphasize", "0"},
         [&](const ProgramState& p) {
             EXPECT_EQ(entries(p.selection), (Entries{10, 12, 17}));
             EXPECT_EQ(p.settings.EmphLast, 0);
         }},
        {"learn takes the stored emphasis",
         {"--set", "EmphLast=1", "--learn", "3"},
         [&](const ProgramState& p) {
             // --emphasize is absent, so the value from --set decides. Three learned characters
             // give four entries because 17, the last one, is doubled.
             EXPECT_EQ(entries(p.selection), (Entries{10, 12, 17, 17}));
         }},
    };
    for (const SettingsRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The first element is the program name, as in a real argv. The others point into
        // row.args, which outlives the call.
        std::vector<const char*> argv{"tavik-cli"};
        for (const std::string& a : row.args) argv.push_back(a.c_str());
        std::ostringstream out;
        std::ostringstream err;
        const ParsedCommandLine parsed =
            parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                             [] { return filesBeside("/dir/"); });
        // An ASSERT and not an EXPECT, because the options are dereferenced right after it.
        ASSERT_TRUE(parsed.options.has_value()) << err.str();
        // A new state for each row, so a row's expectations rest on the defaults and its own
        // options alone.
        ProgramState p;
        ASSERT_TRUE(applyCommandLineSettings(*parsed.options, p, err)) << err.str();
        row.check(p);
    }
}

// A run described twice: as options for the command line, and as the settings that setUp writes
// directly. The two must say the same thing, or the expected samples belong to another run.
// Defaults that a row does not touch are shared by both sides.
struct GroupRunRow {
    const char* name;
    std::vector<std::string> args;
    std::uint32_t seed;
    std::uint32_t texts;
    std::function<void(SettingsRecord&, SelectionList&)> setUp;  // the settings of the run
    bool cues;
};

// Compares the recording, the device's samples and the printed texts with a run worked out from
// the seed and settings, without the command line. A setting that is parsed but does not reach the
// sound shows up here.
TEST(CommandLine, GroupRunsSendAndRecordExactlyTheirTexts) {
    const std::vector<GroupRunRow> rows = {
        {"letter groups with pauses",
         {"--cues", "0"},
         1,
         20,
         [](SettingsRecord& s, SelectionList&) { s.Voice = 0; },
         false},
        {"letter groups with voice cues",
         {"--voice-file", "{D}/v.iwv"},
         7,
         5,
         [](SettingsRecord&, SelectionList&) {},
         true},
        {"grid squares with pauses",
         {"--mode", "1", "--cues", "0"},
         3,
         4,
         [](SettingsRecord& s, SelectionList&) {
             s.OpMode = 1;
             s.Voice = 0;
         },
         false},
        {"grid squares with voice cues",
         {"--mode", "1", "--voice-file", "{D}/v.iwv"},
         11,
         3,
         [](SettingsRecord& s, SelectionList&) { s.OpMode = 1; },
         true},
        {"speed, tone and size set by key",
         {"--set", "wpm=25", "--set", "WDLEN=5", "--freq", "800", "--farnsworth", "0", "--cues",
          "0"},
         4,
         6,
         [](SettingsRecord& s, SelectionList&) {
             s.Wpm = 25;
             s.WdLen = 5;
             s.Freq = 800;
             s.Farns = 0;
             s.Voice = 0;
         },
         false},
        {"learning selection",
         {"--learn", "5", "--cues", "0"},
         9,
         8,
         [](SettingsRecord& s, SelectionList& list) {
             s.Voice = 0;
             s.LrnNum = 5;
             // Builds by hand the selection that --learn 5 stands for. The 5 occurs in the option,
             // in LrnNum, in learningSet and in the last argument of setSelection, and has to be
             // changed in all four together.
             std::array<bool, kCheckBoxCount> checked{};
             for (std::uint8_t c : learningSet(5)) checked[c] = true;
             setSelection(list, checked, true, true, 5);
         },
         false},
    };
    // The same clips are written into the voice file and given to the expected run, so cue samples
    // can be compared exactly.
    const auto clips = syntheticClips();
    for (const GroupRunRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // Written in every row but used just where --voice-file names it. It does not carry the
        // default name voice.iwv, so the other rows cannot pick it up by themselves.
        writeBytes(dir.file("v.iwv"), encodeVoiceFile(clips));
        SimulatedOutput device;
        device.keepPlayed(true);
        // The seed fixes the random choice, so the expected texts can be computed, and --show
        // prints the texts so that the output can be checked too.
        const std::vector<std::string> common = {"--program-dir", "{D}",
                                                 "--seed",        std::to_string(row.seed),
                                                 "--texts",       std::to_string(row.texts),
                                                 "--out",         "{D}/run.wav",
                                                 "--show"};
        const CliResult r = runCli(inDir(dir, concat(common, row.args)), device);
        // Stops this test on failure, since without a successful run there may be no run.wav to
        // read below.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");

        SettingsRecord settings;
        SelectionList selection;
        row.setUp(settings, selection);
        // Clips are passed just for rows with voice cues; the null pointer stands for a run with
        // pauses in their place.
        const ExpectedRun expected =
            expectedGroups(row.seed, row.texts, settings, selection, row.cues ? &clips : nullptr);
        const std::vector<std::uint8_t> recorded = wavSamples(dir.file("run.wav"));
        // Checked separately because a length mismatch then shows both sizes, while the comparison
        // below reports no more than true or false.
        EXPECT_EQ(recorded.size(), expected.samples.size());
        EXPECT_TRUE(recorded == expected.samples);
        EXPECT_TRUE(device.played() == recorded);  // what was heard is what was recorded
        EXPECT_EQ(lines(r.out), expected.written);
        EXPECT_FALSE(device.isOpen());
    }
}

TEST(CommandLine, SameSeedGivesTheSameRecording) {
    TempDir dir;
    // Each call has a device of its own and writes to its own file name in the shared folder; a
    // repeated name would be refused without --force.
    const auto record = [&](const std::string& seed, const std::string& name) {
        SimulatedOutput device;
        const CliResult r = runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts",
                                               "10", "--seed", seed, "--out", "{D}/" + name}),
                                   device);
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // lambda that returns the bytes.
        EXPECT_EQ(r.status, 0) << r.err;
        return readBytes(dir.file(name));
    };
    const auto first = record("5", "a.wav");
    EXPECT_TRUE(first == record("5", "b.wav"));
    // Without this check a program that ignored the seed altogether would pass.
    EXPECT_FALSE(first == record("6", "c.wav"));
}

// The operating mode and the text mode are passed as options and also written into the expected
// settings, so each row states them once for both sides.
struct LineRunRow {
    const char* name;
    std::uint16_t mode;
    std::uint16_t textMode;
    std::uint32_t seed;
};

TEST(CommandLine, TextFileRunsSendTheirLinesAndShowThemByTextMode) {
    const std::vector<LineRunRow> rows = {
        {"word file, whole line before", 2, 0, 1}, {"word file, word by word", 2, 1, 2},
        {"word file, after the line", 2, 2, 3},    {"QSO file, word by word", 3, 1, 4},
        {"QSO file, after the line", 3, 2, 5},
    };
    for (const LineRunRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string text = "CQ DE K\nTEST +\n5NN TU 73\nR R\n";
        writeBytes(dir.file("lines.txt"), {text.begin(), text.end()});
        SimulatedOutput device;
        device.keepPlayed(true);
        // More texts than the file has lines: six texts from four lines mean that lines are used
        // again, so going on past the size of the file is covered as well.
        const std::uint32_t texts = 6;
        const CliResult r =
            runCli(inDir(dir, {"--program-dir", "{D}", "--mode", std::to_string(row.mode),
                               "--text-mode", std::to_string(row.textMode), "--file",
                               "{D}/lines.txt", "--seed", std::to_string(row.seed), "--texts",
                               std::to_string(texts), "--out", "{D}/run.wav", "--show"}),
                   device);
        ASSERT_EQ(r.status, 0) << r.err;
        // Voice cues are left at their default and the folder has no voice file, yet nothing may
        // be reported. A group run in the same position prints a message, as
        // ProgramMessagesGoToStandardError shows.
        EXPECT_EQ(r.err, "");

        SettingsRecord settings;
        settings.OpMode = row.mode;
        settings.TxtMode = row.textMode;
        // Reads the same file as the run did, so the expected side draws its lines from the same
        // source with the same seed.
        const ExpectedRun expected =
            expectedLines(row.seed, texts, settings, dir.file("lines.txt"));
        const std::vector<std::uint8_t> recorded = wavSamples(dir.file("run.wav"));
        EXPECT_EQ(recorded.size(), expected.samples.size());
        EXPECT_TRUE(recorded == expected.samples);
        EXPECT_TRUE(device.played() == recorded);
        EXPECT_EQ(lines(r.out), expected.written);
    }
}

TEST(CommandLine, PlayInQsoModeWaitsForOneEnterPerLine) {
    TempDir dir;
    writeBytes(dir.file("qso.txt"), {'C', 'Q', '\n'});
    SimulatedOutput device;
    std::vector<std::string> args = {"--program-dir", "{D}",         "--play",  "--mode", "3",
                                     "--file",        "{D}/qso.txt", "--texts", "2",      "--show"};
    // runCommandLine is called directly because this test has to hand in an input stream. The
    // argument strings are kept in a named vector so that the pointers in argv stay valid during
    // the call.
    std::vector<const char*> argv{"tavik-cli"};
    const auto full = inDir(dir, args);
    for (const std::string& a : full) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    // Two empty lines for the two texts, then a line that must not be consumed.
    std::istringstream keys("\n\nleft over\n");
    // The same device is returned whatever the flag says, so --play runs against the simulated
    // output here too.
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, &keys},
                                      [&](bool) -> AudioOutput& { return device; });
    EXPECT_EQ(status, 0) << err.str();
    // Next after each of the two lines; the run ends at the second.
    std::string rest;
    // The next line still in the stream shows exactly how many were read: had the run waited a
    // third time, "left over" would be gone, and had it waited once, an empty line would come
    // first.
    ASSERT_TRUE(std::getline(keys, rest));
    EXPECT_EQ(rest, "left over");
    // The file has one line and two texts are asked for, so that line is sent and shown twice.
    EXPECT_EQ(lines(out.str()), (std::vector<std::string>{"CQ", "CQ"}));
}

TEST(CommandLine, ProgramMessagesGoToStandardError) {
    TempDir dir;
    SimulatedOutput device;
    // Voice cues are on by default and the program folder has no voice file: the run goes on
    // with pauses.
    const CliResult r = runCli(
        inDir(dir, {"--program-dir", "{D}", "--seed", "1", "--texts", "2", "--out", "{D}/a.wav"}),
        device);
    EXPECT_EQ(r.status, 0);
    // One message of three lines: the text, the path tried and the system's reason. The program
    // name stands in front of the first line alone.
    EXPECT_EQ(r.err, "tavik-cli: Could not open Voice File!\n" + dir.file("voice.iwv") + "\n" +
                         std::strerror(ENOENT) + "\n");
    SettingsRecord settings;
    // Turning the cues off by hand gives the run that the missing file must lead to. Seed 1 and
    // two texts repeat the options above.
    settings.Voice = 0;
    EXPECT_TRUE(wavSamples(dir.file("a.wav")) ==
                expectedGroups(1, 2, settings, SelectionList{}, nullptr).samples);
}

TEST(CommandLine, DeviceThatCannotOpenLeavesNoRecording) {
    TempDir dir;
    SimulatedOutput device;
    // The arguments are in order, so the run gets as far as opening the device, and that one open
    // fails. Hence status 1 and not the 2 of a refused command line.
    device.failNextOpens(1);
    const CliResult r = runCli(
        inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts", "2", "--out", "{D}/a.wav"}),
        device);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavik-cli: Error opening waveform audio device!\n");
    // Neither a.wav nor a partly written file may remain in the folder, which was empty before the
    // run.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

TEST(CommandLine, DeviceThatFailsMidRunEndsWithStatusOneAndACompleteRecording) {
    TempDir dir;
    SimulatedOutput device;
    // The device disappears after 5000 samples, in the middle of a run of five texts, after it has
    // been opened and has accepted sound.
    device.vanishAfterSamples(5000);
    const CliResult r = runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts", "5",
                                           "--seed", "1", "--out", "{D}/a.wav"}),
                               device);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavik-cli: The sound device stopped working.\nPractice has been stopped.\n");
    EXPECT_FALSE(device.isOpen());
    // The recording is not cut at the point where the device failed: it holds more than the 5000
    // samples that the device took, and it can still be read as a WAV file.
    EXPECT_GT(wavSamples(dir.file("a.wav")).size(), 5000u);
}

TEST(CommandLine, InterruptedRunStopsAndCompletesItsRecording) {
    TempDir dir;
    SimulatedOutput device;
    const auto args = inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts", "50", "--seed",
                                  "1", "--out", "{D}/a.wav"});
    std::vector<const char*> argv{"tavik-cli"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    // Already set when the run begins, so the stop comes at a fixed point and the test needs no
    // real signal and no timing.
    const std::atomic<int> interrupted = SIGINT;
    // The null pointer is the place of the key input, which this run does not use; the interrupt
    // flag follows it.
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(),
                                      {out, err, nullptr, &interrupted},
                                      [&](bool) -> AudioOutput& { return device; });
    EXPECT_EQ(status, kInterruptedStatus) << err.str();
    EXPECT_FALSE(device.isOpen());
    // Stopped as the first two characters were queued: the file holds them, with its sizes.
    EXPECT_EQ(device.calls().write, 2);
    const std::vector<std::uint8_t> recorded = wavSamples(dir.file("a.wav"));
    SettingsRecord settings;
    settings.Voice = 0;
    // The first text alone, with the same seed, is enough to compare with: the run is stopped
    // before it has sent even that one completely.
    const std::vector<std::uint8_t> firstText =
        expectedGroups(1, 1, settings, SelectionList{}, nullptr).samples;
    ASSERT_GT(recorded.size(), 0u);
    // Besides showing that the run was cut short, this guards the comparison below, which reads as
    // many samples from firstText as were recorded.
    ASSERT_LT(recorded.size(), firstText.size());
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), firstText.begin()));
}

TEST(CommandLine, RecordWritesTheNextNumberedFile) {
    TempDir dir;
    // Both runs share the folder, so the second finds tavik001.wav there and has to take
    // tavik002.wav. The test does not create wavfiles; the first run has to.
    for (int run = 1; run <= 2; ++run) {
        // A new device for each run, so that played() holds the samples of that run alone.
        SimulatedOutput device;
        device.keepPlayed(true);
        const CliResult r =
            runCli(inDir(dir, {"--program-dir", "{D}", "--cues", "0", "--texts", "1", "--record"}),
                   device);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(wavSamples(dir.file("wavfiles/tavik00" + std::to_string(run) + ".wav")) ==
                    device.played());
    }
}

// The line of --print-settings that begins with `start`; empty when there is none.
std::string settingLine(const std::string& out, const std::string& start) {
    for (const std::string& line : lines(out)) {
        // rfind with position 0 can match at the very beginning and nowhere else, which makes it a
        // test for a prefix. Callers end the start with a space where the whole value counts:
        // "Wpm=2 " does not match a line with Wpm=20.
        if (line.rfind(start, 0) == 0) return line;
    }
    return {};
}

void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The rows show which source wins. In the first, tavik.ini says Wpm=30 but --wpm 20 is printed;
// Freq comes from --set, WdLen from the file, and LrnNum, which none of them gives, is built-in.
TEST(CommandLine, PrintSettingsTellsEachValueAndWhereItCameFrom) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> lines;  // line start, its source
        std::vector<std::string> absent;                         // line starts not printed
        // A reported value does not stop the run: Wpm=50 is printed as 40 with the range on
        // standard error, and Freq=700 is kept although it is not among the values offered. Both
        // still exit with 0.
        std::string errHas;                                      // "" : nothing on err
    };
    const std::vector<Row> rows = {
        {"file, set, option and built-in",
         {"--set", "Freq=1000", "--wpm", "20"},
         {{"Wpm=20 ", "; --wpm"},
          {"Freq=1000 ", "; --set"},
          {"WdLen=5 ", "; {D}/tavik.ini"},
          {"LrnNum=2 ", "; built-in"},
          {"[Codes] ", "; {D}/tavik.ini"},
          {"Code_E=1", ""}},
         {"Code_A="},
         ""},
        {"no config: every value built-in",
         {"--no-config"},
         {{"Wpm=13 ", "; built-in"},
          {"WdLen=4 ", "; built-in"},
          {"[Codes] ", "; built-in"},
          {"Code_A=1", ""},
          {"Code_0=1", ""}},
         {"Code_E=1x", "Code_DOT="},
         ""},
        {"chars and learn name their option",
         {"--learn", "3", "--emphasize", "0"},
         {{"LrnNum=3 ", "; --learn"}, {"EmphLast=0 ", "; --emphasize"}, {"[Codes] ", "; --learn"}},
         {"Code_E="},
         ""},
        {"a set value read differently is reported",
         {"--set", "Wpm=50", "--set", "lonmax=BQ"},
         {{"Wpm=40 ", "; --set"}, {"LonMax=B ", "; --set"}},
         {},
         "5 to 40"},
        {"a text sent in order is sent as mode 2",
         {"--set", "OpMode=3", "--text", "{D}/lines.txt"},
         {{"OpMode=2 ", "; --text"}, {"TxtMode=1 ", "; built-in"}},
         {},
         ""},
        {"short options name their long form",
         {"-w", "18", "-t", "800"},
         {{"Wpm=18 ", "; --wpm"}, {"Freq=800 ", "; --freq"}},
         {},
         ""},
        {"a set value not offered is reported and kept",
         {"--set", "Freq=700"},
         {{"Freq=700 ", "; --set"}},
         {},
         "500, 600, 800 or 1000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // Every row has this file in the program folder, so the --no-config row has something to
        // ignore: its Wpm must be 13 and not 30.
        writeText(dir.file("tavik.ini"), "[Settings]\nWpm=30\nWdLen=5\n[Codes]\nCode_E=1\n");
        writeText(dir.file("lines.txt"), "CQ DE K1ABC\n");
        SimulatedOutput device;
        const CliResult r = runCli(
            inDir(dir, concat({"--program-dir", "{D}", "--print-settings"}, row.args)), device);
        EXPECT_EQ(r.status, 0) << r.err;
        // Printing the settings needs no --texts or --out and must end without starting a run.
        EXPECT_EQ(device.calls().open, 0);
        for (const auto& [start, source] : row.lines) {
            const std::string line = settingLine(r.out, start);
            ASSERT_FALSE(line.empty()) << start << " in\n" << r.out;
            // The expected source may hold the folder placeholder, so it goes through the same
            // replacement as the arguments.
            const std::string wanted = inDir(dir, {source}).front();
            // The source stands at the end of the line. Entries with an empty source pass for any
            // ending; for them the line merely has to exist.
            EXPECT_TRUE(line.ends_with(wanted)) << line;
        }
        for (const std::string& start : row.absent) EXPECT_EQ(settingLine(r.out, start), "");
        if (row.errHas.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(row.errHas), std::string::npos) << r.err;
        }
    }
}

// What --print-settings shows is a configuration file that loads as the same settings.
TEST(CommandLine, PrintedSettingsLoadAsTheSettingsPrinted) {
    // From nothing at all, which prints the built-in settings, to mixtures of --set, short forms
    // and a selection.
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"--set", "LonMin=B", "--set", "Farns=0", "--wpm", "31", "--chars", "KM5/ AR"},
        {"--learn", "7", "--emphasize", "1", "--set", "TimeLimit=300", "--freq", "1000"},
    };
    for (const std::vector<std::string>& args : rows) {
        TempDir dir;
        SimulatedOutput device;
        const CliResult first =
            runCli(inDir(dir, concat({"--program-dir", "{D}", "--print-settings"}, args)), device);
        ASSERT_EQ(first.status, 0) << first.err;
        // The output is stored unedited under the default configuration name, so the second run
        // loads it without being told to. The first run had no such file.
        writeText(dir.file("tavik.ini"), first.out);
        const CliResult again =
            runCli(inDir(dir, {"--program-dir", "{D}", "--print-settings"}), device);
        ASSERT_EQ(again.status, 0) << again.err;
        const std::vector<std::string> a = lines(first.out);
        const std::vector<std::string> b = lines(again.out);
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(a.size(), b.size()) << again.out;
        // Everything from the first space on is cut off, since the second run names the file as
        // the source of what the first took from options. A line without a space is compared
        // whole.
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The same key and value; only the source may differ.
            EXPECT_EQ(a[i].substr(0, a[i].find(' ')), b[i].substr(0, b[i].find(' ')));
        }
    }
}

TEST(CommandLine, NoConfigRecordsWhatAFolderWithoutTheFileRecords) {
    TempDir configured;
    // These values differ from the built-in ones, for instance Wpm=30 against 13 and WdLen=2
    // against 4, so reading the file by mistake would change the recording.
    writeText(configured.file("tavik.ini"),
              "[Settings]\nWpm=30\nFreq=1000\nWdLen=2\n[Codes]\nCode_E=1\nCode_T=1\n");
    TempDir bare;
    // A fixed seed shared by the three runs, so that a difference between recordings can come from
    // the settings alone.
    const std::vector<std::string> run = {"--seed", "5", "--texts", "3",
                                          "--cues", "0", "--out",   "{D}/run.wav"};
    SimulatedOutput a;
    const CliResult withFile =
        runCli(inDir(configured, concat({"--program-dir", "{D}", "--no-config"}, run)), a);
    SimulatedOutput b;
    const CliResult without = runCli(inDir(bare, concat({"--program-dir", "{D}"}, run)), b);
    ASSERT_EQ(withFile.status, 0) << withFile.err;
    ASSERT_EQ(without.status, 0) << without.err;
    // Has to be compared before the third run, which overwrites run.wav in the configured folder.
    EXPECT_EQ(readBytes(configured.file("run.wav")), readBytes(bare.file("run.wav")));
    // And the file is read without it.
    SimulatedOutput c;
    // The same run without --no-config. It needs --force because the first run left its recording
    // at that path. The difference it makes shows that the equality above is no accident of a file
    // without effect.
    const CliResult read =
        runCli(inDir(configured, concat({"--program-dir", "{D}", "--force"}, run)), c);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(readBytes(configured.file("run.wav")), readBytes(bare.file("run.wav")));
}

TEST(CommandLine, HelpAndVersion) {
    // One option and a piece of text that its output must contain; --help is run once for each
    // path it has to name.
    struct Row {
        const char* arg;
        std::string expected;
    };
    // Each default file is named where it is, each in a folder of its own.
    const ProgramFiles files{"/data/tavik/",           "/config/tavik/tavik.ini",
                             "/share/tavik/voice.iwv", "/share/tavik/tavik-help.html",
                             "/share/tavik/",          "/data/tavik/tavik-history.sqlite"};
    for (const Row& row :
         {Row{"--version", "tavik-cli " + std::string(kVersion) + "\n"},
          Row{"--help", "/share/tavik/voice.iwv"}, Row{"--help", "/config/tavik/tavik.ini"},
          Row{"--help", "/data/tavik/wavfiles/"}, Row{"--help", "/data/tavik/words/wd_*.txt"},
          Row{"--help", "/data/tavik/tavik-history.sqlite"}}) {
        SCOPED_TRACE(row.arg);
        const char* argv[] = {"tavik-cli", row.arg};
        std::ostringstream out;
        std::ostringstream err;
        // The return type is written out because a lambda would otherwise return a copy; as it is,
        // the parser gets a reference to the local object, which outlives the call.
        const ParsedCommandLine parsed =
            parseCommandLine(2, argv, out, err, [&]() -> const ProgramFiles& { return files; });
        // No options means that there is nothing to run. The exit status tells this apart from a
        // refusal: 0 here, with the text on standard output and nothing on standard error.
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.exitStatus, 0);
        EXPECT_NE(out.str().find(row.expected), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace tavik::testing
