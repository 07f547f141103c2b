// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli's checked runs feeding the teaching loop: the speed ladder following the copy typed
// along, the boxes moved after a run, and the course gate's word after a run of the course.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "history/course_file.h"
#include "history/history.h"
#include "playback/simulated_output.h"
#include "support/course_history.h"
#include "support/files.h"
#include "support/simulated_learner.h"

namespace tavik::testing {
namespace {

// The copy of the texts, each word followed by a blank; `wrong` puts an E for every character,
// so that none is right and each is plainly a substitution.
std::string copyOf(const std::vector<std::string>& texts, bool wrong) {
    std::string copy;
    for (const std::string& t : texts) {
        std::istringstream words(t);
        for (std::string w; words >> w;) {
            for (char& c : w) {
                if (wrong) c = 'E';
            }
            copy += w + ' ';
        }
    }
    return copy;
}

struct KeyRow {
    double start, end;
    std::string text;
};

// The texts of a CSV answer key.
std::vector<KeyRow> readKey(const std::string& path) {
    std::ifstream in(path);
    std::vector<KeyRow> rows;
    std::string line;
    while (std::getline(in, line) && line != "start,end,text") {
        // the run's note, then the header
    }
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        KeyRow row{};
        char comma = 0;
        fields >> row.start >> comma >> row.end >> comma;
        std::getline(fields, row.text);
        rows.push_back(row);
    }
    return rows;
}

// A run of K and M groups, typed along from a pipe that holds the whole copy.
CliResult typeAlong(const std::vector<std::string>& args, const std::string& copy) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], copy.data(), copy.size()), static_cast<ssize_t>(copy.size()));
    ::close(ends[1]);
    SimulatedOutput device;
    CliResult r = runCli(args, device, CliInput{"", ends[0]});
    ::close(ends[0]);
    return r;
}

