// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_against.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/cli_check.h"
#include "config/settings_keys.h"
#include "engine/shell.h"
#include "playback/answer_key.h"
#include "playback/audio_export.h"
#include "session/key_check.h"
#include "synth/characters.h"
#include "synth/written_text.h"
#include "text/selection.h"

namespace tavik {
namespace {

constexpr std::string_view kPrefix = "tavik-cli: ";

// Messages of the session (about the history) on standard error; nothing else is shown.
class MessageShell : public Shell {
  public:
    // Keeps a reference, so the stream must outlive the shell.
    explicit MessageShell(std::ostream& err) : err_(err) {}
    void repaint() override {}
    void setNextButtonVisible(bool /*visible*/) override {}
    void setTextBoxVisible(bool /*visible*/) override {}
    void setTextBoxText(std::string_view /*text*/) override {}
    void messageBox(std::string_view text, MessageIcon /*icon*/) override {
        err_ << kPrefix << text << '\n';
    }
    void warningBeep() override {}
    std::optional<std::string> chooseTextFile(const FileChooserRequest& /*request*/) override {
        return std::nullopt;
    }
    void closeWindow() override {}

  private:
    std::ostream& err_;
};

}  // namespace

// The checks run from what no option can allow to what --force can. A path that cannot be examined
// is taken as a new file, and then its folder decides.
std::string reportProblem(const CliOptions& o) {
    if (o.reportPath.empty() || o.reportPath == "-") return {};
    struct stat report {};
    if (::stat(o.reportPath.c_str(), &report) != 0) return outputFolderProblem(o.reportPath);
    if (!S_ISREG(report.st_mode)) return "is not a regular file: it is left alone";
    struct stat copy {};
    // Device and inode are compared instead of the names, so "./copy.txt", a symbolic link or a
    // hard link to the copy is recognised as well. This comes before the --force test because
    // forcing must not overwrite the copy being checked.
    if (o.checkPath != "-" && ::stat(o.checkPath.c_str(), &copy) == 0 &&
        copy.st_dev == report.st_dev && copy.st_ino == report.st_ino) {
        return "is the copy given to --check: name another file";
    }
    if (!o.force) return "exists; add --force to replace it";
    // Even an existing file needs a writable folder: the report is created there under another
    // name and then renamed.
    return outputFolderProblem(o.reportPath);
}

std::string outputFolderProblem(const std::string& path) {
    // A bare name such as "report.json" has an empty parent path, which stands for the current
    // folder.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return "there is no folder " + folder.string();
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot write in " + folder.string() + ": " + std::strerror(errno);
    }
    return {};
}

bool writeReportFile(const CliOptions& o, const CopyResult& result, const CliStreams& io) {
    const std::string text = copyReportJson(result);
    if (o.reportPath == "-") {
        io.out << text << std::flush;
        return true;
    }
    // Written beside its place and put there whole: a report cut short never replaces one.
    const std::string part = o.reportPath + ".tavik-" + std::to_string(::getpid()) + ".part";
    // The partial file lies in the same folder as the report, so the rename stays within one file
    // system and replaces the old report in one step. The process id in its name keeps two runs at
    // the same time apart: "r.json" in process 4242 is first written as "r.json.tavik-4242.part".
    bool written = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing writes out what is still buffered, so a full disk may show only here. The
        // stream's state is therefore read after the close, and the rename waits for it.
        if (out) out.close();
        written = static_cast<bool>(out);
    }
    if (!written || std::rename(part.c_str(), o.reportPath.c_str()) != 0) {
        io.err << kPrefix << "--report " << o.reportPath << ": " << std::strerror(errno) << '\n';
        (void)std::remove(part.c_str());
        return false;
    }
    return true;
}

// Builds the line that lets a run be scored later: checkAgainstKey() takes the settings back out
// of the key's note through notedRun().
std::string runNoteOf(std::uint32_t seed, const SettingsRecord& settings,
                      const SelectionList& selection) {
    std::string note = "Seed=" + std::to_string(seed);
    for (const SettingKey& key : settingKeys()) {
        note += ' ';
        note.append(key.name).append("=").append(settingText(settings, key));
    }
    // The picked characters, as --chars takes them.
    const std::array<bool, kCodeCount> flags = selectionFlags(selection);
    std::string picked;
    // Walks the codes in table order, so the same selection gives the same text whatever order its
    // characters were picked in.
    for (int i = 0; i < kCodeCount; ++i) {
        if (flags[i]) picked += static_cast<char>(CHARACTERS[i].character);
    }
    return note + " Codes=" + writtenForm(picked);
}

// Everything that can be refused is tested before the copy is scored, because scoring may also add
// the run to the history. Status 2 also covers options that do not go together and an unusable
// report path; status 1 also covers a report that could not be written.
int checkAgainstKey(const CliOptions& o, const std::filesystem::path& historyPath,
                    const CliStreams& io) {
    if (!o.outPath.empty() || !o.keyPath.empty() || o.play || o.record || o.show) {
        io.err << kPrefix
               << "--against checks a run made before and renders nothing: leave out -o, --key, "
                  "--play, --record and --show\n";
        return 2;
    }
    if (const std::string problem = reportProblem(o); !problem.empty()) {
        io.err << kPrefix << "--report " << o.reportPath << ": " << problem << '\n';
        return 2;
    }
    // The format comes from the file's name alone and is needed before reading, as readAnswerKey()
    // has to be told it.
    const std::optional<KeyFormat> format = keyFormatOfPath(o.againstPath);
    if (!format) {
        io.err << kPrefix << "--against " << o.againstPath
               << ": an answer key is named .txt, .lrc, .vtt, .srt or .csv\n";
        return 2;
    }
    std::ifstream keyFile(o.againstPath, std::ios::binary);
    if (!keyFile) {
        io.err << kPrefix << "--against " << o.againstPath << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    const ReadKey key = readAnswerKey(keyFile, *format);
    // With no texts there is nothing to score against, so an empty or unrecognised key stops here
    // and leaves the history untouched.
    if (key.entries.empty()) {
        io.err << kPrefix << "--against " << o.againstPath << ": no texts in it\n";
        return 1;
    }
    TypedCopy copy;
    {
        std::ifstream file;
        std::istream* in = io.input;
        if (o.checkPath != "-") {
            file.open(o.checkPath, std::ios::binary);
            if (!file) {
                io.err << kPrefix << "--check " << o.checkPath << ": " << std::strerror(errno)
                       << '\n';
                return 1;
            }
            in = &file;
        }
        std::string error;
        // The null test comes first so that a missing standard input is not dereferenced; `error`
        // is filled only by readCopy(), so that case brings its own words.
        if (in == nullptr || !readCopy(*in, copy, error)) {
            io.err << kPrefix << "--check " << o.checkPath << ": "
                   << (in == nullptr ? "there is no standard input to read" : error) << '\n';
            return 1;
        }
    }

    MessageShell shell(io.err);
    // The copy is scored under the settings noted in the key, not those of the present command
    // line. An empty history path stands for --no-history.
    const CopyResult result =
        checkCopyAgainstKey(key.entries, notedRun(key.runNote).settings, copy, shell,
                            o.noHistory ? std::string() : historyPath.string());
    for (std::size_t i = 0; i < result.texts.size(); ++i) {
        printTextMarks(io.out, i + 1, result.texts[i]);
    }
    printSummary(io.out, result);
    io.out.flush();
    // The marks are already printed and flushed at this point, so a failed report changes the exit
    // status but does not lose them.
    if (!o.reportPath.empty() && !writeReportFile(o, result, io)) return 1;
    return 0;
}

}  // namespace tavik
