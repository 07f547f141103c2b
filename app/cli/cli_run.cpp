/*
 * Carries out a parsed command line and returns the exit status. The program state is built first,
 * the command line is laid over the loaded settings, combinations that cannot work are refused,
 * and then the run is started and device notifications are handled until it has ended and the
 * device is closed. Beside the settings goes a SettingSources record, indexed like the settings
 * key table, which notes where each value came from and serves --print-settings. Status 2 means a
 * refused command line, 1 a run that failed, and an interrupted run has a status of its own.
 */
#include "app/cli/cli_run.h"

#include <sys/stat.h>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/cli_shell.h"
#include "app/config/config_file.h"
#include "app/config/profile_text.h"
#include "app/config/program_dir.h"
#include "app/config/settings_keys.h"
#include "app/logic/program.h"
#include "playback/program_state.h"
#include "playback/wav_recorder.h"
#include "synth/code_table.h"
#include "text/selection.h"

namespace tavik {
namespace {

constexpr std::string_view kPrefix = "tavik-cli: ";

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::size_t keyIndex(const SettingKey& key) {
    // The index is a distance between addresses, so key must be a reference into the table itself.
    // A copy of a SettingKey would give a meaningless index.
    return static_cast<std::size_t>(&key - settingKeys().data());
}

// One --set Key=Value over the record, the value read as the configuration file reads it.
// false (the error told) for an unknown key or a value that is none of the key's kind. A value
// that the reading changes, or one outside what the key offers, is used and reported.
bool applySet(std::string_view assignment, SettingsRecord& settings, SettingSources* sources,
              std::ostream& err) {
    // The first '=' divides the text, so Wpm=20 gives Wpm and 20, and any further '=' belongs to
    // the value.
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        err << kPrefix << "--set " << assignment << ": expected KEY=VALUE\n";
        return false;
    }
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    const SettingKey* key = findSettingKey(name);
    if (key == nullptr) {
        err << kPrefix << "--set " << assignment << ": no setting is called " << name << '\n';
        return false;
    }
    const std::optional<std::int64_t> read = readSettingText(*key, value);
    if (!read) {
        err << kPrefix << "--set " << assignment << ": " << key->name << " takes "
            << (key->kind == SettingKind::Letter ? "a letter " : "a decimal number, ")
            << offeredText(*key) << '\n';
        return false;
    }
    // What follows is a report, not a refusal, so the value is stored first and the function still
    // returns true. settingText reads the record back, and the message thus shows what is really
    // held.
    setSettingValue(settings, *key, *read);
    if (sources != nullptr) sources->ofKey[keyIndex(*key)] = "--set";
    const std::string stored = settingText(settings, *key);
    // A letter is compared as text, so a word cut to its first letter counts as changed. A number
    // is compared by value, so 020 read as 20 passes without remark. With the low bits kept, 65556
    // for a 16-bit key is read as 20 and reported.
    const bool changed = key->kind == SettingKind::Letter
                             ? stored != value
                             : *read != static_cast<std::int64_t>(std::stoll(std::string(value)));
    if (changed) {
        err << kPrefix << "--set " << assignment << ": read as " << stored
            << ", as tavik.ini reads it (offered: " << offeredText(*key) << ")\n";
    } else if (!offered(*key, *read)) {
        err << kPrefix << "--set " << assignment << ": not offered (" << offeredText(*key)
            << "); used as tavik.ini reads it\n";
    }
    return true;
}

// An option left out keeps what the record holds from the file or --set. The key is found through
// the same member pointer that is written, so the value and its source cannot fall apart.
template <typename T, typename F>
void takeOption(const std::optional<T>& option, F SettingsRecord::*field, const char* name,
                SettingsRecord& settings, SettingSources* sources) {
    if (!option) return;
    settings.*field = static_cast<F>(*option);
    if (sources != nullptr) sources->ofKey[keyIndex(settingKeyOf(field))] = name;
}

// --chars: characters, and the prosigns AR KN SK AS as words of their own.
bool parseChars(std::string_view list, std::array<bool, kCodeCount>& flags, std::ostream& err) {
    // When false is returned the flags may be partly filled, so the caller must drop them.
    flags.fill(false);
    bool any = false;
    std::size_t i = 0;
    while (i < list.size()) {
        if (std::isspace(static_cast<unsigned char>(list[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < list.size() && !std::isspace(static_cast<unsigned char>(list[end]))) ++end;
        const std::string_view word = list.substr(i, end - i);
        i = end;
        bool prosign = false;
        // The whole word is tried as a prosign before its letters. In "KMRSUA AR SK" the first
        // word matches none and sets six letters, while AR and SK set one signal each. To pick the
        // letters A and R, write them as RA or as two words.
        for (int index = 0; index < kCodeCount; ++index) {
            const Character& ch = CHARACTERS[index];
            if (ch.group == CharacterGroup::Procedure && sameKey(word, ch.signalName)) {
                flags[index] = true;
                prosign = true;
            }
        }
        if (prosign) {
            any = true;
            continue;
        }
        for (char c : word) {
            const auto upper =
                static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)));
            const std::uint8_t index = codeIndexOf(upper);
            // One character without a code refuses the whole list. Repeated characters do no harm,
            // since setting a flag twice changes nothing.
            if (index == kNoCodeIndex) {
                err << kPrefix << "--chars: '" << c << "' is not a character that can be picked\n";
                return false;
            }
            flags[index] = true;
            any = true;
        }
    }
    // An empty or blank list passes the loop without an error, so it is caught here.
    if (!any) {
        err << kPrefix << "--chars: no characters given\n";
        return false;
    }
    return true;
}

}  // namespace

