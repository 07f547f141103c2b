// SPDX-License-Identifier: GPL-3.0-or-later
// What tavik-cli writes besides the plain recording: other audio formats and rates decoded back
// and held against the run's own samples, answer keys against the sound's timing, text sent
// in order, the field's short options, and the messages of runs that cannot go as asked.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli_support.h"
#include "playback/simulated_output.h"
#include "synth/code_table.h"
#include "synth/renderer.h"

namespace tavik::testing {
namespace {

// The rate of the run's own samples, before any conversion for a file. It gives 8 samples to a
// millisecond and 80 to a hundredth of a second, which the answer key checks below divide by.
constexpr int kRate = 8000;

struct Decoded {
    int rate = 0;
    std::vector<float> samples;
    std::string title;
};

// Reads a whole audio file through libsndfile, as floats with its rate and title. A file that
// cannot be opened is recorded as a failure and gives an empty result with rate 0; ASSERT cannot
// be used here because the function returns a value.
Decoded decode(const std::string& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return d;
    }
    d.rate = info.samplerate;
    std::vector<float> chunk(4096);
    // The last read is usually shorter than the buffer, so only the n samples just read are
    // appended. A count of zero ends the loop.
    for (sf_count_t n; (n = sf_read_float(f, chunk.data(), 4096)) > 0;) {
        d.samples.insert(d.samples.end(), chunk.begin(), chunk.begin() + n);
    }
    // libsndfile gives a null pointer where a file has no title, and a std::string must not be
    // made from null.
    if (const char* t = sf_get_string(f, SF_STR_TITLE)) d.title = t;
    sf_close(f);
    return d;
}

// Maps unsigned 8-bit samples to floats around zero: 128 becomes 0, 0 becomes -1 and 255 becomes
// 127/128, about 0.992. The scale matches what libsndfile gives for 8-bit files, so the two can be
// compared directly.
std::vector<float> asFloat(const std::vector<std::uint8_t>& u) {
    std::vector<float> f;
    for (std::uint8_t b : u) f.push_back((static_cast<float>(b) - 128.0f) / 128.0f);
    return f;
}

std::vector<float> resampled(const std::vector<float>& in, int rate) {
    // At the run's own rate the samples are handed back untouched, which is what lets the lossless
    // comparison be exact there.
    if (rate == kRate) return in;
    // Room for the converted length and 1024 samples to spare. One second, 8000 samples, going to
    // 44100 Hz gets 44100 + 1024 = 45124 places. The multiplication comes before the division so
    // that the ratio is not cut to a whole number first.
    std::vector<float> out(in.size() * static_cast<std::size_t>(rate) / kRate + 1024);
    std::size_t made = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_oneshot(kRate, rate, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &made, &io,
                 &q, nullptr);
    // The converter reports how many samples it made, and the spare room is cut off so that its
    // zeros are not taken for sound.
    out.resize(made);
    return out;
}

// Power of the frequency `hz` in a stretch of samples.
double goertzel(const float* x, std::size_t n, double hz, int rate) {
    // The angle the tone turns through from one sample to the next: 800 Hz at 8000 Hz is a tenth
    // of a full turn.
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The recurrence keeps just the last two states, so one frequency is measured in a single
        // pass without a whole transform.
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Dividing by n squared makes the result independent of the window's length: a sine of
    // amplitude A gives about A*A/4. The threshold of 0.01 used below thus stands for an amplitude
    // of about 0.2, and 1e-4 for about 0.02.
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(n * n);
}

std::vector<std::string> withDir(const TempDir& dir, std::vector<std::string> args) {
    // The common options go in front, so those of the test come after them. Pointing the program
    // folder at the temporary one keeps each test's files apart.
    args.insert(args.begin(), {"--program-dir", dir.path().string(), "--cues", "0", "-q"});
    return args;
}

TEST(CommandLineExport, EveryFormatDecodesToTheRunsSamples) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int rate;
        bool lossless;
    };
    // The rate column must agree with the row's own options: it repeats --rate where that is given
    // and is 8000 where it is not. The last row has a suffix that names no known format, so there
    // --format has to decide.
    const std::vector<Row> rows = {
        {"x.wav", {"--bits", "16"}, 8000, true},
        {"x.wav", {"--rate", "44100"}, 44100, true},
        {"y.wav", {"--rate", "22050", "--bits", "16"}, 22050, true},
        {"x.flac", {}, 8000, true},
        {"x.flac", {"--rate", "48000"}, 48000, true},
        {"x.ogg", {"--rate", "44100"}, 44100, false},
        {"x.opus", {"--rate", "48000"}, 48000, false},
        {"x.opus", {}, 8000, false},
        {"x.mp3", {"--rate", "44100"}, 44100, false},
        {"x.mp3", {}, 8000, false},
        {"x.sound", {"--format", "mp3", "--rate", "22050"}, 22050, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(row.rate));
        TempDir dir;
        SimulatedOutput device;
        // The samples sent to the device are kept as the reference for the file. Both come from
        // the same run, so no second rendering is needed to compare them.
        device.keepPlayed(true);
        std::vector<std::string> args = {
            "-s", "3", "-n", "3", "-f", "800", "-o", dir.file(row.name), "--title", "Groups 3"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliResult r = runCli(withDir(dir, args), device);
        ASSERT_EQ(r.status, 0) << r.err;
        const Decoded d = decode(dir.file(row.name));
        EXPECT_EQ(d.rate, row.rate);
        EXPECT_EQ(d.title, "Groups 3");
        const std::vector<float> expected = resampled(asFloat(device.played()), row.rate);
        // As long as the run, exact to the sample at the file's rate.
        const double seconds = static_cast<double>(device.played().size()) / kRate;
        // The length is worked out from the run's samples and not from the resampled reference,
        // whose length depends on the converter. For example, 12000 samples last 1.5 s and must
        // give 66150 at 44100 Hz.
        EXPECT_EQ(d.samples.size(), static_cast<std::size_t>(std::llround(seconds * row.rate)));
        // Guards the comparisons below, which would hold trivially for a run with almost no
        // samples.
        ASSERT_GT(expected.size(), 1000u);
        if (row.lossless) {
            // The largest difference at a single sample decides, so one wrong stretch cannot be
            // averaged away. The limit of 1/128 is one step of an 8-bit sample, while 1e-6 leaves
            // room only for float rounding.
            double worst = 0;
            // The reference and the file may differ in length at the end, so only the part they
            // share is compared. The file's length has been checked on its own above.
            const std::size_t n = std::min(expected.size(), d.samples.size());
            for (std::size_t i = 0; i < n; ++i) {
                worst = std::max(worst, static_cast<double>(std::fabs(d.samples[i] - expected[i])));
            }
            // 16 bits, or 8 bits after resampling; exact where nothing is resampled.
            EXPECT_LE(worst, row.rate == kRate ? 1e-6 : 1.0 / 128) << row.name;
            continue;
        }
        // Lossy: in 10 ms windows the 800 Hz tone is there exactly where the run has it, and
        // dominates a frequency beside it.
        const std::size_t window = static_cast<std::size_t>(row.rate) / 100;
        int agree = 0, windows = 0;
        // Only whole windows are measured. Both lengths bound the loop because the same position
        // is read in both sets of samples.
        for (std::size_t at = 0; at + window <= std::min(expected.size(), d.samples.size());
             at += window) {
            // In 10 ms an 800 Hz tone makes 8 whole turns and the 1300 Hz neighbour 13. Whole
            // turns keep the steady tone from leaking into the neighbour's reading, so their ratio
            // tells a clear tone from broadband noise.
            const double want = goertzel(&expected[at], window, 800, row.rate);
            const double got = goertzel(&d.samples[at], window, 800, row.rate);
            const double beside = goertzel(&d.samples[at], window, 1300, row.rate);
            const bool toneWanted = want > 0.01;
            // Loudness alone is not enough: the tone must also have more than 20 times the power
            // of the frequency beside it, so encoder noise does not count as a tone.
            const bool toneHeard = got > 0.01 && got > 20 * beside;
            // Windows with a power between 1e-4 and 0.01 hold the edge of a tone, where an
            // encoder's smearing could tip the answer either way. They are left out of both
            // counts.
            if (want > 0.01 || want < 1e-4) {
                ++windows;
                if (toneWanted == toneHeard) ++agree;
            }
        }
        // More than 97 in 100 of the clear windows must agree, so of 200 at least 195. The strict
        // comparison also fails a run in which no window was clear, since 0 is not greater than 0.
        EXPECT_GT(agree, windows * 97 / 100) << agree << " of " << windows;
    }
}

