// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_keys.h"
#include "synth/file_read.h"
#include "tavik/version.h"

namespace tavik {
namespace {

constexpr const char* kCliPrefix = "tavik-cli: ";

// Words filled into lines of at most 80 columns.
std::string wrapped(const std::vector<std::string>& words, const std::string& indent) {
    std::string text;
    std::string line = indent;
    for (const std::string& word : words) {
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
    }
    return text + line + "\n";
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        if (end > i) words.emplace_back(text.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

std::string fileRule(const SettingKey& key) {
    switch (key.fileRead) {
        case FileRead::AsWritten:
            return "";
        case FileRead::Clamped:
            return ", pulled into it";
        case FileRead::BuiltIn:
            return key.kind == SettingKind::Letter ? " (first letter)" : "";
    }
    return "";
}

// What --set takes, key by key from the settings key table.
std::string setHelp() {
    std::vector<std::string> words = wordsOf(
        "--set KEY=VALUE takes a key of tavik.ini (any case) and reads VALUE as the file's is "
        "read: numbers keep the low bits that fit, and a value that this changes, or one "
        "outside what is offered, is used and reported. The keys, with what is offered:");
    std::string text = wrapped(words, "");
    std::string_view section;
    std::vector<std::string> keys;
    const auto flush = [&] {
        if (!keys.empty()) text += wrapped(keys, "  ");
        keys.clear();
    };
    for (const SettingKey& key : settingKeys()) {
        if (key.section != section) {
            flush();
            section = key.section;
            text += "  [" + std::string(section) + "]\n";
        }
        std::vector<std::string> entry =
            wordsOf(std::string(key.name) + " " + offeredText(key) + fileRule(key) + ";");
        keys.insert(keys.end(), entry.begin(), entry.end());
    }
    flush();
    text += wrapped(wordsOf("The short forms such as --wpm are applied after it and take only "
                            "what is offered."),
                    "");
    text += wrapped(wordsOf("--print-settings shows the settings as tavik.ini holds them, each "
                            "with its source (built-in, the file, --set or the option), and runs "
                            "nothing; --no-config starts from the built-in settings and "
                            "characters."),
                    "");
    return text;
}

// What the option takes, as its settings key offers it.
std::string offeredBy(SettingField field) {
    return offeredText(settingKeyOf(field));
}

CLI::Validator offeredCheck(SettingField field) {
    const SettingKey& key = settingKeyOf(field);
    if (key.kind == SettingKind::Choice) {
        return CLI::IsMember(std::vector<int>(key.choices.begin(), key.choices.end()));
    }
    if (key.kind == SettingKind::Flag) return CLI::IsMember({0, 1});
    return CLI::Range(key.min, key.max);
}

std::string helpFooter(const ProgramFiles& files) {
    return "\nFiles (--program-dir DIR keeps them all in DIR, as a build tree does):\n"
           "  " +
           files.configFile +
           "\n      settings and picked characters, as the desktop program saves them\n"
           "  " +
           files.voiceFile +
           "\n      the spoken names of the characters (voice cues)\n"
           "  " +
           files.programDir +
           "words/wd_*.txt, qsos/qs_*.txt\n"
           "      word and phrase files for mode 2, QSO files for mode 3 (plain text, one\n"
           "      entry per line, at most 50000 bytes, the first 512 lines used; + ( \\ &\n"
           "      stand for AR KN SK AS). --file NAME not found as given is looked for in\n"
           "      " +
           files.programDir +
           " and in the mode's folder there.\n"
           "  " +
           files.programDir +
           "wavfiles/\n"
           "      recordings made with --record (tavik001.wav, ...)\n"
           "  " +
           (files.historyFile.empty() ? std::string("(no folder for it)") : files.historyFile) +
           "\n      the practice history of the checked runs (--history FILE for another)\n"
           "\n" +
           setHelp() +
           "--chars takes characters as they are sent (KMRSUA, 5/?) and the prosigns AR KN\n"
           "SK AS as words of their own: --chars \"KMRSUA AR SK\".\n"
           "-e N: characters at 15 WPM with Farnsworth spacing for an overall N below 15:\n"
           "-w 15 -e 10. Other pairs are refused (or -e equal to -w: no spacing).\n"
           "\n"
           "Modes: 0 random letter groups, 1 random grid squares, 2 random lines of a word\n"
           "or phrase file, 3 random lines of a QSO file (with --play on a terminal, Enter\n"
           "sends the next line). --text FILE sends a file's lines in order, as mode 2\n"
           "sends a line, and ends after the last; with no option choosing what is sent,\n"
           "text piped to standard input is sent so (give --mode to send groups instead).\n"
           "Without --play the run is rendered as fast as the machine can, so it needs -n\n"
           "or a time limit (a run of --text ends with its text).\n"
           "\n"
           "Drills (--drill, with letter groups): weak draws the characters you miss or\n"
           "answer slowly more often, pairs the characters you confuse, icr (instant\n"
           "recognition) single characters at 20 WPM or more. They read --history FILE\n"
           "and have random numbers of their own: the same seed and history give the same\n"
           "groups. --ladder moves the speed after each checked text from the next text on.\n"
           "\n"
           "Audio: -o FILE takes its format from the extension (.wav .flac .ogg .opus .mp3)\n"
           "or --format; -o - writes to standard output (WAV unless --format says). A WAV\n"
           "at 8 bits and 8000 Hz is the recording as the desktop program makes it; other\n"
           "formats, bits and rates carry the --title tag. Opus takes --rate 8000 or 48000.\n"
           "Answer key: --key FILE.txt, .lrc, .vtt, .srt or .csv, timed to the sample.\n"
           "\n"
           "Checking: --check FILE takes what the learner copied (any case, blanks between\n"
           "groups, <AR> <KN> <SK> <AS> by name, * for a missed character) and aligns it\n"
           "with everything sent; the marks of each text and a summary go to stdout.\n"
           "With --play and --check -, type along in the terminal (Backspace edits what is\n"
           "not scored yet; a QSO's next line follows at once). A checked run is added to\n"
           "the practice history (see Files below) unless --no-history.\n"
           "\n"
           "Exit status: 0 done; 1 the run could not start, record or finish (the message\n"
           "says why); 2 a bad command line, nothing written; 130 after Ctrl-C, 143 after\n"
           "a termination request (the recording and key are completed).\n"
           "\n"
           "Examples:\n"
           "  tavik-cli -s 1 -n 20 -o groups.wav\n"
           "  tavik-cli -w 20 -f 600 -n 50 -o groups.mp3 --key groups.lrc\n"
           "  echo \"CQ CQ DE TAVIK\" | tavik-cli -w 20 -o cq.ogg\n"
           "  tavik-cli --text book.txt -w 15 -e 10 -o book.mp3 --rate 44100\n"
           "  tavik-cli --play --learn 5 --wpm 20 --show\n"
           "  tavik-cli --play --mode 3 --file qsos/qs_basic.txt --text-mode 1 --show\n"
           "  tavik-cli --play --learn 5 --check -\n"
           "  tavik-cli -s 7 -n 20 -o groups.wav --check copy.txt --report result.json\n"
           "  tavik-cli --stats\n";
}

// A numeric option; whether it was given is asked of the option after parsing.
template <typename T>
CLI::Option* addNumber(CLI::App& app, const std::string& name, T& value,
                       const std::string& description) {
    return app.add_option(name, value, description)->type_name("N");
}

// A check that adds nothing to the option's line in the help.
CLI::Validator quiet(const CLI::Validator& check) {
    CLI::Validator v = check;
    v.description("");
    return v;
}

// A file the program reads: it must be a regular file this user may read (a folder, a named
// pipe or a device is said so, as is a file without read permission).
CLI::Validator readableFile() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            const InputFile file(path);
            if (file.isOpen()) return {};
            return file.problem().reason() + ": " + path;
        },
        "");
}

template <typename Target, typename Source>
void keepIfGiven(const CLI::Option* option, Source value, std::optional<Target>& target) {
    if (option->count() > 0) target = static_cast<Target>(value);
}

// A word option of the sound stages: its value is the word's place in `words`.
CLI::Option* addWord(CLI::App& app, const std::string& name, std::string& value,
                     const std::vector<std::string>& words, const std::string& description) {
    return app.add_option(name, value, description)
        ->type_name("NAME")
        ->check(quiet(CLI::IsMember(words, CLI::ignore_case)));
}

template <typename T>
void keepWordIfGiven(const CLI::Option* option, const std::string& value,
                     const std::vector<std::string>& words, std::optional<T>& target) {
    if (option->count() == 0) return;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (CLI::detail::to_lower(value) == words[i]) target = static_cast<T>(i);
    }
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const argv[], std::ostream& out,
                                   std::ostream& err,
                                   const std::function<ProgramFiles()>& defaultFiles) {
    CliOptions o;
    CLI::App app{
        "Morse code reception practice without a window: the program logic of Tavik,\n"
        "rendered as fast as possible or played on the sound device.",
        "tavik-cli"};
    app.set_version_flag("-V,--version", std::string("tavik-cli ") + kVersion);
    // Only --help needs the default files; naming them creates nothing.
    app.footer([&] { return helpFooter(defaultFiles()); });
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("OPTIONS", "OPTION");
    // Unknown words are told here, in the order given, rather than as the parser lists them.
    app.allow_extras();
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(kCliPrefix) + e.what() + "\nRun tavik-cli --help for the options.\n";
    });

    const std::string sound = "Sound";
    const std::string send = "What is sent";
    const std::string output = "Output";
    const std::string files = "Files and settings";

    int mode = 0, wpm = 0, freq = 0, group = 0, farnsworth = 0, cues = 0, textMode = 0;
    int timeLimit = 0, learn = 0, emphasize = 0, effective = 0;
    const CLI::Option* wpmOpt =
        addNumber(app, "-w,--wpm", wpm, "Words per minute, " + offeredBy(&SettingsRecord::Wpm))
            ->check(offeredCheck(&SettingsRecord::Wpm))
            ->group(sound);
    const CLI::Option* effectiveOpt =
        addNumber(app, "-e,--effective", effective, "Overall speed with Farnsworth spacing")
            ->check(offeredCheck(&SettingsRecord::Wpm))
            ->group(sound);
    const CLI::Option* freqOpt =
        addNumber(app, "-f,-t,--freq", freq, "Tone in Hz: " + offeredBy(&SettingsRecord::Freq))
            ->check(offeredCheck(&SettingsRecord::Freq))
            ->group(sound);
    const CLI::Option* farnsOpt =
        addNumber(app, "--farnsworth", farnsworth,
                  "Farnsworth spacing below 15 WPM: " + offeredBy(&SettingsRecord::Farns))
            ->check(offeredCheck(&SettingsRecord::Farns))
            ->group(sound);
    const CLI::Option* cuesOpt =
        addNumber(app, "--cues", cues,
                  "Voice cues after each group: " + offeredBy(&SettingsRecord::Voice))
            ->check(offeredCheck(&SettingsRecord::Voice))
            ->group(sound);

    CLI::Option* modeOpt =
        addNumber(app, "--mode", mode, "0 groups, 1 grid squares, 2 word file, 3 QSO file")
            ->check(offeredCheck(&SettingsRecord::OpMode))
            ->group(send);
    const CLI::Option* groupOpt =
        addNumber(app, "--group", group, "Letter group size: " + offeredBy(&SettingsRecord::WdLen))
            ->check(offeredCheck(&SettingsRecord::WdLen))
            ->group(send);
    CLI::Option* charsOpt =
        app.add_option("--chars", o.chars, "The characters of the groups (see below)")
            ->type_name("LIST")
            ->group(send);
    CLI::Option* learnOpt =
        addNumber(app, "--learn", learn,
                  "The first N of the learning order, " + offeredBy(&SettingsRecord::LrnNum))
            ->check(offeredCheck(&SettingsRecord::LrnNum))
            ->excludes(charsOpt)
            ->group(send);
    addNumber(app, "--emphasize", emphasize,
              "With --learn: weight on the newest, " + offeredBy(&SettingsRecord::EmphLast))
        ->check(offeredCheck(&SettingsRecord::EmphLast))
        ->needs(learnOpt)
        ->group(send);
    CLI::Option* fileOpt =
        app.add_option("--file", o.textFile, "Text file of modes 2 and 3 (random lines)")
            ->type_name("PATH")
            ->group(send);
    app.add_option("--text", o.textInOrder, "Send this file's lines in order; - for stdin")
        ->type_name("FILE")
        ->excludes(fileOpt)
        ->excludes(modeOpt)
        ->group(send);
    const CLI::Option* textModeOpt =
        addNumber(app, "--text-mode", textMode, "Show a line 0 before, 1 word by word, 2 after")
            ->check(offeredCheck(&SettingsRecord::TxtMode))
            ->group(send);
    const CLI::Option* timeLimitOpt =
        addNumber(app, "--time-limit", timeLimit,
                  "Practice time limit in minutes, " + offeredBy(&SettingsRecord::TimeLimit))
            ->check(offeredCheck(&SettingsRecord::TimeLimit))
            ->group(send);
    addNumber(app, "-n,--texts", o.texts, "End the run after N texts")
        ->check(CLI::Range(std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max()))
        ->group(send);
    // The sound stages.
    const std::string stages = "Sound stages and band conditions";
    const std::vector<std::string> shapes = {"hard", "cosine", "blackman"};
    const std::vector<std::string> qualities = {"classic", "high"};
    const std::vector<std::string> fadings = {"off", "slow", "fast", "flutter"};
    const std::vector<std::string> statics = {"off", "light", "heavy"};
    const std::vector<std::string> onOff = {"off", "on"};
    std::string keying, quality, qsb, qrn, agc, snr;
    int rampMs = 0, charWpm = 0, tone = 0, bandwidth = 0, qrm = 0;
    const CLI::Option* keyingOpt =
        addWord(app, "--keying", keying, shapes, "Element edges: hard, cosine or blackman")
            ->group(stages);
    const CLI::Option* rampOpt = addNumber(app, "--ramp-ms", rampMs,
                                           "Edge rise in ms, " + offeredBy(&SettingsRecord::RampMs))
                                     ->check(quiet(offeredCheck(&SettingsRecord::RampMs)))
                                     ->group(stages);
    const CLI::Option* charWpmOpt =
        addNumber(app, "--char-wpm", charWpm,
                  "Character speed with Farnsworth, " + offeredBy(&SettingsRecord::CharWpm))
            ->check(quiet(offeredCheck(&SettingsRecord::CharWpm)))
            ->group(stages);
    const CLI::Option* toneOpt =
        addNumber(app, "--tone", tone, "Any tone in Hz, " + offeredBy(&SettingsRecord::Tone))
            ->check(quiet(offeredCheck(&SettingsRecord::Tone)))
            ->group(stages);
    const CLI::Option* qualityOpt =
        addWord(app, "--quality", quality, qualities, "classic (8 kHz, 8 bits) or high (48 kHz)")
            ->group(stages);
    const CLI::Option* snrOpt =
        app.add_option("--snr", snr, "Noise: dB in 500 Hz, -10 to 40, or off")
            ->type_name("DB")
            ->check(CLI::Validator(
                [](std::string& v) -> std::string {
                    if (CLI::detail::to_lower(v) == "off") return {};
                    const SettingKey& key = settingKeyOf(&SettingsRecord::Snr);
                    const std::optional<std::int64_t> n = readSettingText(key, v);
                    if (n && offered(key, *n) && *n == std::stoll(v)) return {};
                    return "takes -10 to 40 or off";
                },
                ""))
            ->group(stages);
    const CLI::Option* bandwidthOpt =
        addNumber(app, "--bandwidth", bandwidth,
                  "Receiver filter in Hz, " + offeredBy(&SettingsRecord::Bandwidth))
            ->check(quiet(offeredCheck(&SettingsRecord::Bandwidth)))
            ->group(stages);
    const CLI::Option* qsbOpt =
        addWord(app, "--qsb", qsb, fadings, "Fading: off, slow, fast or flutter")->group(stages);
    const CLI::Option* qrnOpt =
        addWord(app, "--qrn", qrn, statics, "Static: off, light or heavy")->group(stages);
    const CLI::Option* qrmOpt =
        addNumber(app, "--qrm", qrm, "Other stations, " + offeredBy(&SettingsRecord::Qrm))
            ->check(quiet(offeredCheck(&SettingsRecord::Qrm)))
            ->group(stages);
    const CLI::Option* agcOpt =
        addWord(app, "--agc", agc, onOff, "Receiver level control: on or off")->group(stages);

    std::uint32_t seed = 0;
    const CLI::Option* seedOpt =
        addNumber(app, "-s,--seed", seed, "Random seed: the same run again")->group(send);

    CLI::Option* outOpt =
        app.add_option("-o,--out", o.outPath, "Record the run to FILE; - for stdout")
            ->type_name("FILE")
            ->group(output);
    app.add_option("--format", o.format, "wav, flac, ogg, opus or mp3 (default: by name)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"wav", "flac", "ogg", "opus", "mp3"}, CLI::ignore_case))
        ->needs(outOpt)
        ->group(output);
    app.add_option("--bits", o.bits, "Bits per sample of a WAV file: 8 or 16")
        ->type_name("N")
        ->check(quiet(CLI::IsMember({8, 16})))
        ->needs(outOpt)
        ->group(output);
    const CLI::Option* rateOpt =
        app.add_option("--rate", o.rate, "Samples per second: 8000 22050 44100 48000")
            ->type_name("HZ")
            ->check(quiet(CLI::IsMember({8000, 22050, 44100, 48000})))
            ->needs(outOpt)
            ->group(output);
    app.add_option("--title", o.title, "Title tag (default \"Tavik practice\")")
        ->type_name("TEXT")
        ->needs(outOpt)
        ->group(output);
    app.add_flag("--force", o.force, "Replace an existing --out (or --key) file")
        ->needs(outOpt)
        ->group(output);
    app.add_flag("--record", o.record, "Record to the next numbered file in wavfiles")
        ->excludes(outOpt)
        ->group(output);
    app.add_option("--key", o.keyPath, "Answer key: .txt .lrc .vtt .srt or .csv")
        ->type_name("FILE")
        ->group(output);
    app.add_flag("--show", o.show, "Print each text to stdout when it is shown")->group(output);
    app.add_flag("--play", o.play, "Play in real time on the sound device")->group(output);
    app.add_flag("-q,--quiet", o.quiet, "No progress line and no summary")->group(output);

    // Drills
    const std::string drills = "Drills";
    std::string drill;
    const CLI::Option* drillOpt =
        app.add_option("--drill", drill, "Letter groups by the history: weak, pairs or icr")
            ->type_name("NAME")
            ->check(quiet(CLI::IsMember({"weak", "pairs", "icr"}, CLI::ignore_case)))
            ->group(drills);
    app.add_flag("--ladder", o.ladder, "Speed up after clean texts, down after errors")
        ->group(drills);

    app.add_option("--program-dir", o.programDir, "Folder of the program's files")
        ->type_name("DIR")
        ->check(quiet(CLI::ExistingDirectory))
        ->group(files);
    app.add_option("--config", o.configPath, "Settings file (default: see Files below)")
        ->type_name("FILE")
        ->check(readableFile())
        ->group(files);
    app.add_flag("--no-config", o.noConfig, "Start from the built-in settings, not tavik.ini")
        ->excludes("--config")
        ->group(files);
    app.add_flag("--print-settings", o.printSettings, "Show the settings and their sources")
        ->group(files);
    app.add_option("--set", o.sets, "A setting by its tavik.ini key; repeatable")
        ->type_name("KEY=VALUE")
        ->take_all()
        ->group(files);
    app.add_option("--voice-file", o.voiceFile, "Voice cues (default: see Files below)")
        ->type_name("PATH")
        ->check(quiet(CLI::ExistingFile))
        ->group(files);

    // Checking the learner's copy.
    const std::string checking = "Checking the copy";
    CLI::Option* checkOpt =
        app.add_option("--check", o.checkPath, "The learner's copy of the run; - for stdin")
            ->type_name("FILE")
            ->group(checking);
    app.add_option("--report", o.reportPath, "The checked run's result as JSON")
        ->type_name("FILE")
        ->needs(checkOpt)
        ->group(checking);
    CLI::Option* historyOpt =
        app.add_option("--history", o.historyPath, "History file (default: see Files below)")
            ->type_name("FILE")
            ->group(checking);
    app.add_flag("--no-history", o.noHistory, "Do not add the checked run to the history")
        ->excludes(historyOpt)
        ->group(checking);
    CLI::Option* statsOpt =
        app.add_flag("--stats", o.stats, "Print per-character statistics of the history")
            ->excludes(checkOpt)
            ->group(checking);
    app.add_flag("--csv", o.csv, "With --stats: the whole history as CSV")
        ->needs(statsOpt)
        ->group(checking);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return {std::nullopt, status == 0 ? 0 : 2};
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        err << kCliPrefix
            << (!first.empty() && first[0] == '-' ? "no such option: " : "unexpected argument: ")
            << first << "\nRun tavik-cli --help for the options.\n";
        return {std::nullopt, 2};
    }

    keepIfGiven(modeOpt, mode, o.mode);
    keepIfGiven(wpmOpt, wpm, o.wpm);
    keepIfGiven(freqOpt, freq, o.freq);
    keepIfGiven(groupOpt, group, o.group);
    keepIfGiven(farnsOpt, farnsworth, o.farnsworth);
    keepIfGiven(cuesOpt, cues, o.cues);
    keepIfGiven(textModeOpt, textMode, o.textMode);
    keepIfGiven(timeLimitOpt, timeLimit, o.timeLimit);
    keepIfGiven(learnOpt, learn, o.learn);
    keepIfGiven(app.get_option("--emphasize"), emphasize, o.emphasize);
    keepIfGiven(seedOpt, seed, o.seed);
    if (drillOpt->count() > 0) {
        const std::string name = CLI::detail::to_lower(drill);
        o.drill = static_cast<std::uint16_t>(name == "weak"    ? DrillChoice::Weak
                                             : name == "pairs" ? DrillChoice::Pairs
                                                               : DrillChoice::Recognition);
    }
    o.rateGiven = rateOpt->count() > 0;
    // The sound stages.
    keepWordIfGiven(keyingOpt, keying, shapes, o.keying);
    keepIfGiven(rampOpt, rampMs, o.rampMs);
    keepIfGiven(charWpmOpt, charWpm, o.charWpm);
    keepIfGiven(toneOpt, tone, o.tone);
    keepWordIfGiven(qualityOpt, quality, qualities, o.quality);
    if (snrOpt->count() > 0) {
        const bool off = CLI::detail::to_lower(snr) == "off";
        o.noise = off ? 0 : 1;
        if (!off) o.snr = static_cast<std::int32_t>(std::stol(snr));
    }
    keepIfGiven(bandwidthOpt, bandwidth, o.bandwidth);
    keepWordIfGiven(qsbOpt, qsb, fadings, o.qsb);
    keepWordIfGiven(qrnOpt, qrn, statics, o.qrn);
    keepIfGiven(qrmOpt, qrm, o.qrm);
    keepWordIfGiven(agcOpt, agc, onOff, o.agc);

    if (effectiveOpt->count() > 0) {
        // The overall speed, characters at -w. Farnsworth spacing keeps characters at 15 WPM
        // and stretches the gaps for an overall speed below it; that is the pair there is.
        if (farnsOpt->count() > 0) {
            err << kCliPrefix << "-e sets the Farnsworth spacing itself: leave out --farnsworth\n";
            return {std::nullopt, 2};
        }
        if (o.wpm && *o.wpm == effective) {
            o.farnsworth = 0;
        } else if (o.wpm && *o.wpm == 15 && effective < 15) {
            o.wpm = static_cast<std::uint16_t>(effective);
            o.farnsworth = 1;
        } else {
            err << kCliPrefix << "-e " << effective
                << (o.wpm ? " with -w " + std::to_string(*o.wpm) : std::string(" without -w"))
                << ": Farnsworth spacing sends characters at 15 WPM, so -e takes 5 to 14 with "
                   "-w 15 (or the speed of -w itself)\n";
            return {std::nullopt, 2};
        }
    }
    o.chosenWhatToSend =
        o.mode || o.chars || o.learn || o.drill || !o.textFile.empty() || !o.textInOrder.empty();
    for (const std::string& set : o.sets) {
        const SettingKey* key = findSettingKey(std::string_view(set).substr(0, set.find('=')));
        if (key != nullptr && key->field == SettingField(&SettingsRecord::OpMode)) {
            o.chosenWhatToSend = true;
        }
    }
    return {std::move(o), 0};
}

}  // namespace tavik
