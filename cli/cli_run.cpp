// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_run.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_against.h"
#include "cli/cli_chapters.h"
#include "cli/cli_check.h"
#include "cli/cli_shell.h"
#include "config/config_file.h"
#include "config/practice_modes.h"
#include "config/profile_text.h"
#include "config/program_dir.h"
#include "config/settings_keys.h"
#include "engine/program.h"
#include "engine/program_state.h"
#include "history/course_file.h"
#include "playback/answer_key.h"
#include "playback/audio_export.h"
#include "playback/wav_recorder.h"
#include "session/course.h"
#include "session/practice_session.h"
#include "synth/code_table.h"
#include "synth/file_read.h"
#include "synth/names.h"
#include "synth/written_text.h"
#include "text/selection.h"

namespace tavik {
namespace {

constexpr std::string_view kPrefix = "tavik-cli: ";

std::size_t keyIndex(const SettingKey& key) {
    return static_cast<std::size_t>(&key - settingKeys().data());
}

// One --set Key=Value over the record, the value read as the configuration file reads it.
// false (the error told) for an unknown key or a value that is none of the key's kind. A value
// that the reading changes, or one outside what the key offers, is used and reported.
bool applySet(std::string_view assignment, SettingsRecord& settings, SettingSources* sources,
              std::ostream& err) {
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
    // A mode that does not exist is what START warns about when tavik.ini holds one; asked for
    // on the command line it is a mistake in the command.
    if (key->field == SettingField(&SettingsRecord::OpMode) && !offered(*key, *read)) {
        err << kPrefix << "--set " << assignment << ": " << key->name << " takes "
            << offeredText(*key) << '\n';
        return false;
    }
    setSettingValue(settings, *key, *read);
    if (sources != nullptr) sources->ofKey[keyIndex(*key)] = "--set";
    const std::string stored = settingText(settings, *key);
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

// A text sent in order: --text, standard input, or words given as arguments.
bool sendsInOrder(const CliOptions& o) {
    return !o.textInOrder.empty() || !o.words.empty();
}

// Chapters asked for: numbered files in place of one.
bool splitsIntoChapters(const CliOptions& o) {
    return o.splitMinutes != 0 || o.splitLines != 0;
}

template <typename T, typename F>
void takeOption(const std::optional<T>& option, F SettingsRecord::*field, const char* name,
                SettingsRecord& settings, SettingSources* sources) {
    if (!option) return;
    settings.*field = static_cast<F>(*option);
    if (sources != nullptr) sources->ofKey[keyIndex(settingKeyOf(field))] = name;
}

// --chars: characters, and the prosigns AR KN SK AS as words of their own.
bool parseChars(std::string_view list, std::array<bool, kCodeCount>& flags, std::ostream& err) {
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
        for (int index = 0; index < kCodeCount; ++index) {
            const Character& ch = CHARACTERS[index];
            if (ch.group == CharacterGroup::Procedure && sameLetters(word, ch.signalName)) {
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

bool applyCommandLineSettings(const CliOptions& o, ProgramState& p, std::ostream& err,
                              SettingSources* sources) {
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
    // The sound stages.
    takeOption(o.keying, &SettingsRecord::Keying, "--keying", s, sources);
    takeOption(o.rampMs, &SettingsRecord::RampMs, "--ramp-ms", s, sources);
    takeOption(o.charWpm, &SettingsRecord::CharWpm, "--char-wpm", s, sources);
    takeOption(o.tone, &SettingsRecord::Tone, "--tone", s, sources);
    takeOption(o.quality, &SettingsRecord::Quality, "--quality", s, sources);
    takeOption(o.noise, &SettingsRecord::Noise, "--snr", s, sources);
    takeOption(o.snr, &SettingsRecord::Snr, "--snr", s, sources);
    takeOption(o.bandwidth, &SettingsRecord::Bandwidth, "--bandwidth", s, sources);
    takeOption(o.qsb, &SettingsRecord::Qsb, "--qsb", s, sources);
    takeOption(o.qrn, &SettingsRecord::Qrn, "--qrn", s, sources);
    takeOption(o.qrm, &SettingsRecord::Qrm, "--qrm", s, sources);
    takeOption(o.agc, &SettingsRecord::Agc, "--agc", s, sources);
    // A text sent in order goes as the word/phrase mode sends a line.
    const std::optional<std::uint16_t> inOrder =
        sendsInOrder(o) ? std::optional<std::uint16_t>(2) : std::nullopt;
    takeOption(inOrder, &SettingsRecord::OpMode, "--text", s, sources);
    // Drills draw letter groups: --drill alone chooses them.
    if (o.drill) {
        if (!o.mode && !sendsInOrder(o)) {
            takeOption(std::optional<std::uint16_t>(0), &SettingsRecord::OpMode, "--drill", s,
                       sources);
        }
        if (practiceMode(s) != PracticeMode::LetterGroups) {
            err << kPrefix << "--drill draws letter groups: it takes --mode 0\n";
            return false;
        }
        takeOption(o.drill, &SettingsRecord::Drill, "--drill", s, sources);
    }
    if (o.ladder)
        takeOption(std::optional<std::int32_t>(1), &SettingsRecord::Ladder, "--ladder", s, sources);

    if (o.chars) {
        std::array<bool, kCodeCount> flags{};
        if (!parseChars(*o.chars, flags, err)) return false;
        loadSelection(p.selection, flags);
        if (sources != nullptr) sources->ofSelection = "--chars";
    } else if (o.learn) {
        // As the Pick letters dialog confirms learning mode: the learning characters' boxes
        // checked, the count and the emphasis stored.
        takeOption(o.learn, &SettingsRecord::LrnNum, "--learn", s, sources);
        takeOption(o.emphasize, &SettingsRecord::EmphLast, "--emphasize", s, sources);
        std::array<bool, kCheckBoxCount> checked{};
        for (std::uint8_t c : learningSet(s.LrnNum)) {
            if (c < kCheckBoxCount) checked[c] = true;
        }
        setSelection(p.selection, checked, true, s.EmphLast == 1, s.LrnNum);
        if (sources != nullptr) sources->ofSelection = "--learn";
    }
    return true;
}

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string reason() {
    return std::strerror(errno);
}

// Why the file at `path` cannot be read as an input; empty when it can. A FIFO (a pipe, a
// process substitution) is read where `streams` allows it.
std::string inputProblem(const std::string& path, bool streams) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? std::string("no such file") : reason();
    }
    if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
    if (S_ISFIFO(st.st_mode) && !streams) {
        return "is a FIFO (a pipe), which cannot be read twice: give a regular file";
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        return "is not a regular file";
    }
    if (::access(path.c_str(), R_OK) != 0) return reason();
    return {};
}

// What the run writes beside what START does, as the command line asked.
struct RunOutputs {
    std::string textFile;                          // --file as found
    std::optional<ExportSettings> exportSettings;  // set when -o is not the plain recording
    std::optional<KeyFormat> keyFormat;
};

// --file as given, else in the program folder, else in the mode's own folder.
std::string findTextFile(const std::string& name, const std::string& programDir,
                         PracticeMode mode) {
    if (pathExists(name) || name.empty() || name[0] == '/') return name;
    const PracticeModeRow* row = modeRowOf(static_cast<std::uint16_t>(mode));
    const std::string folder = std::string(row != nullptr ? row->folder : "words") + "/";
    for (const std::string& candidate : {programDir + name, programDir + folder + name}) {
        if (isRegularFile(candidate)) return candidate;
    }
    return name;
}

bool refuseExisting(const std::string& option, const std::string& path, bool force,
                    std::ostream& err) {
    if (!force && pathExists(path)) {
        err << kPrefix << option << ": " << path << " exists; add --force to replace it\n";
        return true;
    }
    if (force) {
        const std::string what = notARegularFile(path);
        if (!what.empty()) {
            err << kPrefix << option << ": " << path << " is " << what
                << ", not a regular file: it is left alone\n";
            return true;
        }
    }
    return false;
}

// The modes that send lines of a text file: "2 and 3".
std::string textFileModes() {
    std::vector<std::string> modes;
    for (const PracticeModeRow& row : kPracticeModes) {
        if (row.sequencer == ModeSequencer::Lines) modes.push_back(std::to_string(row.opMode));
    }
    std::string text;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == modes.size() ? " and " : ", ") + modes[i];
    }
    return text;
}

// What can be told wrong before anything runs or is written.
bool checkRun(const CliOptions& o, const ProgramState& p, RunOutputs& outputs, std::ostream& err) {
    const std::uint16_t mode = p.settings.OpMode;
    // A mode that does not exist is START's to answer, as in the window.
    const PracticeModeRow* row = modeRowOf(mode);
    const bool knownMode = row != nullptr;
    const PracticeMode practice = practiceMode(p.settings);
    // A character speed slower than the overall speed, given or from the settings, is refused
    // (at the classic 15 only when asked for: from the settings it leaves faster speeds plain).
    const bool slowerChars = o.charWpm && p.settings.Farns != 0 && *o.charWpm < p.settings.Wpm;
    if (const CharSpeedTiming timing = runTimingOf(p.settings);
        slowerChars || timing.error != CharSpeedError::None) {
        err << kPrefix << "--char-wpm " << p.settings.CharWpm << " with --wpm " << p.settings.Wpm
            << ": "
            << charSpeedMessage(slowerChars ? CharSpeedError::CharsSlowerThanText : timing.error)
            << '\n';
        return false;
    }
    if (knownMode && sendsTextFileLines(practice) && o.textFile.empty() && !p.inOrder.active &&
        !sendsInOrder(o)) {
        err << kPrefix << "mode " << mode << " sends lines of a text file: give --file PATH\n";
        return false;
    }
    if (knownMode && sendsGeneratedTexts(practice) && !o.textFile.empty()) {
        err << kPrefix << "--file is read only in modes " << textFileModes() << " (the mode is "
            << mode << ")\n";
        return false;
    }
    if (knownMode && !o.play && o.texts == 0 && p.settings.TimeLimit == 0 && !sendsInOrder(o)) {
        err << kPrefix
            << "without --play the run is rendered as fast as possible and would never end: "
               "give --texts N or a time limit\n";
        return false;
    }
    if (!o.outPath.empty()) {
        ExportSettings settings;
        // The run's own format unless asked otherwise: at high quality 16 bits at 48000 Hz.
        settings.input = soundFormatOf(p.settings);
        settings.bits = o.bits == 0 ? settings.input.bits : o.bits;
        settings.rate = o.rateGiven ? o.rate : static_cast<int>(settings.input.rate);
        settings.title = o.title;
        settings.comment = runNoteOf(static_cast<std::uint32_t>(p.seed), p.settings, p.selection);
        std::optional<ExportFormat> format;
        if (!o.format.empty()) {
            format = exportFormatNamed(o.format);
        } else if (o.outPath != "-") {
            format = exportFormatOfPath(o.outPath);
            const std::size_t slash = o.outPath.find_last_of('/');
            const std::size_t dot = o.outPath.find_last_of('.');
            const bool hasExtension =
                dot != std::string::npos && (slash == std::string::npos || dot > slash);
            if (!format && hasExtension) {
                err << kPrefix << "--out " << o.outPath
                    << ": no audio format of that name; name the file .wav, .flac, .ogg, .opus "
                       "or .mp3, or give --format\n";
                return false;
            }
        }
        settings.format = format.value_or(ExportFormat::Wav);
        if (settings.format != ExportFormat::Wav && o.bits == 8) {
            err << kPrefix << "--bits is for WAV files; " << exportFormatName(settings.format)
                << " takes 16-bit samples\n";
            return false;
        }
        if (settings.format != ExportFormat::Wav) settings.bits = 16;
        if (const std::string problem = exportProblem(settings); !problem.empty()) {
            err << kPrefix << "--out " << o.outPath << ": " << problem << '\n';
            return false;
        }
        // Standard output, a FIFO and a device take a stream; a title asked for needs the tag
        // that the plain recording does not carry; chapters are written as exports.
        if (o.outPath == "-" || isStreamTarget(o.outPath) || o.titleGiven ||
            splitsIntoChapters(o) || !isPlainRecording(settings)) {
            outputs.exportSettings = settings;
        }
        if (o.outPath == "-" && o.show) {
            err << kPrefix
                << "-o - writes the sound to standard output, where --show would "
                   "print: leave out one of them\n";
            return false;
        }
        if (splitsIntoChapters(o) && (o.outPath == "-" || isStreamTarget(o.outPath))) {
            err << kPrefix
                << "--split-minutes and --split-lines write numbered files: give -o "
                   "NAME.mp3 (or another file name), not a stream\n";
            return false;
        }
        const std::string first = splitsIntoChapters(o) ? chapterPath(o.outPath, 1) : o.outPath;
        if (o.outPath != "-" && !isStreamTarget(o.outPath) &&
            refuseExisting("--out", first, o.force, err)) {
            return false;
        }
    }
    if (!o.keyPath.empty()) {
        outputs.keyFormat = keyFormatOfPath(o.keyPath);
        if (!outputs.keyFormat) {
            err << kPrefix << "--key " << o.keyPath
                << ": name the answer key .txt, .lrc, .vtt, .srt or .csv\n";
            return false;
        }
        const std::string firstKey = splitsIntoChapters(o) ? chapterPath(o.keyPath, 1) : o.keyPath;
        if (refuseExisting("--key", firstKey, o.force, err)) return false;
    }
    return true;
}

// The files the run reads and the folders it writes in, before anything runs: 0 when all
// can be used, else 1 (told).
int checkFiles(const CliOptions& o, const ProgramState& p, RunOutputs& outputs, std::ostream& err) {
    const PracticeMode practice = practiceMode(p.settings);
    if (!o.textFile.empty()) {
        outputs.textFile = findTextFile(o.textFile, p.programDir, practice);
        if (const std::string problem = inputProblem(outputs.textFile, false); !problem.empty()) {
            err << kPrefix << "--file " << o.textFile << ": " << problem;
            if (outputs.textFile == o.textFile && o.textFile[0] != '/') {
                const PracticeModeRow* row = modeRowOf(p.settings.OpMode);
                err << " (here, in " << p.programDir << " or in its "
                    << (row != nullptr ? row->folder : "words") << " folder)";
            }
            err << '\n';
            return 1;
        }
    }
    const std::pair<const char*, const std::string*> inputs[] = {{"--check", &o.checkPath},
                                                                 {"--voice-file", &o.voiceFile}};
    for (const auto& [option, path] : inputs) {
        if (path->empty() || *path == "-") continue;
        if (const std::string problem = inputProblem(*path, true); !problem.empty()) {
            err << kPrefix << option << ' ' << *path << ": " << problem << '\n';
            return 1;
        }
    }
    // An output that cannot be made is told now, not after the run has been rendered.
    const std::pair<const char*, const std::string*> outputsToMake[] = {
        {"--out", &o.outPath}, {"--key", &o.keyPath}, {"--report", &o.reportPath}};
    for (const auto& [option, path] : outputsToMake) {
        if (path->empty() || *path == "-" || pathExists(*path)) continue;
        if (const std::string problem = outputFolderProblem(*path); !problem.empty()) {
            err << kPrefix << option << ' ' << *path << ": " << problem << '\n';
            return 1;
        }
    }
    return 0;
}

// What can be told wrong about checking the copy before anything runs.
bool checkCopyOptions(const CliOptions& o, std::ostream& err) {
    if (o.checkPath.empty()) return true;
    if (o.checkPath == "-" && o.textInOrder == "-") {
        err << kPrefix
            << "--check - and --text - both read standard input: give one of them a file\n";
        return false;
    }
    if (o.outPath == "-") {
        err << kPrefix
            << "-o - writes the sound to standard output, where --check prints the marks: "
               "leave out one of them\n";
        return false;
    }
    // A run rendered now is new to the learner: only the seed of one rendered before, or the
    // text, makes it the run that was copied.
    if (!o.play && !o.seed && !sendsInOrder(o)) {
        err << kPrefix
            << "--check scores the copy of a run made before: add -s SEED (the seed that run's "
               "closing line and key name), --text FILE, or --against KEY\n";
        return false;
    }
    if (const std::string problem = reportProblem(o); !problem.empty()) {
        err << kPrefix << "--report " << o.reportPath << ": " << problem << '\n';
        return false;
    }
    return true;
}

// The bytes of --text, standard input or the words. 0 when they were read; 1 (told) when they
// cannot be; the interrupted status when a signal came while the reader waited for them (a
// writer that is slow, or never writes).
int readWrittenText(const CliOptions& o, const CliStreams& io, const std::string& name,
                    std::vector<std::uint8_t>& bytes) {
    if (!o.words.empty()) {
        for (const std::string& word : o.words) {
            if (!bytes.empty()) bytes.push_back(' ');
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
        return 0;
    }
    FileContents read;
    if (!o.textInOrder.empty() && o.textInOrder != "-") {
        if (const std::string problem = inputProblem(o.textInOrder, true); !problem.empty()) {
            io.err << kPrefix << "--text " << name << ": " << problem << '\n';
            return 1;
        }
        read = readWholeInput(o.textInOrder, kMaxTextInOrderBytes, io.interrupted);
    } else if (io.inputFd >= 0) {
        read = readStream(io.inputFd, name, kMaxTextInOrderBytes, io.interrupted);
    } else if (io.input != nullptr) {
        std::array<char, 65536> chunk{};
        while (*io.input && read.bytes.size() <= kMaxTextInOrderBytes) {
            io.input->read(chunk.data(), chunk.size());
            read.bytes.insert(read.bytes.end(), chunk.data(), chunk.data() + io.input->gcount());
        }
        if (io.input->bad()) read.problem.kind = FileError::ReadFailed;
        if (read.bytes.size() > kMaxTextInOrderBytes) read.problem.kind = FileError::TooBig;
    } else {
        io.err << kPrefix << "--text -: there is no standard input to read\n";
        return 1;
    }
    switch (read.problem.kind) {
        case FileError::None:
            bytes = std::move(read.bytes);
            return 0;
        case FileError::Stopped:
            return interruptedStatus(*io.interrupted);
        case FileError::TooBig:
            io.err << kPrefix << "--text " << name << ": more than " << (kMaxTextInOrderBytes >> 20)
                   << " MiB of text\n";
            return 1;
        case FileError::ReadFailed:
        case FileError::ShortRead:
        case FileError::NoMemory:
            io.err << kPrefix << "--text " << name << ": could not be read\n";
            return 1;
        default:
            io.err << kPrefix << "--text " << name << ": " << read.problem.reason() << '\n';
            return 1;
    }
}

// An answer key given as the text begins with the note of its run: that line is not sent.
void skipRunNote(std::vector<std::uint8_t>& bytes) {
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                                std::min(bytes.size(), kRunNotePrefix.size()));
    if (head != kRunNotePrefix) return;
    const auto end = std::find(bytes.begin(), bytes.end(), '\n');
    bytes.erase(bytes.begin(), end);
}

// --text (or the words, or standard input): the whole text in memory, as written (prosigns by
// name, letters with accents) turned into what is sent; the characters that cannot be sent
// are told once. 0 when it was read, else the exit status (1, told, or the interrupted one).
int readTextInOrder(const CliOptions& o, const CliStreams& io, TextInOrder& text) {
    text = TextInOrder{};
    const std::string name = !o.words.empty() ? std::string("the words")
                             : o.textInOrder.empty() || o.textInOrder == "-"
                                 ? std::string("standard input")
                                 : o.textInOrder;
    std::vector<std::uint8_t> written;
    if (const int status = readWrittenText(o, io, name, written); status != 0) return status;
    skipRunNote(written);
    SendableText sendable = sendableText(written);
    if (!sendable.dropped.empty()) {
        io.err << kPrefix << (o.words.empty() ? "--text " : "") << name
               << ": left out, having no Morse code: " << droppedList(sendable.dropped) << '\n';
    }
    text.bytes = std::move(sendable.bytes);
    CurrentText probe;
    TextInOrder scan = TextInOrder{text.bytes, 0, true};
    if (!pickNextLine(scan, probe)) {
        io.err << kPrefix << (o.words.empty() ? "--text " : "") << name
               << ": there is no text in it to send\n";
        return 1;
    }
    text.active = true;
    return 0;
}

// Every setting from its built-in value or from the configuration file, as it was loaded.
SettingSources configSources(const CliOptions& o, const std::string& path) {
    SettingSources sources;
    sources.ofKey.assign(settingKeys().size(), "built-in");
    sources.ofSelection = "built-in";
    if (o.noConfig) return sources;
    const std::optional<std::string> text = readConfigText(path);
    if (!text) return sources;
    const ProfileText profile = parseProfileText(*text);
    for (const SettingKey& key : settingKeys()) {
        if (profileHasSetting(profile, key)) sources.ofKey[keyIndex(key)] = path;
    }
    for (const Character& ch : CHARACTERS) {
        if (profileInt(profile, kCodesSection, ch.configKey, 0) != 0) sources.ofSelection = path;
    }
    return sources;
}

// The settings in effect as tavik.ini would hold them, each with where it came from.
void printSettings(const ProgramState& p, const SettingSources& sources, std::ostream& out) {
    const auto line = [&](const std::string& text, const std::string& source) {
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
    return static_cast<std::uint32_t>(ms.count());
}

bool runEnded(const ProgramState& p) {
    return p.flags.stopped && !p.device.handleOpen;
}

// Counts the run's samples, for the progress line and the summary.
class RunMeter : public RecordingSink {
  public:
    void append(const std::uint8_t* /*samples*/, std::uint32_t count,
                const SentBuffer& what) override {
        const std::uint32_t factor = std::max<std::uint32_t>(1, what.format.rate / kRecordingRate);
        samples += count / what.format.bytesPerSample() / factor;
    }
    std::uint64_t samples = 0;  // at 8000 per second
};

std::string duration(std::uint64_t samples) {
    const std::uint64_t tenths = samples / (kRecordingRate / 10);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                  static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60),
                  static_cast<unsigned long long>(tenths % 10));
    return text;
}

// The one-line progress of a long render on a terminal: shown after the first second, and
// redrawn a few times a second.
class Progress {
  public:
    Progress(std::ostream& err, bool on, const ProgramState& p, const RunMeter& meter)
        : err_(err),
          on_(on),
          p_(p),
          meter_(meter),
          began_(std::chrono::steady_clock::now()),
          next_(began_ + std::chrono::seconds(1)) {}

