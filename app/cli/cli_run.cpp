#include "app/cli/cli_run.h"

#include <sys/stat.h>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/cli_shell.h"
#include "app/config/config_file.h"
#include "app/config/program_dir.h"
#include "app/logic/program.h"
#include "app/logic/program_state.h"
#include "playback/wav_recorder.h"
#include "synth/code_table.h"
#include "text/selection.h"

namespace tavik {
namespace {

constexpr std::string_view kPrefix = "tavik-cli: ";

// The fourteen settings by their configuration keys. A --set value is read by the
// configuration file's own loader into a scratch record, and only its field is taken over.
struct SettingKey {
    std::string_view name;
    bool letter;  // a grid letter; every other setting is a decimal number
    void (*take)(SettingsRecord& to, const SettingsRecord& from);
};

constexpr std::array<SettingKey, 14> kSettingKeys{{
    {"OpMode", false, [](SettingsRecord& t, const SettingsRecord& f) { t.OpMode = f.OpMode; }},
    {"TxtMode", false, [](SettingsRecord& t, const SettingsRecord& f) { t.TxtMode = f.TxtMode; }},
    {"Wpm", false, [](SettingsRecord& t, const SettingsRecord& f) { t.Wpm = f.Wpm; }},
    {"Freq", false, [](SettingsRecord& t, const SettingsRecord& f) { t.Freq = f.Freq; }},
    {"WdLen", false, [](SettingsRecord& t, const SettingsRecord& f) { t.WdLen = f.WdLen; }},
    {"Farns", false, [](SettingsRecord& t, const SettingsRecord& f) { t.Farns = f.Farns; }},
    {"Voice", false, [](SettingsRecord& t, const SettingsRecord& f) { t.Voice = f.Voice; }},
    {"LonMin", true, [](SettingsRecord& t, const SettingsRecord& f) { t.LonMin = f.LonMin; }},
    {"LonMax", true, [](SettingsRecord& t, const SettingsRecord& f) { t.LonMax = f.LonMax; }},
    {"LatMin", true, [](SettingsRecord& t, const SettingsRecord& f) { t.LatMin = f.LatMin; }},
    {"LatMax", true, [](SettingsRecord& t, const SettingsRecord& f) { t.LatMax = f.LatMax; }},
    {"EmphLast", false,
     [](SettingsRecord& t, const SettingsRecord& f) { t.EmphLast = f.EmphLast; }},
    {"LrnNum", false, [](SettingsRecord& t, const SettingsRecord& f) { t.LrnNum = f.LrnNum; }},
    {"TimeLimit", false,
     [](SettingsRecord& t, const SettingsRecord& f) { t.TimeLimit = f.TimeLimit; }},
}};

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isDecimal(std::string_view v) {
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
    if (v.empty() || v.size() > 10) return false;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isPrintable(std::string_view v) {
    for (char c : v) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    }
    return true;
}

// One --set Key=Value over the record. false (the error told) for an unknown key or a value
// that the configuration file could not read as such.
bool applySet(std::string_view assignment, SettingsRecord& settings, std::ostream& err) {
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        err << kPrefix << "--set " << assignment << ": expected KEY=VALUE\n";
        return false;
    }
    const std::string_view key = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    const SettingKey* found = nullptr;
    for (const SettingKey& k : kSettingKeys) {
        if (sameKey(k.name, key)) found = &k;
    }
    if (found == nullptr) {
        err << kPrefix << "--set " << assignment << ": no setting is called " << key << '\n';
        return false;
    }
    const bool readable =
        found->letter ? (isPrintable(value) && !value.empty() && value[0] >= 'A' && value[0] <= 'R')
                      : isDecimal(value);
    if (!readable) {
        err << kPrefix << "--set " << assignment << ": " << found->name << " takes "
            << (found->letter ? "a letter A to R" : "a decimal number") << '\n';
        return false;
    }
    SettingsRecord scratch;
    SelectionList unused;
    std::string text = "[Settings]\n";
    text.append(found->name).append("=").append(value).append("\n");
    loadConfigText(scratch, unused, text);
    found->take(settings, scratch);
    return true;
}

// --chars: characters, and the prosigns AR KN SK AS as words of their own.
bool parseChars(std::string_view list, std::array<bool, kCodeCount>& flags, std::ostream& err) {
    struct Prosign {
        std::string_view name;
        char signal;
    };
    constexpr std::array<Prosign, 4> kProsigns{
        {{"AR", '+'}, {"KN", '('}, {"SK", '\\'}, {"AS", '&'}}};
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
        for (const Prosign& s : kProsigns) {
            if (sameKey(word, s.name)) {
                flags[codeIndexOf(static_cast<std::uint8_t>(s.signal))] = true;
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
            if (index == kNoCodeIndex) {
                err << kPrefix << "--chars: '" << c << "' is not a character that can be picked\n";
                return false;
            }
            flags[index] = true;
            any = true;
        }
    }
    if (!any) {
        err << kPrefix << "--chars: no characters given\n";
        return false;
    }
    return true;
}

}  // namespace

