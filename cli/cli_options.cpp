// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/practice_modes.h"
#include "config/settings_keys.h"
#include "synth/file_read.h"
#include "tavik/version.h"

namespace tavik {
namespace {

// Turns the arguments of tavik-cli into a CliOptions, or into just an exit status when nothing is
// to be run. parseCommandLine has the add functions register the options on one CLI11 app; the
// parser then checks each value and writes it either straight into CliOptions or into GivenValues,
// which also keeps option pointers so that it can be asked later whether an option was given.
// After parsing, takeValues moves the given values across, and then takeSpeeds and takeWhatToSend
// settle options that depend on one another, reading what takeValues stored. Many ranges and names
// in the help and in the checks come from the same settings key and practice-mode tables, so the
// two agree.
constexpr const char* kCliPrefix = "tavik-cli: ";

// Words filled into lines of at most 80 columns.
std::string wrapped(const std::vector<std::string>& words, const std::string& indent) {
    std::string text;
    std::string line = indent;
    for (const std::string& word : words) {
        // The 1 is the blank before the word: a line of 75 columns still takes a word of 4 (75 + 1
        // + 4 = 80), but one of 5 starts a new line. The first test keeps a word on a line that
        // holds only the indent, so a word wider than the line stands alone and uncut, and no
        // empty line is written.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
    }
    // The last line is still pending when the loop ends, so it is added here. With no words at all
    // the result is the indent and a line end.
    return text + line + "\n";
}

// Splits at blanks only; a line end inside the text would stay part of a word.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        // When no blank is left, find gives npos, and the minimum turns that into the end of the
        // text, so the last word needs no case of its own.
        const std::size_t end = std::min(text.find(' ', i), text.size());
        // Two blanks in a row give end == i, an empty piece that is dropped. For "a  b" the words
        // are "a" and "b".
        if (end > i) words.emplace_back(text.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

// The words after a key's range that tell what reading the settings file does with a value outside
// it. setHelp joins them directly to the offered text, so a rule that is not empty brings its own
// comma or blank.
std::string fileRule(const SettingKey& key) {
    switch (key.fileRead) {
        case FileRead::AsWritten:
            return "";
        case FileRead::Clamped:
            return ", pulled into it";
        case FileRead::BuiltIn:
            return key.kind == SettingKind::Letter ? " (first letter)" : "";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so
    // compilers that check for it can warn when FileRead gains one.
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
    // Writes the keys gathered for one section as a filled paragraph and empties the list for the
    // next. It does nothing on an empty list, so no blank line appears before the first section.
    const auto flush = [&] {
        if (!keys.empty()) text += wrapped(keys, "  ");
        keys.clear();
    };
    for (const SettingKey& key : settingKeys()) {
        // A heading is written whenever the section differs from that of the key before, so the
        // table has to keep the keys of a section together; a section that came back later would
        // get a second heading. The flush comes first, or the old section's keys would land under
        // the new heading.
        if (key.section != section) {
            flush();
            section = key.section;
            text += "  [" + std::string(section) + "]\n";
        }
        // The semicolon is joined on before the split, so it stays with the entry's last word and
        // cannot start a line. The entry is added as single words, so a line may break inside it.
        std::vector<std::string> entry =
            wordsOf(std::string(key.name) + " " + offeredText(key) + fileRule(key) + ";");
        keys.insert(keys.end(), entry.begin(), entry.end());
    }
    // The loop flushes only when the section changes, so the last section's keys are still waiting
    // here.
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

// The modes (or the drills) of the practice-mode table, each with its words, and what follows.
std::string modesHelp(bool drills, std::string_view after) {
    std::string text =
        drills ? "Drills (--drill, with letter groups):" : "Modes (--mode, by number or name):";
    for (const PracticeModeRow& row : kPracticeModes) {
        // A row is a drill when its drill number is not 0. Comparing that with the flag lets one
        // loop serve both lists: each row appears in exactly one of them.
        if ((row.drill != 0) != drills) continue;
        text += " ";
        // Only modes show a number, because --mode takes a number or a name while --drill takes
        // names only.
        if (!drills) text += std::to_string(row.opMode) + " ";
        text += std::string(row.name) + ", " + std::string(row.help) + ";";
    }
    // Each row ends in a semicolon, so the last one becomes the full stop of the sentence before
    // the following words are added.
    text.back() = '.';
    return wrapped(wordsOf(text + " " + std::string(after)), "");
}

// The command-line names of the modes, or of the drills, and the number each stores.
std::map<std::string, std::uint16_t> modeNumbers(bool drills) {
    // One map serves two uses: --mode has the parser replace a name by its number, and --drill
    // only checks that the name is among the keys. Two rows of the same list with one name would
    // leave only the later row's number.
    std::map<std::string, std::uint16_t> numbers;
    for (const PracticeModeRow& row : kPracticeModes) {
        if ((row.drill != 0) == drills) {
            numbers[std::string(row.name)] = drills ? row.drill : row.opMode;
        }
    }
    return numbers;
}

// What the option takes, as its settings key offers it.
std::string offeredBy(SettingField field) {
    return offeredText(settingKeyOf(field));
}

// Builds the check from the key's table row, so a change of what the table offers reaches the
// command line without an edit here. A choice takes the listed numbers only, a flag 0 or 1, and
// any other kind the range from min to max, both ends included.
CLI::Validator offeredCheck(SettingField field) {
    const SettingKey& key = settingKeyOf(field);
    if (key.kind == SettingKind::Choice) {
        return CLI::IsMember(std::vector<int>(key.choices.begin(), key.choices.end()));
    }
    if (key.kind == SettingKind::Flag) return CLI::IsMember({0, 1});
    return CLI::Range(key.min, key.max);
}

std::string helpFooter(const ProgramFiles& files) {
    // The paths are joined by plain concatenation: programDir has to end with a separator for
    // "words/" and "wavfiles/" to read as folders in it. The lines written out here are broken by
    // hand to fit 80 columns, while the parts from setHelp and modesHelp are filled by wrapped and
    // bring their own line ends.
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
           "-w W -e E: characters at W WPM, the whole at E (E not above W): -w 25 -e 15.\n"
           "-f takes any tone that --tone takes. The last of a repeated option counts.\n"
           "\n" +
           modesHelp(false,
                     "--text FILE sends a file's lines in order, as mode 2 sends a line, and ends "
                     "after the last; with no option choosing what is sent, text piped to "
                     "standard input is sent so (give --mode to send groups instead), and so are "
                     "words given after the options or after --. Texts are read as written: <AR> "
                     "<KN> <SK> <AS> are the prosigns, accented letters their base letters; what "
                     "cannot be sent is left out and told once.") +
           "Without --play the run is rendered as fast as the machine can, so it needs -n\n"
           "or a time limit (a run of --text ends with its text).\n"
           "\n" +
           modesHelp(true,
                     "They read --history FILE and have random numbers of their own: the same "
                     "seed and history give the same groups. --ladder moves the speed after each "
                     "checked text from the next text on.") +
           "\n"
           "Audio: -o FILE takes its format from the extension (.wav .flac .ogg .opus .mp3)\n"
           "or --format; -o - writes to standard output (WAV unless --format says). A WAV\n"
           "at 8 bits and 8000 Hz is the recording as the desktop program makes it, without\n"
           "tags unless --title is given; other formats carry the title and the run's seed\n"
           "and settings as a comment. Opus takes --rate 8000 or 48000. A FIFO or a device\n"
           "(-o /dev/null) is written through as a stream, as -o - is. An exported WAV\n"
           "that passes 4 GiB goes on as RF64; a stream has no limit.\n"
           "Answer key: --key FILE.txt, .lrc, .vtt, .srt or .csv, timed to the sample,\n"
           "beginning with the run's seed and settings (not .srt); a .txt key given to\n"
           "--text sends the same texts. The closing line names the seed.\n"
           "Chapters: --split-minutes N or --split-lines N with -o NAME.mp3 writes\n"
           "NAME-001.mp3, NAME-002.mp3, ... (and KEY-001.txt ... with --key), a new one at\n"
           "the first text after N minutes of sound or N texts.\n"
           "\n"
           "Checking: --check FILE takes what the learner copied (any case, blanks between\n"
           "groups, <AR> <KN> <SK> <AS> by name, * for a missed character) and aligns it\n"
           "with everything sent; the marks of each text and a summary go to stdout.\n"
           "With --play and --check -, type along in the terminal (Backspace edits what is\n"
           "not scored yet; a QSO's next line follows at once). A checked run is added to\n"
           "the practice history (see Files below) unless --no-history. A rendered run is\n"
           "checked with its -s SEED or --text; --check COPY --against KEY checks a run\n"
           "made before by its key, rendering nothing. --report - writes to stdout.\n"
           "\n"
           "Exit status: 0 done; 1 a file cannot be read or written, or the run could not\n"
           "start, record or finish (the message says why); 2 a bad command line, nothing\n"
           "written; 130 after Ctrl-C, 143 after\n"
           "a termination request (the recording and key are completed).\n"
           "\n"
           "Examples:\n"
           "  tavik-cli -s 1 -n 20 -o groups.wav\n"
           "  tavik-cli -w 20 -f 600 -n 50 -o groups.mp3 --key groups.lrc\n"
           "  echo \"CQ CQ DE TAVIK\" | tavik-cli -w 20 -o cq.ogg\n"
           "  tavik-cli --text book.txt -w 15 -e 10 -o book.mp3 --rate 44100\n"
           "  tavik-cli -w 25 -e 15 -s 7 -n 10 -o fast.wav --key fast.txt\n"
           "  tavik-cli -w 20 -o cq.wav CQ CQ DE TAVIK\n"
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
    // The option keeps a reference to the value and writes to it during parsing, so the value has
    // to live until parse has returned. The type name makes the help show N instead of the C++
    // type's name.
    return app.add_option(name, value, description)->type_name("N");
}

// A check that adds nothing to the option's line in the help.
CLI::Validator quiet(const CLI::Validator& check) {
    // Works on a copy, because the check passed in is const and setting the description changes
    // the validator. The test itself stays the same; only its text in the help goes.
    CLI::Validator v = check;
    v.description("");
    return v;
}

// Carries a parsed value into an optional only when its option was on the command line, so an
// empty optional means "not given". With -s 0 the seed becomes 0; without -s it stays empty,
// although the plain value is 0 in both cases. The cast may narrow, so it relies on the option's
// range check having passed.
template <typename Target, typename Source>
void keepIfGiven(const CLI::Option* option, Source value, std::optional<Target>& target) {
    if (option->count() > 0) target = static_cast<Target>(value);
}

// A word option of the sound stages: its value is the word's place in `words`.
CLI::Option* addWord(CLI::App& app, const std::string& name, std::string& value,
                     const std::vector<std::string>& words, const std::string& description) {
    // The check ignores case but leaves the text as typed, so HARD is accepted and stored as HARD;
    // keepWordIfGiven lowers it when it looks for the place.
    return app.add_option(name, value, description)
        ->type_name("NAME")
        ->check(quiet(CLI::IsMember(words, CLI::ignore_case)));
}

// Stores the word's place in the list, cast to the target's type, so the order of each list is
// part of its meaning: "--qsb FAST" is lowered to "fast", found at place 2 of off, slow, fast,
// flutter, and stored as 2. Only the value is lowered, so the words in the lists have to be lower
// case. A word that is not found leaves the target as it was.
template <typename T>
void keepWordIfGiven(const CLI::Option* option, const std::string& value,
                     const std::vector<std::string>& words, std::optional<T>& target) {
    if (option->count() == 0) return;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (CLI::detail::to_lower(value) == words[i]) target = static_cast<T>(i);
    }
}

// Whether v is a whole decimal number, with an optional sign.
bool isWholeNumber(const std::string& v) {
    // Skips one leading sign. The test for an empty text comes first, since v[0] is read after it.
    std::size_t i = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    // Refuses both an empty text and a sign with no digit after it.
    if (i == v.size()) return false;
    for (; i < v.size(); ++i) {
        // isdigit is defined only for values of unsigned char and EOF; without the cast a byte
        // above 127 could reach it as a negative number where char is signed.
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    }
    return true;
}

// A check of a number: a value that is no number is told as such before the range is asked.
CLI::Validator numberCheck(const CLI::Validator& inner) {
    // Wraps another check and runs it only on whole numbers: "--wpm fast" and "--wpm 1.5" are told
    // as "is not a number" instead of as out of range. An empty text returned means the value
    // passed. The inner description is passed on, so the range still shows in the help unless
    // quiet removes it.
    return CLI::Validator(
        [inner](std::string& v) mutable -> std::string {
            if (!isWholeNumber(v)) return v + " is not a number";
            return inner(v);
        },
        inner.get_description());
}

CLI::Validator offeredNumber(SettingField field) {
    return numberCheck(offeredCheck(field));
}

// The values as given, before they are taken into the options.
struct GivenValues {
    // Plain ints take the values as typed; they are narrowed to the types of the options only in
    // takeValues and takeSpeeds, after the checks have passed. The zeros here do not mean "not
    // given": that is asked of the option pointers.
    int mode = 0, wpm = 0, freq = 0, group = 0, farnsworth = 0, cues = 0, textMode = 0;
    int timeLimit = 0, learn = 0, emphasize = 0, effective = 0;
    std::uint32_t seed = 0;
    std::string drill;
    std::string keying, quality, qsb, qrn, agc, snr;
    int rampMs = 0, charWpm = 0, tone = 0, bandwidth = 0, qrm = 0;
    // The words of the sound stage options, each standing for its place in its list, as in onOff,
    // where off is 0 and on is 1. addWord checks against the same lists that keepWordIfGiven
    // searches, so a word that is accepted is also found. Reordering a list, or putting a word in
    // the middle, changes the numbers stored.
    const std::vector<std::string> shapes = {"hard", "cosine", "blackman"};
    const std::vector<std::string> qualities = {"classic", "high"};
    const std::vector<std::string> fadings = {"off", "slow", "fast", "flutter"};
    const std::vector<std::string> statics = {"off", "light", "heavy"};
    const std::vector<std::string> onOff = {"off", "on"};

    // The app owns these options; the pointers are null until the add functions have run and are
    // good only while the app lives. takeValues and takeSpeeds use them without a null test, so an
    // option left out of its add function must also leave those two.
    CLI::Option *modeOpt = nullptr, *wpmOpt = nullptr, *effectiveOpt = nullptr, *freqOpt = nullptr,
                *farnsOpt = nullptr, *cuesOpt = nullptr, *groupOpt = nullptr, *learnOpt = nullptr,
                *emphasizeOpt = nullptr, *textModeOpt = nullptr, *timeLimitOpt = nullptr,
                *seedOpt = nullptr, *drillOpt = nullptr, *keyingOpt = nullptr, *rampOpt = nullptr,
                *charWpmOpt = nullptr, *toneOpt = nullptr, *qualityOpt = nullptr, *snrOpt = nullptr,
                *bandwidthOpt = nullptr, *qsbOpt = nullptr, *qrnOpt = nullptr, *qrmOpt = nullptr,
                *agcOpt = nullptr, *rateOpt = nullptr, *titleOpt = nullptr, *outOpt = nullptr,
                *checkOpt = nullptr;
};

// The tone of -f: one of the four of the window, or any other that --tone takes.
CLI::Validator freqCheck() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            // Comes before stoll, which throws when the text holds no number.
            if (!isWholeNumber(v)) return v + " is not a number";
            const SettingKey& freq = settingKeyOf(&SettingsRecord::Freq);
            const SettingKey& tone = settingKeyOf(&SettingsRecord::Tone);
            const long long n = std::stoll(v);
            // Passes a tone that either setting offers; takeSpeeds later decides by the same
            // question which of the two settings it goes to.
            if (offered(freq, n) || offered(tone, n)) return {};
            return "takes " + offeredText(freq) + ", or any tone " + offeredText(tone) +
                   " as --tone does";
        },
        "");
}

// Registers the speeds, the tone, the spacing and the cues. All of them go to GivenValues, because
// takeSpeeds may have to exchange or refuse them once it has seen which were given together.
void addSoundOptions(CLI::App& app, GivenValues& g) {
    const std::string sound = "Sound";
    g.wpmOpt =
        addNumber(app, "-w,--wpm", g.wpm, "Words per minute, " + offeredBy(&SettingsRecord::Wpm))
            ->check(offeredNumber(&SettingsRecord::Wpm))
            ->group(sound);
    // Checked against the range of --wpm because takeSpeeds may store this value as the run's
    // speed.
    g.effectiveOpt =
        addNumber(app, "-e,--effective", g.effective, "Overall speed, characters at -w (see below)")
            ->check(offeredNumber(&SettingsRecord::Wpm))
            ->group(sound);
    g.freqOpt = addNumber(app, "-f,-t,--freq", g.freq,
                          "Tone in Hz: " + offeredBy(&SettingsRecord::Freq) + ", or as --tone")
                    ->check(freqCheck())
                    ->group(sound);
    g.farnsOpt = addNumber(app, "--farnsworth", g.farnsworth,
                           "Farnsworth spacing below 15 WPM: " + offeredBy(&SettingsRecord::Farns))
                     ->check(offeredNumber(&SettingsRecord::Farns))
                     ->group(sound);
    g.cuesOpt = addNumber(app, "--cues", g.cues,
                          "Voice cues after each group: " + offeredBy(&SettingsRecord::Voice))
                    ->check(offeredNumber(&SettingsRecord::Voice))
                    ->group(sound);
}

// Registers the options that choose the text or the characters. An option has to exist before
// another can name it in excludes or needs, which fixes part of the order: --chars comes before
// --learn, --learn before --emphasize, and --file and --mode before --text.
void addSendOptions(CLI::App& app, CliOptions& o, GivenValues& g) {
    const std::string send = "What is sent";
    // The transform runs before the check and replaces a known mode name by its number. Other text
    // passes through unchanged, so a number goes on to the range check and an unknown name is told
    // as not a number.
    g.modeOpt =
        addNumber(app, "--mode", g.mode, "The practice mode, by number or name (see below)")
            ->transform(CLI::Transformer(modeNumbers(false), CLI::ignore_case).description(""))
            ->check(offeredNumber(&SettingsRecord::OpMode))
            ->group(send);
    g.groupOpt = addNumber(app, "--group", g.group,
                           "Letter group size: " + offeredBy(&SettingsRecord::WdLen))
                     ->check(offeredNumber(&SettingsRecord::WdLen))
                     ->group(send);
    CLI::Option* charsOpt =
        app.add_option("--chars", o.chars, "The characters of the groups (see below)")
            ->type_name("LIST")
            ->group(send);
    // An exclusion holds both ways in CLI11, so it is enough to state it on one of the two
    // options.
    g.learnOpt =
        addNumber(app, "--learn", g.learn,
                  "The first N of the learning order, " + offeredBy(&SettingsRecord::LrnNum))
            ->check(offeredNumber(&SettingsRecord::LrnNum))
            ->excludes(charsOpt)
            ->group(send);
    g.emphasizeOpt =
        addNumber(app, "--emphasize", g.emphasize,
                  "With --learn: weight on the newest, " + offeredBy(&SettingsRecord::EmphLast))
            ->check(offeredNumber(&SettingsRecord::EmphLast))
            ->needs(g.learnOpt)
            ->group(send);
    CLI::Option* fileOpt =
        app.add_option("--file", o.textFile, "Text file of modes 2 and 3 (random lines)")
            ->type_name("PATH")
            ->group(send);
    app.add_option("--text", o.textInOrder, "Send this file's lines in order; - for stdin")
        ->type_name("FILE")
        ->excludes(fileOpt)
        ->excludes(g.modeOpt)
        ->group(send);
    g.textModeOpt =
        addNumber(app, "--text-mode", g.textMode, "Show a line 0 before, 1 word by word, 2 after")
            ->check(offeredNumber(&SettingsRecord::TxtMode))
            ->group(send);
    g.timeLimitOpt =
        addNumber(app, "--time-limit", g.timeLimit,
                  "Practice time limit in minutes, " + offeredBy(&SettingsRecord::TimeLimit))
            ->check(offeredNumber(&SettingsRecord::TimeLimit))
            ->group(send);
    // Written straight into the options. The lower bound is 1, so a count of 0 is refused and
    // cannot be given to mean "no limit".
    addNumber(app, "-n,--texts", o.texts, "End the run after N texts")
        ->check(
            numberCheck(CLI::Range(std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max())))
        ->group(send);
    // Any 32-bit value is a seed, 0 included, so whether one was given cannot be read from the
    // number and is taken from the option's count.
    g.seedOpt = addNumber(app, "-s,--seed", g.seed, "Random seed: the same run again")
                    ->check(quiet(numberCheck(
                        CLI::Range(std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max()))))
                    ->group(send);
    // A name without dashes makes this a positional argument: it gathers the arguments that belong
    // to no option.
    app.add_option("words", o.words, "Words to send in order, as piped text is")
        ->type_name("WORD")
        ->group(send);
}

// Registers the options of the sound stages. Word options store text that takeValues turns into a
// place in the list; number options are checked by their settings key. The checks are made quiet
// because the descriptions already tell the range.
void addStageOptions(CLI::App& app, GivenValues& g) {
    const std::string stages = "Sound stages and band conditions";
    g.keyingOpt =
        addWord(app, "--keying", g.keying, g.shapes, "Element edges: hard, cosine or blackman")
            ->group(stages);
    g.rampOpt = addNumber(app, "--ramp-ms", g.rampMs,
                          "Edge rise in ms, " + offeredBy(&SettingsRecord::RampMs))
                    ->check(quiet(offeredNumber(&SettingsRecord::RampMs)))
                    ->group(stages);
    g.charWpmOpt =
        addNumber(app, "--char-wpm", g.charWpm,
                  "Character speed with Farnsworth, " + offeredBy(&SettingsRecord::CharWpm))
            ->check(quiet(offeredNumber(&SettingsRecord::CharWpm)))
            ->group(stages);
    g.toneOpt =
        addNumber(app, "--tone", g.tone, "Any tone in Hz, " + offeredBy(&SettingsRecord::Tone))
            ->check(quiet(offeredNumber(&SettingsRecord::Tone)))
            ->group(stages);
    g.qualityOpt = addWord(app, "--quality", g.quality, g.qualities,
                           "classic (8 kHz, 8 bits) or high (48 kHz)")
                       ->group(stages);
    // Held as text because it takes a number or the word off; takeValues splits it into a noise
    // switch and a level.
    g.snrOpt = app.add_option("--snr", g.snr, "Noise: dB in 500 Hz, -10 to 40, or off")
                   ->type_name("DB")
                   ->check(CLI::Validator(
                       [](std::string& v) -> std::string {
                           if (CLI::detail::to_lower(v) == "off") return {};
                           if (!isWholeNumber(v)) return v + " is not a number";
                           const SettingKey& key = settingKeyOf(&SettingsRecord::Snr);
                           // The value is read the way the settings file's is, which may change
                           // it. The comparison with stoll refuses a number that the reading
                           // changed, even if the changed one would be offered. The range in the
                           // message and in the help is written by hand, so it has to follow the
                           // table's.
                           const std::optional<std::int64_t> n = readSettingText(key, v);
                           if (n && offered(key, *n) && *n == std::stoll(v)) return {};
                           return "takes -10 to 40 or off";
                       },
                       ""))
                   ->group(stages);
    g.bandwidthOpt = addNumber(app, "--bandwidth", g.bandwidth,
                               "Receiver filter in Hz, " + offeredBy(&SettingsRecord::Bandwidth))
                         ->check(quiet(offeredNumber(&SettingsRecord::Bandwidth)))
                         ->group(stages);
    g.qsbOpt = addWord(app, "--qsb", g.qsb, g.fadings, "Fading: off, slow, fast or flutter")
                   ->group(stages);
    g.qrnOpt =
        addWord(app, "--qrn", g.qrn, g.statics, "Static: off, light or heavy")->group(stages);
    g.qrmOpt = addNumber(app, "--qrm", g.qrm, "Other stations, " + offeredBy(&SettingsRecord::Qrm))
                   ->check(quiet(offeredNumber(&SettingsRecord::Qrm)))
                   ->group(stages);
    g.agcOpt =
        addWord(app, "--agc", g.agc, g.onOff, "Receiver level control: on or off")->group(stages);
}

// Registers where the sound, the key and the chapters go. --out comes first because the format,
// the bits, the rate, the title and both ways of splitting need it; --key does not, so an answer
// key can be asked for without a recording.
void addOutputOptions(CLI::App& app, CliOptions& o, GivenValues& g) {
    const std::string output = "Output";
    g.outOpt = app.add_option("-o,--out", o.outPath, "Record the run to FILE; - for stdout")
                   ->type_name("FILE")
                   ->group(output);
    app.add_option("--format", o.format, "wav, flac, ogg, opus or mp3 (default: by name)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"wav", "flac", "ogg", "opus", "mp3"}, CLI::ignore_case))
        ->needs(g.outOpt)
        ->group(output);
    app.add_option("--bits", o.bits, "Bits per sample of a WAV file: 8 or 16")
        ->type_name("N")
        ->check(quiet(numberCheck(CLI::IsMember({8, 16}))))
        ->needs(g.outOpt)
        ->group(output);
    // The pointer is kept so that takeValues can note whether a rate was chosen, apart from the
    // number in the options.
    g.rateOpt = app.add_option("--rate", o.rate, "Samples per second: 8000 22050 44100 48000")
                    ->type_name("HZ")
                    ->check(quiet(numberCheck(CLI::IsMember({8000, 22050, 44100, 48000}))))
                    ->needs(g.outOpt)
                    ->group(output);
    g.titleOpt = app.add_option("--title", o.title, "Title tag (default \"Tavik practice\")")
                     ->type_name("TEXT")
                     ->needs(g.outOpt)
                     ->group(output);
    app.add_flag("--force", o.force, "Replace an existing --out, --key or --report file")
        ->group(output);
    app.add_flag("--record", o.record, "Record to the next numbered file in wavfiles")
        ->excludes(g.outOpt)
        ->group(output);
    app.add_option("--key", o.keyPath, "Answer key: .txt .lrc .vtt .srt or .csv")
        ->type_name("FILE")
        ->group(output);
    // Kept in a local because --split-lines excludes it: chapters are cut by minutes or by texts,
    // not by both.
    CLI::Option* minutesOpt =
        addNumber(app, "--split-minutes", o.splitMinutes,
                  "Chapters: NAME-001.mp3 ... of about N minutes")
            ->check(quiet(numberCheck(CLI::Range(std::uint32_t{1}, std::uint32_t{6000}))))
            ->needs(g.outOpt)
            ->group(output);
    addNumber(app, "--split-lines", o.splitLines, "Chapters of N texts (lines) each")
        ->check(quiet(
            numberCheck(CLI::Range(std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max()))))
        ->needs(g.outOpt)
        ->excludes(minutesOpt)
        ->group(output);
    app.add_flag("--show", o.show, "Print each text to stdout when it is shown")->group(output);
    app.add_flag("--play", o.play, "Play in real time on the sound device")->group(output);
    app.add_flag("-q,--quiet", o.quiet, "No progress line and no summary")->group(output);
}

void addFileOptions(CLI::App& app, CliOptions& o, GivenValues& g) {
    const std::string drills = "Drills";
    // Only the name is checked here; takeValues looks up the drill's number. The help lists the
    // names in the description, so the check's own list is made quiet.
    g.drillOpt =
        app.add_option("--drill", g.drill, "Letter groups by the history: " + modeNames(true))
            ->type_name("NAME")
            ->check(quiet(CLI::IsMember(modeNumbers(true), CLI::ignore_case)))
            ->group(drills);
    app.add_flag("--ladder", o.ladder, "Speed up after clean texts, down after errors")
        ->group(drills);
    app.add_flag("--course", o.course, "The next lesson of the kept Koch course")
        ->excludes(g.drillOpt)
        ->group(drills);

    const std::string files = "Files and settings";
    // A folder that does not exist is refused while parsing and so ends with status 2, unlike an
    // unreadable --config file.
    app.add_option("--program-dir", o.programDir, "Folder of the program's files")
        ->type_name("DIR")
        ->check(quiet(CLI::ExistingDirectory))
        ->group(files);
    // Whether it can be read is seen before the run, as for the other files read (status 1).
    app.add_option("--config", o.configPath, "Settings file (default: see Files below)")
        ->type_name("FILE")
        ->group(files);
    // Names --config by its text, so that option has to be registered before this line; CLI11
    // throws when it cannot find the name.
    app.add_flag("--no-config", o.noConfig, "Start from the built-in settings, not tavik.ini")
        ->excludes("--config")
        ->group(files);
    app.add_flag("--print-settings", o.printSettings, "Show the settings and their sources")
        ->group(files);
    // Overrides the app's rule that the last of a repeated option counts: every --set is kept, in
    // the order given, since each may name another key.
    app.add_option("--set", o.sets, "A setting by its tavik.ini key; repeatable")
        ->type_name("KEY=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(files);
    app.add_option("--voice-file", o.voiceFile, "Voice cues (default: see Files below)")
        ->type_name("PATH")
        ->group(files);
}

// Registers the checking and history options. --check comes first, because --against and --report
// need it and --stats excludes it.
void addCheckOptions(CLI::App& app, CliOptions& o, GivenValues& g) {
    const std::string checking = "Checking the copy";
    g.checkOpt =
        app.add_option("--check", o.checkPath, "The learner's copy of the run; - for stdin")
            ->type_name("FILE")
            ->group(checking);
    app.add_option("--against", o.againstPath, "With --check: the answer key of a run made before")
        ->type_name("KEY")
        ->needs(g.checkOpt)
        ->group(checking);
    app.add_option("--report", o.reportPath, "The checked run's result as JSON; - for stdout")
        ->type_name("FILE")
        ->needs(g.checkOpt)
        ->group(checking);
    // Not tied to --check, as --stats and the drills read the history too.
    CLI::Option* historyOpt =
        app.add_option("--history", o.historyPath, "History file (default: see Files below)")
            ->type_name("FILE")
            ->group(checking);
    app.add_flag("--no-history", o.noHistory, "Do not add the checked run to the history")
        ->excludes(historyOpt)
        ->group(checking);
    CLI::Option* statsOpt =
        app.add_flag("--stats", o.stats, "Print per-character statistics of the history")
            ->excludes(g.checkOpt)
            ->group(checking);
    app.add_flag("--csv", o.csv, "With --stats: the whole history as CSV")
        ->needs(statsOpt)
        ->group(checking);
}

// -e and -f as the field's tools mean them. false (told) for a pair that cannot be.
bool takeSpeeds(const GivenValues& g, CliOptions& o, std::ostream& err) {
    // Runs after takeValues and relies on it: tone, wpm and charWpm are read from the options,
    // where an empty one means it was not given.
    if (g.freqOpt->count() > 0) {
        // A tone outside the window's four is taken as --tone takes it (a --tone given wins).
        if (offered(settingKeyOf(&SettingsRecord::Freq), g.freq)) {
            o.freq = static_cast<std::uint16_t>(g.freq);
        } else if (!o.tone) {
            o.tone = static_cast<std::uint16_t>(g.freq);
        }
    }
    if (g.effectiveOpt->count() == 0) return true;
    // The overall speed, characters at -w: below -w, the free character speed spreads the
    // gaps (at 15 WPM characters that is the classic Farnsworth timing).
    if (g.farnsOpt->count() > 0) {
        err << kCliPrefix << "-e sets the Farnsworth spacing itself: leave out --farnsworth\n";
        return false;
    }
    // The overall speed can be no faster than the characters. -e 30 with -w 25 is refused, and so
    // is -e without -w, since the speed in the settings file is not known here. The message names
    // the -w value only when there is one.
    if (!o.wpm || g.effective > *o.wpm) {
        err << kCliPrefix << "-e " << g.effective
            << (o.wpm ? " with -w " + std::to_string(*o.wpm) : std::string(" without -w"))
            << ": -e is the overall speed, characters going at -w: give -w at least as fast\n";
        return false;
    }
    // The steps below would overwrite the character speed, so a value the user gave is refused
    // rather than lost.
    if (o.charWpm) {
        err << kCliPrefix << "-e with -w sets the character speed itself: leave out --char-wpm\n";
        return false;
    }
    // With equal speeds there are no gaps to stretch: -w 20 -e 20 leaves wpm at 20 and the
    // character speed empty. Farnsworth is stored as a given 0 rather than left empty, so it
    // counts as chosen on the command line.
    if (*o.wpm == g.effective) {
        o.farnsworth = 0;
        return true;
    }
    // -w changes its role here, so its value has to be copied before wpm is overwritten. -w 25 -e
    // 15 ends as charWpm 25, wpm 15 and Farnsworth on; with these two lines swapped both speeds
    // would be 15.
    o.charWpm = *o.wpm;
    o.wpm = static_cast<std::uint16_t>(g.effective);
    o.farnsworth = 1;
    return true;
}

// The values given, into the options.
void takeValues(const GivenValues& g, CliOptions& o) {
    // Works only after parsing, when the option counts are known. Options that were not given
    // leave their field empty, which lets later steps tell them from a value that happens to be 0.
    keepIfGiven(g.modeOpt, g.mode, o.mode);
    keepIfGiven(g.wpmOpt, g.wpm, o.wpm);
    keepIfGiven(g.groupOpt, g.group, o.group);
    keepIfGiven(g.farnsOpt, g.farnsworth, o.farnsworth);
    keepIfGiven(g.cuesOpt, g.cues, o.cues);
    keepIfGiven(g.textModeOpt, g.textMode, o.textMode);
    keepIfGiven(g.timeLimitOpt, g.timeLimit, o.timeLimit);
    keepIfGiven(g.learnOpt, g.learn, o.learn);
    keepIfGiven(g.emphasizeOpt, g.emphasize, o.emphasize);
    keepIfGiven(g.seedOpt, g.seed, o.seed);
    // The option holds a name, so the number comes from the name's row in the practice-mode table
    // rather than through keepIfGiven.
    if (g.drillOpt->count() > 0) {
        o.drill = modeRowNamed(g.drill, true)->drill;
    }
    o.rateGiven = g.rateOpt->count() > 0;
    o.titleGiven = g.titleOpt->count() > 0;
    keepWordIfGiven(g.keyingOpt, g.keying, g.shapes, o.keying);
    keepIfGiven(g.rampOpt, g.rampMs, o.rampMs);
    keepIfGiven(g.charWpmOpt, g.charWpm, o.charWpm);
    keepIfGiven(g.toneOpt, g.tone, o.tone);
    keepWordIfGiven(g.qualityOpt, g.quality, g.qualities, o.quality);
    // One option fills two settings: "--snr 12" gives noise 1 and snr 12, while "--snr off" gives
    // noise 0 and leaves snr empty.
    if (g.snrOpt->count() > 0) {
        const bool off = CLI::detail::to_lower(g.snr) == "off";
        o.noise = off ? 0 : 1;
        if (!off) o.snr = static_cast<std::int32_t>(std::stol(g.snr));
    }
    keepIfGiven(g.bandwidthOpt, g.bandwidth, o.bandwidth);
    keepWordIfGiven(g.qsbOpt, g.qsb, g.fadings, o.qsb);
    keepWordIfGiven(g.qrnOpt, g.qrn, g.statics, o.qrn);
    keepIfGiven(g.qrmOpt, g.qrm, o.qrm);
    keepWordIfGiven(g.agcOpt, g.agc, g.onOff, o.agc);
}

// What was chosen to send, and whether the options that choose it go together.
bool takeWhatToSend(CliOptions& o, std::ostream& err) {
    // Tested here rather than with excludes, because words after "--" can be added to the list
    // once the parser has finished and its rules no longer run.
    if (!o.words.empty() && (o.mode || !o.textFile.empty() || !o.textInOrder.empty())) {
        err << kCliPrefix << "words to send (" << o.words.front()
            << ") beside --mode, --file or --text: give the text one way\n";
        return false;
    }
    // Notes whether the command line itself says what to send. The optionals count when they hold
    // a value at all, whatever the value is.
    o.chosenWhatToSend = o.mode || o.chars || o.learn || o.drill || o.course ||
                         !o.textFile.empty() || !o.textInOrder.empty() || !o.words.empty();
    for (const std::string& set : o.sets) {
        // Takes the part before the first "=": "KEY=1" gives "KEY". Without "=" find returns npos
        // and the whole text is looked up. A key that is not found is passed over here without a
        // message.
        const SettingKey* key = findSettingKey(std::string_view(set).substr(0, set.find('=')));
        // Setting the practice mode through --set is as much a choice of what to send as --mode,
        // so it sets the same flag.
        if (key != nullptr && key->field == SettingField(&SettingsRecord::OpMode)) {
            o.chosenWhatToSend = true;
        }
    }
    return true;
}

}  // namespace

// Registers the options, parses, sorts out the leftover arguments and then settles the values. The
// result holds either the options with status 0, or no options and the status to exit with: 0
// after help or version, 2 for a command line that cannot be used. Messages for the latter go to
// err.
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
    // Unknown options are told here, in the order given, rather than as the parser lists them.
    app.allow_extras();
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(kCliPrefix) + e.what() + "\nRun tavik-cli --help for the options.\n";
    });
    // As the field's tools take them: the last of a repeated option counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    GivenValues g;
    addSoundOptions(app, g);
    addSendOptions(app, o, g);
    addStageOptions(app, g);
    addOutputOptions(app, o, g);
    addFileOptions(app, o, g);
    addCheckOptions(app, o, g);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version also arrive as exceptions. exit prints them to out and returns 0; for a
        // real error it prints the failure message to err and returns the parser's own code, which
        // is replaced by 2 so that every parsing error ends with one status.
        const int status = app.exit(e, out, err);
        return {std::nullopt, status == 0 ? 0 : 2};
    }
    std::vector<std::string> extras = app.remaining();
    // After "--" every argument is a word to send, even one that begins with a dash.
    if (const auto end = std::find(extras.begin(), extras.end(), "--"); end != extras.end()) {
        // The words are copied before the erase, which makes the iterator invalid; end + 1 leaves
        // out the marker itself. Erasing from the marker on leaves only unknown arguments for the
        // test below.
        o.words.insert(o.words.end(), end + 1, extras.end());
        extras.erase(end, extras.end());
    }
    // Only the first unknown argument is named. This returns before the values are taken, so an
    // unknown option is told ahead of any conflict between known ones.
    if (!extras.empty()) {
        err << kCliPrefix << "no such option: " << extras.front()
            << "\nRun tavik-cli --help for the options.\n";
        return {std::nullopt, 2};
    }
    // Has to come before the two checks below, which read the options it fills.
    takeValues(g, o);
    // --record does not count as a file to replace, so --force with --record alone is refused.
    if (o.force && o.outPath.empty() && o.keyPath.empty() && o.reportPath.empty()) {
        err << kCliPrefix << "--force replaces the file of --out, --key or --report: give one\n";
        return {std::nullopt, 2};
    }
    // Each of the two tells its own error. The second runs only if the first passed, so at most
    // one of these conflicts is told at a time.
    if (!takeSpeeds(g, o, err) || !takeWhatToSend(o, err)) return {std::nullopt, 2};
    return {std::move(o), 0};
}

}  // namespace tavik
