// SPDX-License-Identifier: GPL-3.0-or-later
// Letter groups and grid squares: each text is sent one character per buffer, shown once its
// trailing space has been heard, then named clip by clip by the voice cues or followed by the
// two-second pause, and the next text starts in the two idle buffers. In instant recognition the
// character is asked: after its sound comes the pause in which the learner answers, and the
// character is shown at the answer or at the end of that pause; then the voice names it (when
// on), and a second pause comes before the next character.
#include <utility>

#include "config/practice_modes.h"
#include "engine/audio_device.h"
#include "engine/pump.h"
#include "engine/sequencer.h"
#include "synth/timing.h"
#include "text/drills.h"
#include "text/generators.h"

namespace tavik {
namespace {

// A new character of the course, on its own, before the letter groups.
bool introductionText(ProgramState& p) {
    LeadInTexts& intro = p.introduction;
    intro.current =
        !intro.pending.empty() && practiceMode(p.settings) == PracticeMode::LetterGroups;
    if (!intro.current) return false;
    setDrillText(p.text, intro.pending.substr(0, 1));
    intro.pending.erase(0, 1);
    return true;
}

void newText(ProgramState& p) {
    if (introductionText(p)) return;
    if (practiceMode(p.settings) == PracticeMode::LetterGroups && p.hooks != nullptr &&
        p.hooks->drawGroup(p))
        return;
    // The mode's own text source (START begins this sequencer only for a mode of generated
    // texts).
    const PracticeModeRow* mode = modeRowOf(p.settings);
    if (mode != nullptr && mode->source != nullptr) {
        mode->source(p.text, p.settings, p.selection, p.random);
    }
}

bool cuesWanted(const ProgramState& p) {
    // A text that is only its trailing space has nothing to name: it gets the pause.
    return p.settings.Voice == 1 && p.voice.loaded && p.text.sendLength > 1;
}

// Instant recognition asks the learner first: the character and the clips wait for the pause.
bool asksTheLearner(const ProgramState& p) {
    return p.hooks != nullptr && p.hooks->asksTheLearner();
}

void startCues(ProgramState& p, WaveHeader* b) {
    GroupSequencerState& g = p.group;
    --p.text.sendLength;  // the trailing space is not named
    g.cuePhase = true;
    startSequence(p, g.pump, g.pump.parked, b, ItemKind::Clip, p.text.sendLength);
}

void nextText(ProgramState& p, Shell& shell, WaveHeader* returned) {
    p.flags.showText = false;
    shell.repaint();
    // An introduced character is no practice text: neither counted nor ending the run.
    if (!std::exchange(p.introduction.current, false)) endOfText(p);
    if (p.flags.stopped) return;  // the run ends here; this buffer stays idle
    if (runTimingMoves(p)) p.renderer.timing = runTiming(p);  // the ladder's new speed
    newText(p);
    startSequence(p, p.group.pump, p.group.pump.parked, returned, ItemKind::Character,
                  p.text.sendLength);
}

void bufferDone(ProgramState& p, Shell& shell, WaveHeader* b) {
    GroupSequencerState& g = p.group;
    const ItemKind kind = g.cuePhase ? ItemKind::Clip : ItemKind::Character;
    switch (bufferReturned(g.pump, b, p.text.sendLength)) {
        case Returned::More:
            sendNextItem(p, g.pump, b, kind, p.text.sendLength);
            break;
        case Returned::Last:
            if (g.cuePhase) {
                g.cuePhase = false;
                if (asksTheLearner(p)) {
                    g.nextPause = true;
                    holdWithPause(p, g.pump, b);
                } else {
                    nextText(p, shell, b);
                }
                break;
            }
            if (asksTheLearner(p)) {
                // Shown only once answered; the answer may already have come.
                p.flags.showText = p.hooks->answerShown();
                shell.repaint();
                g.answerPause = true;
                holdWithPause(p, g.pump, b);
                break;
            }
            p.flags.showText = true;
            shell.repaint();
            if (cuesWanted(p)) {
                startCues(p, b);
            } else {
                holdWithPause(p, g.pump, b);
            }
            break;
        case Returned::Held:
            if (std::exchange(g.answerPause, false) && !p.flags.stopped) {
                p.hooks->showAnswer(p);
                shell.repaint();
                if (cuesWanted(p)) {
                    startCues(p, b);
                } else {
                    g.nextPause = true;
                    holdWithPause(p, g.pump, b);
                }
            } else {
                g.nextPause = false;
                nextText(p, shell, b);
            }
            break;
        case Returned::Parked:
            break;
    }
}

}  // namespace

bool groupSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned) {
    switch (event) {
        case SequencerEvent::Begin: {
            const bool opened = p.device.handleOpen || openDeviceOrWarn(p.device, shell);
            startTimeLimit(p);
            p.flags.showText = false;
            p.group = GroupSequencerState{};
            if (p.hooks != nullptr) p.hooks->runBegins(p);
            return opened;
        }
        case SequencerEvent::DeviceOpen:
            if (!p.device.bufferA || !p.device.bufferB) return true;
            beginRunSound(p);
            newText(p);
            startSequence(p, p.group.pump, &p.device.bufferA->header, &p.device.bufferB->header,
                          ItemKind::Character, p.text.sendLength);
            return true;
        case SequencerEvent::BufferDone:
            if (bufferOf(p.device, returned) != nullptr) bufferDone(p, shell, returned);
            return true;
        case SequencerEvent::Next:
            return true;
    }
    return true;
}

}  // namespace tavik