// A run typed along as a learner types: each text's copy goes into the pipe as soon as its
// sound has ended, and the test waits (bounded) until the program has read it, however fast the
// simulated device runs. Each text plays `perText` buffers, its sound the first `heard`.
CliResult typeAlongAsHeard(const std::vector<std::string>& args,
                           const std::vector<std::string>& copies, std::size_t perText,
                           std::size_t heard) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    SimulatedOutput device;
    std::uint64_t played = 0;
    std::size_t buffers = 0;
    std::size_t typed = 0;
    device.setNotificationHook([&] {
        // Only a buffer that played moves the clock: the opening and closing are no buffers.
        if (device.elapsedSamples() == played) return;
        played = device.elapsedSamples();
        if (++buffers % perText != heard || typed >= copies.size()) return;
        const std::string& copy = copies[typed++];
        EXPECT_EQ(::write(ends[1], copy.data(), copy.size()), static_cast<ssize_t>(copy.size()));
        for (int bound = 0; bound < 5000; ++bound) {
            int waiting = 0;
            if (::ioctl(ends[0], FIONREAD, &waiting) != 0 || waiting == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    CliResult r = runCli(args, device, CliInput{"", ends[0]});
    ::close(ends[1]);
    ::close(ends[0]);
    return r;
}

TEST(CliTeaching, TheLadderFollowsTheCopyTypedAlongFromTheNextTextOn) {
    TempDir dir;
    const std::vector<std::string> run = {"--program-dir",
                                          dir.path().string(),
                                          "--no-config",
                                          "-s",
                                          "5",
                                          "-n",
                                          "10",
                                          "--cues",
                                          "0",
                                          "--chars",
                                          "KM",
                                          "-w",
                                          "20"};
    const std::vector<std::string> texts = shownTexts(run);
    ASSERT_EQ(texts.size(), 10u);
    // Each text's length in the answer key, by how the learner copied.
    auto durations = [&](const std::string& name, bool ladder, bool wrong) {
        std::vector<std::string> args =
            with(run, {"--play", "--check", "-", "--no-history", "--key", dir.file(name)});
        if (ladder) args.push_back("--ladder");
        std::vector<std::string> copies;
        for (const std::string& t : texts) copies.push_back(copyOf({t}, wrong));
        // Groups of four: the characters, the closing space, the pause.
        const CliResult r = typeAlongAsHeard(args, copies, 6, 5);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<double> lengths;
        for (const KeyRow& row : readKey(dir.file(name))) lengths.push_back(row.end - row.start);
        EXPECT_EQ(lengths.size(), texts.size());
        return lengths;
    };
    const std::vector<double> steady = durations("steady.csv", false, true);
    const std::vector<double> wrong = durations("wrong.csv", true, true);
    const std::vector<double> clean = durations("clean.csv", true, false);
    ASSERT_EQ(wrong.size(), steady.size());
    ASSERT_EQ(clean.size(), steady.size());
    // Without the ladder the copy changes nothing; with it, the first text is as always.
    EXPECT_DOUBLE_EQ(wrong[0], steady[0]);
    EXPECT_DOUBLE_EQ(clean[0], steady[0]);
    const std::size_t last = steady.size() - 1;
    EXPECT_GT(wrong[last], steady[last] * 1.2) << "a copy full of errors slows the texts down";
    EXPECT_LT(clean[last], steady[last]) << "a clean copy speeds them up";
    for (std::size_t i = 1; i < steady.size(); ++i) {
        EXPECT_GE(wrong[i], steady[i]) << i;
        EXPECT_LE(clean[i], steady[i]) << i;
    }
}

TEST(CliTeaching, InstantRecognitionPrintsEachCharactersMedianResponse) {
    TempDir dir;
    const std::vector<std::string> run = {"--program-dir",
                                          dir.path().string(),
                                          "--no-config",
                                          "-s",
                                          "7",
                                          "-n",
                                          "8",
                                          "--cues",
                                          "0",
                                          "--chars",
                                          "KM",
                                          "--drill",
                                          "icr"};
    const std::vector<std::string> texts = shownTexts(run);
    ASSERT_EQ(texts.size(), 8u);
    const CliResult r =
        typeAlong(with(run, {"--play", "--check", "-", "--no-history"}), copyOf(texts, false));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    const auto table = std::find(out.begin(), out.end(), "Instant recognition");
    ASSERT_NE(table, out.end()) << r.out;
    ASSERT_GE(out.end() - table, 4) << r.out;
    // The header, then a row for K and one for M. The whole copy is in the pipe before the
    // first sound, but the simulated device runs ahead of the clock the keys are stamped with,
    // so a key may land before or after its character's sound: the median column shows a time
    // of zero or more, or "-" where no key came after the sound, never a time below zero.
    // (The desktop's test types after the sound and reads the medians.)
    for (const char* c : {"K", "M"}) {
        const auto row = std::find_if(
            table + 2, out.end(), [&](const std::string& line) { return line.rfind(c, 0) == 0; });
        ASSERT_NE(row, out.end()) << c << '\n' << r.out;
        if (row->back() == '-') continue;
        ASSERT_GT(row->size(), 2u);
        ASSERT_EQ(row->substr(row->size() - 2), " s") << *row;
        const std::string median = row->substr(row->find_last_of(' ', row->size() - 3) + 1);
        EXPECT_GE(std::stod(median), 0.0) << *row;
    }
}

// Typed along, each answer shows its character with its mark at once.
TEST(CliTeaching, InstantRecognitionMarksEachAnswerAsItComes) {
    TempDir dir;
    const std::vector<std::string> run = {"--program-dir",
                                          dir.path().string(),
                                          "--no-config",
                                          "-s",
                                          "4",
                                          "-n",
                                          "6",
                                          "--cues",
                                          "0",
                                          "--chars",
                                          "KMR",
                                          "--drill",
                                          "icr"};
    const std::vector<std::string> asked = shownTexts(run);
    ASSERT_EQ(asked.size(), 6u);
    std::vector<std::string> copies;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const bool right = i % 3 != 1;
        const std::string answer = right ? asked[i] : (asked[i] == "E" ? "T" : "E");
        copies.push_back(answer + " ");
        expected.push_back(asked[i] + (right ? "  right" : "  wrong: you typed " + answer));
    }
    // Each character: its sound, its closing space, the answer pause, the pause before the next.
    const CliResult r = typeAlongAsHeard(
        with(run, {"--play", "--check", "-", "--no-history", "--show"}), copies, 4, 2);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << '\n' << r.out;
    }
}

int boxOf(const std::string& path, char c) {
    History::Opened h = History::open(path);
    EXPECT_NE(h.history, nullptr) << h.message;
    if (!h.history) return 0;
    for (const CharacterBox& b : h.history->boxes()) {
        if (b.character == c) return b.box;
    }
    return 1;
}

TEST(CliTeaching, ACheckedRunMovesTheBoxes) {
    TempDir dir;
    // Ten groups of five: K and M each come far more than ten times.
    const std::vector<std::string> run = {"--program-dir",
                                          dir.path().string(),
                                          "--no-config",
                                          "-s",
                                          "9",
                                          "-n",
                                          "10",
                                          "--cues",
                                          "0",
                                          "--chars",
                                          "KM"};
    const std::vector<std::string> texts = shownTexts(run);
    struct Row {
        const char* name;
        bool wrong;
        int box;
    };
    // A clean run moves each character up one box, one full of errors sends it back.
    for (const Row& row : {Row{"clean", false, 2}, Row{"wrong", true, 1}}) {
        SCOPED_TRACE(row.name);
        writeFile(dir.file("copy.txt"), copyOf(texts, row.wrong));
        SimulatedOutput device;
        const CliResult r = runCli(with(run, {"--check", dir.file("copy.txt")}), device);
        ASSERT_EQ(r.status, 0) << r.err;
        for (char c : {'K', 'M'}) EXPECT_EQ(boxOf(dir.file("tavik-history.sqlite"), c), row.box);
    }
}

TEST(CliTeaching, TheCourseOptionRunsTheKeptLessonAndTakesTheNextCharacter) {
    TempDir dir;
    const std::string history = dir.file("tavik-history.sqlite");
    writeGoodCourseHistory(history);
    auto lesson = [&](const std::string& program) {
        return std::vector<std::string>{
            "--program-dir", program, "--no-config", "-s", "3", "-n", "4",
            "--cues",        "0",     "--course"};
    };
    // What the lesson sends, seen in a folder of its own: first the introduction, one
    // character a text, then the lesson's groups of five.
    TempDir look;
    std::vector<std::string> shown = shownTexts(lesson(look.path().string()));
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"K", "K", "K", "M", "M", "M"}));
    shown.erase(shown.begin(), shown.begin() + 6);
    for (const std::string& group : shown) {
        EXPECT_EQ(group.size(), 5u) << group;
        EXPECT_EQ(group.find_first_not_of("KM"), std::string::npos) << group;
    }

    writeFile(dir.file("copy.txt"), copyOf(shown, false));
    SimulatedOutput device;
    CliResult r =
        runCli(with(lesson(dir.path().string()), {"--check", dir.file("copy.txt")}), device);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("New in this lesson: K M (each sent and named 3 times"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Accuracy 100.0%"), std::string::npos)
        << "the introduction is not checked\n"
        << r.out;
    EXPECT_NE(r.out.find("The next --course lesson adds R."), std::string::npos) << r.out;
    EXPECT_EQ(readCourseFile(dir.file("tavik-course.ini")), (KeptCourse{3, true, 2}));

    // The next lesson: K M R, with R introduced first; the one after introduces nothing.
    r = runCli(with(lesson(dir.path().string()), {"--show", "--no-history"}), device);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("New in this lesson: R "), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.out).front(), "R") << r.out;
    r = runCli(with(lesson(dir.path().string()), {"--show", "--no-history"}), device);
    EXPECT_EQ(r.err.find("New in this lesson"), std::string::npos) << r.err;
    EXPECT_EQ(readCourseFile(dir.file("tavik-course.ini")), (KeptCourse{3, true, 3}));
}

