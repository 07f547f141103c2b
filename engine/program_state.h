// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide records of the program, gathered in one aggregate that is passed by
// reference. Nothing here is global: tests and the command line each make their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "engine/run_hooks.h"
#include "engine/sound_stages.h"
#include "playback/audio_output.h"
#include "playback/device_buffer.h"
#include "playback/recording_sink.h"
#include "playback/voice_bank.h"
#include "playback/wav_recorder.h"
#include "synth/renderer.h"
#include "text/current_text.h"
#include "text/random.h"
#include "text/selection.h"
#include "text/text_file.h"

namespace tavik {

// The wave-output device with its two buffers. The buffers exist from a successful
// openDevice until the device-closed notification has been handled.
struct AudioDevice {
    AudioOutput* output = nullptr;        // the backend; owned by the front end
    bool handleOpen = false;              // a device handle is held (open or closing)
    AudioFormat format = kClassicFormat;  // asked for at the next open; the open one's after
    std::unique_ptr<DeviceBuffer> bufferA;
    std::unique_ptr<DeviceBuffer> bufferB;
};

struct PlaybackState {
    bool stopped = true;
    bool showText = false;
    bool closePending = false;
    bool waitingForNext = false;
    bool recordWav = false;
};

struct TimeLimitState {
    std::uint32_t timeLimitStart = 0;
    std::uint32_t timeLimitEnd = 0;
    bool timeLimitWrapped = false;
};

// The two-buffer pump: how far the current sequence of items has got, and the buffers that do
// something other than carry its next item.
struct PumpState {
    std::uint16_t position = 0;    // items of the sequence sent
    WaveHeader* last = nullptr;    // carries the sequence's last item, until it returns
    WaveHeader* held = nullptr;    // carries the pause, or holds the wait for Next
    WaveHeader* parked = nullptr;  // idle, until the next sequence starts in it
};

struct GroupSequencerState {
    PumpState pump;
    bool cuePhase = false;     // the sequence is the clips naming the text, not its characters
    bool answerPause = false;  // instant recognition: the pause in which the learner answers
    bool nextPause = false;    // instant recognition: the pause before the next character
};

struct TextSequencerState {
    PumpState pump;
    // With band conditions the band goes on while Next waits: both buffers carry stretches of
    // it, one after the other. `bandWaiting` counts those queued; once Next has been pressed
    // (`nextPressed`) they are let come back, and the next line starts in both.
    std::uint8_t bandWaiting = 0;
    bool nextPressed = false;
    WaveHeader* bandReturned = nullptr;  // the first of them back after Next
};

// Texts sent before the practice texts, one character each (the new characters of a course
// lesson): sent, shown and named like any text, but neither counted nor checked.
struct LeadInTexts {
    std::string pending;   // one byte per text still to send
    bool current = false;  // the text being sent is one of them
};

struct ProgramState {
    SettingsRecord settings;
    SelectionList selection;
    CurrentText text;
    RandomState random;
    RendererState renderer;
    SoundStages sound;       // the way the run's sound is made, beside the classic renderer
    std::uint64_t seed = 0;  // the program's seed, from which the band draws its own numbers
    TextFile textFile;
    VoiceBank voice;
    AudioDevice device;
    WavRecorder wav;
    PlaybackState flags;
    TimeLimitState timeLimit;
    GroupSequencerState group;
    TextSequencerState textSequencer;
    std::string programDir;  // the program's folder, ending in '/'
    std::string voicePath;   // the voice file; empty means programDir + "voice.iwv"
    std::string configPath;  // the configuration file; empty means programDir + "tavik.ini"
    // When set, a recording START writes this file instead of the next numbered one.
    std::string wavPath;
    bool wavOverwrite = false;
    int textHeight = 80;  // font height of the painted text

    // Ends of texts (the points where the time limit is checked) since the last START, and a
    // limit on them for the command line: when textsCompleted reaches textLimit (0 = none) the
    // run ends exactly as a passed time limit ends it.
    std::uint32_t textsCompleted = 0;
    std::uint32_t textLimit = 0;
    // Runs that a failing sound device ended, so that a front end can say so in its result.
    std::uint32_t deviceFailures = 0;
    // Recordings that ended before their run did (a write failed, the size limit was reached).
    std::uint32_t recordingsCutShort = 0;
    // Receivers of every buffer queued, besides the WAV recorder; owned by the front end.
    std::vector<RecordingSink*> sinks;
    // A text sent from its start to its end instead of random lines of a file; mode 2 only.
    TextInOrder inOrder;
    // What the practice session adds to a run (its drill and speed ladder); owned by the
    // session, null when there is none.
    RunHooks* hooks = nullptr;
    // The new characters of a course lesson, sent before its letter groups; empty otherwise.
    LeadInTexts introduction;
};

}  // namespace tavik