bool applyCommandLineSettings(const CliOptions& o, ProgramState& p, std::ostream& err) {
    for (const std::string& s : o.sets) {
        if (!applySet(s, p.settings, err)) return false;
    }
    SettingsRecord& s = p.settings;
    if (o.mode) s.OpMode = *o.mode;
    if (o.wpm) s.Wpm = *o.wpm;
    if (o.freq) s.Freq = *o.freq;
    if (o.group) s.WdLen = *o.group;
    if (o.farnsworth) s.Farns = *o.farnsworth;
    if (o.cues) s.Voice = *o.cues;
    if (o.textMode) s.TxtMode = *o.textMode;
    if (o.timeLimit) s.TimeLimit = *o.timeLimit;

    if (o.chars) {
        std::array<bool, kCodeCount> flags{};
        if (!parseChars(*o.chars, flags, err)) return false;
        loadSelection(p.selection, flags);
    } else if (o.learn) {
        // As the Pick letters dialog confirms learning mode: the learning characters' boxes
        // checked, the count and the emphasis stored.
        s.LrnNum = *o.learn;
        if (o.emphasize) s.EmphLast = *o.emphasize;
        std::array<bool, kCheckBoxCount> checked{};
        for (std::uint8_t c : learningSet(s.LrnNum)) {
            if (c < kCheckBoxCount) checked[c] = true;
        }
        setSelection(p.selection, checked, true, s.EmphLast == 1, s.LrnNum);
    }
    return true;
}

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// What can be told wrong before anything runs or is written.
bool checkRun(const CliOptions& o, const ProgramState& p, std::ostream& err) {
    const std::uint16_t mode = p.settings.OpMode;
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

std::uint32_t systemTickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

bool runEnded(const ProgramState& p) {
    return p.flags.stopped && !p.device.handleOpen;
}

// START has run. Handles notifications until the run has ended and the device is released;
// false when the device stopped answering before that.
bool runToEnd(ProgramState& p, AudioOutput& device, CliShell& shell, std::istream* nextKeys,
              const std::atomic<int>* interrupted) {
    for (;;) {
        drainNotifications(p, shell);
        if (runEnded(p)) return true;
        if (interrupted != nullptr && *interrupted != 0 && !p.flags.stopped) {
            stopPractice(p, shell);
            continue;
        }
        if (p.flags.waitingForNext) {
            std::string line;
            if (nextKeys != nullptr && !std::getline(*nextKeys, line)) nextKeys = nullptr;
            pressNext(p, shell);
            continue;
        }
        if (!device.waitForNotification()) return false;
    }
}

// Stops a run that must not go on and lets the device close.
void abandonRun(ProgramState& p, AudioOutput& device, CliShell& shell) {
    stopPractice(p, shell);
    drainNotifications(p, shell);
    while (!runEnded(p) && device.waitForNotification()) drainNotifications(p, shell);
}

}  // namespace

int runWithOptions(const CliOptions& o, const CliStreams& io, const DeviceChooser& chooseDevice) {
    std::string programDir = o.programDir.empty() ? programDirectory() : o.programDir;
    if (!programDir.empty() && programDir.back() != '/') programDir += '/';

    AudioOutput& device = chooseDevice(o.play);
    auto program = std::make_unique<ProgramState>();
    ProgramState& p = *program;
    p.configPath = o.configPath;
    p.voicePath = o.voiceFile;
    createProgram(p, device, programDir, o.seed ? *o.seed : systemTickCount());
    if (!applyCommandLineSettings(o, p, io.err) || !checkRun(o, p, io.err)) return 2;

    p.textLimit = o.texts;
    if (!o.outPath.empty()) {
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
        abandonRun(p, device, shell);
        status = 1;
    } else {
        std::istream* keys = o.play ? io.nextKeys : nullptr;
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
    if (!parsed.options) return parsed.exitStatus;
    return runWithOptions(*parsed.options, streams, chooseDevice);
}

}  // namespace tavik
