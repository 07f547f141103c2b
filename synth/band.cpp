// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace tavik {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRate = kBandModelRate;
constexpr std::size_t kBlock = 1024;  // model samples processed at a time

// Calibration: the noise and static are defined by their power in this bandwidth.
constexpr double kReferenceBandwidth = 500.0;
// Static without noise is scaled as if the noise stood this far below the signal.
constexpr double kStaticReferenceSnrDb = 30.0;

// Level control. It measures the peak of each millisecond (kAgcBlock samples) and looks ahead
// by kAgcAhead of them, so its gain has come down before a rising signal is heard; it holds the
// level for the hang time and then releases slowly.
constexpr float kMaxAgcGain = kWantedLevel * 10.0F;  // a signal 20 dB down still comes up
constexpr std::uint32_t kAgcBlock = 8;
constexpr std::uint32_t kAgcAhead = 2;  // blocks over which a falling gain is spread
constexpr double kReleaseDbPerSecond = 6.0;
// While a signal is there the level follows it down more slowly still, so that the noise riding
// on it moves the gain as little as it can.
constexpr double kTrackDbPerSecond = 1.5;
// The noise the filter passes raises the level of a block by about this many times its root mean
// square (the tone's own level is what the control is to keep).
constexpr double kNoisePeakFactor = 1.0;
// A peak within 6 dB of the level starts the hang afresh.
constexpr float kHangThreshold = 0.5F;
// The delay of the level control: the look-ahead and the block being measured.
constexpr std::uint32_t kAgcDelay = (kAgcAhead + 2) * kAgcBlock;
// Boundary gains kept: a power of two above those of a whole block and the look-ahead.
constexpr std::uint32_t kGainRing = 256;
static_assert(kBlock / kAgcBlock + kAgcAhead + 4 < kGainRing);

// Without level control: the noise's power counts this many times over in the fixed gain.
constexpr double kNoiseHeadroom = 2.0;

constexpr float kLimitKnee = 0.7F;
constexpr float kLimitCeiling = 0.891F;  // -1 dBFS

// Fading: complex Gaussian noise, low-pass filtered at a control rate and interpolated.
constexpr std::uint32_t kFadeStep = 16;
constexpr double kFadeControlRate = kRate / kFadeStep;

// Interpolation to the output rate: a windowed-sinc prototype with this many taps per phase.
constexpr std::size_t kUpTaps = 8;
constexpr double kUpCutoffHz = 4000.0;

// The receiver's filter: an eighth-order Chebyshev low-pass of this ripple at half the
// bandwidth, at complex baseband. A wide filter is moved up, as a receiver's filter sits on one
// side of the carrier, until its stopband (kStopAt times the half bandwidth from its centre, 30 dB
// down) reaches kLowestAudioHz: what lies below that, the part that would fold over 0 Hz
// included, is 30 dB down. The tone stays inside the passband all the same.
constexpr double kRippleDb = 0.5;
constexpr double kStopAt = 1.3;
constexpr double kLowestAudioHz = 100.0;
constexpr double kToneInsidePassband = 0.9;  // of the half bandwidth, at most, from the centre

constexpr std::size_t kStationBuffer = 16384;  // the longest character at 20 WPM and more

// ---------------------------------------------------------------------------------------------
// Random numbers

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

double uniformIn(BandRandom& random, double low, double high) {
    return low + (high - low) * bandUniform(random);
}

// Two independent samples of unit variance, uniformly distributed, from one draw. White noise
// of this kind becomes Gaussian in any filter much narrower than the sample rate (the
// receiver's filter, the fading filter), at a quarter of the cost of Gaussian samples.
struct Pair {
    float a, b;
};
Pair uniformPair(BandRandom& random) {
    const std::uint64_t r = nextBandRandom(random);
    constexpr float scale = 3.4641016F / 4294967296.0F;  // the square root of 12 over 2^32
    return {
        static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(r))) * scale,
        static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(r >> 32))) * scale};
}

// ---------------------------------------------------------------------------------------------
// Receiver filter: an eighth-order Chebyshev low-pass at half the bandwidth, on I and Q.

// Four lanes of I and Q: the first and second stages in one vector, the third and fourth in
// another.
using Lanes = float __attribute__((vector_size(16)));

struct ReceiverFilter {
    // A low-pass stage has b1 = 2 b0 and b2 = b0; [0] for stages 1 and 2, [1] for 3 and 4.
    Lanes b0[2]{}, a1[2]{}, a2[2]{};
    Lanes x1[2]{}, x2[2]{}, y1[2]{}, y2[2]{};
};