bool applyCommandLineSettings(const CliOptions& o, ProgramState& p, std::ostream& err,
                              SettingSources* sources) {
    // The --set values go first, in the order given, so a later one for the same key wins, and the
    // short options below override them all.
    for (const std::string& s : o.sets) {
        if (!applySet(s, p.settings, sources, err)) return false;
    }
    SettingsRecord& s = p.settings;
    takeOption(o.mode, &SettingsRecord::OpMode, "--mode", s, sources);
    takeOption(o.wpm, &SettingsRecord::Wpm, "--wpm", s, sources);
    takeOption(o.freq, &SettingsRecord::Freq, "--freq", s, sources);
    takeOption(o.group, &SettingsRecord::WdLen, "--group", s, sources);
    takeOption(o.farnsworth, &SettingsRecord::Farns, "--farnsworth", s, sources);
    takeOption(o.cues, &SettingsRecord::Voice, "--cues", s, sources);
    takeOption(o.textMode, &SettingsRecord::TxtMode, "--text-mode", s, sources);
    takeOption(o.timeLimit, &SettingsRecord::TimeLimit, "--time-limit", s, sources);

    if (o.chars) {
        std::array<bool, kCodeCount> flags{};
        if (!parseChars(*o.chars, flags, err)) return false;
        // The selection is touched only after the whole list has been accepted; a refused list
        // leaves it as it was.
        loadSelection(p.selection, flags);
        if (sources != nullptr) sources->ofSelection = "--chars";
    } else if (o.learn) {
        // As the Pick letters dialog confirms learning mode: the learning characters' boxes
        // checked, the count and the emphasis stored.
        takeOption(o.learn, &SettingsRecord::LrnNum, "--learn", s, sources);
        takeOption(o.emphasize, &SettingsRecord::EmphLast, "--emphasize", s, sources);
        std::array<bool, kCheckBoxCount> checked{};
        for (std::uint8_t c : learningSet(s.LrnNum)) {
            // A code index beyond the check boxes has no place in this array, so the guard keeps
            // the write inside it.
            if (c < kCheckBoxCount) checked[c] = true;
        }
        // Emphasis and count are read from the record, not from the options. Without --emphasize,
        // a value from --set or the file therefore applies, and only a stored 1 turns it on here.
        setSelection(p.selection, checked, true, s.EmphLast == 1, s.LrnNum);
        if (sources != nullptr) sources->ofSelection = "--learn";
    }
    return true;
}

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link that leads nowhere still counts as existing
    // and needs --force.
    return ::lstat(path.c_str(), &st) == 0;
}

