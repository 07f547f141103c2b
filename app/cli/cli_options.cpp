#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <limits>
#include <ostream>

namespace tavik {
namespace {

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
           "      word and phrase files for mode 2, QSO files for mode 3 (plain text, one entry\n"
           "      per line, at most 50000 bytes, the first 512 lines used; + ( \\ & stand for\n"
           "      AR KN SK AS)\n"
           "  " +
           files.programDir +
           "wavfiles/\n"
           "      recordings made with --record (tavik001.wav, ...)\n"
           "\n"
           "--set KEY=VALUE takes any key of the [Settings] section of tavik.ini (OpMode, "
           "TxtMode,\nWpm, Freq, WdLen, Farns, Voice, LonMin, LonMax, LatMin, LatMax, EmphLast, "
           "LrnNum,\nTimeLimit; any case) and reads the value as the file's is read. The short "
           "forms\nsuch as --wpm are applied after it and take only the values the dialogs "
           "offer.\n"
           "--chars takes characters as they are sent (KMRSUA, 5/?) and the prosigns AR KN SK "
           "AS\nas words of their own: --chars \"KMRSUA AR SK\".\n"
           "\n"
           "Modes: 0 random letter groups, 1 random grid squares, 2 random lines of a word or\n"
           "phrase file, 3 random lines of a QSO file (with --play on a terminal, Enter sends\n"
           "the next line).\n"
           "Without --play the run is rendered as fast as the machine can, so it needs --texts "
           "or a\ntime limit.\n"
           "\n"
           "Examples:\n"
           "  tavik-cli --seed 1 --texts 20 --out groups.wav\n"
           "  tavik-cli --play --learn 5 --wpm 20 --show\n"
           "  tavik-cli --play --mode 3 --file qsos/qs_basic.txt --text-mode 1 --show\n";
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

template <typename Target, typename Source>
void keepIfGiven(const CLI::Option* option, Source value, std::optional<Target>& target) {
    if (option->count() > 0) target = static_cast<Target>(value);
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
    app.set_version_flag("--version", kCliVersion);
    // Only --help needs the default files; naming them creates nothing.
    app.footer([&] { return helpFooter(defaultFiles()); });
    app.get_formatter()->column_width(30);

    app.add_option("--program-dir", o.programDir, "Folder of the program's files")
        ->type_name("DIR")
        ->check(quiet(CLI::ExistingDirectory));
    app.add_option("--config", o.configPath, "Configuration file (default: see Files below)")
        ->type_name("FILE")
        ->check(quiet(CLI::ExistingFile));

    app.add_option("--set", o.sets, "A setting by its tavik.ini key; repeatable (see below)")
        ->type_name("KEY=VALUE")
        ->take_all();

    int mode = 0, wpm = 0, freq = 0, group = 0, farnsworth = 0, cues = 0, textMode = 0;
    int timeLimit = 0, learn = 0, emphasize = 0;
    const CLI::Option* modeOpt =
        addNumber(app, "--mode", mode,
                  "0 letter groups, 1 grid squares, 2 word/phrase file, 3 QSO file")
            ->check(CLI::Range(0, 3));
    const CLI::Option* wpmOpt =
        addNumber(app, "--wpm", wpm, "Words per minute, 5 to 40")->check(CLI::Range(5, 40));
    const CLI::Option* freqOpt = addNumber(app, "--freq", freq, "Tone in Hz: 500, 600, 800, 1000")
                                     ->check(CLI::IsMember({500, 600, 800, 1000}));
    const CLI::Option* groupOpt = addNumber(app, "--group", group, "Letter group size: 1, 2, 4, 5")
                                      ->check(CLI::IsMember({1, 2, 4, 5}));
    const CLI::Option* farnsOpt =
        addNumber(app, "--farnsworth", farnsworth, "Farnsworth spacing below 15 WPM: 0 or 1")
            ->check(CLI::IsMember({0, 1}));
    const CLI::Option* cuesOpt =
        addNumber(app, "--cues", cues, "Voice cues after each group or grid square: 0 or 1")
            ->check(CLI::IsMember({0, 1}));
    const CLI::Option* textModeOpt =
        addNumber(app, "--text-mode", textMode,
                  "Modes 2 and 3: show a line 0 before, 1 word by word, 2 after sending it")
            ->check(CLI::IsMember({0, 1, 2}));
    const CLI::Option* timeLimitOpt =
        addNumber(app, "--time-limit", timeLimit, "Practice time limit in minutes, 0 to 20")
            ->check(CLI::Range(0, 20));

    CLI::Option* charsOpt =
        app.add_option("--chars", o.chars, "The characters of the letter groups (see below)")
            ->type_name("LIST");
    CLI::Option* learnOpt =
        addNumber(app, "--learn", learn, "The first N characters of the learning order, 2 to 43")
            ->check(CLI::Range(2, 43))
            ->excludes(charsOpt);
    const CLI::Option* emphasizeOpt =
        addNumber(app, "--emphasize", emphasize,
                  "With --learn: extra weight on the newest character, 0 or 1")
            ->check(CLI::IsMember({0, 1}))
            ->needs(learnOpt);

    app.add_option("--file", o.textFile, "Text file for modes 2 and 3")
        ->type_name("PATH")
        ->check(quiet(CLI::ExistingFile));
    app.add_option("--voice-file", o.voiceFile, "Voice cue file (default: see Files below)")
        ->type_name("PATH")
        ->check(quiet(CLI::ExistingFile));
    std::uint32_t seed = 0;
    const CLI::Option* seedOpt =
        addNumber(app, "--seed", seed, "Random seed, so that a run can be repeated exactly");
    addNumber(app, "--texts", o.texts, "End the run after N texts")
        ->check(CLI::Range(std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max()));
    CLI::Option* outOpt =
        app.add_option("--out", o.outPath, "Record the run to FILE.wav")->type_name("FILE");
    app.add_flag("--force", o.force, "With --out: replace an existing file")->needs(outOpt);
    app.add_flag("--record", o.record, "Record to the next numbered file in wavfiles")
        ->excludes(outOpt);
    app.add_flag("--show", o.show, "Print each text to standard output when it is shown");
    app.add_flag("--play", o.play, "Play in real time on the sound device");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return {std::nullopt, status == 0 ? 0 : 2};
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
    keepIfGiven(emphasizeOpt, emphasize, o.emphasize);
    keepIfGiven(seedOpt, seed, o.seed);
    return {std::move(o), 0};
}

}  // namespace tavik