// The four stages from the poles of the analogue prototype, by the bilinear transform with the
// cutoff prewarped. Each stage passes 0 Hz at unity; the whole is set to the middle of its
// ripple.
void designFilter(ReceiverFilter& f, double cutoffHz) {
    constexpr int kOrder = 8;
    const double epsilon = std::sqrt(std::pow(10.0, kRippleDb / 10.0) - 1.0);
    const double a = std::asinh(1.0 / epsilon) / kOrder;
    const double w = std::tan(kPi * cutoffHz / kRate);
    for (int stage = 0; stage < kOrder / 2; ++stage) {
        const double theta = kPi * (2 * stage + 1) / (2 * kOrder);
        const double sigma = std::sinh(a) * std::sin(theta);
        const double omega = std::cosh(a) * std::cos(theta);
        const double big = (sigma * sigma + omega * omega) * w * w;  // w0^2 scaled
        const double mid = 2.0 * sigma * w;
        const double norm = 1.0 / (1.0 + mid + big);
        double b0 = big * norm;
        if (stage == 0) b0 /= std::pow(1.0 + epsilon * epsilon, 0.25);
        const int v = stage / 2;
        for (int lane = 2 * (stage % 2); lane < 2 * (stage % 2) + 2; ++lane) {
            f.b0[v][lane] = static_cast<float>(b0);
            f.a1[v][lane] = static_cast<float>(2.0 * (big - 1.0) * norm);
            f.a2[v][lane] = static_cast<float>((1.0 - mid + big) * norm);
        }
    }
}

// The four stages, each direct form I. Each stage takes the one before's output of the sample
// before, so all run side by side in the lanes; the filter is thereby three samples late.
void runFilter(ReceiverFilter& f, std::span<Baseband> x) {
    Lanes x1a = f.x1[0], x2a = f.x2[0], y1a = f.y1[0], y2a = f.y2[0];
    Lanes x1b = f.x1[1], x2b = f.x2[1], y1b = f.y1[1], y2b = f.y2[1];
    for (Baseband& s : x) {
        const Lanes ina = {s.real(), s.imag(), y1a[0], y1a[1]};
        const Lanes inb = {y1a[2], y1a[3], y1b[0], y1b[1]};
        const Lanes ya = f.b0[0] * (ina + x1a + x1a + x2a) - f.a2[0] * y2a - f.a1[0] * y1a;
        const Lanes yb = f.b0[1] * (inb + x1b + x1b + x2b) - f.a2[1] * y2b - f.a1[1] * y1b;
        x2a = x1a;
        x1a = ina;
        y2a = y1a;
        y1a = ya;
        x2b = x1b;
        x1b = inb;
        y2b = y1b;
        y1b = yb;
        s = Baseband(yb[2], yb[3]);
    }
    f.x1[0] = x1a, f.x2[0] = x2a, f.y1[0] = y1a, f.y2[0] = y2a;
    f.x1[1] = x1b, f.x2[1] = x2b, f.y1[1] = y1b, f.y2[1] = y2b;
}

// ---------------------------------------------------------------------------------------------
// Fading: a complex gain, low-pass-filtered complex Gaussian noise of mean power 1, by which
// the signal is multiplied. Its magnitude is Rayleigh distributed, as that of a signal arriving
// over many paths, and its phase wanders with it.

struct Fader {
    bool on = false;
    double a = 0.0;  // pole of each of the two one-pole stages
    double norm = 1.0;
    double i1 = 0, q1 = 0, i2 = 0, q2 = 0;
    Baseband from{1.0F, 0.0F}, to{1.0F, 0.0F};
    std::uint32_t phase = 0;
};

Baseband fadeStep(Fader& f, BandRandom& random) {
    // Uniform noise: the two stages sum enough of it to make it Gaussian.
    const double b = 1.0 - f.a;
    const Pair u = uniformPair(random);
    f.i1 = f.a * f.i1 + b * u.a;
    f.q1 = f.a * f.q1 + b * u.b;
    f.i2 = f.a * f.i2 + b * f.i1;
    f.q2 = f.a * f.q2 + b * f.q1;
    return {static_cast<float>(f.i2 * f.norm), static_cast<float>(f.q2 * f.norm)};
}

