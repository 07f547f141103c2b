// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning synthesised speech into voice-cue clips: the spoken name of each code index, and the
// chain that makes a clip of the program's sample format from a recording at any rate
// (resample to 8000 Hz, trim the silence around the word, bring it to the common loudness,
// quantise to unsigned 8 bits around the silence level 127).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavik {

inline constexpr double kClipRate = 8000.0;

// What the speech synthesiser is given for code index 0..56: letters by their names (or the
// phonetic alphabet), digits, punctuation by name, the procedure signals letter by letter and
// "error" for the error signal. Texts are spelled for an English voice.
std::string spokenName(int codeIndex, bool phonetic);

// Band-limited resampling to 8000 Hz; empty when the resampler fails.
std::vector<float> resampleToClipRate(const std::vector<float>& samples, double rate);

// The part from a little before the first sample above the threshold to a little after the
// last one; the threshold is a fraction of the clip's peak. Empty when nothing rises above it.
std::vector<float> trimSilence(const std::vector<float>& samples, float thresholdOfPeak = 0.02f,
                               std::size_t leadSamples = 160, std::size_t tailSamples = 320);

struct LoudnessTarget {
    float rms = 0.2f;       // level of the spoken part, as a fraction of full scale
    float knee = 0.6f;      // above this the peaks are bent down smoothly ...
    float ceiling = 0.95f;  // ... so that no sample goes beyond this
};

// RMS of the spoken part: 20 ms frames within 20 dB of the loudest frame, so that the pauses
// inside "question mark" do not make it louder than "E".
float spokenLoudness(const std::vector<float>& samples);

// Scales the spoken part to the target RMS and soft-limits the peaks below the ceiling. A clip
// without sound is left as it is.
void normaliseLoudness(std::vector<float>& samples, const LoudnessTarget& target = {});

// Unsigned 8-bit samples: 127 is silence, full scale is 0..254.
std::vector<std::uint8_t> toUnsigned8(const std::vector<float>& samples);

// The whole chain for one recording at the given rate.
std::vector<std::uint8_t> makeVoiceClip(const std::vector<float>& samples, double rate,
                                        const LoudnessTarget& target = {});

}  // namespace tavik
