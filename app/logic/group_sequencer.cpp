// Letter groups and grid squares: each text is sent one character per buffer, shown once its
// trailing space has been heard, then named clip by clip by the voice cues or followed by the
// two-second pause, and the next text starts in the two idle buffers.
#include "app/logic/audio_device.h"
#include "app/logic/sequencer.h"
#include "synth/timing.h"
#include "text/generators.h"

namespace tavik {
namespace {

enum class ItemKind { Character, Pause, Clip };

void sendItem(ProgramState& p, WaveHeader* header, ItemKind kind, std::uint8_t ch) {
    DeviceBuffer* buffer = bufferOf(p.device, header);
    if (buffer == nullptr) return;
    switch (kind) {
        case ItemKind::Character:
            renderCharacter(p.renderer, ch, buffer->samples, p.settings.Freq);
            break;
        case ItemKind::Pause:
            renderPause(p.renderer, buffer->samples);
            break;
        case ItemKind::Clip:
            copyVoiceClip(p.voice, ch, buffer->samples);
            break;
    }
    buffer->header.dwBufferLength = buffer->samples.fill;
    if (p.flags.recordWav) {
        appendToWavFile(p.wav, buffer->samples.samples.data(), buffer->samples.fill);
    }
    queueBuffer(p.device, buffer->header);
}

void newText(ProgramState& p) {
    if (p.settings.OpMode == 0) {
        makeGroup(p.text, p.settings.WdLen, p.selection, p.random);
    } else {
        const SettingsRecord& s = p.settings;
        makeGridSquare(p.text, {s.LonMin, s.LonMax, s.LatMin, s.LatMax}, p.random);
    }
}

// Starts a sequence of `count` items (the text's characters, or the clips naming them) in two
// idle buffers; `first` may be none.
void startPair(ProgramState& p, WaveHeader* first, WaveHeader* second, ItemKind kind,
               std::uint16_t count) {
    GroupSequencerState& g = p.group;
    WaveHeader*& last = kind == ItemKind::Clip ? g.lastCueBuffer : g.lastCharBuffer;
    g.position = 0;
    if (first != nullptr) {
        sendItem(p, first, kind, p.text.SendText[0]);
        g.position = 1;
        g.parkedBuffer = nullptr;
        if (g.position == count) {
            last = first;
            g.parkedBuffer = second;
            return;
        }
    }
    sendItem(p, second, kind, p.text.SendText[g.position]);
    ++g.position;
    if (g.position == count) last = second;
}

bool cuesWanted(const ProgramState& p) {
    // A text that is only its trailing space has nothing to name: it gets the pause.
    return p.settings.Voice == 1 && p.voice.loaded && p.text.sendLength > 1;
}

void nextText(ProgramState& p, Shell& shell, WaveHeader* returned) {
    p.flags.showText = false;
    shell.repaint();
    endOfText(p);
    if (p.flags.stopped) return;  // the run ends here; this buffer stays idle
    newText(p);
    startPair(p, p.group.parkedBuffer, returned, ItemKind::Character, p.text.sendLength);
}

void bufferDone(ProgramState& p, Shell& shell, WaveHeader* b) {
    GroupSequencerState& g = p.group;
    if (!g.cuePhase) {
        if (g.position < p.text.sendLength) {
            sendItem(p, b, ItemKind::Character, p.text.SendText[g.position]);
            ++g.position;
            if (g.position == p.text.sendLength) g.lastCharBuffer = b;
        } else if (b == g.lastCharBuffer) {
            g.lastCharBuffer = nullptr;
            p.flags.showText = true;
            shell.repaint();
            if (cuesWanted(p)) {
                --p.text.sendLength;  // the trailing space is not named
                g.cuePhase = true;
                startPair(p, g.parkedBuffer, b, ItemKind::Clip, p.text.sendLength);
            } else {
                sendItem(p, b, ItemKind::Pause, 0);
                g.pauseBuffer = b;
            }
        } else if (b == g.pauseBuffer) {
            g.pauseBuffer = nullptr;
            nextText(p, shell, b);
        } else {
            g.parkedBuffer = b;
        }
        return;
    }
    if (g.position < p.text.sendLength) {
        sendItem(p, b, ItemKind::Clip, p.text.SendText[g.position]);
        ++g.position;
        if (g.position == p.text.sendLength) g.lastCueBuffer = b;
    } else if (b == g.lastCueBuffer) {
        g.lastCueBuffer = nullptr;
        g.cuePhase = false;
        nextText(p, shell, b);
    } else {
        g.parkedBuffer = b;
    }
}

}  // namespace

int groupSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned) {
    switch (event) {
        case SequencerEvent::Begin: {
            int failed = 0;
            if (!p.device.handleOpen && !openDeviceOrWarn(p.device, shell)) failed = 1;
            startTimeLimit(p);
            p.flags.showText = false;
            p.group = GroupSequencerState{};
            return failed;
        }
        case SequencerEvent::DeviceOpen:
            if (!p.device.bufferA || !p.device.bufferB) return 0;
            p.renderer.timing = computeSendTiming(p.settings.Wpm, p.settings.Farns);
            newText(p);
            startPair(p, &p.device.bufferA->header, &p.device.bufferB->header, ItemKind::Character,
                      p.text.sendLength);
            return 0;
        case SequencerEvent::BufferDone:
            if (bufferOf(p.device, returned) != nullptr) bufferDone(p, shell, returned);
            return 0;
        default:
            return 0;
    }
}

}  // namespace tavik
