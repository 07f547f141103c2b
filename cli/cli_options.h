// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of tavik-cli, as read from the command line and before they are applied to the
// program state.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "config/program_dir.h"

namespace tavik {

struct CliOptions {
    std::string programDir;      // empty: the folders programFiles() names
    std::string configPath;      // empty: the default tavik.ini, which may be missing
    bool noConfig = false;       // start from the built-in settings and selection
    bool printSettings = false;  // print the settings in effect and their sources, run nothing

    // "Key=Value" for any key of the settings key table, in the order given; the short forms
    // below are applied after them.
    std::vector<std::string> sets;
    std::optional<std::uint16_t> mode;       // OpMode
    std::optional<std::uint16_t> wpm;        // Wpm
    std::optional<std::uint16_t> freq;       // Freq
    std::optional<std::uint16_t> group;      // WdLen
    std::optional<std::int32_t> farnsworth;  // Farns
    std::optional<std::int32_t> cues;        // Voice
    std::optional<std::uint16_t> textMode;   // TxtMode
    std::optional<std::uint8_t> timeLimit;   // TimeLimit, minutes

    // The sound stages.
    std::optional<std::uint8_t> keying;      // Keying: 0 hard, 1 cosine, 2 blackman
    std::optional<std::uint8_t> rampMs;      // RampMs
    std::optional<std::uint16_t> charWpm;    // CharWpm
    std::optional<std::uint16_t> tone;       // Tone
    std::optional<std::uint8_t> quality;     // Quality: 0 classic, 1 high
    std::optional<std::int32_t> noise;       // Noise: 0 for --snr off, 1 for a ratio
    std::optional<std::int32_t> snr;         // Snr, dB
    std::optional<std::uint16_t> bandwidth;  // Bandwidth, Hz
    std::optional<std::uint8_t> qsb;         // Qsb: 0 off, 1 slow, 2 fast, 3 flutter
    std::optional<std::uint8_t> qrn;         // Qrn: 0 off, 1 light, 2 heavy
    std::optional<std::uint8_t> qrm;         // Qrm, other stations
    std::optional<std::int32_t> agc;         // Agc: 0 off, 1 on

    std::optional<std::string> chars;       // the picked characters, prosigns by name
    std::optional<std::uint16_t> learn;     // the first N characters of the learning order
    std::optional<std::int32_t> emphasize;  // with learn: extra weight on the newest

    std::string textFile;               // modes 2 and 3; looked up in the mode's folder too
    std::string textInOrder;            // sent from start to end; "-": standard input
    std::vector<std::string> words;     // given as arguments: sent in order as one line
    std::string voiceFile;              // empty: the default voice.iwv
    std::optional<std::uint32_t> seed;  // empty: the system's millisecond tick count
    std::uint32_t texts = 0;            // end after this many texts; 0: no such limit
    std::string outPath;                // record the run to this file; "-": standard output
    std::string format;                 // of outPath; empty: by its extension, else wav
    int bits = 0;            // of a WAV file: 8 or 16; 0: 8 for WAV, 16 for the other formats
    int rate = 8000;         // samples per second of outPath
    bool rateGiven = false;  // --rate was given; otherwise the run's own rate
    std::string title = "Tavik practice";  // the title tag of outPath
    // --title was given: the plain WAV recording, which carries no tags, is then written with
    // them (as the other formats always are).
    bool titleGiven = false;
    std::string keyPath;  // the answer key: what was sent, with its timing
    // Chapters: outPath and keyPath as numbered files NAME-001.ext ..., a new one begun at the
    // first text after this many minutes of sound, or this many texts; 0: one file.
    std::uint32_t splitMinutes = 0;
    std::uint32_t splitLines = 0;
    bool force = false;   // outPath, keyPath and reportPath may replace existing files
    bool quiet = false;   // no progress line, no closing summary
    bool record = false;  // record to the next numbered file in wavfiles
    bool show = false;    // print every text shown
    bool play = false;    // real time on the sound device
    // Drills: the letter groups drawn from what the history knows of the learner.
    std::optional<std::uint16_t> drill;  // Drill: 1 weak, 2 pairs, 3 icr
    bool ladder = false;                 // Ladder: the speed follows the checked copy
    // The next lesson of the Koch course kept beside the history (its first, when none is):
    // its characters and way of practising, its new characters introduced first, and the next
    // character taken when the checked copy is good enough.
    bool course = false;

    // Checking the learner's copy.
    std::string checkPath;    // the copy of the run: a file, or "-" for standard input
    std::string againstPath;  // the answer key of a run made before: checked without a run
    std::string reportPath;   // the checked run's result as JSON; "-": standard output
    std::string historyPath;  // the practice history; empty: the one beside the settings file
    bool noHistory = false;   // a checked run is not added to the history
    bool stats = false;       // print the history's per-character statistics, run nothing
    bool csv = false;         // with stats: the whole history as CSV

    // Whether an option chose what is sent (--mode, --file, --text, --chars, --learn, --drill,
    // words, or OpMode by --set): without one, text piped to standard input is sent in order.
    bool chosenWhatToSend = false;
};

struct ParsedCommandLine {
    std::optional<CliOptions> options;  // set when the program should run
    int exitStatus = 0;                 // otherwise: 0 after --help or --version, 2 on an error
};

// Reads argv. --help and --version print to `out`; errors are told on `err`. `defaultFiles`
// (asked only for --help) are named in the help text.
ParsedCommandLine parseCommandLine(int argc, const char* const argv[], std::ostream& out,
                                   std::ostream& err,
                                   const std::function<ProgramFiles()>& defaultFiles);

}  // namespace tavik
