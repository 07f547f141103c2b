// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files and the device a run needs, as the user meets them: each loader's result turned into
// its message, its warning beep and, for the text files, the file chooser. The loaders below the
// program logic only return what became of a load.
#include <cstdint>
#include <optional>
#include <string>

#include "config/settings_record.h"
#include "engine/shell.h"
#include "playback/voice_bank.h"
#include "playback/wav_recorder.h"
#include "synth/file_read.h"
#include "text/text_file.h"

namespace tavik {

// The chooser of a text file: folder programDir + "words" for mode 2, "qsos" for mode 3.
FileChooserRequest textFileChooserRequest(std::uint16_t opMode, const std::string& programDir);
// The warning of a text file that could not be loaded.
std::string textFileMessage(const FileProblem& problem);
// Asks the shell for a file of the mode, reads and indexes it. true when a file was loaded;
// false when cancelled or failed (the warning shown).
bool loadTextFile(TextFile& file, Shell& shell, std::uint16_t opMode,
                  const std::string& programDir);
// Reads and indexes a file at a known path, with the same checks and messages.
bool loadTextFileAt(TextFile& file, Shell& shell, const std::string& path);

// The warning of a voice file that could not be loaded.
std::string voiceFileMessage(const VoiceLoad& load);
// Loads programDir + "voice.iwv". On failure: the message is shown, the bank holds nothing and
// the voice cues are turned off (settings.Voice becomes 0).
void loadVoiceBank(VoiceBank& bank, Shell& shell, const std::string& programDir,
                   SettingsRecord& settings);
// The same for a file at a known path.
void loadVoiceBankFrom(VoiceBank& bank, Shell& shell, const std::string& path,
                       SettingsRecord& settings);

// The warning of a recording that could not be opened.
std::string wavOpenMessage(const WavOpen& open);
// beginWavFile and beginWavFileAt, telling the user when the recording could not be opened.
void openWavFile(WavRecorder& recorder, Shell& shell, const std::string& programDir);
bool openWavFileAt(WavRecorder& recorder, Shell& shell, const std::string& path, bool overwrite);
// Why a finished recording ended early, naming the file and the system's reason when there is
// one; nothing for NoRecording and Complete.
std::optional<std::string> recordingEndMessage(RecordingEnd end, const std::string& path,
                                               int error = 0);
// Tells the user, in one message, that a finished recording ended early.
void reportRecordingEnd(Shell& shell, RecordingEnd end, const std::string& path, int error = 0);

}  // namespace tavik
