/*
 * Turns the argument list of tavik-cli into a CliOptions value, or into an exit status when
 * nothing is to be run. The settings options are parsed into plain local numbers and moved into
 * the optionals of the result after a successful parse, so that later code can tell an option left
 * out from one given as 0. Their values are checked against the settings key table, and much of
 * the help text quotes the same table. Conflicts between two options are declared to CLI11 as
 * excludes and needs; what depends on the loaded settings is left to the code that runs the
 * options.
 */
#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <limits>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/config/settings_keys.h"

namespace tavik {
namespace {

// Words filled into lines of at most 80 columns.
std::string wrapped(const std::vector<std::string>& words, const std::string& indent) {
    std::string text;
    std::string line = indent;
    for (const std::string& word : words) {
        // The first test means that the line already holds a word; without it a word too long for
        // any line would push out an empty one first. Such a word gets a line of its own,
        // unbroken. The 1 is the space to be added: after 74 columns a word of 5 makes 80 and
        // stays, a word of 6 makes 81 and starts a new line.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
    }
    // The last line is still pending when the words run out. With no words at all the result is
    // the bare indent and a line break, so a caller that wants nothing printed must test for that
    // itself.
    return text + line + "\n";
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        // find gives npos after the last space, so the minimum ends the last word at the end of
        // the text; i then becomes size + 1 and the loop stops. A run of spaces gives end == i and
        // adds no empty word.
        const std::size_t end = std::min(text.find(' ', i), text.size());
        if (end > i) words.emplace_back(text.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

std::string fileRule(const SettingKey& key) {
    // The suffix follows offeredText in a key's help entry and tells what the file's reading does
    // with a value. For BuiltIn only letters get a remark.
    switch (key.fileRead) {
        case FileRead::AsWritten:
            return "";
        case FileRead::Clamped:
            return ", pulled into it";
        case FileRead::BuiltIn:
            return key.kind == SettingKind::Letter ? " (first letter)" : "";
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // here when one is added.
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
    // The entries of a section are collected first and wrapped together, so that they run on
    // within a line. The list must be emptied here, or the next section would repeat them.
    const auto flush = [&] {
        if (!keys.empty()) text += wrapped(keys, "  ");
        keys.clear();
    };
    for (const SettingKey& key : settingKeys()) {
        // The comparison is with the previous key alone, so the keys of a section must stand
        // together in the table; a section that came back later would get a second heading.
        if (key.section != section) {
            flush();
            section = key.section;
            text += "  [" + std::string(section) + "]\n";
        }
        // The entry is split into words, so a line may break inside it; the semicolon marks where
        // it ends.
        std::vector<std::string> entry =
            wordsOf(std::string(key.name) + " " + offeredText(key) + fileRule(key) + ";");
        keys.insert(keys.end(), entry.begin(), entry.end());
    }
    // No further heading follows to flush the last section.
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
    // A Choice must equal one of the listed numbers, a Flag must be 0 or 1, and other kinds must
    // lie from min to max, both ends included. Were 400 and 500 the choices, 450 would be refused
    // although it lies between them.
    if (key.kind == SettingKind::Choice) {
        return CLI::IsMember(std::vector<int>(key.choices.begin(), key.choices.end()));
    }
    if (key.kind == SettingKind::Flag) return CLI::IsMember({0, 1});
    return CLI::Range(key.min, key.max);
}

std::string helpFooter(const std::string& defaultProgramDir) {
    return "\nFiles, all in the program folder (--program-dir; by default the folder of "
           "tavik-cli, or\n~/.local/share/tavik/ when it is installed; here " +
           defaultProgramDir +
           "):\n"
           "  tavik.ini          settings and picked characters, as the desktop program saves "
           "them\n"
           "  voice.iwv          the spoken names of the characters (voice cues)\n"
           "  words/wd_*.txt     word and phrase files for mode 2\n"
           "  qsos/qs_*.txt      QSO files for mode 3\n"
           "                     (both plain text, one entry per line, at most 50000 bytes,\n"
           "                     the first 512 lines used; + ( \\ & stand for AR KN SK AS)\n"
           "  wavfiles/          recordings made with --record (tavik001.wav, ...)\n"
           "\n" +
           setHelp() +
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
    // Only the copy loses its description; the test and its error message stay. Otherwise the help
    // would show the validator's own text after the type name.
    CLI::Validator v = check;
    v.description("");
    return v;
}

// The count decides, not the value, because the locals start at 0 and 0 can also be typed: --mode
// 0 stores 0, while no --mode leaves the optional empty and the loaded setting in force. Call it
// after the parse, since the counts are 0 before it.
template <typename Target, typename Source>
void keepIfGiven(const CLI::Option* option, Source value, std::optional<Target>& target) {
    if (option->count() > 0) target = static_cast<Target>(value);
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const argv[], std::ostream& out,
                                   std::ostream& err,
                                   const std::function<std::string()>& defaultProgramDir) {
    CliOptions o;
    CLI::App app{
        "Morse code reception practice without a window: the program logic of Tavik,\n"
        "rendered as fast as possible or played on the sound device.",
        "tavik-cli"};
    app.set_version_flag("--version", kCliVersion);
    // Only --help needs the default folder; finding it may create the per-user folder.
    app.footer([&] { return helpFooter(defaultProgramDir()); });
    app.get_formatter()->column_width(30);

    app.add_option("--program-dir", o.programDir, "Folder of the program's files")
        ->type_name("DIR")
        ->check(quiet(CLI::ExistingDirectory));
    app.add_option("--config", o.configPath,
                   "Configuration file (default tavik.ini in the program folder)")
        ->type_name("FILE")
        ->check(quiet(CLI::ExistingFile));
    // The excluded option is looked up by name at this point, so --config has to be added before
    // this flag.
    app.add_flag("--no-config", o.noConfig, "Start from the built-in settings, not tavik.ini")
        ->excludes("--config");
    app.add_flag("--print-settings", o.printSettings,
                 "Show the settings in effect and their sources");

    app.add_option("--set", o.sets, "A setting by its tavik.ini key; repeatable (see below)")
        ->type_name("KEY=VALUE")
        ->take_all();

    // The parser keeps references to these, so they must outlive the call of parse. The zeros are
    // placeholders that keepIfGiven drops for options not given.
    int mode = 0, wpm = 0, freq = 0, group = 0, farnsworth = 0, cues = 0, textMode = 0;
    int timeLimit = 0, learn = 0, emphasize = 0;
    const CLI::Option* modeOpt =
        addNumber(app, "--mode", mode,
                  "0 letter groups, 1 grid squares, 2 word/phrase file, 3 QSO file")
            ->check(offeredCheck(&SettingsRecord::OpMode));
    const CLI::Option* wpmOpt =
        addNumber(app, "--wpm", wpm, "Words per minute, " + offeredBy(&SettingsRecord::Wpm))
            ->check(offeredCheck(&SettingsRecord::Wpm));
    const CLI::Option* freqOpt =
        addNumber(app, "--freq", freq, "Tone in Hz: " + offeredBy(&SettingsRecord::Freq))
            ->check(offeredCheck(&SettingsRecord::Freq));
    const CLI::Option* groupOpt =
        addNumber(app, "--group", group, "Letter group size: " + offeredBy(&SettingsRecord::WdLen))
            ->check(offeredCheck(&SettingsRecord::WdLen));
    const CLI::Option* farnsOpt =
        addNumber(app, "--farnsworth", farnsworth,
                  "Farnsworth spacing below 15 WPM: " + offeredBy(&SettingsRecord::Farns))
            ->check(offeredCheck(&SettingsRecord::Farns));
    const CLI::Option* cuesOpt = addNumber(app, "--cues", cues,
                                           "Voice cues after each group or grid square: " +
                                               offeredBy(&SettingsRecord::Voice))
                                     ->check(offeredCheck(&SettingsRecord::Voice));
    const CLI::Option* textModeOpt =
        addNumber(app, "--text-mode", textMode,
                  "Modes 2 and 3: show a line 0 before, 1 word by word, 2 after sending it")
            ->check(offeredCheck(&SettingsRecord::TxtMode));
    const CLI::Option* timeLimitOpt =
        addNumber(app, "--time-limit", timeLimit,
                  "Practice time limit in minutes, " + offeredBy(&SettingsRecord::TimeLimit))
            ->check(offeredCheck(&SettingsRecord::TimeLimit));

    CLI::Option* charsOpt =
        app.add_option("--chars", o.chars, "The characters of the letter groups (see below)")
            ->type_name("LIST");
    // Both --learn and --chars fill the same selection, so they exclude each other. As --emphasize
    // needs --learn, it cannot go with --chars either, and applyCommandLineSettings can handle it
    // in the learning case alone.
    CLI::Option* learnOpt = addNumber(app, "--learn", learn,
                                      "The first N characters of the learning order, " +
                                          offeredBy(&SettingsRecord::LrnNum))
                                ->check(offeredCheck(&SettingsRecord::LrnNum))
                                ->excludes(charsOpt);
    const CLI::Option* emphasizeOpt =
        addNumber(app, "--emphasize", emphasize,
                  "With --learn: extra weight on the newest character, " +
                      offeredBy(&SettingsRecord::EmphLast))
            ->check(offeredCheck(&SettingsRecord::EmphLast))
            ->needs(learnOpt);

    app.add_option("--file", o.textFile, "Text file for modes 2 and 3")
        ->type_name("PATH")
        ->check(quiet(CLI::ExistingFile));
    app.add_option("--voice-file", o.voiceFile,
                   "Voice cue file (default voice.iwv in the program folder)")
        ->type_name("PATH")
        ->check(quiet(CLI::ExistingFile));
    // There is no range check: 0 is a seed like any other number, and the option's count tells it
    // from no seed.
    std::uint32_t seed = 0;
    const CLI::Option* seedOpt =
        addNumber(app, "--seed", seed, "Random seed, so that a run can be repeated exactly");
    // 0 is refused here because checkRun takes a count of 0 to mean that no limit was given.
    addNumber(app, "--texts", o.texts, "End the run after N texts")
        ->check(CLI::Range(std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max()));
    CLI::Option* outOpt =
        app.add_option("--out", o.outPath, "Record the run to FILE.wav")->type_name("FILE");
    app.add_flag("--force", o.force,
                 "With --out: replace an existing regular file once the new recording holds "
                 "sound")
        ->needs(outOpt);
    // Both options choose where the recording goes, so they cannot be combined.
    app.add_flag("--record", o.record, "Record to the next numbered file in wavfiles")
        ->excludes(outOpt);
    app.add_flag("--show", o.show, "Print each text to standard output when it is shown");
    app.add_flag("--play", o.play, "Play in real time on the sound device");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive here, as exceptions derived from ParseError. For them
        // exit prints to out and returns 0; for a real mistake it writes to err and returns one of
        // CLI11's own codes, which is folded into 2. The footer is built during this call, so
        // defaultProgramDir must still be callable.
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