Fader makeFader(Fading fading, BandRandom& random) {
    Fader f;
    if (fading == Fading::Off) return f;
    double rate = 0.5;
    if (fading == Fading::Slow) rate = uniformIn(random, 0.1, 0.3);
    if (fading == Fading::Fast) rate = uniformIn(random, 0.4, 0.6);
    if (fading == Fading::Flutter) rate = uniformIn(random, 3.0, 30.0);
    f.on = true;
    f.a = std::exp(-2 * kPi * rate / kFadeControlRate);
    // The power gain of the two stages for unit-variance input, summed over their response.
    double h1 = 1.0 - f.a, h2 = 0.0, power = 0.0;
    const auto steps = static_cast<int>(40.0 / (1.0 - f.a));
    for (int n = 0; n < steps; ++n) {
        h2 = f.a * h2 + (1.0 - f.a) * h1;
        power += h2 * h2;
        h1 *= f.a;
    }
    f.norm = 1.0 / std::sqrt(2.0 * power);  // two components of that power each
    // Settle into the steady state before the first sample is heard.
    for (int n = 0; n < steps / 8; ++n) fadeStep(f, random);
    f.from = fadeStep(f, random);
    f.to = fadeStep(f, random);
    return f;
}

// The fading gain of the next sample, interpolated between control points.
inline Baseband nextFade(Fader& f, BandRandom& random) {
    constexpr float inv = 1.0F / kFadeStep;
    const Baseband g = f.from + (f.to - f.from) * (static_cast<float>(f.phase) * inv);
    if (++f.phase == kFadeStep) {
        f.phase = 0;
        f.from = f.to;
        f.to = fadeStep(f, random);
    }
    return g;
}

// x[i] += gain * signal[i], the gain faded when fading is on.
void addFaded(Fader& f, BandRandom& random, float gain, const Baseband* signal,
              std::span<Baseband> x) {
    if (!f.on) {
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += signal[i] * gain;
        return;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Baseband g = nextFade(f, random) * gain;
        const Baseband v = signal[i];
        x[i] += Baseband(v.real() * g.real() - v.imag() * g.imag(),
                         v.real() * g.imag() + v.imag() * g.real());
    }
}

// ---------------------------------------------------------------------------------------------
// Other stations

struct Station {
    ShapedKeyer keyer;
    float amplitude = 1.0F;
    Fader fader;
    std::vector<Baseband> samples;  // the character being sent
    std::uint32_t length = 0, position = 0;
    std::uint32_t silence = 0;  // samples of silence before the next text
    std::string text;
    std::size_t next = 0;  // the next character of text
};

Station makeStation(const BandSettings& settings, Fading fading, BandRandom& random) {
    Station st;
    double offset = uniformIn(random, 50.0, 300.0);
    if (bandUniform(random) < 0.5) offset = -offset;
    const auto wpm = static_cast<std::uint16_t>(20 + nextBandRandom(random) % 26);
    const bool hard = bandUniform(random) < 1.0 / 3.0;
    st.keyer =
        makeShapedKeyer(computeSendTiming(wpm, 0), hard ? KeyingShape::Hard : KeyingShape::Cosine,
                        uniformIn(random, 3.0, 6.0), kBandModelRate, settings.pitchHz, offset);
    st.amplitude = static_cast<float>(std::pow(10.0, uniformIn(random, -12.0, 3.0) / 20.0));
    st.fader = makeFader(fading, random);
    st.samples.resize(kStationBuffer);
    st.text.reserve(256);
    st.silence = static_cast<std::uint32_t>(uniformIn(random, 0.0, 3.0) * kRate);
    return st;
}

