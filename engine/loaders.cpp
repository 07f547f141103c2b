// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/loaders.h"

#include <cstring>

namespace tavik {
namespace {

// Loads text files and the voice bank, opens recordings, and tells the user in a warning box when
// one of these fails. Each load or open function calls a reader or recorder function that returns
// an outcome, and on failure passes that outcome to a message function. The message functions only
// build text, so they can be used without a Shell; for success they return an empty string, or no
// value in the case of a recording's end. Success shows nothing.
constexpr const char* kNoMemory = "Error allocating memory!";

void warn(Shell& shell, const std::string& text) {
    shell.messageBox(text, MessageIcon::Warning);
}

// The message names the file, and the system's reason on a line of its own when it gave one.
std::string withReason(std::string text, int error) {
    // Zero means the system gave no reason, and no line is added. The text from strerror is copied
    // at once, since a later call may overwrite it.
    if (error != 0) text.append("\n").append(std::strerror(error));
    return text;
}

}  // namespace

FileChooserRequest textFileChooserRequest(std::uint16_t opMode, const std::string& programDir) {
    FileChooserRequest request;
    // Every mode other than QsoFile, including a number that matches no mode, gets the word-list
    // folder and filters.
    if (static_cast<PracticeMode>(opMode) == PracticeMode::QsoFile) {
        // The folder name is appended without a separator, so programDir must end in one:
        // "/opt/app/" gives "/opt/app/qsos". The voice file's path is built the same way.
        request.folder = programDir + "qsos";
        request.filters = {{"QSO-list files (qs_*.TXT)", "qs_*.txt"}, {"All files (*.*)", "*.*"}};
    } else {
        request.folder = programDir + "words";
        request.filters = {{"Word-list files (wd_*.TXT)", "wd_*.txt"}, {"All files (*.*)", "*.*"}};
    }
    request.defaultExtension = "txt";
    request.promptToCreate = false;
    return request;
}

std::string textFileMessage(const FileProblem& problem) {
    switch (problem.kind) {
        case FileError::None:
            return {};
        case FileError::TooBig:
            return "Text file is too big.\n";
        case FileError::NoMemory:
            return kNoMemory;
        // These three share the message for a file that could not be read through; the kinds
        // listed last share the one for a file that was not opened.
        case FileError::ReadFailed:
        case FileError::ShortRead:
        case FileError::Stopped:
            return "Problem reading Text File!\n" + problem.path + "\n" + problem.reason();
        case FileError::Missing:
        case FileError::CannotOpen:
        case FileError::NotRegular:
            // The kinds are listed without a default, so a compiler can point out a new one that
            // has no message yet.
            break;
    }
    return "File not opened!\n" + problem.path + "\n" + problem.reason();
}

bool loadTextFile(TextFile& file, Shell& shell, std::uint16_t opMode,
                  const std::string& programDir) {
    const std::optional<std::string> chosen =
        shell.chooseTextFile(textFileChooserRequest(opMode, programDir));
    if (!chosen) return false;  // cancelled: nothing changes
    // The caller gets false for a cancelled chooser as well as for a failed load; only the failed
    // load has shown a warning.
    return loadTextFileAt(file, shell, *chosen);
}

bool loadTextFileAt(TextFile& file, Shell& shell, const std::string& path) {
    const FileProblem problem = readTextFile(file, path);
    // A warning appears only on failure, so textFileMessage is not asked here for the empty text
    // of FileError::None.
    if (problem.kind == FileError::None) return true;
    warn(shell, textFileMessage(problem));
    return false;
}

std::string voiceFileMessage(const VoiceLoad& load) {
    switch (load.kind) {
        case VoiceError::None:
            return {};
        case VoiceError::CannotOpen:
            return "Could not open Voice File!\n" + load.path + "\n" + load.reason;
        case VoiceError::BadFile:
            // This message and the final one name neither file nor reason, unlike those for a
            // failed open or read.
            return "Problem with Voice File!\n";
        case VoiceError::NoMemory:
            return kNoMemory;
        case VoiceError::ReadFailed:
            return "Problem reading Voice File!\n" + load.path + "\n" + load.reason;
        // A block that is too long leaves the switch for the general reading message, which also
        // catches a value outside the list.
        case VoiceError::BlockTooLong:
            break;
    }
    return "Problem reading Voice File!\n";
}

void loadVoiceBank(VoiceBank& bank, Shell& shell, const std::string& programDir,
                   SettingsRecord& settings) {
    loadVoiceBankFrom(bank, shell, programDir + "voice.iwv", settings);
}

void loadVoiceBankFrom(VoiceBank& bank, Shell& shell, const std::string& path,
                       SettingsRecord& settings) {
    const VoiceLoad load = readVoiceBank(bank, path);
    if (load.ok()) return;
    // The voice is switched off in the caller's settings before the box is shown. Cues need Voice
    // to be 1, so groups then get the plain pause in place of the clips. Loading a good bank later
    // does not switch it on again here.
    settings.Voice = 0;
    warn(shell, voiceFileMessage(load));
}

std::string wavOpenMessage(const WavOpen& open) {
    switch (open.kind) {
        case WavOpenError::None:
            return {};
        case WavOpenError::CannotOpen:
            return withReason("Could not open Wave Output File!\n" + open.path, open.error);
        case WavOpenError::NotRegular:
            // The word in what must fit after "It is", article included: "a directory" reads "It
            // is a directory, not a regular file".
            return "Could not open Wave Output File!\n" + open.path + "\nIt is " + open.what +
                   ", not a regular file: it is left alone.";
        case WavOpenError::NoFreeNumber:
            break;
    }
    // Here path stands for the folder holding the numbered recordings, not for one file, so it
    // closes the sentence about where to make room.
    return "No free Wave Output File name: tavik001.wav to tavik999.wav all exist!\n"
           "This run is not recorded. Move or delete some recordings in\n" +
           open.path;
}

void openWavFile(WavRecorder& recorder, Shell& shell, const std::string& programDir) {
    // Nothing is returned: a failed open is reported to the user and the caller carries on.
    // openWavFileAt returns the outcome for callers that must know.
    const WavOpen open = beginWavFile(recorder, programDir);
    if (!open.ok()) warn(shell, wavOpenMessage(open));
}

bool openWavFileAt(WavRecorder& recorder, Shell& shell, const std::string& path, bool overwrite) {
    // The overwrite choice is handed on as it is; no question is put to the user here if the file
    // exists.
    const WavOpen open = beginWavFileAt(recorder, path, overwrite);
    if (!open.ok()) warn(shell, wavOpenMessage(open));
    return open.ok();
}

std::optional<std::string> recordingEndMessage(RecordingEnd end, const std::string& path,
                                               int error) {
    // Only a failed write and the size limit have something to tell. A complete recording and a
    // run without one give no value, so reportRecordingEnd can be called after any run and stays
    // silent for those.
    switch (end) {
        case RecordingEnd::WriteFailed:
            // The path comes last in the text so that withReason can put the system's reason on
            // the line below it; with error 0 the message ends at the path.
            return withReason(
                "The recording stopped early: the disk is full or the file could not be "
                "written.\n" +
                    path,
                error);
        case RecordingEnd::SizeLimit:
            return withReason(
                "The recording is longer than the 4 GiB a Wave Output File holds and could not "
                "be rewritten as an RF64 file: players read its first 4 GiB.\n" +
                    path,
                error);
        case RecordingEnd::NoRecording:
        case RecordingEnd::Complete:
            break;
    }
    return std::nullopt;
}

void reportRecordingEnd(Shell& shell, RecordingEnd end, const std::string& path, int error) {
    if (const auto message = recordingEndMessage(end, path, error)) warn(shell, *message);
}

}  // namespace tavik