TEST(CliTeaching, TheCourseGateSpeaksAfterARunOfTheCourse) {
    struct Row {
        const char* name;
        bool practised;     // a history of good runs on the course's K and M before
        const char* learn;  // the course's characters
        const char* drill;  // a drill of the course's characters, or none
        bool opens;
        bool speaks;
    };
    const std::vector<Row> rows = {
        {"enough good practice", true, "2", nullptr, true, true},
        {"too little practice", false, "2", nullptr, false, true},
        {"a drill does not count and hears nothing of the course", true, "2", "weak", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string history = dir.file("tavik-history.sqlite");
        if (row.practised) writeGoodCourseHistory(history);
        const std::vector<std::string> run = {"--program-dir",
                                              dir.path().string(),
                                              "--no-config",
                                              "-s",
                                              "3",
                                              "-n",
                                              "4",
                                              "--cues",
                                              "0",
                                              "--learn",
                                              row.learn};
        std::vector<std::string> args = with(run, {"--check", dir.file("copy.txt")});
        if (row.drill != nullptr) args = with(args, {"--drill", row.drill, "--history", history});
        writeFile(dir.file("copy.txt"),
                  copyOf(shownTexts(row.drill == nullptr ? run : with(run, {"--drill", row.drill})),
                         false));
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        ASSERT_EQ(r.status, 0) << r.err;
        const bool ready = r.out.find("Ready for the next character, R.") != std::string::npos;
        const bool stay =
            r.out.find("Stay with these characters for now; R comes next") != std::string::npos;
        EXPECT_EQ(ready, row.speaks && row.opens) << r.out;
        EXPECT_EQ(stay, row.speaks && !row.opens) << r.out;
        EXPECT_EQ(r.out.find("Next time: --learn 3 (adds R)") != std::string::npos,
                  row.speaks && row.opens)
            << r.out;
        EXPECT_EQ(r.out.find("Next time: --learn 2 again; R comes once every character is 90 % "
                             "right over its last 20 copies and the lesson 90 % over its newest "
                             "200") != std::string::npos,
                  row.speaks && !row.opens)
            << r.out;
    }
    // Outside the course the gate says nothing.
    TempDir dir;
    const std::vector<std::string> run = {"--program-dir",
                                          dir.path().string(),
                                          "--no-config",
                                          "-s",
                                          "3",
                                          "-n",
                                          "4",
                                          "--cues",
                                          "0",
                                          "--chars",
                                          "KMR"};
    writeFile(dir.file("copy.txt"), copyOf(shownTexts(run), false));
    SimulatedOutput device;
    const CliResult r = runCli(with(run, {"--check", dir.file("copy.txt")}), device);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("next character"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("these characters"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tavik::testing
