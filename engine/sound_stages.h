// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound of a run: which way each item is made from the settings, and the state that way
// carries from buffer to buffer.
//
// With every sound setting at its built-in value (hard keying, classic quality, no band
// conditions) the classic renderer writes each item straight into its buffer, as it always
// has; a free tone and a free character speed stay on that path too, since the classic
// renderer takes any pitch and any timing. Otherwise a character goes through a ShapedKeyer,
// through the band conditions when any is on, and is quantised into the buffer. With band
// conditions the band runs from the run's start to its end: voice clips are mixed into it at
// the wanted signal's level, and the level control holds while they play. At high quality the
// wanted signal stands at kWantedLevel with and without band conditions, and so do the clips.
#include <cstdint>
#include <memory>
#include <vector>

#include "config/settings_record.h"
#include "playback/device_buffer.h"
#include "playback/voice_bank.h"
#include "synth/band.h"
#include "synth/char_speed.h"
#include "synth/keying.h"

namespace tavik {

struct ProgramState;

// The character speed below which the classic Farnsworth spacing applies; at this character
// speed a run is timed exactly as the specified Farnsworth timing times it.
inline constexpr std::uint16_t kClassicCharWpm = 15;

// The settings read with unknown stored values taken as their built-in ones.
KeyingShape keyingShapeOf(const SettingsRecord& s);
bool highQuality(const SettingsRecord& s);
// The pitch of the run: Tone when it is set (200..2000), else Freq.
std::uint16_t tonePitchOf(const SettingsRecord& s);
// Any of noise, fading, static or other stations: the band conditions are heard.
bool bandConditionsOn(const SettingsRecord& s);
// Hard keying at classic quality without band conditions.
bool classicSound(const SettingsRecord& s);
// The device's and the recordings' format: classic, or 48000 Hz 16-bit at high quality.
AudioFormat soundFormatOf(const SettingsRecord& s);
BandSettings bandSettingsOf(const SettingsRecord& s, std::uint64_t seed, std::uint32_t outputRate);

// The timing of a run. With Farnsworth spacing the characters go at CharWpm and the gaps are
// stretched so that the overall speed is Wpm; at a character speed of 15 that is the classic
// Farnsworth timing, which leaves 15 WPM and more plain. Any other character speed below Wpm
// is refused (CharsSlowerThanText).
CharSpeedTiming runTimingOf(const SettingsRecord& s);
// runTimingOf's timing, or plain timing where it refuses the speeds (a refused pair never gets
// to a run: START refuses it).
SendTiming settingsTimingOf(const SettingsRecord& s);

// What the stages keep for one run.
struct SoundStages {
    bool classic = true;
    AudioFormat format = kClassicFormat;  // of the device and the recording
    ShapedKeyer keyer;
    PitchOscillator pitch;  // brings the keyer's baseband to the tone without band conditions
    std::unique_ptr<BandConditions> band;
    std::vector<Baseband> baseband;   // one character
    std::vector<float> audio;         // one buffer at the output rate
    std::vector<float> clip;          // a voice clip at its level, at the output rate
    std::vector<std::int16_t> words;  // one buffer quantised to 16 bits
    std::uint32_t runs = 0;           // runs begun, so each run's band draws afresh
    // The keyed part of the last character sent through the band, in samples of the output
    // format: where its signal sounds, whatever the noise around it (begin == end: silent).
    std::uint32_t keyedBegin = 0;
    std::uint32_t keyedEnd = 0;
    WideVoice voice;                        // the voice clips at a wider format's rate
    const std::uint8_t* voiceOf = nullptr;  // the bank's samples they were made from
    float voiceGain = 1.0F;                 // brings the clips to the wanted signal's level
};

// At the start of the sound of a run (the device is open): the timing and the stages from the
// settings. The band draws its own numbers from the program's seed and the count of runs.
void beginRunSound(ProgramState& p);

// The character ch, the pause after a text, or the clip naming ch, into the buffer from its
// first sample, in the device's format; returns the bytes written.
std::uint32_t renderCharacterItem(ProgramState& p, std::uint8_t ch, DeviceBuffer& buffer);
std::uint32_t renderPauseItem(ProgramState& p, DeviceBuffer& buffer);
std::uint32_t renderClipItem(ProgramState& p, std::uint8_t ch, DeviceBuffer& buffer);
// A quarter of a second of the band alone (no wanted signal), while the run waits; only with
// band conditions on.
std::uint32_t renderBandItem(ProgramState& p, DeviceBuffer& buffer);
// Band conditions are heard in this run: the band goes on through every wait.
bool bandRunsOn(const ProgramState& p);
// The end of the band, once it has been heard: the band fades out over kBandFadeSeconds into the
// buffer from its first sample (the last sample silence) and is over; returns the bytes
// written. 0 (nothing written) without band conditions, or before the band has been heard (it
// is then over as well).
std::uint32_t renderBandEnd(ProgramState& p, DeviceBuffer& buffer);

}  // namespace tavik
