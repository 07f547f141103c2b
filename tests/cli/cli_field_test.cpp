// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-cli as the field's tools are used: the speed pair -w and -e, text as written with its
// prosigns and accents, answer keys that repeat and check a run made before, and a message
// and exit status for each kind of failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "cli_support.h"
#include "playback/answer_key.h"
#include "playback/simulated_output.h"
#include "synth/renderer.h"

namespace tavik::testing {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The braces build the string from a pair of stream iterators, and a file that cannot be
    // opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a key back through the program's own reader and keeps only its entries. Their start and
// end are sample positions at 8000 a second, which the tests below compare with numbers of
// samples.
std::vector<KeyEntry> keyEntries(const std::string& path, KeyFormat format) {
    std::ifstream in(path, std::ios::binary);
    return readAnswerKey(in, format).entries;
}

// The lengths of the runs of sound in the samples, and where each begins.
struct Tone {
    std::size_t start, length;
};
std::vector<Tone> tones(const std::vector<std::uint8_t>& s) {
    std::vector<Tone> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == kSilence) continue;
        // A tone's own zero crossings touch the silence value for a sample at most.
        if (out.empty() || i > out.back().start + out.back().length + 2) out.push_back({i, 0});
        // A gap of up to two silent samples stays within the tone. If the last sounding sample is
        // 99, sound at 102 still extends the tone and sound at 103 begins another. The new length
        // reaches from the start to this sample and so takes in the gap.
        out.back().length = i + 1 - out.back().start;
    }
    return out;
}