// The samples of an audio file as another program decodes it, as floats that are not clipped;
// empty when ffmpeg is not there.
std::vector<float> decodedByFfmpeg(const std::string& path) {
    // The path is put between single quotes for the shell, so it must not contain one itself. The
    // raw 32-bit little-endian floats that ffmpeg writes are copied straight into memory below,
    // which needs a host of the same byte order.
    const std::string bytes =
        commandOutput("ffmpeg -v error -i '" + path + "' -f f32le -ac 1 - 2>/dev/null");
    // The division drops an incomplete float at the end, and the copy takes its length from the
    // vector, so it never reads past the bytes received.
    std::vector<float> x(bytes.size() / sizeof(float));
    std::memcpy(x.data(), bytes.data(), x.size() * sizeof(float));
    return x;
}

// Lossy formats keep headroom for their encoders' ringing: decoded, a run at full scale (the
// classic sound's hard keying) and one with band conditions at high quality peak at or below
// full scale.
TEST(CommandLineExport, LossyFilesDecodeWithinFullScale) {
    // The shell is asked whether the decoder exists, because a missing one would give empty
    // output, and that would look like a broken file.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is needed to decode the files as a player does";
    }
    const std::vector<std::vector<std::string>> runs = {
        {"-f", "800"},
        {"--quality", "high", "--snr", "10", "--qrn", "heavy", "--keying", "cosine"}};
    for (const char* name : {"x.ogg", "x.opus", "x.mp3"}) {
        for (const std::vector<std::string>& run : runs) {
            SCOPED_TRACE(std::string(name) + " " + run[1]);
            TempDir dir;
            SimulatedOutput device;
            std::vector<std::string> args = {"-s", "3", "-n", "4", "-o", dir.file(name)};
            // Opus stays at the run's own 8000 Hz, since 44100 is a rate it refuses, as the test
            // of refused formats below shows.
            if (std::string(name) != "x.opus") args.insert(args.end(), {"--rate", "44100"});
            args.insert(args.end(), run.begin(), run.end());
            const CliResult r = runCli(withDir(dir, args), device);
            ASSERT_EQ(r.status, 0) << r.err;
            const std::vector<float> x = decodedByFfmpeg(dir.file(name));
            // Without this an empty or very short decoding would pass the upper limit below with a
            // peak of zero.
            ASSERT_GT(x.size(), 10000u);
            float peak = 0.0F;
            // The absolute value is taken so that an overshoot in either direction counts. Reading
            // floats matters here, because 16-bit samples would have been cut at full scale and
            // hidden it.
            for (const float v : x) peak = std::max(peak, std::fabs(v));
            EXPECT_LE(peak, 1.0F);
            EXPECT_GE(peak, 0.2F);  // and not lowered beyond use
        }
    }
}

