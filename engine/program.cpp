// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/program.h"

#include "config/config_file.h"
#include "config/practice_modes.h"
#include "engine/audio_device.h"
#include "engine/loaders.h"
#include "engine/sequencer.h"

namespace tavik {
namespace {

constexpr std::string_view kModeNotImplemented =
    "This mode not implemented yet.\nSetting mode: Random Letter Groups\n";
constexpr std::string_view kNothingPicked =
    "No characters are picked for letter groups.\n"
    "Choose some with Settings, Pick letters.\n";
constexpr std::string_view kDeviceFailed =
    "The sound device stopped working.\nPractice has been stopped.\n";

std::string configPathOf(const ProgramState& p) {
    return p.configPath.empty() ? p.programDir + "tavik.ini" : p.configPath;
}

std::string voicePathOf(const ProgramState& p) {
    return p.voicePath.empty() ? p.programDir + "voice.iwv" : p.voicePath;
}

void sequencerFor(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* buffer) {
    const PracticeMode mode = practiceMode(p.settings);
    if (sendsGeneratedTexts(mode)) {
        groupSequencer(p, shell, event, buffer);
    } else if (sendsTextFileLines(mode)) {
        textSequencer(p, shell, event, buffer);
    }
}

void began(ProgramState& p, Shell& shell) {
    p.flags.stopped = false;
    shell.repaint();
}

void openRecording(ProgramState& p, Shell& shell) {
    if (!p.flags.recordWav) return;
    p.wav.format = p.device.format;
    if (p.wavPath.empty()) {
        openWavFile(p.wav, shell, p.programDir);
    } else {
        closeWavFile(p.wav);
        openWavFileAt(p.wav, shell, p.wavPath, p.wavOverwrite);
    }
}

void start(ProgramState& p, Shell& shell) {
    p.textsCompleted = 0;
    // A character speed below the overall speed has no timing: nothing starts.
    if (const CharSpeedTiming timing = runTimingOf(p.settings);
        timing.error != CharSpeedError::None) {
        shell.messageBox(charSpeedMessage(timing.error), MessageIcon::Warning);
        return;
    }
    // The device opens at the quality's format (one still open keeps the format it has).
    if (!p.device.handleOpen) p.device.format = soundFormatOf(p.settings);
    const PracticeMode mode = practiceMode(p.settings);
    if (mode != PracticeMode::QsoFile) shell.setTextBoxVisible(false);
    if (sendsGeneratedTexts(mode)) {
        if (mode == PracticeMode::LetterGroups && p.selection.length == 0) {
            // An empty selection cannot be drawn from: nothing starts, nothing is recorded.
            shell.messageBox(kNothingPicked, MessageIcon::Warning);
            return;
        }
        if (p.settings.Voice == 1 && !p.voice.loaded) {
            loadVoiceBankFrom(p.voice, shell, voicePathOf(p), p.settings);
        }
        p.textHeight = 80;
        if (groupSequencer(p, shell, SequencerEvent::Begin, nullptr)) began(p, shell);
    } else if (sendsTextFileLines(mode)) {
        freeVoiceBank(p.voice);
        if (mode == PracticeMode::WordFile && p.inOrder.active) {
            p.inOrder.next = 0;  // every START sends the text from its beginning
        } else if (!loadTextFile(p.textFile, shell, p.settings.OpMode, p.programDir)) {
            return;
        }
        if (mode == PracticeMode::QsoFile) shell.setTextBoxVisible(true);
        p.textHeight = 40;
        if (textSequencer(p, shell, SequencerEvent::Begin, nullptr)) began(p, shell);
    } else {
        shell.messageBox(kModeNotImplemented, MessageIcon::Warning);
        p.settings.OpMode = 0;
    }
    openRecording(p, shell);
}

}  // namespace

void createProgram(ProgramState& p, AudioOutput& output, const std::string& programDir,
                   std::uint32_t seed) {
    p.programDir = programDir;
    if (!p.programDir.empty() && p.programDir.back() != '/') p.programDir += '/';
    p.device.output = &output;
    loadConfigFile(p.settings, p.selection, configPathOf(p));
    seedRandom(p.random, seed);
    p.seed = seed;
    p.flags.stopped = true;
}

void startStop(ProgramState& p, Shell& shell) {
    // Once the window is closing, a START that was already on its way (a click queued behind
    // the close) must not begin a run the close would then wait for.
    if (p.flags.closePending) return;
    if (p.flags.stopped) {
        start(p, shell);
    } else {
        stopPractice(p, shell);
    }
}

void pressNext(ProgramState& p, Shell& shell) {
    shell.setNextButtonVisible(false);
    textSequencer(p, shell, SequencerEvent::Next, nullptr);
}

void stopPractice(ProgramState& p, Shell& shell) {
    p.flags.stopped = true;
    p.introduction = {};
    p.flags.showText = false;
    shell.setNextButtonVisible(false);
    if (practiceMode(p.settings) == PracticeMode::WordFile) {
        releaseTextFile(p.textFile);
    } else if (practiceMode(p.settings) == PracticeMode::QsoFile) {
        shell.setTextBoxText("");
        if (p.flags.waitingForNext && p.textSequencer.bandWaiting == 0) {
            // Nothing is queued while Next waits, so the device closes at once.
            closeDevice(p.device);
            p.device.handleOpen = false;
        }
        // With band conditions the band's buffers are queued: they come back as any others.
        p.flags.waitingForNext = false;
        p.textSequencer.bandWaiting = 0;
        p.textSequencer.nextPressed = false;
        releaseTextFile(p.textFile);
    }
    stopRunSound(p);
    const RecordingEnd recording = closeWavFile(p.wav);
    if (recording == RecordingEnd::WriteFailed || recording == RecordingEnd::SizeLimit) {
        ++p.recordingsCutShort;
    }
    shell.repaint();
    // A recording cut short is told about here, once, when its run has stopped: never while
    // the sound is being fed.
    reportRecordingEnd(shell, recording, p.wav.path, p.wav.error);
}

bool saveConfiguration(ProgramState& p, std::string* reason) {
    std::string why;
    const bool saved = saveConfigFile(p.settings, p.selection, configPathOf(p), why);
    if (reason != nullptr) *reason = why;
    return saved;
}

bool requestClose(ProgramState& p, Shell& /*shell*/) {
    if (!p.device.handleOpen) return true;
    // The queued sound plays out (with band conditions, followed by the band's fade); the last
    // returned buffer's close succeeds and the device-closed notification completes the
    // recording and closes the window.
    p.flags.stopped = true;
    p.flags.closePending = true;
    closeDevice(p.device);
    p.flags.waitingForNext = false;
    return false;
}

void handleNotification(ProgramState& p, Shell& shell, const DeviceNotification& n) {
    switch (n.event) {
        case DeviceEvent::Open:
            if (p.flags.stopped) {
                // The run was stopped before its device reported open: nothing is queued, so
                // the device closes at once and its buffers are released on Close.
                closeDevice(p.device);
            } else {
                sequencerFor(p, shell, SequencerEvent::DeviceOpen, nullptr);
            }
            break;
        case DeviceEvent::Done:
            if (p.flags.stopped) {
                // The window closes once the queued sound has played out; the band's fade
                // follows it, in the first buffer back.
                if (DeviceBuffer* buffer = bufferOf(p.device, n.header);
                    buffer != nullptr && p.flags.closePending) {
                    queueBandEnd(p, *buffer);
                }
                closeDevice(p.device);  // fails while the other buffer is still queued
            } else {
                sequencerFor(p, shell, SequencerEvent::BufferDone, n.header);
            }
            break;
        case DeviceEvent::Close:
            stopPractice(p, shell);
            releaseDevice(p.device);
            if (p.flags.closePending) shell.closeWindow();
            break;
        case DeviceEvent::Failed: {
            // Nothing queued will play. The run stops as STOP stops it: the reset returns every
            // buffer, so the close succeeds at once and the Close that follows releases them
            // (and completes a pending window close). The next START opens the device afresh.
            if (!p.device.handleOpen) break;
            const bool wasRunning = !p.flags.stopped;
            stopPractice(p, shell);
            closeDevice(p.device);
            if (wasRunning) {
                ++p.deviceFailures;
                shell.warningBeep();
                shell.messageBox(kDeviceFailed, MessageIcon::Warning);
            }
            break;
        }
    }
}

int drainNotifications(ProgramState& p, Shell& shell) {
    if (p.device.output == nullptr) return 0;
    int handled = 0;
    DeviceNotification n;
    while (p.device.output->takeNotification(n)) {
        handleNotification(p, shell, n);
        ++handled;
    }
    return handled;
}

void destroyProgram(ProgramState& p) {
    freeVoiceBank(p.voice);
    releaseTextFile(p.textFile);
    // A recording opened by a START that started nothing is still open: finish it so that its
    // header is valid.
    closeWavFile(p.wav);
}

}  // namespace tavik