// What can be told wrong before anything runs or is written.
bool checkRun(const CliOptions& o, const ProgramState& p, std::ostream& err) {
    const std::uint16_t mode = p.settings.OpMode;
    // The parser checks --mode, but the configuration file and --set can store other numbers, such
    // as 4, so the mode in effect is tested here.
    if (mode > 3) {
        err << kPrefix << "mode " << mode << " is not a practice mode (0 to 3)\n";
        return false;
    }
    if ((mode == 2 || mode == 3) && o.textFile.empty()) {
        err << kPrefix << "mode " << mode << " sends lines of a text file: give --file PATH\n";
        return false;
    }
    if ((mode == 0 || mode == 1) && !o.textFile.empty()) {
        err << kPrefix << "--file is read only in modes 2 and 3 (the mode is " << mode << ")\n";
        return false;
    }
    // The limit is taken from the settings in effect, so one from the file or --set is enough. A
    // run with --play may go on until it is stopped.
    if (!o.play && o.texts == 0 && p.settings.TimeLimit == 0) {
        err << kPrefix
            << "without --play the run is rendered as fast as possible and would never end: "
               "give --texts N or a time limit\n";
        return false;
    }
    if (!o.outPath.empty() && !o.force && pathExists(o.outPath)) {
        err << kPrefix << "--out: " << o.outPath << " exists; add --force to replace it\n";
        return false;
    }
    // --force replaces regular files only. An empty answer from notARegularFile means that there
    // is no objection.
    if (!o.outPath.empty() && o.force) {
        const std::string what = notARegularFile(o.outPath);
        if (!what.empty()) {
            err << kPrefix << "--out: " << o.outPath << " is " << what
                << ", not a regular file: it is left alone\n";
            return false;
        }
    }
    return true;
}

// Every setting from its built-in value or from the configuration file, as it was loaded.
SettingSources configSources(const CliOptions& o, const std::string& programDir) {
    SettingSources sources;
    // This also gives the list its size, which the writes through keyIndex rely on.
    sources.ofKey.assign(settingKeys().size(), "built-in");
    sources.ofSelection = "built-in";
    if (o.noConfig) return sources;
    const std::string path = o.configPath.empty() ? programDir + "tavik.ini" : o.configPath;
    // The file is read again because the loaded record cannot tell a key that holds its built-in
    // value from a key that is absent. If it cannot be read, the sources stay "built-in".
    const std::optional<std::string> text = readConfigText(path);
    if (!text) return sources;
    const ProfileText profile = parseProfileText(*text);
    for (const SettingKey& key : settingKeys()) {
        if (profileHasSetting(profile, key)) sources.ofKey[keyIndex(key)] = path;
    }
    for (const Character& ch : CHARACTERS) {
        // One nonzero entry is enough to credit the file with the selection; entries of 0 do not
        // count.
        if (profileInt(profile, kCodesSection, ch.configKey, 0) != 0) sources.ofSelection = path;
    }
    return sources;
}

// The settings in effect as tavik.ini would hold them, each with where it came from.
void printSettings(const ProgramState& p, const SettingSources& sources, std::ostream& out) {
    const auto line = [&](const std::string& text, const std::string& source) {
        // The source starts in a fixed column: "Wpm=20" has 6 characters and gets 10 spaces. A
        // text of 16 or more gets a single space, so the subtraction cannot wrap below zero.
        out << text << std::string(text.size() < 16 ? 16 - text.size() : 1, ' ') << "; " << source
            << '\n';
    };
    std::string_view section;
    for (const SettingKey& key : settingKeys()) {
        if (key.section != section) {
            section = key.section;
            out << '[' << section << "]\n";
        }
        line(std::string(key.name) + "=" + settingText(p.settings, key),
             sources.ofKey[keyIndex(key)]);
    }
    line("[" + std::string(kCodesSection) + "]", sources.ofSelection);
    const std::array<bool, kCodeCount> flags = selectionFlags(p.selection);
    for (int i = 0; i < kCodeCount; ++i) {
        if (flags[i]) out << CHARACTERS[i].configKey << "=1\n";
    }
}

std::uint32_t systemTickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the count starts over after about 49.7 days. That does
    // not matter for a seed.
    return static_cast<std::uint32_t>(ms.count());
}

bool runEnded(const ProgramState& p) {
    // Both conditions are needed: a run can be stopped while the device is still open and has
    // notifications to deliver.
    return p.flags.stopped && !p.device.handleOpen;
}

// START has run. Handles notifications until the run has ended and the device is released;
// false when the device stopped answering before that.
bool runToEnd(ProgramState& p, AudioOutput& device, CliShell& shell, std::istream* nextKeys,
              const std::atomic<int>* interrupted) {
    for (;;) {
        // Pending notifications are handled before the flags are tested, since they can end the
        // run or make it wait for Next. Blocking comes last, when there is nothing else to do.
        drainNotifications(p, shell);
        if (runEnded(p)) return true;
        // The test of stopped makes the interruption act once. Without it the loop would keep
        // stopping the run and would not reach the wait that lets the device close.
        if (interrupted != nullptr && *interrupted != 0 && !p.flags.stopped) {
            stopPractice(p, shell);
            continue;
        }
        if (p.flags.waitingForNext) {
            std::string line;
            // The content of the line is ignored; Enter alone counts. At the end of the input the
            // pointer is cleared, and from then on Next is pressed at once, as it is when no
            // stream was given.
            if (nextKeys != nullptr && !std::getline(*nextKeys, line)) nextKeys = nullptr;
            pressNext(p, shell);
            continue;
        }
        if (!device.waitForNotification()) return false;
    }
}