    void update() {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::milliseconds(250);
        const double wall = std::chrono::duration<double>(now - began_).count();
        const double sound = static_cast<double>(meter_.samples) / kRecordingRate;
        err_ << "\r" << kPrefix << p_.textsCompleted;
        if (p_.textLimit != 0) err_ << '/' << p_.textLimit;
        char factor[32];
        std::snprintf(factor, sizeof factor, "%.0f", wall > 0 ? sound / wall : 0.0);
        err_ << " texts, " << duration(meter_.samples) << " of sound, " << factor << "x real time "
             << std::flush;
        shown_ = true;
    }
    void clear() {
        if (shown_) err_ << "\r\033[K" << std::flush;
        shown_ = false;
    }

  private:
    std::ostream& err_;
    bool on_;
    const ProgramState& p_;
    const RunMeter& meter_;
    std::chrono::steady_clock::time_point began_;
    std::chrono::steady_clock::time_point next_;
    bool shown_ = false;
};

// START has run. Handles notifications until the run has ended and the device is released;
// false when the device stopped answering before that.
bool runToEnd(ProgramState& p, AudioOutput& device, CliShell& shell, std::istream* nextKeys,
              const std::atomic<int>* interrupted, Progress& progress,
              const std::function<void()>& alongTheWay) {
    for (;;) {
        drainNotifications(p, shell);
        progress.update();
        if (alongTheWay) alongTheWay();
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

// The chapters of a run split by --split-minutes or --split-lines, the first one open; null
// (told) when it cannot be.
std::unique_ptr<ChapterWriter> startChapters(const CliOptions& o, const RunOutputs& outputs,
                                             const std::string& runNote, std::ostream& err) {
    ChapterPlan plan;
    plan.outPath = o.outPath;
    plan.settings = *outputs.exportSettings;
    plan.force = o.force;
    plan.keyPath = o.keyPath;
    plan.keyFormat = outputs.keyFormat.value_or(KeyFormat::Text);
    plan.runNote = runNote;
    plan.maxSamples = std::uint64_t{o.splitMinutes} * 60 * kRecordingRate;
    plan.maxTexts = o.splitLines;
    auto chapters = std::make_unique<ChapterWriter>(std::move(plan));
    std::string error;
    if (!chapters->start(error)) {
        err << kPrefix << "--out " << error << '\n';
        return nullptr;
    }
    return chapters;
}

}  // namespace

namespace {

// The copy given whole (a file, or standard input), read before the run: 0, or 1 (told).
int readWholeCopy(const CliOptions& o, const CliStreams& io, TypedCopy& copy) {
    std::ifstream file;
    std::istream* in = io.input;
    if (o.checkPath != "-") {
        file.open(o.checkPath, std::ios::binary);
        if (!file) {
            io.err << kPrefix << "--check " << o.checkPath << ": " << reason() << '\n';
            return 1;
        }
        in = &file;
    }
    if (in == nullptr) {
        io.err << kPrefix << "--check -: there is no standard input to read\n";
        return 1;
    }
    std::string error;
    if (!readCopy(*in, copy, error)) {
        io.err << kPrefix << "--check " << o.checkPath << ": " << error << '\n';
        return 1;
    }
    return 0;
}

// The export (whole, or in chapters) and the recording the command line asks of the run; false
// (told) when the export cannot be opened.
bool hangOutputs(const CliOptions& o, const RunOutputs& outputs, ProgramState& p,
                 AudioExport& exporter, std::unique_ptr<ChapterWriter>& chapters,
                 const std::string& runNote, std::ostream& err) {
    p.textLimit = o.texts;
    if (splitsIntoChapters(o)) {
        chapters = startChapters(o, outputs, runNote, err);
        if (!chapters) return false;
        p.sinks.push_back(chapters.get());
    } else if (outputs.exportSettings) {
        std::string error;
        if (!exporter.open(o.outPath, *outputs.exportSettings, o.force, error)) {
            err << kPrefix << "--out " << error << '\n';
            return false;
        }
        p.sinks.push_back(&exporter);
    } else if (!o.outPath.empty()) {
        p.flags.recordWav = true;
        p.wavPath = o.outPath;
        p.wavOverwrite = o.force;
    }
    if (o.record) p.flags.recordWav = true;
    return true;
}

// Typing along in the terminal while the run plays: the keys go into the session, and the marks
// of each text typed past are printed at once.
class TypingAlong {
  public:
    TypingAlong(PracticeSession& session, CliShell& shell, AudioOutput& device,
                const CliStreams& io)
        : session_(session),
          shell_(shell),
          device_(device),
          io_(io),
          typing_(std::make_unique<TypeAlong>(io.copyFd)) {}

    // After every notification handled.
    void follow() {
        const std::vector<TypeAlong::Key> typed = typing_->take();
        std::string bytes;
        for (const TypeAlong::Key& key : typed) bytes += key.byte;
        // Instant recognition shows the character asked at the answer.
        if (session_.recognitionTyped(bytes)) shell_.repaint();
        typeKeys(session_, typed, device_.tickCount(), TypeAlong::steadyNowMs(), echo());
        if (session_.follow() == 0) return;
        // The marks begin a line of their own after what the terminal echoed.
        if (typing_->onTerminal()) io_.err << '\n' << std::flush;
        for (; marksPrinted_ < session_.scored().size(); ++marksPrinted_) {
            printTextMarks(io_.out, marksPrinted_ + 1, session_.scored()[marksPrinted_]);
        }
        io_.out.flush();
    }
    // Once the run has ended: the copy of its last text, then the terminal as it was.
    void finish() {
        // A signal that ended the run ends the wait for its copy as STOP does.
        if (io_.interrupted != nullptr && *io_.interrupted != 0) session_.stop();
        waitForTheLastCopy(session_, *typing_, device_, io_.interrupted, io_.err);
        if (typing_->onTerminal()) io_.err << '\n';
        typing_.reset();
    }
    std::size_t marksPrinted() const { return marksPrinted_; }

  private:
    std::ostream* echo() const { return typing_->onTerminal() ? &io_.err : nullptr; }

    PracticeSession& session_;
    CliShell& shell_;
    AudioOutput& device_;
    const CliStreams& io_;
    std::unique_ptr<TypeAlong> typing_;
    std::size_t marksPrinted_ = 0;
};

// START, and the run played until it has ended and the device is released: the exit status, and
// `ran` when the run played at all.
int playRun(const CliOptions& o, const CliStreams& io, ProgramState& p, AudioOutput& device,
            CliShell& shell, PracticeSession& session, Progress& progress,
            std::optional<TypingAlong>& typing, bool checking, bool typingAlong, bool& ran) {
    ran = false;
    std::string modelMessage;
    session.startStop(checking, &modelMessage);
    if (!modelMessage.empty()) io.err << kPrefix << modelMessage << '\n';
    if (p.flags.stopped) {
        // START refused to begin; its message has been shown. A run that never started
        // leaves no recording behind: closed without a sample, the file goes (and a file that
        // was to be replaced stays as it was).
        closeWavFile(p.wav);
        return 1;
    }
    if (p.flags.recordWav && p.wav.fd < 0) {
        // The user asked for a recording: an unrecorded run is no use.
        io.err << kPrefix << "the run cannot be recorded, so it is stopped\n";
        abandonRun(p, device, shell);
        return 1;
    }
    ran = true;
    // Typing along, standard input is the copy: a QSO's next line then follows at once.
    std::istream* keys = o.play && !typingAlong ? io.nextKeys : nullptr;
    std::function<void()> alongTheWay;
    if (typingAlong) {
        typing.emplace(session, shell, device, io);
        alongTheWay = [&typing] { typing->follow(); };
    }
    if (!runToEnd(p, device, shell, keys, io.interrupted, progress, alongTheWay)) {
        io.err << kPrefix << "the audio device stopped playing\n";
        abandonRun(p, device, shell);
        return 1;
    }
    if (io.interrupted != nullptr && *io.interrupted != 0) {
        return interruptedStatus(*io.interrupted);
    }
    // The sound device failed, or the recording asked for is not all of the run: the message
    // has been shown.
    return p.deviceFailures > 0 || p.recordingsCutShort > 0 ? 1 : 0;
}

// The checked run's result: the marks not printed yet, the summary, instant recognition's table
// and the course's decision, and the report. false when the report could not be written.
// `decided`: the course gate's word on the run, when it has one.
bool printCheckedResult(const CliOptions& o, const CliStreams& io, PracticeSession& session,
                        std::optional<TypingAlong>& typing, TypedCopy wholeCopy,
                        std::optional<CourseDecision>& decided) {
    std::size_t printed = 0;
    if (typing) {
        typing->finish();
        printed = typing->marksPrinted();
    }
    const RunResult result = typing ? session.finish() : session.finishWith(std::move(wholeCopy));
    for (std::size_t i = printed; i < result.copy.texts.size(); ++i) {
        printTextMarks(io.out, i + 1, result.copy.texts[i]);
    }
    printSummary(io.out, result.copy);
    if (result.recognition) printRecognition(io.out, *result.recognition);
    if (result.course) {
        printCourseDecision(io.out, *result.course, session.program().settings.LrnNum);
    }
    decided = result.course;
    io.out.flush();
    return o.reportPath.empty() || writeReportFile(o, result.copy, io);
}

// On a terminal, the line that closes the run: its texts, its sound, its seed and what was
// written where.
void printClosingLine(const CliOptions& o, const RunOutputs& outputs, const ChapterWriter* chapters,
                      const ProgramState& p, const std::string& recorded, bool keyWritten,
                      std::uint64_t samples, std::uint32_t seed, std::ostream& err) {
    std::string where;
    auto add = [&](const std::string& what) { where += (where.empty() ? "" : ", ") + what; };
    if (chapters != nullptr && !chapters->files().empty()) {
        const std::vector<std::string>& written = chapters->files();
        add(written.size() == 1 ? written.front()
                                : written.front() + " to " + written.back() + " (" +
                                      std::to_string(written.size()) + " chapters" +
                                      (outputs.keyFormat ? ", each with its key" : "") + ")");
    } else if (outputs.exportSettings) {
        add((o.outPath == "-" ? std::string("standard output") : o.outPath) + " (" +
            std::string(exportFormatName(outputs.exportSettings->format)) + ", " +
            std::to_string(outputs.exportSettings->rate) + " Hz)");
    } else if (p.flags.recordWav && !recorded.empty() && pathExists(recorded)) {
        add(recorded);
    }
    if (keyWritten) add("key " + o.keyPath);
    err << kPrefix << p.textsCompleted << (p.textsCompleted == 1 ? " text, " : " texts, ")
        << duration(samples) << " of sound, seed " << seed
        << (where.empty() ? std::string() : ": " + where) << '\n';
}

// Keeps the course's lesson and, the first time a lesson is run, sends its new characters on
// their own before the groups. false when the lesson cannot be kept.
bool keepCourseLesson(ProgramState& p, KeptCourse& course, const std::filesystem::path& path,
                      bool quiet, const CliStreams& io) {
    course.lesson = p.settings.LrnNum;
    const bool introduce = inLearningCourse(p.settings, p.selection) &&
                           countsForCourse(p.settings) && course.introduced < course.lesson;
    if (introduce) {
        const std::string characters = newCharacters(course.lesson);
        p.introduction.pending = introductionTexts(characters);
        course.introduced = course.lesson;
        if (!quiet) {
            io.err << "New in this lesson:";
            for (char ch : characters) io.err << ' ' << shownForm(ch);
            io.err << " (each sent and named " << kIntroductionRepeats
                   << " times before the groups)\n";
        }
    }
    std::string error;
    if (writeCourseFile(path, course, error)) return true;
    io.err << kPrefix << "--course: " << error << '\n';
    return false;
}

}  // namespace

int runWithOptions(const CliOptions& options, const CliStreams& io,
                   const DeviceChooser& chooseDevice) {
    CliOptions o = options;
    // Text piped in, and nothing else chosen to send: the text is sent in order.
    if (o.textInOrder.empty() && !o.chosenWhatToSend && io.inputIsPiped && !o.play &&
        !o.printSettings && o.checkPath != "-" && !o.stats) {
        o.textInOrder = "-";
    }
    // Showing the settings or the statistics changes nothing on disk: no folder is made and an
    // older version's tavik.ini is read where it is, not moved.
    const bool onlyShows = o.printSettings || o.stats;
    const ProgramFiles files = !o.programDir.empty() ? filesBeside(o.programDir)
                               : onlyShows           ? findProgramFiles(programDirInputs())
                                                     : programFiles();
    // The practice history is the learner's data, wherever the settings come from.
    const std::string historyPath = !o.historyPath.empty() ? o.historyPath : files.historyFile;
    if (o.stats) return printHistoryStats(historyPath, o.csv, io.out, io.err);
    if (!o.againstPath.empty()) return checkAgainstKey(o, historyPath, io);

    AudioOutput& device = chooseDevice(o.play);
    auto program = std::make_unique<ProgramState>();
    ProgramState& p = *program;
    p.configPath = o.configPath.empty() ? files.configFile : o.configPath;
    p.voicePath = o.voiceFile.empty() ? files.voiceFile : o.voiceFile;
    const std::uint32_t seed = o.seed ? *o.seed : systemTickCount();
    createProgram(p, device, files.programDir, seed);
    if (o.noConfig) {
        p.settings = SettingsRecord{};
        p.selection = SelectionList{};
    }
    // The course's lesson first: the options given on the line still change what they name.
    const std::filesystem::path coursePath = courseFileBeside(historyPath);
    std::optional<KeptCourse> course;
    if (o.course) {
        course = readCourseFile(coursePath);
        if (!course) course = KeptCourse{kFirstLesson, true, 0};
        course->following = true;
        startCourse(p.settings, p.selection, course->lesson);
    }
    SettingSources sources = configSources(o, p.configPath);
    if (!applyCommandLineSettings(o, p, io.err, &sources)) return 2;
    if (o.printSettings) {
        printSettings(p, sources, io.out);
        return 0;
    }
    RunOutputs outputs;
    if (!checkRun(o, p, outputs, io.err) || !checkCopyOptions(o, io.err)) return 2;
    if (const int status = checkFiles(o, p, outputs, io.err); status != 0) return status;
    if (sendsInOrder(o)) {
        if (const int status = readTextInOrder(o, io, p.inOrder); status != 0) return status;
    }
    if (course && !keepCourseLesson(p, *course, coursePath, o.quiet, io)) return 1;

    // The learner's copy: typed along in the terminal, or read whole now and aligned at the end.
    const bool checking = !o.checkPath.empty();
    const bool typingAlong = checking && o.checkPath == "-" && o.play && io.copyFd >= 0;
    TypedCopy wholeCopy;
    if (checking && !typingAlong) {
        if (const int status = readWholeCopy(o, io, wholeCopy); status != 0) return status;
    }
    const bool writesSomething =
        !o.outPath.empty() || o.record || o.show || o.play || !o.keyPath.empty() || checking;
    if (!writesSomething) {
        io.err << kPrefix
               << "warning: nothing is played, shown or written; add -o FILE, --key FILE, "
                  "--record, --show or --play\n";
    }

    AudioExport exporter;
    std::unique_ptr<ChapterWriter> chapters;
    if (!hangOutputs(o, outputs, p, exporter, chapters, runNoteOf(seed, p.settings, p.selection),
                     io.err)) {
        return 1;
    }
    AnswerKey key;
    key.setRunNote(runNoteOf(seed, p.settings, p.selection));
    if (outputs.keyFormat && !chapters) p.sinks.push_back(&key);
    RunMeter meter;
    p.sinks.push_back(&meter);

    CliShell shell(p, io.out, io.err, o.show, outputs.textFile);
    if (checking && !o.noHistory && historyPath.empty()) {
        io.err << kPrefix
               << "there is no folder for the practice history (no home folder); this "
                  "practice is not added to one\n";
    }
    PracticeSession session(
        p, shell, [&device] { return device.tickCount(); },
        SessionOptions{historyPath, !o.noHistory, false});
    shell.setDrills(session.drills());
    Progress progress(io.err, io.errIsTerminal && !o.quiet && !o.play, p, meter);
    std::optional<TypingAlong> typing;
    bool ran = false;
    int status =
        playRun(o, io, p, device, shell, session, progress, typing, checking, typingAlong, ran);
    progress.clear();
    shell.endLine();
    std::optional<CourseDecision> decided;
    if (checking && ran &&
        !printCheckedResult(o, io, session, typing, std::move(wholeCopy), decided) && status == 0) {
        status = 1;
    }
    // The course takes the next character for its next lesson when the gate is open.
    if (course && decided && decided->moveOn && takeNextCharacter(p.settings, p.selection)) {
        course->lesson = p.settings.LrnNum;
        std::string error;
        if (writeCourseFile(coursePath, *course, error)) {
            io.out << "The next --course lesson adds " << shownForm(decided->next) << ".\n";
        } else {
            io.err << kPrefix << error << '\n';
            if (status == 0) status = 1;
        }
    }
    const std::string recorded = p.wav.path;
    destroyProgram(p);
    if (chapters) {
        std::string error;
        if (!chapters->finish(error, io.err)) {
            io.err << kPrefix << "--out " << error << '\n';
            if (status == 0) status = 1;
        }
    } else if (outputs.exportSettings) {
        std::string error;
        if (!exporter.finish(error)) {
            io.err << kPrefix << "--out " << error << '\n';
            if (status == 0) status = 1;
        }
    }
    bool keyWritten = false;
    if (outputs.keyFormat && ran && !chapters) {
        keyWritten = writeKey(key, o.keyPath, *outputs.keyFormat, o.title, io.err);
        if (!keyWritten && status == 0) status = 1;
    }
    if (ran && io.errIsTerminal && !o.quiet) {
        printClosingLine(o, outputs, chapters.get(), p, recorded, keyWritten, meter.samples, seed,
                         io.err);
    }
    return status;
}

int runCommandLine(int argc, const char* const argv[], const CliStreams& streams,
                   const DeviceChooser& chooseDevice) {
    const ParsedCommandLine parsed = parseCommandLine(argc, argv, streams.out, streams.err, [] {
        return locateProgramFiles(programDirInputs());
    });
    if (!parsed.options) return parsed.exitStatus;
    return runWithOptions(*parsed.options, streams, chooseDevice);
}

}  // namespace tavik