// Cuts out the one line of a check's report that begins at "Sent ", without its line end, so that
// reports made in different ways can be compared. It is empty when there is no such line, and
// callers that compare two results have to rule that out.
std::string summaryOf(const std::string& out) {
    const auto at = out.find("Sent ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(FieldHabits, SpeedPairSendsCharactersAtTheFirstAndTheWholeAtTheSecond) {
    TempDir dir;
    SimulatedOutput device;
    // PARIS is the standard word: at 15 WPM overall one takes 4 s from its start to the next's.
    const CliResult r = runCli({"--no-config", "--cues", "0", "-w", "25", "-e", "15", "-o",
                                dir.file("p.wav"), "PARIS", "PARIS", "PARIS"},
                               device);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Tone> t = tones(wavSamples(dir.file("p.wav")));
    ASSERT_EQ(t.size(), 3u * 14u);  // P4 A2 R3 I2 S3 elements
    std::size_t shortest = t.front().length;
    // The shortest tone in the recording is a dit, and its length shows the speed of the
    // characters whatever the gaps between them are.
    for (const Tone& tone : t) shortest = std::min(shortest, tone.length);
    // A dit lasts 1.2 s divided by the speed. At 8000 samples a second that is 9600 / 25 = 384
    // samples, or 48 ms.
    EXPECT_NEAR(static_cast<double>(shortest), 9600.0 / 25, 2.0);  // the dit of 25 WPM
    // Fourteen tones make one PARIS, so t[14] is the first tone of the second word and the
    // difference includes the word gap.
    const double word = static_cast<double>(t[14].start - t[0].start);
    // Four seconds are 32000 samples, and 3 percent of them, 960 samples, is allowed. The next
    // line is far stricter, since the two words must be equally long whatever the rounding of the
    // gaps.
    EXPECT_NEAR(word, 4.0 * 8000, 0.03 * 4 * 8000);
    EXPECT_NEAR(static_cast<double>(t[28].start - t[14].start), word, 2.0);
}

// Words given as arguments are joined by blanks to one text, which must then be treated like a
// piped line: the same printed text and the same bytes of sound. The "--" is needed because -TEST-
// would otherwise be read as an option.
TEST(FieldHabits, WordsOnTheCommandLineAreSentAsPipedText) {
    TempDir dir;
    SimulatedOutput a, b;
    const CliResult words = runCli(
        {"--no-config", "--cues", "0", "--show", "-o", dir.file("a.wav"), "--", "CQ", "-TEST-"}, a);
    ASSERT_EQ(words.status, 0) << words.err;
    const CliResult piped =
        runCli({"--no-config", "--cues", "0", "--show", "-o", dir.file("b.wav")}, b,
               CliInput{"CQ -TEST-\n"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(words.out, "CQ -TEST-\n");
    EXPECT_EQ(words.out, piped.out);
    EXPECT_EQ(readBytes(dir.file("a.wav")), readBytes(dir.file("b.wav")));
}

TEST(WrittenText, ProsignsAndAccentsRoundTripThroughShowKeyTextAndCheck) {
    TempDir dir;
    // The bytes are UTF-8 for accented letters and the euro sign, and \xFF, which is not valid
    // UTF-8 at all. The first line has accents to be reduced to plain letters, the second a
    // prosign in small letters, and the third only characters without Morse code.
    writeFile(dir.file("t.txt"),
              "CQ <AR> \xC3\x89T\xC3\x89 \xC3\x85SA\n<kn> de X \xE2\x82\xAC\n"
              "\xE2\x82\xAC\xE2\x82\xAC \xFF\n");
    // What is sent is shown in the form it can be typed: accents fall away and the prosign's name
    // is in capitals, while "de" keeps its small letters. The third line leaves nothing and is
    // missing here.
    const std::vector<std::string> shown = {"CQ <AR> ETE ASA", "<KN> de X"};
    SimulatedOutput first;
    const CliResult r = runCli({"--no-config", "--cues", "0", "--text", dir.file("t.txt"), "--show",
                                "--key", dir.file("k.txt"), "-o", dir.file("one.wav")},
                               first);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), shown);
    // Each character that cannot be sent is told once, with its count.
    EXPECT_NE(r.err.find("left out, having no Morse code: '\xE2\x82\xAC' 3 times, byte \\xFF once"),
              std::string::npos)
        << r.err;
    const std::vector<std::string> key = lines(readText(dir.file("k.txt")));
    ASSERT_EQ(key.size(), 3u);  // the run's note and the two texts: the third has no sound
    EXPECT_EQ(key[0].rfind("# tavik run: Seed=", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(key.begin() + 1, key.end()), shown);

    // The key fed back as the text is the same run.
    SimulatedOutput second;
    // The key begins with a note line that is no text to send. The run must pass over it, or the
    // output and the sound would both differ from the first run.
    const CliResult again = runCli({"--no-config", "--cues", "0", "--text", dir.file("k.txt"),
                                    "--show", "-o", dir.file("two.wav")},
                                   second);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(readBytes(dir.file("two.wav")), readBytes(dir.file("one.wav")));

    // A perfect copy, written as shown, is all correct against the text and against the key.
    writeFile(dir.file("copy.txt"), shown[0] + "\n" + shown[1] + "\n");
    SimulatedOutput third;
    // The check takes the original file with its accents and unsendable characters, while the copy
    // has the plain form, so both sides have to be reduced alike to reach 100 percent.
    const CliResult byText = runCli({"--no-config", "--cues", "0", "--text", dir.file("t.txt"),
                                     "--check", dir.file("copy.txt"), "--no-history"},
                                    third);
    ASSERT_EQ(byText.status, 0) << byText.err;
    EXPECT_NE(byText.out.find("Accuracy 100.0%"), std::string::npos) << byText.out;
    SimulatedOutput fourth;
    // With --against the key alone supplies what was sent, so neither the text nor a seed is
    // given.
    const CliResult byKey = runCli(
        {"--check", dir.file("copy.txt"), "--against", dir.file("k.txt"), "--no-history"}, fourth);
    ASSERT_EQ(byKey.status, 0) << byKey.err;
    // The two ways to check must agree on the whole summary line and not only on the accuracy.
    EXPECT_EQ(summaryOf(byKey.out), summaryOf(byText.out));
    EXPECT_NE(byKey.out.find("Accuracy 100.0%"), std::string::npos) << byKey.out;
    EXPECT_EQ(fourth.calls().open, 0);  // nothing was rendered
}

TEST(WrittenText, ALineWithNothingToSendHasNoCue) {
    // Random lines of a word file are sent as they stand: a line of blanks sends only silence.
    TempDir dir;
    // The file has one line with a word and one with three blanks, so each of the eight random
    // draws gives either CQ or a text without sound.
    writeFile(dir.file("w.txt"), "CQ\n   \n");
    SimulatedOutput device;
    const CliResult r =
        runCli({"--no-config", "--cues", "0", "--mode", "2", "--file", dir.file("w.txt"), "-s", "3",
                "-n", "8", "--key", dir.file("k.csv")},
               device);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto key = keyEntries(dir.file("k.csv"), KeyFormat::Csv);
    ASSERT_FALSE(key.empty());
    // Fewer than eight entries means that the blank line was drawn at least once and got no entry.
    // The check for a key that is not empty, just above, shows that CQ was drawn too.
    EXPECT_LT(key.size(), 8u);  // both lines are drawn with this seed
    for (const KeyEntry& e : key) EXPECT_EQ(e.text, "CQ");
}

TEST(CheckAgainstKey, ScoresAsCheckingWithTheSeedAndGoesIntoTheHistory) {
    TempDir dir;
    // The options that determine the texts are kept together, because the run, its further keys
    // and the check by seed must all use the same ones.
    const std::vector<std::string> run = {"--no-config", "--cues",  "0",       "-s", "5", "-n",
                                          "4",           "--chars", "KMRE AR", "-w", "20"};
    SimulatedOutput rendered;
    const CliResult made = runCli(
        with(run, {"--show", "-o", dir.file("run.mp3"), "--key", dir.file("k.csv")}), rendered);
    ASSERT_EQ(made.status, 0) << made.err;
    SimulatedOutput again;
    // Makes two more keys of the same run with one command, which also shows that --key may be
    // given more than once.
    ASSERT_EQ(
        runCli(with(run, {"--key", dir.file("k.txt"), "--key", dir.file("k.vtt")}), again).status,
        0);
    // The copy with one character wrong and one missed.
    std::vector<std::string> copy = lines(made.out);
    ASSERT_EQ(copy.size(), 4u);
    // The first character is replaced by one that differs from it in either case: K becomes M, and
    // anything else becomes K.
    copy[0][0] = copy[0][0] == 'K' ? 'M' : 'K';
    // The star stands for a character that was heard but not copied, so the copy keeps its length
    // and the later characters stay in place.
    copy[2][0] = '*';
    std::string typed;
    // The copy is written as one line with blanks between the texts, so the check has to find the
    // borders of the texts itself.
    for (const std::string& t : copy) typed += t + " ";
    writeFile(dir.file("copy.txt"), typed);

    SimulatedOutput seeded;
    // The check by seed gives the result to be matched. It writes to a history of its own, so that
    // the count of runs at the end concerns the checks against a key alone.
    const CliResult bySeed = runCli(
        with(run, {"--check", dir.file("copy.txt"), "--history", dir.file("seed.sqlite")}), seeded);
    ASSERT_EQ(bySeed.status, 0) << bySeed.err;
    const std::string expected = summaryOf(bySeed.out);
    // An empty summary would equal another empty one, and the comparisons in the loop would then
    // prove nothing.
    ASSERT_NE(expected, "");
    for (const char* key : {"k.csv", "k.vtt"}) {
        SCOPED_TRACE(key);
        SimulatedOutput none;
        const CliResult r = runCli({"--check", dir.file("copy.txt"), "--against", dir.file(key),
                                    "--history", dir.file("key.sqlite")},
                                   none);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(summaryOf(r.out), expected);
        EXPECT_EQ(none.calls().open, 0);
    }
    SimulatedOutput stats;
    const CliResult history = runCli({"--stats", "--history", dir.file("key.sqlite")}, stats);
    ASSERT_EQ(history.status, 0) << history.err;
    // Both passes of the loop recorded into the same history, so it must hold two runs: a check
    // against a key counts as practice like any other.
    EXPECT_NE(history.out.find("2 runs"), std::string::npos) << history.out;
}

// The key describes the Morse code and not the noise around it. Each row renders the same seed
// with and without band noise, and the entries must have the same text and nearly the same times.
TEST(Keys, EndWithTheLastToneWhateverTheNoise) {
    struct Row {
        const char* name;
        std::vector<std::string> clean, noisy;
    };
    const std::vector<Row> rows = {
        {"classic", {}, {"--snr", "10"}},
        {"13 WPM Farnsworth, static", {"-w", "13"}, {"-w", "13", "--snr", "0", "--qrn", "light"}},
        {"high quality", {"--quality", "high"}, {"--quality", "high", "--snr", "10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::vector<std::string> run = {"--no-config", "--cues", "0", "-s", "3", "-n", "3"};
        SimulatedOutput a, b;
        ASSERT_EQ(runCli(with(with(run, row.clean), {"--key", dir.file("clean.csv")}), a).status,
                  0);
        ASSERT_EQ(runCli(with(with(run, row.noisy), {"--key", dir.file("noisy.csv")}), b).status,
                  0);
        const auto clean = keyEntries(dir.file("clean.csv"), KeyFormat::Csv);
        const auto noisy = keyEntries(dir.file("noisy.csv"), KeyFormat::Csv);
        ASSERT_EQ(clean.size(), 3u);
        // The sizes are compared first because the loop uses one index for both lists.
        ASSERT_EQ(noisy.size(), clean.size());
        for (std::size_t i = 0; i < clean.size(); ++i) {
            EXPECT_EQ(noisy[i].text, clean[i].text);
            EXPECT_NEAR(static_cast<double>(noisy[i].start), static_cast<double>(clean[i].start),
                        80.0);  // 10 ms
            // The end is the value at risk: noise goes on after the last tone, so an end taken
            // from the last sample that is not silent would come far too late. The limit of 80
            // samples is 10 ms.
            EXPECT_NEAR(static_cast<double>(noisy[i].end), static_cast<double>(clean[i].end), 80.0);
        }
    }
}

// The samples of a 16-bit WAV file: its data chunk's size over two.
std::uint64_t wavSamples16(const std::vector<std::uint8_t>& bytes) {
    const std::string file(bytes.begin(), bytes.end());
    // The first occurrence of the word is taken as the chunk's name, so no earlier part of the
    // file, such as a title, may contain "data".
    const std::size_t data = file.find("data");
    // The name and the size take four bytes each, and both must lie within the file. Anything
    // shorter counts as no samples.
    if (data == std::string::npos || data + 8 > bytes.size()) return 0;
    // The size is stored with its lowest byte first: 00 7D 00 00 is 32000 bytes, or 16000 samples.
    // The top byte is widened to unsigned before the shift, because it could otherwise run into
    // the sign bit of an int.
    const std::uint32_t size = bytes[data + 4] | bytes[data + 5] << 8 | bytes[data + 6] << 16 |
                               static_cast<std::uint32_t>(bytes[data + 7]) << 24;
    return size / 2;
}

// Writes the same text once as a whole and once in chapters, then walks through the chapters and
// maps each entry of their keys back to the whole. This shows that no text is lost, repeated or
// moved at a border.
TEST(Chapters, ABookIsWrittenAsNumberedFilesEachWithItsKey) {
    struct Row {
        const char* name;
        std::vector<std::string> split;
        std::uint64_t minutes;  // the chapters' length; 0: by lines
        std::size_t lines;
    };
    const std::vector<Row> rows = {
        {"ten lines each", {"--split-lines", "10"}, 0, 10},
        {"a minute each", {"--split-minutes", "1"}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string book;
        // The numbers run from 101 to 130, so all lines have the same number of characters and yet
        // differ, and a line that is out of place is noticed.
        for (int i = 1; i <= 30; ++i) book += "LINE " + std::to_string(100 + i) + " OF IT\n";
        writeFile(dir.file("book.txt"), book);
        const std::vector<std::string> run = {
            "--no-config",        "--cues", "0", "-w", "25", "--text",
            dir.file("book.txt"), "--bits", "16"};
        SimulatedOutput whole, split;
        // The undivided run is the reference for the texts and their times.
        ASSERT_EQ(
            runCli(with(run, {"-o", dir.file("whole.wav"), "--key", dir.file("whole.csv")}), whole)
                .status,
            0);
        const CliResult r = runCli(
            with(with(run, {"-o", dir.file("book.wav"), "--key", dir.file("book.csv")}), row.split),
            split);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto all = keyEntries(dir.file("whole.csv"), KeyFormat::Csv);
        ASSERT_EQ(all.size(), 30u);
        // Counts the texts met so far over all chapters and is the index into the whole key, while
        // offset is the number of samples in the chapters before the present one.
        std::size_t text = 0;
        std::uint64_t offset = 0;
        int chapter = 1;
        // Goes on until a number has no file. The "-00" in front fits one digit, so the test can
        // follow at most nine chapters, which is enough for this short book.
        for (; std::filesystem::exists(dir.file("book-00" + std::to_string(chapter) + ".wav"));
             ++chapter) {
            SCOPED_TRACE(chapter);
            const std::string number = "-00" + std::to_string(chapter);
            const auto key = keyEntries(dir.file("book" + number + ".csv"), KeyFormat::Csv);
            ASSERT_FALSE(key.empty());
            // Each chapter's key is timed from its own start, and together they are the whole.
            for (const KeyEntry& e : key) {
                ASSERT_LT(text, all.size());
                EXPECT_EQ(e.text, all[text].text);
                // An entry's start counts from the beginning of its own file. Adding the length of
                // the earlier files must give the exact position in the whole, so not a single
                // sample may be added or dropped between chapters.
                EXPECT_EQ(e.start + offset, all[text].start);
                ++text;
            }
            const std::uint64_t length =
                wavSamples16(readBytes(dir.file("book" + number + ".wav")));
            // True once the entries just read have used up the whole key. The last chapter takes
            // what is left and may be shorter, so the length rules below do not apply to it.
            const bool last = text == all.size();
            if (row.lines != 0 && !last) {
                EXPECT_EQ(key.size(), row.lines);
            }
            if (row.minutes != 0 && !last) {
                // A chapter ends at the first text after it has reached its length.
                EXPECT_GE(length, row.minutes * 60 * 8000);
                // The limit is 60 * 8000 = 480000 samples for a minute. The last text of a chapter
                // must begin before it, since otherwise the chapter should have ended earlier.
                EXPECT_LT(key.back().start, row.minutes * 60 * 8000);
            }
            // Uses the length of the sound file and not the end of its last entry, because the
            // pause after the last text belongs to the chapter as well.
            offset += length;
        }
        EXPECT_EQ(text, all.size());
        // The loop leaves `chapter` one past the last file, so 3 means that at least two were
        // written. It also catches the case of no files at all.
        EXPECT_GE(chapter, 3);
        // The name given on the command line is only the pattern for the numbered files, and no
        // file with that plain name may appear.
        EXPECT_FALSE(std::filesystem::exists(dir.file("book.wav")));
    }
}

TEST(Outputs, PipesAndDevicesAreWrittenThroughAndLeftInPlace) {
    TempDir dir;
    SimulatedOutput device;
    const CliResult null = runCli(
        {"--no-config", "--cues", "0", "-s", "1", "-n", "2", "-o", "/dev/null", "--force"}, device);
    EXPECT_EQ(null.status, 0) << null.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // An output that is normally written beside its name and then renamed would replace the device
    // by an ordinary file, so the type of /dev/null is checked after the run.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A link to a device is written through and stays a link.
    std::filesystem::create_symlink("/dev/null", dir.file("null.wav"));
    SimulatedOutput linked;
    const CliResult link = runCli(
        {"--no-config", "--cues", "0", "-s", "1", "-n", "2", "-o", dir.file("null.wav")}, linked);
    EXPECT_EQ(link.status, 0) << link.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("null.wav")));

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader has to
    // run in a thread of its own that starts before the command does.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        // Reads until the writer closes its end, so the run must really close the output for this
        // to finish.
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    SimulatedOutput second;
    const CliResult r =
        runCli({"--no-config", "--cues", "0", "-s", "1", "-n", "2", "-o", fifo}, second);
    // The join comes before `received` is looked at, because the thread may still be writing to it
    // when the run has returned.
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    // A plain WAV header takes 44 bytes, so anything more means that sound followed it.
    ASSERT_GT(received.size(), 44u);
    EXPECT_EQ(received.substr(0, 4), "RIFF");
    // The length in a header is usually filled in at the end by going back, which a pipe does not
    // allow. The size field is therefore sent as all ones from the beginning.
    EXPECT_EQ(received.substr(4, 4), std::string(4, '\xFF'));  // the streaming header
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Outputs, EveryWavCarriesTheTitleWhenOneIsGiven) {
    // The classic and the high quality sound are both tried, because each must put the title into
    // its file.
    const std::vector<std::vector<std::string>> rows = {{}, {"--quality", "high"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.empty() ? "classic" : "high quality");
        TempDir dir;
        SimulatedOutput device;
        const CliResult r = runCli(with({"--no-config", "--cues", "0", "-s", "2", "-n", "1", "-o",
                                         dir.file("t.wav"), "--title", "Lesson 4"},
                                        row),
                                   device);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto bytes = readBytes(dir.file("t.wav"));
        // Built from the two iterators so that zero bytes in the sound do not end the string, and
        // the search covers the whole file.
        const std::string file(bytes.begin(), bytes.end());
        // INAM and ICMT are the standard RIFF tags for a title and a comment. The comment carries
        // the run's note, so the seed can be read from the recording itself.
        EXPECT_NE(file.find("INAM"), std::string::npos);
        EXPECT_NE(file.find("Lesson 4"), std::string::npos);
        EXPECT_NE(file.find("ICMT"), std::string::npos);
        EXPECT_NE(file.find("Seed=2 "), std::string::npos);
    }
}

TEST(CheckAgainstKey, TheClosingLineAndTheKeyNameTheSeedThatRepeatsTheRun) {
    TempDir dir;
    // The seed is the system's tick count: the closing line on a terminal names it.
    const std::vector<std::string> args = {"tavik-cli", "--no-config", "--cues", "0",
                                           "-n",        "2",           "--key",  dir.file("k.csv")};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    CliStreams streams{out, err, nullptr, nullptr};
    // The streams here are plain strings, so the program has to be told that they stand for a
    // terminal before it prints its closing line. The run is started directly to set this.
    streams.errIsTerminal = true;
    SimulatedOutput device;
    ASSERT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), streams,
                             [&](bool) -> AudioOutput& { return device; }),
              0)
        << err.str();
    // The closing line comes last, after whatever else was written to the error stream.
    const std::string closing = lines(err.str()).back();
    const auto at = closing.find(", seed ");
    ASSERT_NE(at, std::string::npos) << closing;
    // Takes what lies between ", seed ", seven characters long, and the next colon. From ", seed
    // 123: " it gets "123".
    const std::string seed = closing.substr(at + 7, closing.find(':', at) - at - 7);
    std::ifstream in(dir.file("k.csv"));
    std::string note;
    std::getline(in, note);
    // The blank after the number matters: without it a seed of 12 would also match a note that
    // says 123.
    EXPECT_EQ(note.rfind("# tavik run: Seed=" + seed + " ", 0), 0u) << note;
    // That seed repeats the run: the same texts at the same times.
    SimulatedOutput again;
    ASSERT_EQ(runCli({"--no-config", "--cues", "0", "-n", "2", "-s", seed, "--key",
                      dir.file("again.csv")},
                     again)
                  .status,
              0);
    // Whole files are compared, so the notes with their seed and settings must agree as well as
    // the texts and times.
    EXPECT_EQ(readText(dir.file("again.csv")), readText(dir.file("k.csv")));
}

