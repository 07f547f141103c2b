// Lines of a word/phrase file (mode 2) or a QSO file (mode 3), one character per buffer. The
// line is shown before, word by word during, or after its sending; a character counts as heard
// when the buffer carrying it comes back, so the display follows the sound. Mode 2 follows every
// line with the two-second pause; mode 3 waits, with nothing queued, for the Next button.
#include "app/logic/audio_device.h"
#include "app/logic/sequencer.h"
#include "synth/timing.h"
#include "text/text_file.h"

namespace tavik {
namespace {

// Stored in dwUser for a pause. note() ignores this value, while a character buffer carries its
// own character code there.
constexpr std::uintptr_t kPauseTag = 0;

void sendItem(ProgramState& p, WaveHeader* header, bool pause, std::uint8_t ch) {
    DeviceBuffer* buffer = bufferOf(p.device, header);
    if (buffer == nullptr) return;
    if (pause) {
        renderPause(p.renderer, buffer->samples);
    } else {
        renderCharacter(p.renderer, ch, buffer->samples, p.settings.Freq);
    }
    if (p.flags.recordWav) {
        appendToWavFile(p.wav, buffer->samples.samples.data(), buffer->samples.fill);
    }
    // bufferDone rebuilds the display from dwUser when the buffer comes back, so the tag and the
    // length must both be set before queueBuffer hands the header over.
    buffer->header.dwUser = pause ? kPauseTag : ch;
    buffer->header.dwBufferLength = buffer->samples.fill;
    queueBuffer(p.device, buffer->header);
}

bool isQsoMode(const ProgramState& p) {
    return p.settings.OpMode == 3;
}

void show(ProgramState& p, Shell& shell) {
    if (isQsoMode(p)) {
        shell.setTextBoxText(p.text.display());
    } else {
        p.flags.showText = true;
        shell.repaint();
    }
}

// Adds the character a returned buffer carried to the display. It must run before sendItem reuses
// that buffer, because sendItem overwrites dwUser. With TxtMode 1 a space shows the words so far;
// with a higher TxtMode the text gathers unseen until the last character has been heard.
void note(ProgramState& p, Shell& shell, const WaveHeader* b) {
    const auto c = static_cast<std::uint8_t>(b->dwUser);
    if (c == 0) return;
    appendShownChar(p.text, c);
    if (p.settings.TxtMode == 1 && c == ' ') show(p, shell);
}

void newLine(ProgramState& p, Shell& shell) {
    pickRandomLine(p.textFile, p.text, p.random);
    if (p.settings.TxtMode != 0) p.text.clearDisplay();  // rebuilt from what is heard
    // The box is set whatever TxtMode is: to the whole line with 0, otherwise to the emptied
    // display, which removes the previous line.
    if (isQsoMode(p)) {
        shell.setTextBoxText(p.text.display());
    } else if (p.settings.TxtMode == 0) {
        p.flags.showText = true;
        shell.repaint();
    }
}

// Queues first before second so that the characters play in order. A one-character line uses only
// first: position becomes 1, equal to sendLength, and second is parked for the next line. The line
// must hold at least one character, since SendText[0] is read before any length check.
void startPair(ProgramState& p, WaveHeader* first, WaveHeader* second) {
    TextSequencerState& t = p.textSequencer;
    t.position = 0;
    if (first != nullptr) {
        sendItem(p, first, false, p.text.SendText[0]);
        t.position = 1;
        t.parkedBuffer = nullptr;
        if (t.position == p.text.sendLength) {
            t.lastCharBuffer = first;
            t.parkedBuffer = second;
            return;
        }
    }
    sendItem(p, second, false, p.text.SendText[t.position]);
    ++t.position;
    if (t.position == p.text.sendLength) t.lastCharBuffer = second;
}

// Example with three characters: A carries character 0 and B character 1. A returns, takes
// character 2 and becomes lastCharBuffer. B returns with position at 3 and is parked. A returns
// again and is held, playing the pause in mode 2 or idle in mode 3. The next line starts in B,
// then A.
void bufferDone(ProgramState& p, Shell& shell, WaveHeader* b) {
    TextSequencerState& t = p.textSequencer;
    const bool rebuilding = p.settings.TxtMode != 0;
    if (t.position < p.text.sendLength) {
        if (rebuilding) note(p, shell, b);
        sendItem(p, b, false, p.text.SendText[t.position]);
        ++t.position;
        if (t.position == p.text.sendLength) t.lastCharBuffer = b;
    } else if (b == t.lastCharBuffer) {
        t.lastCharBuffer = nullptr;
        if (rebuilding) appendShownChar(p.text, static_cast<std::uint8_t>(b->dwUser));
        if (isQsoMode(p)) {
            shell.setTextBoxText(p.text.display());
            t.heldBuffer = b;
            p.flags.waitingForNext = true;
            shell.setNextButtonVisible(true);
        } else {
            p.flags.showText = true;
            shell.repaint();
            sendItem(p, b, true, 0);
            t.heldBuffer = b;
        }
    } else if (b == t.heldBuffer) {
        t.heldBuffer = nullptr;
        p.flags.showText = false;
        shell.repaint();
        endOfText(p);
        if (p.flags.stopped) return;  // the run ends after the pause; b stays idle
        newLine(p, shell);
        startPair(p, t.parkedBuffer, b);
    } else {
        if (rebuilding) note(p, shell, b);
        t.parkedBuffer = b;
    }
}

void next(ProgramState& p, Shell& shell) {
    TextSequencerState& t = p.textSequencer;
    shell.setNextButtonVisible(false);
    endOfText(p);
    if (!p.flags.stopped) {
        newLine(p, shell);
        // startPair still needs heldBuffer as its second buffer, so the field is cleared only
        // afterwards.
        startPair(p, t.parkedBuffer, t.heldBuffer);
    }
    p.flags.waitingForNext = false;
    t.heldBuffer = nullptr;
}

}  // namespace

int textSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned) {
    switch (event) {
        case SequencerEvent::Begin: {
            int failed = 0;
            if (!p.device.handleOpen && !openDeviceOrWarn(p.device, shell)) failed = 1;
            p.flags.showText = false;
            p.textSequencer = TextSequencerState{};
            p.flags.waitingForNext = false;
            return failed;
        }
        case SequencerEvent::DeviceOpen:
            if (!p.device.bufferA || !p.device.bufferB || !p.textFile.held) return 0;
            p.renderer.timing = computeSendTiming(p.settings.Wpm, p.settings.Farns);
            newLine(p, shell);
            // The clock starts once the device is open, so the time spent opening it does not
            // count towards the limit.
            startTimeLimit(p);
            startPair(p, &p.device.bufferA->header, &p.device.bufferB->header);
            return 0;
        case SequencerEvent::BufferDone:
            if (bufferOf(p.device, returned) != nullptr) bufferDone(p, shell, returned);
            return 0;
        case SequencerEvent::Next:
            // A press at another time is ignored: next() relies on heldBuffer, which is set
            // together with waitingForNext.
            if (p.flags.waitingForNext) next(p, shell);
            return 0;
        default:
            return 0;
    }
}

}  // namespace tavik
