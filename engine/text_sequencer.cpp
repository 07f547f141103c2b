// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of a word/phrase file (mode 2) or a QSO file (mode 3), one character per buffer. The
// line is shown before, word by word during, or after its sending; a character counts as heard
// when the buffer carrying it comes back, so the display follows the sound. Mode 2 follows every
// line with the two-second pause; mode 3 waits for the Next button: with nothing queued, or, with
// band conditions on, with stretches of the band in both buffers, so that the band goes on.
#include "engine/audio_device.h"
#include "engine/pump.h"
#include "engine/sequencer.h"
#include "engine/sound_stages.h"
#include "synth/timing.h"
#include "text/text_file.h"

namespace tavik {
namespace {

bool isQsoMode(const ProgramState& p) {
    return practiceMode(p.settings) == PracticeMode::QsoFile;
}

void show(ProgramState& p, Shell& shell) {
    if (isQsoMode(p)) {
        shell.setTextBoxText(p.text.display());
    } else {
        p.flags.showText = true;
        shell.repaint();
    }
}

// The character the returned buffer carried has been heard.
void note(ProgramState& p, Shell& shell, const WaveHeader* b) {
    const auto c = static_cast<std::uint8_t>(b->tag);
    if (c == 0) return;
    appendShownChar(p.text, c);
    if (textDisplay(p.settings) == TextDisplay::ByWord && c == ' ') show(p, shell);
}

// The next line: a random one of the file, or the next one of a text sent in order. false when
// a text sent in order has no line left: the run has been ended there.
bool newLine(ProgramState& p, Shell& shell) {
    if (!p.inOrder.active) {
        pickRandomLine(p.textFile, p.text, p.random);
    } else if (!pickNextLine(p.inOrder, p.text)) {
        endRunAtTextBoundary(p);
        return false;
    }
    const bool shownBefore = textDisplay(p.settings) == TextDisplay::Before;
    if (!shownBefore) p.text.clearDisplay();  // rebuilt from what is heard
    if (isQsoMode(p)) {
        shell.setTextBoxText(p.text.display());
    } else if (shownBefore) {
        p.flags.showText = true;
        shell.repaint();
    }
    return true;
}

void startLine(ProgramState& p, WaveHeader* first, WaveHeader* second) {
    startSequence(p, p.textSequencer.pump, first, second, ItemKind::Character, p.text.sendLength);
}

// Next waits with band conditions on: b and the idle buffer carry the band on.
void waitWithTheBand(ProgramState& p, WaveHeader* b) {
    TextSequencerState& t = p.textSequencer;
    for (WaveHeader* buffer : {t.pump.parked, b}) {
        if (buffer == nullptr) continue;
        sendItem(p, buffer, ItemKind::Band, 0);
        ++t.bandWaiting;
    }
    t.pump.parked = nullptr;
    t.pump.held = nullptr;
}

void nextLine(ProgramState& p, Shell& shell);

// One of the band's buffers has come back while Next waits, or after it was pressed.
void bandBufferDone(ProgramState& p, Shell& shell, WaveHeader* b) {
    TextSequencerState& t = p.textSequencer;
    if (!t.nextPressed) {
        sendItem(p, b, ItemKind::Band, 0);
        return;
    }
    if (--t.bandWaiting > 0) {
        t.pump.parked = b;
        return;
    }
    t.nextPressed = false;
    t.pump.held = b;
    nextLine(p, shell);
}

void bufferDone(ProgramState& p, Shell& shell, WaveHeader* b) {
    PumpState& pump = p.textSequencer.pump;
    if (p.textSequencer.bandWaiting > 0) {
        bandBufferDone(p, shell, b);
        return;
    }
    const bool rebuilding = textDisplay(p.settings) != TextDisplay::Before;
    switch (bufferReturned(pump, b, p.text.sendLength)) {
        case Returned::More:
            if (rebuilding) note(p, shell, b);
            sendNextItem(p, pump, b, ItemKind::Character, p.text.sendLength);
            break;
        case Returned::Last:
            if (rebuilding) appendShownChar(p.text, static_cast<std::uint8_t>(b->tag));
            if (isQsoMode(p)) {
                shell.setTextBoxText(p.text.display());
                p.flags.waitingForNext = true;
                shell.setNextButtonVisible(true);
                if (bandRunsOn(p)) {
                    waitWithTheBand(p, b);
                } else {
                    pump.held = b;
                }
            } else {
                p.flags.showText = true;
                shell.repaint();
                holdWithPause(p, pump, b);
            }
            break;
        case Returned::Held:
            p.flags.showText = false;
            shell.repaint();
            endOfText(p);
            if (p.flags.stopped) return;  // the run ends after the pause; b stays idle
            if (runTimingMoves(p)) p.renderer.timing = runTiming(p);  // the ladder's new speed
            if (!newLine(p, shell)) return;
            startLine(p, pump.parked, b);
            break;
        case Returned::Parked:
            if (rebuilding) note(p, shell, b);
            break;
    }
}

// The line after Next, in the two idle buffers (pump.parked and pump.held).
void nextLine(ProgramState& p, Shell& shell) {
    PumpState& pump = p.textSequencer.pump;
    endOfText(p);
    if (!p.flags.stopped && runTimingMoves(p)) p.renderer.timing = runTiming(p);
    if (!p.flags.stopped && newLine(p, shell)) startLine(p, pump.parked, pump.held);
    pump.held = nullptr;
}

void next(ProgramState& p, Shell& shell) {
    shell.setNextButtonVisible(false);
    p.flags.waitingForNext = false;
    // The band's buffers come back first; the line starts when the last of them has.
    if (p.textSequencer.bandWaiting > 0) {
        p.textSequencer.nextPressed = true;
        return;
    }
    nextLine(p, shell);
}

}  // namespace

bool textSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned) {
    switch (event) {
        case SequencerEvent::Begin: {
            const bool opened = p.device.handleOpen || openDeviceOrWarn(p.device, shell);
            p.flags.showText = false;
            p.textSequencer = TextSequencerState{};
            p.flags.waitingForNext = false;
            if (p.hooks != nullptr) p.hooks->runBegins(p);
            return opened;
        }
        case SequencerEvent::DeviceOpen:
            if (!p.device.bufferA || !p.device.bufferB) return true;
            if (!p.textFile.held && !p.inOrder.active) return true;
            beginRunSound(p);
            if (!newLine(p, shell)) return true;
            startTimeLimit(p);
            startLine(p, &p.device.bufferA->header, &p.device.bufferB->header);
            return true;
        case SequencerEvent::BufferDone:
            if (bufferOf(p.device, returned) != nullptr) bufferDone(p, shell, returned);
            return true;
        case SequencerEvent::Next:
            if (p.flags.waitingForNext) next(p, shell);
            return true;
    }
    return true;
}

}  // namespace tavik
