// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shaped keying: characters rendered with soft edges at the classic rate or a multiple of it,
// as complex baseband around the tone pitch, then brought to the pitch and quantised.
//
// Timing. Every length of the send timing is multiplied by the rate factor (sampleRate / 8000),
// so each element, gap and space is a whole number of samples at every supported rate. An
// element that hard keying sends on samples [a, b) of a buffer rises over the `edge` samples
// from a and falls over the `edge` samples from b. Its amplitude crosses one half at a + edge/2
// and at b + edge/2: the width at half amplitude is b - a, exactly the specified length, and
// every gap keeps its length likewise. The whole stream is thereby late by half an edge.
//
// One character per buffer. The edge is never longer than half a dit and every character ends
// with at least one dit of silence, so the fall of a character's last element always ends
// inside its own buffer: a buffer holds exactly the character's samples, nothing spills into
// the next buffer, and buffers played back to back keep the spacing. Only the carrier phase is
// carried from one character to the next.
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "synth/timing.h"

namespace tavik {

enum class KeyingShape : std::uint8_t {
    Hard,      // full amplitude at once, as the classic renderer keys
    Cosine,    // raised-cosine edges
    Blackman,  // edges that follow the integral of a four-term Blackman-Harris window
};

inline constexpr std::uint32_t kClassicRate = 8000;
inline constexpr std::uint32_t kHighRate = 48000;  // six times the classic rate
inline constexpr double kMinEdgeMs = 1.0;
inline constexpr double kMaxEdgeMs = 10.0;

using Baseband = std::complex<float>;

// A tone's phase, carried from buffer to buffer; the phase of each sample comes from a table
// and the phase at the start of each span of samples, so no error builds up from sample to
// sample.
struct PitchOscillator {
    static constexpr std::size_t kSpan = 64;
    std::complex<double> phasor{1.0, 0.0};    // the phase of the next sample
    std::array<double, kSpan + 1> cosines{};  // the turn over 0..kSpan samples
    std::array<double, kSpan + 1> sines{};
};
PitchOscillator makePitchOscillator(double pitchHz, std::uint32_t sampleRate);

// A keyer for one signal: its timing scaled to its rate, its edge, and the carrier phase of
// tones that lie off the reference pitch (the low no-code sign, another station's offset).
struct ShapedKeyer {
    SendTiming timing{};  // classic-rate lengths as computed for the run
    std::uint32_t sampleRate = kClassicRate;
    std::uint32_t factor = 1;  // sampleRate / 8000
    KeyingShape shape = KeyingShape::Hard;
    double pitchHz = 600.0;      // the reference pitch: a tone here is 0 Hz at baseband
    double offsetHz = 0.0;       // where this signal's tone lies from the reference pitch
    std::vector<float> rise;     // the edge's samples, 0 < rise[i] < 1; empty for hard keying
    PitchOscillator offsetTone;  // the turning of this signal's tone when off the pitch
    PitchOscillator noCodeTone;  // the turning of the low no-code sign
};

// The keyer for a run. sampleRate is a multiple of 8000; edgeMs is the full rise, taken into
// 1..10 ms and shortened to half a dit where the dit is shorter than two edges.
ShapedKeyer makeShapedKeyer(const SendTiming& timing, KeyingShape shape, double edgeMs,
                            std::uint32_t sampleRate, double pitchHz, double offsetHz = 0.0);

// The number of samples of the edge in use (0 for hard keying).
std::uint32_t edgeSamples(const ShapedKeyer& keyer);

// Samples that renderShapedCharacter writes for ch (the same lengths as the classic renderer
// at the classic rate, times the rate factor).
std::uint32_t shapedCharacterLength(const ShapedKeyer& keyer, std::uint8_t ch);

// Writes character ch from out[0] as baseband (amplitude 1 key-down) and returns the number of
// samples written; a character longer than out is cut at its end. A space is silence.
std::uint32_t renderShapedCharacter(ShapedKeyer& keyer, std::uint8_t ch, std::span<Baseband> out);

// The end-of-text pause: timing.pause samples of silence, cut to out's size; returns the count.
std::uint32_t renderShapedPause(const ShapedKeyer& keyer, std::span<Baseband> out);

// Brings baseband to the tone pitch: out[i] = Re(in[i] * exp(j phase)). in and out have the
// same size.
void bringToPitch(PitchOscillator& osc, std::span<const Baseband> in, std::span<float> out);
// Turns baseband in place by the oscillator's tone: x[i] *= exp(j phase).
void turnBy(PitchOscillator& osc, std::span<Baseband> x);

// Quantisation of samples in -1..1: unsigned 8-bit with 127 as silence (0..254), or signed
// 16-bit. Values beyond full scale are held at it.
void quantise8(std::span<const float> in, std::uint8_t* out);
void quantise16(std::span<const float> in, std::int16_t* out);

// The gain of sample k (0..length-1) of a sound that stops over `length` samples: a raised
// cosine from just under 1 down to exactly 0 at the last sample, so that what follows (silence)
// joins it without a step.
inline float fadeOutGain(std::uint32_t k, std::uint32_t length) {
    if (k + 1 >= length) return 0.0F;
    constexpr double kHalfTurn = 3.14159265358979323846;
    return static_cast<float>(0.5 + 0.5 * std::cos(kHalfTurn * (k + 1.0) / length));
}

}  // namespace tavik