// Each row is a request that can be seen to be impossible from the command line alone. The run
// must end with status 2, name the reason, leave the folder empty and never open the device.
TEST(CommandLineExport, FormatsThisSystemCannotWriteAreRefusedBeforeTheRun) {
    struct Row {
        std::vector<std::string> args;
        const char* told;
    };
    for (const Row& row : {Row{{"-o", "{D}/x.opus", "--rate", "44100"}, "Opus takes 8000 or 48000"},
                           Row{{"-o", "{D}/x.xyz"}, "no audio format"},
                           Row{{"-o", "{D}/x.flac", "--bits", "8"}, "--bits is for WAV"},
                           Row{{"--key", "{D}/k.doc", "-o", "{D}/x.wav"}, "name the answer key"},
                           Row{{"--show", "-o", "-"}, "standard output"}}) {
        SCOPED_TRACE(row.told);
        TempDir dir;
        std::vector<std::string> args = {"-n", "1"};
        for (std::string a : row.args) {
            // Only an argument that begins with "{D}" is changed: its three characters are cut and
            // the folder put in front, so "{D}/x.xyz" becomes a path in the folder. The loop
            // variable is a copy, which keeps the table as written.
            if (a.rfind("{D}", 0) == 0) a = dir.path().string() + a.substr(3);
            args.push_back(a);
        }
        SimulatedOutput device;
        const CliResult r = runCli(withDir(dir, args), device);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(row.told), std::string::npos) << r.err;
        // An empty folder shows that neither the sound file nor the key was begun before the
        // refusal, not even under a temporary name that was left behind.
        EXPECT_TRUE(dir.listing().empty());
        EXPECT_EQ(device.calls().open, 0);
    }
}

