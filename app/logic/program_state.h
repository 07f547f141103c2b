#pragma once
// The process-wide records of the program, gathered in one aggregate that is passed by
// reference. Nothing here is global: tests and the command line each make their own.
#include <cstdint>
#include <memory>
#include <string>

#include "app/config/settings_record.h"
#include "playback/audio_output.h"
#include "playback/device_buffer.h"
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
    AudioOutput* output = nullptr;  // the backend; owned by the front end
    bool handleOpen = false;        // a device handle is held (open or closing)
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

struct GroupSequencerState {
    std::uint16_t position = 0;
    bool cuePhase = false;
    WaveHeader* lastCharBuffer = nullptr;
    WaveHeader* pauseBuffer = nullptr;
    WaveHeader* lastCueBuffer = nullptr;
    WaveHeader* parkedBuffer = nullptr;
};

struct TextSequencerState {
    std::uint16_t position = 0;
    WaveHeader* lastCharBuffer = nullptr;
    WaveHeader* heldBuffer = nullptr;
    WaveHeader* parkedBuffer = nullptr;
};

struct ProgramState {
    SettingsRecord settings;
    SelectionList selection;
    CurrentText text;
    RandomState random;
    RendererState renderer;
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
};

}  // namespace tavik