// Adds the station's next samples to x.
void addStation(Station& st, const StationText& source, BandRandom& random, std::span<Baseband> x) {
    std::size_t done = 0;
    while (done < x.size()) {
        if (st.position == st.length) {
            if (st.silence > 0) {
                const auto n =
                    static_cast<std::uint32_t>(std::min<std::size_t>(st.silence, x.size() - done));
                st.silence -= n;
                done += n;
                continue;
            }
            if (st.next >= st.text.size()) {
                st.text.clear();
                if (source) source(random, st.text);
                st.next = 0;
                st.silence = static_cast<std::uint32_t>(uniformIn(random, 1.0, 4.0) * kRate);
                if (st.text.empty()) continue;
            }
            const auto ch = static_cast<std::uint8_t>(st.text[st.next++]);
            st.length = renderShapedCharacter(st.keyer, ch, st.samples);
            st.position = 0;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(st.length - st.position, x.size() - done);
        addFaded(st.fader, random, st.amplitude, st.samples.data() + st.position,
                 x.subspan(done, n));
        st.position += static_cast<std::uint32_t>(n);
        done += n;
    }
}

// ---------------------------------------------------------------------------------------------
// Static: short impulses at random, and crashes every few seconds.

struct StaticState {
    bool on = false;
    float sigma = 0.0F;       // per component, of the reference noise
    double impulseGap = 0.0;  // mean samples between impulses
    std::uint32_t untilImpulse = 0;
    double meanCrashGap = 0.0;  // samples
    std::uint32_t untilCrash = 0;
    std::uint32_t crashLeft = 0;
    std::uint32_t crashRise = 0, crashAge = 0;
    float crashLevel = 0.0F;
    float crashDecay = 1.0F, crashEnvelope = 0.0F;
};

std::uint32_t exponentialGap(BandRandom& random, double mean) {
    return static_cast<std::uint32_t>(-std::log(1.0 - bandUniform(random)) * mean);
}

StaticState makeStatic(Static kind, float sigma, BandRandom& random) {
    StaticState q;
    if (kind == Static::Off) return q;
    q.on = true;
    q.sigma = sigma;
    q.impulseGap = kRate / (kind == Static::Heavy ? 12.0 : 3.0);
    q.untilImpulse = exponentialGap(random, q.impulseGap);
    q.meanCrashGap = (kind == Static::Heavy ? 3.0 : 8.0) * kRate;
    q.untilCrash = exponentialGap(random, q.meanCrashGap);
    return q;
}

void addStatic(StaticState& q, BandRandom& random, std::span<Baseband> x) {
    if (!q.on) return;
    for (Baseband& s : x) {
        if (q.crashLeft > 0) {
            // A burst of noise that rises in a few milliseconds and dies away, crackling.
            const float env = q.crashAge < q.crashRise
                                  ? static_cast<float>(q.crashAge) / static_cast<float>(q.crashRise)
                                  : (q.crashEnvelope *= q.crashDecay);
            const float amp = q.crashLevel * env;
            const Pair u = uniformPair(random);
            s += Baseband(amp * u.a, amp * u.b);
            ++q.crashAge;
            --q.crashLeft;
        } else if (q.untilCrash == 0) {
            const double seconds = uniformIn(random, 0.2, 1.0);
            q.crashLeft = static_cast<std::uint32_t>(seconds * kRate);
            q.crashRise = static_cast<std::uint32_t>(0.005 * kRate);
            q.crashAge = 0;
            q.crashEnvelope = 1.0F;
            // 30 dB down by the end of the crash.
            q.crashDecay = static_cast<float>(std::exp(std::log(0.0316) / q.crashLeft));
            q.crashLevel =
                q.sigma * static_cast<float>(std::pow(10.0, uniformIn(random, 20.0, 35.0) / 20.0));
            q.untilCrash = exponentialGap(random, q.meanCrashGap);
        } else {
            --q.untilCrash;
        }
        // Impulses come at random times, twenty times as often inside a crash.
        if (q.untilImpulse > 0) {
            --q.untilImpulse;
        } else {
            q.untilImpulse =
                exponentialGap(random, q.crashLeft > 0 ? q.impulseGap / 20 : q.impulseGap);
            const double angle = 2 * kPi * bandUniform(random);
            const double size = q.sigma * uniformIn(random, 10.0, 60.0);
            s += Baseband(static_cast<float>(size * std::cos(angle)),
                          static_cast<float>(size * std::sin(angle)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Level control: the level of each block of kAgcBlock samples (their mean magnitude, less the
// noise's share) sets the level at once when it rises above it. While blocks come within 6 dB of
// the level (a signal is there) the level follows them down at 1.5 dB/s; in a pause it holds for
// the hang time, and only then falls at 6 dB/s, until a signal's level is reached. The gain that
// brings the level to kWantedLevel is known a few blocks ahead of the samples it scales (they
// pass a delay line), so each gain is the least of those over the blocks around it and falls in
// a ramp spread over the look-ahead: no block leaves the control above kWantedLevel, the first
// element after a quiet spell included.
//
// Blocks are counted from 0; the gain at the boundary before block j is boundary[j % kGainRing],
// and the samples of block j are scaled along a ramp from that to the next boundary's.

struct Agc {
    bool on = true;
    bool holding = false;    // a voice clip plays: the level neither hangs out nor releases
    bool releasing = false;  // the hang has run out: the level falls until a signal meets it
    float fixedGain = kWantedLevel;
    float level = 1.0F;
    float release = 1.0F;                  // the level's factor per block after the hang
    float track = 1.0F;                    // its factor per block while a signal is there
    std::uint32_t hang = 0, hangLeft = 0;  // in blocks
    float blockSum = 0.0F;                 // the magnitudes of the block so far
    float noiseShare = 1.0F;               // the wanted signal's share of a block's level
    std::uint64_t in = 0;                  // samples taken in
    std::vector<Baseband> line;            // the delay line's kAgcDelay samples, then a block's
    std::array<float, kAgcAhead + 2> wanted{};  // the gains the newest blocks need
    std::array<float, kAgcAhead + 1> lowest{};  // the least of each window of those
    std::array<float, kGainRing> boundary{};    // gains at block boundaries
};

void startAgc(Agc& a, double hangSeconds) {
    a.hang = static_cast<std::uint32_t>(hangSeconds * kRate / kAgcBlock) + 1;
    a.hangLeft = a.hang;
    a.release = static_cast<float>(std::pow(10.0, -kReleaseDbPerSecond / 20.0 * kAgcBlock / kRate));
    a.track = static_cast<float>(std::pow(10.0, -kTrackDbPerSecond / 20.0 * kAgcBlock / kRate));
    // Before the first block the level is that of the wanted signal keyed down.
    const float gain = kWantedLevel / a.level;
    a.wanted.fill(gain);
    a.lowest.fill(gain);
    a.boundary.fill(gain);
    // The delay line is taken to hold blocks already measured: the first output samples are its
    // initial contents (silence), scaled by the initial gain.
    a.in = kAgcDelay;
    a.line.assign(kAgcDelay + kBlock, Baseband{});
}

// A block has been taken in: its peak moves the level, and the boundary gain kAgcAhead blocks
// back is now known.
void endAgcBlock(Agc& a, std::uint64_t block) {
    constexpr float floor = kWantedLevel / kMaxAgcGain;
    // The wanted signal's share of the block: the noise riding on it adds about its usual
    // excursion.
    const float peak = a.blockSum / static_cast<float>(kAgcBlock) * a.noiseShare;
    a.blockSum = 0.0F;
    if (peak >= a.level) {
        a.level = peak;
        a.hangLeft = a.hang;
        a.releasing = false;
    } else if (a.holding) {
    } else if (a.releasing) {
        // Released after a pause: down at the release rate until a signal's level is reached.
        a.level = std::max({peak, a.level * a.release, floor});
        if (peak >= a.level) {
            a.releasing = false;
            a.hangLeft = a.hang;
        }
    } else if (peak >= kHangThreshold * a.level) {
        // A signal is there, if below the level: the level follows it down slowly, and the
        // hang starts afresh.
        a.level = std::max(peak, a.level * a.track);
        a.hangLeft = a.hang;
    } else if (a.hangLeft > 0) {
        --a.hangLeft;
    } else {
        a.releasing = true;
    }
    std::copy(a.wanted.begin() + 1, a.wanted.end(), a.wanted.begin());
    a.wanted.back() = kWantedLevel / std::max(a.level, floor);
    std::copy(a.lowest.begin() + 1, a.lowest.end(), a.lowest.begin());
    a.lowest.back() = *std::min_element(a.wanted.begin(), a.wanted.end());
    float sum = 0.0F;
    for (const float g : a.lowest) sum += g;
    // lowest.back() is the least need of the blocks from kAgcAhead + 1 back to this one; it and
    // the kAgcAhead windows before it all span both blocks beside the boundary kAgcAhead blocks
    // back, so their mean scales neither of those two above what it needs.
    a.boundary[(block - kAgcAhead) % kGainRing] = sum / static_cast<float>(a.lowest.size());
}

// The block's peaks move the level first; then the delayed samples are scaled, each along the
// ramp of its block, whose both boundary gains are known by then.
void applyAgc(Agc& a, std::span<Baseband> x) {
    if (!a.on) {
        for (Baseband& s : x) s *= a.fixedGain;
        return;
    }
    const std::uint64_t first = a.in;
    for (std::size_t i = 0; i < x.size(); ++i) {
        a.blockSum += std::sqrt(std::norm(x[i]));
        const std::uint64_t n = first + i;
        if ((n + 1) % kAgcBlock == 0) endAgcBlock(a, n / kAgcBlock);
    }
    a.in += x.size();
    std::copy(x.begin(), x.end(), a.line.begin() + kAgcDelay);
    constexpr float inv = 1.0F / kAgcBlock;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint64_t out = first - kAgcDelay + i;
        const std::uint64_t block = out / kAgcBlock;
        const float g0 = a.boundary[block % kGainRing];
        const float g1 = a.boundary[(block + 1) % kGainRing];
        const float g = g0 + (g1 - g0) * (static_cast<float>(out % kAgcBlock) * inv);
        x[i] = Baseband(a.line[i].real() * g, a.line[i].imag() * g);
    }
    std::copy_n(a.line.begin() + static_cast<std::ptrdiff_t>(x.size()), kAgcDelay, a.line.begin());
}

// ---------------------------------------------------------------------------------------------
// Interpolation from the model rate to the output rate.

struct Upsampler {
    std::uint32_t factor = 1;
    // Phase p's taps at [p * kUpTaps + t], in the order of the samples they weigh, oldest first.
    std::vector<float> taps;
    // The block's real and imaginary parts, each after kUpTaps - 1 samples of history.
    std::vector<float> re, im;
};

Upsampler makeUpsampler(std::uint32_t factor) {
    Upsampler u;
    u.factor = factor;
    if (factor == 1) return u;
    const std::size_t length = kUpTaps * factor;
    const double fc = kUpCutoffHz / (kRate * factor);  // cycles per output sample
    const double centre = (static_cast<double>(length) - 1.0) / 2.0;
    std::vector<double> h(length);
    double sum = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) - centre;
        const double sinc = t == 0.0 ? 2 * fc : std::sin(2 * kPi * fc * t) / (kPi * t);
        const double w = 0.42 - 0.5 * std::cos(2 * kPi * n / (length - 1)) +
                         0.08 * std::cos(4 * kPi * n / (length - 1));
        h[n] = sinc * w;
        sum += h[n];
    }
    u.taps.resize(length);
    for (std::uint32_t p = 0; p < factor; ++p) {
        for (std::size_t t = 0; t < kUpTaps; ++t) {
            u.taps[p * kUpTaps + t] =
                static_cast<float>(h[p + (kUpTaps - 1 - t) * factor] * factor / sum);
        }
    }
    u.re.assign(kUpTaps - 1 + kBlock, 0.0F);
    u.im.assign(kUpTaps - 1 + kBlock, 0.0F);
    return u;
}

// x (n samples) to out (n * factor samples); the newest kUpTaps - 1 are kept as history.
void upsample(Upsampler& u, std::span<const Baseband> x, std::span<Baseband> out) {
    const std::size_t n = x.size();
    constexpr std::size_t h0 = kUpTaps - 1;
    for (std::size_t k = 0; k < n; ++k) {
        u.re[h0 + k] = x[k].real();
        u.im[h0 + k] = x[k].imag();
    }
    const std::uint32_t f = u.factor;
    for (std::size_t k = 0; k < n; ++k) {
        const float* xr = u.re.data() + k;
        const float* xi = u.im.data() + k;
        for (std::uint32_t p = 0; p < f; ++p) {
            const float* h = u.taps.data() + p * kUpTaps;
            float sr = 0.0F, si = 0.0F;
            for (std::size_t t = 0; t < kUpTaps; ++t) {
                sr += h[t] * xr[t];
                si += h[t] * xi[t];
            }
            out[k * f + p] = Baseband(sr, si);
        }
    }
    std::copy_n(u.re.begin() + static_cast<std::ptrdiff_t>(n), h0, u.re.begin());
    std::copy_n(u.im.begin() + static_cast<std::ptrdiff_t>(n), h0, u.im.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void seedBandRandom(BandRandom& random, std::uint64_t seed) {
    for (std::uint64_t& s : random.s) s = splitmix(seed);
}

std::uint64_t nextBandRandom(BandRandom& random) {
    std::uint64_t* s = random.s;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

double bandUniform(BandRandom& random) {
    return static_cast<double>(nextBandRandom(random) >> 11) * 0x1.0p-53;
}

float softLimit(float x) {
    const float m = std::fabs(x);
    if (m <= kLimitKnee) return x;
    constexpr float span = kLimitCeiling - kLimitKnee;
    const float bent = kLimitKnee + span * std::tanh((m - kLimitKnee) / span);
    return x < 0 ? -bent : bent;
}

struct BandConditions::State {
    BandSettings settings;
    StationText stationText;
    BandRandom random;
    float noiseSigma = 0.0F;  // per component
    Fader wantedFade;
    std::vector<Station> stations;
    StaticState qrn;
    ReceiverFilter filter;
    std::complex<double> filterShift{1.0, 0.0};  // the filter's centre, turning, when off 0 Hz
    std::complex<double> filterStep{1.0, 0.0};
    bool shifted = false;
    Agc agc;
    Upsampler up;
    PitchOscillator pitch;
    std::vector<Baseband> block;                 // one block of the model
    std::vector<Baseband> fast;                  // one block at the output rate
    std::vector<float> primed;                   // the output of the band before the run, not heard
    BandRandom dither;                           // the 8-bit dither's own numbers
    std::uint32_t fadeLength = 0, fadeDone = 0;  // output samples of the fade-in
    // Once faded out: the fade's samples, and how many of them have been quantised since.
    bool ended = false;
    std::uint32_t endLength = 0, endQuantised = 0;
};

namespace {

// The receiver's filter: around 0 Hz, or around its shifted centre by turning the band down to
// it and back up after.
void filter(BandConditions::State& st, std::span<Baseband> x) {
    if (!st.shifted) {
        runFilter(st.filter, x);
        return;
    }
    auto turn = [&](bool down) {
        std::complex<double> p = st.filterShift;
        for (Baseband& s : x) {
            const double c = p.real();
            const double d = down ? -p.imag() : p.imag();
            s = Baseband(static_cast<float>(s.real() * c - s.imag() * d),
                         static_cast<float>(s.real() * d + s.imag() * c));
            p *= st.filterStep;
        }
        return p / std::abs(p);
    };
    turn(true);
    runFilter(st.filter, x);
    st.filterShift = turn(false);
}

// n model samples of the band: the wanted signal (none while a clip plays), the other
// stations, noise and static, the filter and the level control, to the output rate and the
// pitch; then a clip (at the output rate) is added, the start is faded in, and the sum is
// limited.
void runBand(BandConditions::State& st, const Baseband* wanted, std::size_t total,
             std::span<float> out, std::span<const float> clip) {
    const std::uint32_t f = st.up.factor;
    for (std::size_t begin = 0; begin < total; begin += kBlock) {
        const std::size_t n = std::min(kBlock, total - begin);
        std::span<Baseband> x = std::span(st.block).first(n);

        std::fill(x.begin(), x.end(), Baseband{});
        if (wanted != nullptr) addFaded(st.wantedFade, st.random, 1.0F, wanted + begin, x);
        for (Station& station : st.stations) {
            addStation(station, st.stationText, st.random, x);
        }
        if (st.noiseSigma > 0.0F) {
            const float sigma = st.noiseSigma;
            for (Baseband& s : x) {
                const Pair u = uniformPair(st.random);
                s += Baseband(sigma * u.a, sigma * u.b);
            }
        }
        addStatic(st.qrn, st.random, x);
        filter(st, x);
        applyAgc(st.agc, x);

        std::span<float> audio = out.subspan(begin * f, n * f);
        if (f == 1) {
            bringToPitch(st.pitch, x, audio);
        } else {
            std::span<Baseband> fast = std::span(st.fast).first(n * f);
            upsample(st.up, x, fast);
            bringToPitch(st.pitch, fast, audio);
        }
        if (!clip.empty()) {
            const std::span<const float> part = clip.subspan(begin * f, n * f);
            for (std::size_t i = 0; i < audio.size(); ++i) audio[i] += part[i];
        }
        if (st.fadeDone < st.fadeLength) {
            for (float& v : audio) {
                if (st.fadeDone == st.fadeLength) break;
                const double t = (st.fadeDone++ + 0.5) / st.fadeLength;
                v *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * t));
            }
        }
        for (float& v : audio) v = softLimit(v);
    }
}

}  // namespace

BandConditions::BandConditions(const BandSettings& settings, StationText stationText)
    : state_(std::make_unique<State>()) {
    State& st = *state_;
    st.settings = settings;
    st.stationText = std::move(stationText);
    seedBandRandom(st.random, settings.seed);
    const std::uint32_t factor = std::max<std::uint32_t>(1, settings.outputRate / kClassicRate);

    // Noise of power 10^(-S/10) in 500 Hz: complex white noise of that density over the model
    // rate, half of it in each component.
    auto sigmaAt = [](double snrDb) {
        const double power = std::pow(10.0, -snrDb / 10.0) * kRate / kReferenceBandwidth;
        return static_cast<float>(std::sqrt(power / 2.0));
    };
    st.noiseSigma = settings.noise ? sigmaAt(settings.snrDb) : 0.0F;

    st.wantedFade = makeFader(settings.qsb, st.random);
    const int stations = std::clamp(settings.qrm, 0, 3);
    for (int i = 0; i < stations; ++i) {
        st.stations.push_back(makeStation(settings, settings.qsb, st.random));
    }
    st.qrn = makeStatic(settings.qrn,
                        settings.noise ? st.noiseSigma : sigmaAt(kStaticReferenceSnrDb), st.random);

    const double cutoff = settings.bandwidthHz / 2.0;
    designFilter(st.filter, cutoff);
    const double shift = std::clamp(kStopAt * cutoff + kLowestAudioHz - settings.pitchHz, 0.0,
                                    kToneInsidePassband * cutoff);
    if (shift > 0.0) {
        const double turn = 2 * kPi * shift / kRate;
        st.shifted = true;
        st.filterStep = {std::cos(turn), std::sin(turn)};
    }

    st.agc.on = settings.agc;
    startAgc(st.agc, settings.hangSeconds);
    const double noiseInFilter = settings.noise ? std::pow(10.0, -settings.snrDb / 10.0) *
                                                      settings.bandwidthHz / kReferenceBandwidth
                                                : 0.0;
    st.agc.noiseShare =
        static_cast<float>(1.0 / (1.0 + kNoisePeakFactor * std::sqrt(noiseInFilter)));
    if (!settings.agc) {
        // Without level control the gain is fixed: the key-down tone at the wanted signal's
        // level when the noise the filter passes is faint, lower as it grows, so that the noise
        // peaks riding on the tone stay clear of the limit.
        st.agc.fixedGain =
            static_cast<float>(kWantedLevel / std::sqrt(1.0 + kNoiseHeadroom * noiseInFilter));
    }

    st.up = makeUpsampler(factor);
    st.pitch = makePitchOscillator(settings.pitchHz, factor * kClassicRate);
    st.block.assign(kBlock, Baseband{});
    st.fast.assign(kBlock * factor, Baseband{});
    st.primed.assign(std::size_t{kAgcDelay} * factor, 0.0F);
    seedBandRandom(st.dither, settings.seed ^ 0xD1B54A32D192ED03ULL);

    // The band has been running for as long as the level control looks ahead: the first sample
    // heard is the band's, not the delay line's silence. Then it fades in.
    if (settings.agc) runBand(st, nullptr, kAgcDelay, st.primed, {});
    st.fadeLength = static_cast<std::uint32_t>(kBandFadeSeconds * kRate) * factor;
    st.fadeDone = 0;
}

BandConditions::~BandConditions() = default;

std::uint32_t BandConditions::factor() const {
    return state_->up.factor;
}

std::uint32_t BandConditions::delay() const {
    return state_->agc.on ? kAgcDelay * state_->up.factor : 0;
}

void BandConditions::process(std::span<const Baseband> wanted, std::span<float> out) {
    State& st = *state_;
    runBand(st, wanted.data(), std::min(wanted.size(), out.size() / st.up.factor), out, {});
}

void BandConditions::mixClip(std::span<const float> clip, std::span<float> out) {
    State& st = *state_;
    st.agc.holding = true;
    runBand(st, nullptr, std::min(clip.size(), out.size()) / st.up.factor, out, clip);
    st.agc.holding = false;
}

std::uint32_t BandConditions::fadeOutLength() const {
    return state_->fadeLength;
}

bool BandConditions::sounding() const {
    return state_->fadeDone > 0;
}

std::uint32_t BandConditions::fadeOut(std::span<float> out) {
    State& st = *state_;
    const std::uint32_t f = st.up.factor;
    const auto n =
        static_cast<std::uint32_t>(std::min<std::size_t>(st.fadeLength, out.size())) / f * f;
    const std::span<float> fade = out.first(n);
    runBand(st, nullptr, n / f, fade, {});
    for (std::uint32_t k = 0; k < n; ++k) fade[k] *= fadeOutGain(k, n);
    st.ended = true;
    st.endLength = n;
    st.endQuantised = 0;
    return n;
}

void BandConditions::quantise8(std::span<const float> in, std::uint8_t* out) {
    State& st = *state_;
    if (!st.settings.noise) {
        tavik::quantise8(in, out);
        return;
    }
    // Triangular dither of one step either way: the noise floor stays noise, never a run of
    // silence, whatever its level.
    constexpr float kStep = 1.0F / 127.0F;
    constexpr float kScale = kStep / 4294967296.0F;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint64_t r = nextBandRandom(st.dither);
        const float d = (static_cast<float>(static_cast<std::uint32_t>(r)) -
                         static_cast<float>(static_cast<std::uint32_t>(r >> 32))) *
                        kScale;
        const float gain = !st.ended ? 1.0F : fadeOutGain(st.endQuantised++, st.endLength);
        const float v = std::clamp(in[i] + d * gain, -1.0F, 1.0F);
        out[i] = static_cast<std::uint8_t>(v * 127.0F + 127.5F);
    }
}

}  // namespace tavik