TEST(Reports, GoToStandardOutputOrReplaceAFileWholeOnlyWithForce) {
    TempDir dir;
    writeFile(dir.file("copy.txt"), "KM");
    const std::vector<std::string> run = {
        "--no-config",       "--cues", "0", "-s", "1", "-n", "1", "--no-history", "--check",
        dir.file("copy.txt")};
    SimulatedOutput a;
    const CliResult toOut = runCli(with(run, {"--report", "-"}), a);
    ASSERT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_NE(toOut.out.find("\"sent_characters\": "), std::string::npos) << toOut.out;
    // The old content is put there so that the report has something to replace, and --force below
    // gives leave to do it.
    writeFile(dir.file("r.json"), "old");
    SimulatedOutput b;
    const CliResult replaced = runCli(with(run, {"--report", dir.file("r.json"), "--force"}), b);
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NE(readText(dir.file("r.json")).find("\"sent_characters\": "), std::string::npos);
    // Written beside and renamed: nothing is left beside it.
    EXPECT_EQ(dir.listing().size(), 2u);
}

// Each row fails for one reason, found before any sound is made. The status tells the kind apart:
// 2 where the command line has to change, and 1 where a file or folder it names cannot be used.
TEST(Messages, EachKindOfFailureHasItsStatusAndNamesItsReason) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::vector<Row> rows = {
        {"a speed that is no number", {"-w", "abc", "-s", "1"}, 2, "abc is not a number"},
        {"a tone that is none", {"-f", "5", "-s", "1"}, 2, "as --tone does"},
        {"a check of a new random run", {"--check", "{D}/copy.txt"}, 2, "add -s SEED"},
        {"a copy that does not exist", {"-s", "1", "--check", "{D}/none.txt"}, 1, "no such file"},
        {"a copy that is a directory", {"-s", "1", "--check", "{D}"}, 1, "is a directory"},
        {"a text file that does not exist",
         {"--mode", "2", "--file", "{D}/none.txt"},
         1,
         "no such file"},
        {"a text file that is a FIFO", {"--mode", "2", "--file", "{D}/fifo"}, 1, "is a FIFO"},
        {"a text in order that is a directory", {"--text", "{D}"}, 1, "is a directory"},
        {"a voice file that does not exist",
         {"-s", "1", "--voice-file", "{D}/none.iwv"},
         1,
         "no such file"},
        {"a key in a folder that does not exist",
         {"-s", "1", "--key", "{D}/none/k.txt"},
         1,
         "there is no folder"},
        {"a report over a file",
         {"-s", "1", "--check", "{D}/copy.txt", "--report", "{D}/r.json"},
         2,
         "exists; add --force"},
        {"a report on a FIFO",
         {"-s", "1", "--check", "{D}/copy.txt", "--report", "{D}/fifo", "--force"},
         2,
         "not a regular file"},
        {"a check against a key with a sound to render",
         {"--check", "{D}/copy.txt", "--against", "{D}/k.txt"},
         2,
         "renders nothing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeFile(dir.file("copy.txt"), "KM");
        writeFile(dir.file("r.json"), "{}");
        // A FIFO without a writer would block a program that simply opened it to read. A run that
        // tried this would hang here, so the type has to be looked at first.
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        // The listing is taken after the test's own files are made, so that any difference later
        // comes from the run.
        const auto before = dir.listing();
        // Each row also asks for a recording, so one begun too early would appear in the listing.
        // The last row needs this option for its failure, as a check against a key has no sound to
        // write.
        std::vector<std::string> args = {"--no-config", "--cues",       "0",  "-n",
                                         "1",           "--no-history", "-o", "{D}/run.wav"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        for (std::string& a : args) {
            // An argument that is only "{D}" becomes the folder itself, which the rows about
            // directories rely on.
            if (a.rfind("{D}", 0) == 0) a = dir.path().string() + a.substr(3);
        }
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        // The folder must be exactly as before, with no recording, key, report or temporary file
        // added, and no existing file removed.
        EXPECT_EQ(dir.listing(), before);
        EXPECT_EQ(device.calls().open, 0);
    }
}

}  // namespace
}  // namespace tavik::testing
