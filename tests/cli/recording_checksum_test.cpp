// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded runs of every mode, pinned by the checksums of their recordings and of what they show:
// a change to the sequencers, the generators or the renderer that alters a single sample or the
// order of the shown texts changes a checksum here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli_support.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"

namespace tavik::testing {
namespace {

// FNV-1a, 64 bits: enough to tell two recordings apart, small enough to write down.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    // An empty input skips the loop and returns this starting value unchanged, so a run that shows
    // nothing still has a definite checksum.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        // The XOR comes before the multiplication, which is what makes this FNV-1a and not FNV-1.
        // Swapping the two steps would change every value pinned in the table below.
        h ^= b;
        // The product is meant to overflow: unsigned arithmetic wraps modulo 2^64, so the result
        // is the same on every platform. A signed type would make the overflow undefined.
        h *= 0x100000001b3ull;
    }
    return h;
}

// Converts each char to an unsigned byte before hashing, so a character above 127 gives the same
// checksum whether plain char is signed or not.
std::uint64_t fnv1a(const std::string& text) {
    return fnv1a(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The table fills these fields by position, so reordering them, above all the two checksums of the
// same type, would silently swap their meaning.
struct PinnedRun {
    const char* name;
    // May hold the placeholder {D} for the row's temporary directory, which does not exist yet
    // when the table is built; the loop fills it in.
    std::vector<std::string> args;
    std::uint64_t recording;  // checksum of the whole WAV file
    std::uint64_t shown;      // checksum of the --show output: each text once, as written
};

// Lines with prosigns, lower case, a blank line and a line ending in a space.
const std::string kLines =
    "CQ CQ DE W1AW K\nthe quick brown fox 73\nNAME IS + OK \n5NN TU (\n\nRST 599 & BK\n"
    "QTH ^ \\ # /?\n";

// Two pairs of rows share their checksums, one run with the sound options left out and one with
// them given. If only one row of a pair fails, a default and its written value have drifted apart;
// an intended change of sound needs both rows updated.
TEST(RecordingChecksum, SeededRunsOfEveryModeRecordAndShowWhatTheyAlwaysHave) {
    const std::string cues = "--voice-file={D}/v.iwv";
    // Every row fixes its seed and ends its run by a number of texts or, in one row, a time limit;
    // a row without either would have no stated end.
    const std::vector<PinnedRun> rows = {
        {"groups, pauses, Farnsworth",
         {"--mode", "0", "--cues", "0", "--seed", "1", "--texts", "12"},
         0xb4f6f2b23c1e21edull,
         0xe81f2c9932c1318aull},
        // Every sound option at its built-in value, given: the same bytes as without them.
        {"groups, pauses, Farnsworth, the sound options at their built-in values",
         {"--mode",   "0",    "--cues",      "0",   "--seed",     "1",   "--texts",   "12",
          "--keying", "hard", "--ramp-ms",   "5",   "--char-wpm", "15",  "--quality", "classic",
          "--snr",    "off",  "--bandwidth", "500", "--qsb",      "off", "--qrn",     "off",
          "--qrm",    "0",    "--agc",       "on",  "--tone",     "600"},
         0xb4f6f2b23c1e21edull,
         0xe81f2c9932c1318aull},
        {"groups, pauses, no Farnsworth, 10 WPM",
         {"--mode", "0", "--cues", "0", "--farnsworth", "0", "--wpm", "10", "--seed", "2",
          "--texts", "12"},
         0x4b4c0e072f61c215ull,
         0x68125e1b2dda2746ull},
        {"groups, voice cues, Farnsworth",
         {"--mode", "0", cues, "--seed", "3", "--texts", "6"},
         0x9db415ca4b576324ull,
         0xd4ff41d5ba0e74dfull},
        {"groups, voice cues, no Farnsworth, learning order",
         {"--mode", "0", cues, "--farnsworth", "0", "--learn", "7", "--emphasize", "1", "--group",
          "5", "--seed", "4", "--texts", "6"},
         0x53e16eab3d676285ull,
         0xa4ed40fd4644813ull},
        {"groups of one, voice cues",
         {"--mode", "0", cues, "--group", "1", "--seed", "12", "--texts", "9"},
         0x5996ab0fe8ce95cbull,
         0xb711f7fa1578e2f3ull},
        {"groups, pauses, time limit",
         {"--mode", "0", "--cues", "0", "--time-limit", "1", "--seed", "13"},
         0xf326d0a0dce30799ull,
         0x5124652068e03285ull},
        {"grid squares, pauses, Farnsworth",
         {"--mode", "1", "--cues", "0", "--seed", "5", "--texts", "8"},
         0xaa09303e6b1edff5ull,
         0xe2db230d350db953ull},
        {"grid squares, voice cues, no Farnsworth",
         {"--mode", "1", cues, "--farnsworth", "0", "--freq", "800", "--seed", "6", "--texts", "5"},
         0xfb5543b9f5222809ull,
         0x8ef5af9d3b6d806aull},
        {"word file, shown before",
         {"--mode", "2", "--file", "{D}/lines.txt", "--text-mode", "0", "--cues", "0", "--seed",
          "7", "--texts", "9"},
         0xf2160d1c0c930c0ull,
         0x3f74f721ceed5921ull},
        {"word file, shown by word, voice cues, no Farnsworth",
         {"--mode", "2", "--file", "{D}/lines.txt", "--text-mode", "1", cues, "--farnsworth", "0",
          "--seed", "8", "--texts", "9"},
         0x55c870ec3ea50804ull,
         0xd0ef1656d95a491bull},
        {"word file, shown after, 25 WPM",
         {"--mode", "2", "--file", "{D}/lines.txt", "--text-mode", "2", "--wpm", "25", "--seed",
          "9", "--texts", "7"},
         0x45349c35c7607383ull,
         0xd6695de1252a21dbull},
        {"QSO file, shown before, voice cues",
         {"--mode", "3", "--file", "{D}/lines.txt", "--text-mode", "0", cues, "--seed", "10",
          "--texts", "8"},
         0x778c2bf791f766ceull,
         0x5b0befdf80b7c69aull},
        {"QSO file, shown by word, no Farnsworth",
         {"--mode", "3", "--file", "{D}/lines.txt", "--text-mode", "1", "--cues", "0",
          "--farnsworth", "0", "--seed", "11", "--texts", "8"},
         0xb07ab622ee4ced5full,
         0x8b20fc608aeaadd4ull},
        {"QSO file, shown after, the sound options at their built-in values",
         {"--mode", "3",          "--file", "{D}/lines.txt", "--text-mode", "2",       "--cues",
          "0",      "--seed",     "14",     "--texts",       "6",           "--set",   "Keying=0",
          "--set",  "CharWpm=15", "--set",  "Quality=0",     "--set",       "Noise=0", "--set",
          "Qrm=0",  "--set",      "Agc=1"},
         0x56a4080d5eb715dull,
         0x64d3a65847cae140ull},
        {"QSO file, shown after",
         {"--mode", "3", "--file", "{D}/lines.txt", "--text-mode", "2", "--cues", "0", "--seed",
          "14", "--texts", "6"},
         0x56a4080d5eb715dull,
         0x64d3a65847cae140ull},
    };
    // Encoded once, as the same bytes serve every row. They are also an input of the rows with
    // voice cues, whose recordings depend on them.
    const auto voiceFile = encodeVoiceFile(syntheticClips());
    for (const PinnedRun& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory for each row keeps a recording left by one row from being read as the
        // result of the next.
        TempDir dir;
        // Both input files are written for every row, used or not; their names must match those
        // after {D} in the table.
        writeBytes(dir.file("v.iwv"), voiceFile);
        writeBytes(dir.file("lines.txt"), std::vector<std::uint8_t>(kLines.begin(), kLines.end()));
        std::vector<std::string> args = {"--program-dir", dir.path().string(), "--out",
                                         dir.file("run.wav"), "--show"};
        for (std::string a : row.args) {
            // The placeholder may stand inside an argument, so it is searched for and not compared
            // whole. With a directory /tmp/x, "--voice-file={D}/v.iwv" has it at index 13 and
            // becomes "--voice-file=/tmp/x/v.iwv".
            for (auto at = a.find("{D}"); at != std::string::npos; at = a.find("{D}")) {
                a.replace(at, 3, dir.path().string());
            }
            args.push_back(a);
        }
        SimulatedOutput device;
        const CliResult r = runCli(args, device);
        // Ends the whole test, later rows included, because a failed run may leave no recording to
        // read. The checks after it let the remaining rows go on.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::uint8_t> recording = readBytes(dir.file("run.wav"));
        // A plain PCM WAV header takes 44 bytes, so a larger file holds samples too; this tells an
        // empty recording from one that merely changed.
        EXPECT_GT(recording.size(), 44u);
        // On a mismatch the message gives the new checksum in hexadecimal, as the table writes it.
        // Leading zeros are dropped, which is why some pinned values have only 15 digits.
        EXPECT_EQ(fnv1a(recording), row.recording) << std::hex << "0x" << fnv1a(recording);
        // Checked apart from the recording: if this one holds while the other fails, the sound or
        // its timing changed but the shown texts did not.
        EXPECT_EQ(fnv1a(r.out), row.shown) << std::hex << "0x" << fnv1a(r.out);
    }
}

}  // namespace
}  // namespace tavik::testing