// The spans of sound of the texts in a run's samples: a silence longer than any gap inside
// a text (the two-second pause follows each) parts them.
struct Span {
    // Sample positions, with the end one past the last sounding sample, so that end - start is the
    // length.
    std::size_t start, end;
};
// Finds the stretches of sound by looking at the samples alone, independently of the timing the
// program itself reports. Silence at the beginning and the end belongs to no span, and samples
// that are all silent give an empty list.
std::vector<Span> soundSpans(const std::vector<std::uint8_t>& s, std::size_t longestGap) {
    std::vector<Span> spans;
    std::size_t lastSound = 0;
    bool any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == kSilence) continue;
        // A new span opens at the first sound and after a silence longer than longestGap;
        // otherwise the present one is extended. Because `any` is tested first, lastSound is not
        // used before it has been set.
        if (!any || i - lastSound > longestGap) spans.push_back({i, i + 1});
        spans.back().end = i + 1;
        lastSound = i;
        any = true;
    }
    return spans;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Checks four answer key formats against the sound itself: the start and end of each text are
// measured in the recording, the lines each key should hold are built from them, and whole files
// are compared.
TEST(CommandLineExport, AnswerKeysFollowTheRecordingsTiming) {
    TempDir dir;
    // All four runs share the seed, the speed and the number of texts, so they send the same texts
    // at the same times. One recording can then stand for all of them, and only the last run
    // writes it.
    const std::vector<std::string> common = {"-s", "9", "-n", "4", "-w", "20", "--show"};
    std::vector<std::string> lrc = common, vtt = common, csv = common, txt = common;
    lrc.insert(lrc.end(), {"--key", dir.file("k.lrc")});
    vtt.insert(vtt.end(), {"--key", dir.file("k.vtt")});
    csv.insert(csv.end(), {"--key", dir.file("k.csv")});
    txt.insert(txt.end(), {"--key", dir.file("k.txt"), "-o", dir.file("run.wav")});
    // Declared outside the loop because the output of the last run, the one that wrote the
    // recording, is used below.
    CliResult r;
    for (const auto& args : {lrc, vtt, csv, txt}) {
        SimulatedOutput run;
        r = runCli(withDir(dir, args), run);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Read as the plain 8-bit recording, which is what the run writes when neither --bits nor
    // --rate is given.
    const std::vector<std::uint8_t> samples = wavSamples(dir.file("run.wav"));
    // At 20 WPM a word gap is 420 ms; the pause between texts is 2 s.
    const std::vector<Span> spans = soundSpans(samples, 8000);
    const std::vector<std::string> shown = lines(r.out);
    // Both counts must be four before the loop below pairs each span with the shown text at the
    // same index.
    ASSERT_EQ(spans.size(), 4u);
    ASSERT_EQ(shown.size(), 4u);

    // Each key but .srt begins with the run's note: its seed and settings.
    const std::vector<std::string> txtKey = lines(readText(dir.file("k.txt")));
    ASSERT_FALSE(txtKey.empty());
    const std::string& note = txtKey.front();
    EXPECT_EQ(note.rfind("# tavik run: Seed=9 OpMode=0 ", 0), 0u) << note;
    EXPECT_EQ(std::vector<std::string>(txtKey.begin() + 1, txtKey.end()), shown);

    // The note is taken without its leading "# ", since each format has its own way to mark a
    // remark: a tag here and a NOTE block in WebVTT.
    std::vector<std::string> expectedLrc = {"[ti:Tavik practice]", "[re:" + note.substr(2) + "]"};
    auto lrcTime = [](std::size_t samples) {
        // LRC counts in hundredths of a second, 80 samples each, rounded down. For example, 100000
        // samples are 1250 hundredths and are written [00:12.50].
        const std::size_t cs = samples / 80;
        char t[32];
        std::snprintf(t, sizeof t, "[%02zu:%02zu.%02zu]", cs / 6000, cs / 100 % 60, cs % 100);
        return std::string(t);
    };
    std::vector<std::string> expectedVtt = {"WEBVTT - Tavik practice", "", "NOTE " + note.substr(2),
                                            ""};
    auto vttTime = [](std::size_t ms) {
        char t[32];
        // The parts are cut from the same count of milliseconds, so 3725042 becomes 01:02:05.042.
        std::snprintf(t, sizeof t, "%02zu:%02zu:%02zu.%03zu", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
        return std::string(t);
    };
    std::vector<std::string> expectedCsv = {note, "start,end,text"};
    for (std::size_t i = 0; i < spans.size(); ++i) {
        expectedLrc.push_back(lrcTime(spans[i].start) + shown[i]);
        // A time with no text after it clears the display when the sound ends, so the line does
        // not stay up through the pause.
        expectedLrc.push_back(lrcTime(spans[i].end));
        expectedVtt.push_back(std::to_string(i + 1));
        // The start is rounded down to a millisecond and the end up, so that a cue covers its
        // whole sound. An end at sample 8001 gives (8001 + 7) / 8 = 1001 ms, while 8000 stays at
        // exactly 1000.
        expectedVtt.push_back(vttTime(spans[i].start / 8) + " --> " +
                              vttTime((spans[i].end + 7) / 8));
        expectedVtt.push_back(shown[i]);
        expectedVtt.push_back("");
        char row[96];
        // One sample is 0.000125 s, so six decimals hold any sample position exactly and this key
        // loses nothing to rounding.
        std::snprintf(row, sizeof row, "%.6f,%.6f,", spans[i].start / 8000.0,
                      spans[i].end / 8000.0);
        expectedCsv.push_back(row + shown[i]);
    }
    EXPECT_EQ(lines(readText(dir.file("k.lrc"))), expectedLrc);
    EXPECT_EQ(lines(readText(dir.file("k.vtt"))), expectedVtt);
    EXPECT_EQ(lines(readText(dir.file("k.csv"))), expectedCsv);
}

// Runs the command line with a given text on its standard input and marks that input as piped,
// which is how the program tells a pipe from a terminal.
CliResult runWithInput(const std::vector<std::string>& args, SimulatedOutput& device,
                       const std::string& input) {
    std::vector<const char*> argv{"tavik-cli"};
    // The pointers refer to the strings in args, which outlive the call, so nothing is copied
    // here.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    std::istringstream in(input);
    CliStreams streams{out, err, nullptr};
    streams.input = &in;
    streams.inputIsPiped = true;
    CliResult r;
    // The same simulated device is returned whatever the callback is asked for, and the caller can
    // examine it after the run.
    r.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), streams,
                              [&](bool) -> AudioOutput& { return device; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandLineExport, TextIsSentInOrderAndTheRunEndsWithIt) {
    std::string longLine;
    // Each word is numbered and so appears only once, which makes a lost, repeated or moved word
    // visible. Each is followed by a blank, and the text put together again below ends the same
    // way.
    for (int i = 0; i < 300; ++i) longLine += "W" + std::to_string(i) + " ";
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> args;  // "FILE": the text as a file
        std::vector<std::string> shown;
    };
    // In all rows but one no number of texts is given, so the run has to end by itself with its
    // text; the row with -n 2 ends before it. The prosign rows show that "+" and "<AR>" in the
    // input are both printed as <AR>.
    const std::vector<Row> rows = {
        {"a file, blank lines passed over",
         "CQ CQ\r\n\r\n  \nDE K1ABC\nK\n",
         {"--text", "FILE"},
         {"CQ CQ", "DE K1ABC", "K"}},
        {"standard input", "ONE\nTWO\n", {"--text", "-"}, {"ONE", "TWO"}},
        {"piped with nothing else chosen", "ONE\nTWO\nTHREE", {}, {"ONE", "TWO", "THREE"}},
        {"ended by -n first", "ONE\nTWO\nTHREE\n", {"--text", "-", "-n", "2"}, {"ONE", "TWO"}},
        {"prosigns shown by name", "R + TNX\n", {"--text", "-"}, {"R <AR> TNX"}},
        {"prosigns written by name", "R <AR> TNX\n", {"--text", "-"}, {"R <AR> TNX"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::ofstream(dir.file("t.txt")) << row.text;
        std::vector<std::string> args = {"--show", "--text-mode", "0", "-o", dir.file("r.wav")};
        // The word FILE in a row stands for the path of the file just written. The row's text is
        // also on standard input in each case, so the options have to decide which source is used.
        for (const std::string& a : row.args) args.push_back(a == "FILE" ? dir.file("t.txt") : a);
        SimulatedOutput device;
        const CliResult r = runWithInput(withDir(dir, args), device, row.text);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines(r.out), row.shown);
        // Each line is followed by the two-second pause, the last one too.
        const auto samples = wavSamples(dir.file("r.wav"));
        // Needed before stepping back 16000 samples from the end, which would be outside a shorter
        // recording.
        ASSERT_GE(samples.size(), 16000u);
        // The pause is 2 s * 8000 = 16000 samples, and each of them must be silent.
        EXPECT_EQ(std::count(samples.end() - 16000, samples.end(), kSilence), 16000);
    }
    {
        SCOPED_TRACE("a line longer than a text is sent whole, in parts");
        TempDir dir;
        SimulatedOutput device;
        const CliResult r =
            runWithInput(withDir(dir, {"--show", "--text-mode", "0", "-w", "40", "--text", "-"}),
                         device, longLine);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> parts = lines(r.out);
        // More than one part shows that the line really exceeded the limit for one text; otherwise
        // the comparison below would not test the splitting.
        EXPECT_GT(parts.size(), 1u);
        std::string joined;
        for (const std::string& p : parts) joined += p + " ";
        // Equality holds only if each cut falls between two words and the parts come in their
        // order. A word cut in two would gain a blank here.
        EXPECT_EQ(joined, longLine);
    }
    {
        SCOPED_TRACE("a text with nothing to send");
        TempDir dir;
        SimulatedOutput device;
        const CliResult r = runWithInput(withDir(dir, {"--text", "-"}), device, "\n \n");
        // The command line itself is well formed and only its input is empty, so the status is 1
        // and not the 2 of a refused command line.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("no text"), std::string::npos) << r.err;
        EXPECT_EQ(device.calls().open, 0);
    }
}

// Piped input is taken as the text only when the command leaves open what to send. A program
// started from a script may have an input it knows nothing of, and it must not displace a mode or
// characters that were asked for.
TEST(CommandLineExport, PipedTextIsLeftAloneWhenTheCommandChoosesWhatIsSent) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {"a mode", {"--mode", "0"}},
        {"a mode by its settings key", {"--set", "opmode=0"}},
        {"picked characters", {"--chars", "KM"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::vector<std::string> args = {"--show", "-n", "2", "-o", dir.file("r.wav")};
        args.insert(args.end(), row.args.begin(), row.args.end());
        SimulatedOutput device;
        const CliResult r = runWithInput(withDir(dir, args), device, "PIPED\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> shown = lines(r.out);
        // Two texts come from -n 2, while the piped input has one line, so the count alone already
        // tells the two sources apart.
        EXPECT_EQ(shown.size(), 2u) << r.out;
        EXPECT_EQ(r.out.find("PIPED"), std::string::npos) << r.out;
    }
    {
        SCOPED_TRACE("the settings are shown, not the piped text taken");
        TempDir dir;
        SimulatedOutput device;
        const CliResult r =
            runWithInput(withDir(dir, {"--no-config", "--print-settings"}), device, "PIPED\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The mode must still be printed as 0 and as a built-in value. Had the piped text been
        // taken, it would have shown as a choice made for this run.
        EXPECT_NE(r.out.find("OpMode=0        ; built-in\n"), std::string::npos) << r.out;
    }
}

TEST(CommandLineExport, ShortOptionsAndTheEffectiveSpeed) {
    struct Row {
        std::vector<const char*> args;
        int status;
        int wpm, freq, farns;  // -1: not set
    };
    // With both speeds given, the stored speed is the overall one and Farnsworth is switched on:
    // -w 15 -e 10 gives 10 and 1. Equal speeds need no stretching and give 0. An overall speed
    // alone, one above the character speed, or a second Farnsworth choice is refused. Where an
    // option is repeated the last one counts, and -f 700 leaves the tone unset.
    const std::vector<Row> rows = {
        {{"-w", "20", "-f", "600"}, 0, 20, 600, -1},
        {{"-t", "800"}, 0, -1, 800, -1},
        {{"-w", "15", "-e", "10"}, 0, 10, -1, 1},
        {{"-w", "25", "-e", "25"}, 0, 25, -1, 0},
        {{"-e", "10"}, 2, 0, 0, 0},
        {{"-w", "20", "-e", "10"}, 0, 10, -1, 1},
        {{"-w", "10", "-e", "20"}, 2, 0, 0, 0},
        {{"-f", "700"}, 0, -1, -1, -1},
        {{"-f", "600", "-f", "800"}, 0, -1, 800, -1},
        {{"-w", "15", "-e", "10", "--farnsworth", "1"}, 2, 0, 0, 0},
        {{"-x", "1", "-y"}, 2, 0, 0, 0},
    };
    for (const Row& row : rows) {
        std::vector<const char*> argv = {"tavik-cli"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        std::string trace;
        for (const char* a : row.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        std::ostringstream out, err;
        const ParsedCommandLine parsed = parseCommandLine(
            static_cast<int>(argv.size()), argv.data(), out, err, [] { return filesBeside("/"); });
        // For a refused row the three numbers are only placeholders, so the test stops after the
        // status and the message, before there are options to read.
        if (row.status != 0) {
            EXPECT_FALSE(parsed.options.has_value());
            EXPECT_EQ(parsed.exitStatus, row.status);
            EXPECT_EQ(err.str().rfind("tavik-cli: ", 0), 0u) << err.str();
            continue;
        }
        ASSERT_TRUE(parsed.options.has_value()) << err.str();
        const CliOptions& o = *parsed.options;
        // An option that was not given is an empty optional. It is turned into -1 here, to be
        // compared with the table in the same way as a number.
        EXPECT_EQ(o.wpm ? *o.wpm : -1, row.wpm);
        EXPECT_EQ(o.freq ? *o.freq : -1, row.freq);
        EXPECT_EQ(o.farnsworth ? *o.farnsworth : -1, row.farns);
    }
    std::ostringstream out, err;
    const char* unknown[] = {"tavik-cli", "-w", "20", "--bogus", "out.wav"};
    parseCommandLine(5, unknown, out, err, [] { return filesBeside("/"); });
    // The first line of the message must name the option that is unknown, and not the word after
    // it or the valid one before it.
    EXPECT_EQ(lines(err.str()).at(0), "tavik-cli: no such option: --bogus");
}

TEST(CommandLineExport, HelpFitsEightyColumns) {
    const char* argv[] = {"tavik-cli", "--help"};
    std::ostringstream out, err;
    // The files of an installed program, in a learner's home folder.
    const ProgramFiles files{"/home/learner/.local/share/tavik/",
                             "/home/learner/.config/tavik/tavik.ini",
                             "/usr/share/tavik/voice.iwv",
                             "/usr/share/tavik/tavik-help.html",
                             "/usr/share/tavik/",
                             "/home/learner/.local/share/tavik/tavik-history.sqlite"};
    // The callback returns a reference, so `files` has to outlive the call. Its long paths make
    // the width check harder than short ones would if the help prints them.
    parseCommandLine(2, argv, out, err, [&]() -> const ProgramFiles& { return files; });
    // The size counts bytes and not columns, which is the same for plain ASCII and stricter for a
    // line with accented characters.
    for (const std::string& line : lines(out.str())) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(out.str().find("Exit status"), std::string::npos);
}

TEST(CommandLineExport, RunsThatCannotGoAsAskedSaySo) {
    {
        SCOPED_TRACE("a mode the settings file names that does not exist");
        TempDir dir;
        // The settings file is put in the program folder, where the run finds it without being
        // told, and this is why these options do not include --no-config.
        std::ofstream(dir.file("tavik.ini")) << "[Settings]\nOpMode=7\n";
        SimulatedOutput device;
        const CliResult r = runCli(withDir(dir, {"-n", "1", "-o", dir.file("x.wav")}), device);
        // The wrong value comes from a file and not from the command line, so the run fails with 1
        // where a bad option would give 2.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("This mode not implemented yet"), std::string::npos) << r.err;
        EXPECT_EQ(device.calls().open, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.wav")));
    }
    {
        SCOPED_TRACE("no output at all");
        TempDir dir;
        SimulatedOutput device;
        const CliResult r = runCli(withDir(dir, {"--chars", "abc", "--texts", "2"}), device);
        // A run without output is legal and ends with 0; the user is only warned, since the likely
        // cause is a forgotten option.
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find("tavik-cli: warning: nothing is played, shown or written"),
                  std::string::npos)
            << r.err;
    }
    for (const char* name : {"qs_x.txt", "qsos/qs_x.txt"}) {
        SCOPED_TRACE(std::string("--file ") + name + " found in the program folder");
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "qsos");
        // The file exists only inside qsos. The bare name must therefore be found there, and the
        // name with the folder in front must not have the folder added twice.
        std::ofstream(dir.file("qsos/qs_x.txt")) << "CQ DE K1ABC\n";
        SimulatedOutput device;
        const CliResult r = runCli(
            withDir(dir, {"--mode", "3", "--text-mode", "0", "--file", name, "-n", "1", "--show"}),
            device);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines(r.out), std::vector<std::string>{"CQ DE K1ABC"});
    }
}

}  // namespace
}  // namespace tavik::testing