// Stops a run that must not go on and lets the device close.
void abandonRun(ProgramState& p, AudioOutput& device, CliShell& shell) {
    // Stopping alone does not close the device, so notifications are handled until it has closed.
    // If the device no longer answers, the wait returns false and the loop gives up.
    stopPractice(p, shell);
    drainNotifications(p, shell);
    while (!runEnded(p) && device.waitForNotification()) drainNotifications(p, shell);
}

}  // namespace

int runWithOptions(const CliOptions& o, const CliStreams& io, const DeviceChooser& chooseDevice) {
    std::string programDir = o.programDir.empty() ? programDirectory() : o.programDir;
    // File names are appended directly, as in configSources, so the folder must end in a slash. An
    // empty folder is left empty.
    if (!programDir.empty() && programDir.back() != '/') programDir += '/';

    AudioOutput& device = chooseDevice(o.play);
    auto program = std::make_unique<ProgramState>();
    ProgramState& p = *program;
    p.configPath = o.configPath;
    p.voicePath = o.voiceFile;
    createProgram(p, device, programDir, o.seed ? *o.seed : systemTickCount());
    if (o.noConfig) {
        // This has to come before the command line is applied, or it would wipe out the options
        // just given.
        p.settings = SettingsRecord{};
        p.selection = SelectionList{};
    }
    // The sources follow the order of the values: first the file, then the command line over it.
    SettingSources sources = configSources(o, programDir);
    if (!applyCommandLineSettings(o, p, io.err, &sources)) return 2;
    // The listing comes before checkRun, so settings that could not be run, such as mode 2 without
    // --file, can still be shown.
    if (o.printSettings) {
        printSettings(p, sources, io.out);
        return 0;
    }
    if (!checkRun(o, p, io.err)) return 2;

    p.textLimit = o.texts;
    if (!o.outPath.empty()) {
        // With --record alone wavPath is not set here, which leaves the choice of the numbered
        // name to the recorder's side.
        p.flags.recordWav = true;
        p.wavPath = o.outPath;
        p.wavOverwrite = o.force;
    } else if (o.record) {
        p.flags.recordWav = true;
    }

    CliShell shell(p, io.out, io.err, o.show, o.textFile);
    startStop(p, shell);
    int status = 0;
    if (p.flags.stopped) {
        // START refused to begin; its message has been shown. A run that never started
        // leaves no recording behind: closed without a sample, the file goes (and a file that
        // was to be replaced stays as it was).
        status = 1;
        closeWavFile(p.wav);
    } else if (p.flags.recordWav && p.wav.fd < 0) {
        // The user asked for a recording: an unrecorded run is no use.
        io.err << kPrefix << "the run cannot be recorded, so it is stopped\n";
        // The run has already begun at this point, so it is stopped and the device is given the
        // chance to close before the state is destroyed.
        abandonRun(p, device, shell);
        status = 1;
    } else {
        // Without --play no keys are read, so a rendered run does not wait for Enter between
        // lines.
        std::istream* keys = o.play ? io.nextKeys : nullptr;
        // The order of the tests decides which status wins. An interruption comes before device
        // failures and shortened recordings, so an interrupted run that also had one of these
        // reports the interruption.
        if (!runToEnd(p, device, shell, keys, io.interrupted)) {
            io.err << kPrefix << "the audio device stopped playing\n";
            abandonRun(p, device, shell);
            status = 1;
        } else if (io.interrupted != nullptr && *io.interrupted != 0) {
            status = interruptedStatus(*io.interrupted);
        } else if (p.deviceFailures > 0) {
            status = 1;  // the sound device failed: the message has been shown
        } else if (p.recordingsCutShort > 0) {
            status = 1;  // the recording asked for is not all of the run: the message was shown
        }
    }
    destroyProgram(p);
    return status;
}

int runCommandLine(int argc, const char* const argv[], const CliStreams& streams,
                   const DeviceChooser& chooseDevice) {
    const ParsedCommandLine parsed =
        parseCommandLine(argc, argv, streams.out, streams.err, [] { return programDirectory(); });
    // Without options the parser has already printed what there was to say; its status is 0 for
    // help or version and 2 for a mistake.
    if (!parsed.options) return parsed.exitStatus;
    return runWithOptions(*parsed.options, streams, chooseDevice);
}

}  // namespace tavik
