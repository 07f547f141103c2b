// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Band conditions as a receiver hears them. The wanted signal, the other stations, the noise
// and the static are added at complex baseband (0 Hz is the tone pitch) at 8000 samples per
// second, fading acts on each signal on its own, the sum passes the receiver's filter and its
// level control, is interpolated to the output rate and brought to the tone pitch.
//
// Levels. The wanted signal keyed down has amplitude 1. At a signal-to-noise ratio of S dB the
// noise has the power 10^(-S/10) in 500 Hz around the pitch, so the key-down tone stands S dB
// above the noise in those 500 Hz; the receiver's filter then sets how much of the noise is
// heard. Fading keeps the mean power of each signal, so the ratio holds on average.
//
// The stage carries all of its state from one buffer to the next (fading, filters, level,
// the other stations' keying, the interpolator, the pitch's phase), draws every random number
// from a generator of its own, and gives the same samples for the same seed.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "synth/keying.h"

namespace tavik {

inline constexpr std::uint32_t kBandModelRate = kClassicRate;

// The level at which the wanted signal is heard keyed down, with or without band conditions, at
// high quality: 6 dB below full scale, the room above it for the noise riding on the tone, the
// peaks of static and a voice clip mixed in; the limit at the end of the chain keeps every
// sample at or below -1 dBFS.
inline constexpr float kWantedLevel = 0.5F;

// The band fades in over this time at the start of a run and out over as long at its end.
inline constexpr double kBandFadeSeconds = 0.02;

// xoshiro256**, seeded through splitmix64: the band's own random numbers, apart from the
// practice text's generator.
struct BandRandom {
    std::uint64_t s[4]{};
};
void seedBandRandom(BandRandom& random, std::uint64_t seed);
std::uint64_t nextBandRandom(BandRandom& random);
double bandUniform(BandRandom& random);  // 0 <= u < 1

enum class Fading : std::uint8_t {
    Off,
    Slow,     // 0.1 to 0.3 Hz
    Fast,     // about 0.5 Hz
    Flutter,  // 3 to 30 Hz
};

enum class Static : std::uint8_t { Off, Light, Heavy };

struct BandSettings {
    bool noise = false;               // off: no noise at all
    double snrDb = 10.0;              // with noise on: the key-down tone over the noise in 500 Hz
    std::uint16_t bandwidthHz = 500;  // the receiver's filter: 250, 500, 1000 or 2400
    Fading qsb = Fading::Off;
    Static qrn = Static::Off;
    int qrm = 0;      // other stations, 0..3
    bool agc = true;  // level control; off: a fixed gain chosen from the settings
    // How long the level control holds after the last peak before it releases: longer than the
    // longest pause of the run, so that the noise keeps its level through every gap.
    double hangSeconds = 2.5;
    std::uint64_t seed = 1;
    double pitchHz = 600.0;                   // the tone pitch the receiver brings the band to
    std::uint32_t outputRate = kClassicRate;  // a multiple of 8000
};

// The next text another station sends: written into `text` (which keeps its capacity, so
// nothing is allocated for texts of up to 255 characters). The source may draw from `random`,
// the band's own generator, so that the seed fixes the texts too.
using StationText = std::function<void(BandRandom& random, std::string& text)>;

class BandConditions {
  public:
    BandConditions(const BandSettings& settings, StationText stationText);
    ~BandConditions();
    BandConditions(const BandConditions&) = delete;
    BandConditions& operator=(const BandConditions&) = delete;

    // Output samples per model sample: outputRate / 8000.
    std::uint32_t factor() const;
    // Output samples by which the band's sound is later than the wanted signal given to it
    // (the level control's look-ahead; the filter's own delay aside).
    std::uint32_t delay() const;

    // One buffer: wanted is baseband at 8000 samples per second around the pitch (a keyer made
    // at kBandModelRate with the same pitch); out receives wanted.size() * factor() samples
    // at the output rate, at most -1 dBFS (a soft limit ends the chain). The band runs on from
    // one call to the next without a break; only the start of the first is faded in. The level
    // control looks ahead a few milliseconds: what is heard is that much later than the wanted
    // signal given.
    void process(std::span<const Baseband> wanted, std::span<float> out);

    // A voice clip (at the output rate, at the level it is to be heard) heard through the band:
    // noise, static and other stations go on beneath it, the level control holds, and the sum
    // is limited like the rest. out receives clip.size() samples, cut to a whole number of
    // model samples.
    void mixClip(std::span<const float> clip, std::span<float> out);

    // The end of the band: out receives fadeOutLength() samples (fewer when it is shorter) of
    // the band going on without a wanted signal, faded down by fadeOutGain, the last exactly 0.
    // Nothing is heard of the band after it. Returns the samples written.
    std::uint32_t fadeOut(std::span<float> out);
    // Output samples of the fade-out: kBandFadeSeconds at the output rate.
    std::uint32_t fadeOutLength() const;
    // Some of the band has been heard: the first buffer has been processed.
    bool sounding() const;

    // Quantisation to unsigned 8 bits (as quantise8); with noise on, dithered, so that a faint
    // noise floor is not rounded to silence. The samples quantised after fadeOut are its own:
    // their dither fades out with them, so that the band ends on exact silence.
    void quantise8(std::span<const float> in, std::uint8_t* out);

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// The soft limit that ends the chain: linear up to 0.7, then bending towards 0.891 (-1 dBFS).
float softLimit(float x);

}  // namespace tavik
