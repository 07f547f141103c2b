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

// Level control: the key-down tone of a clean signal at this baseband amplitude.
constexpr float kListeningLevel = 0.35F;
constexpr float kMaxAgcGain = kListeningLevel * 10.0F;  // a signal 20 dB down still comes up
constexpr double kAttackSeconds = 0.002;
constexpr double kHangSeconds = 0.3;
constexpr double kReleaseSeconds = 0.4;

constexpr float kLimitKnee = 0.7F;
constexpr float kLimitCeiling = 0.98F;

// Fading: complex Gaussian noise, low-pass filtered at a control rate and interpolated.
constexpr std::uint32_t kFadeStep = 16;
constexpr double kFadeControlRate = kRate / kFadeStep;

// Interpolation to the output rate: a windowed-sinc prototype with this many taps per phase.
constexpr std::size_t kUpTaps = 8;
constexpr double kUpCutoffHz = 4000.0;

// A wide filter keeps its lower edge at least this far above 0 Hz of audio, as a receiver's
// filter sits on one side of the carrier; below that, both sides would fold into one.
constexpr double kLowestAudioHz = 150.0;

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
// Receiver filter: a fourth-order Butterworth low-pass at half the bandwidth, on I and Q.

// Four lanes: I and Q of the first stage, I and Q of the second.
using Lanes = float __attribute__((vector_size(16)));

struct ReceiverFilter {
    Lanes b0{}, a1{}, a2{};  // a low-pass stage has b1 = 2 b0 and b2 = b0
    Lanes x1{}, x2{}, y1{}, y2{};
};

void setStage(ReceiverFilter& f, int stage, double cutoffHz, double q) {
    const double w = std::tan(kPi * cutoffHz / kRate);
    const double norm = 1.0 / (1.0 + w / q + w * w);
    for (int lane = 2 * stage; lane < 2 * stage + 2; ++lane) {
        f.b0[lane] = static_cast<float>(w * w * norm);
        f.a1[lane] = static_cast<float>(2.0 * (w * w - 1.0) * norm);
        f.a2[lane] = static_cast<float>((1.0 - w / q + w * w) * norm);
    }
}

// A fourth-order Butterworth low-pass: two stages, each direct form I. The second stage takes
// the first stage's output of the sample before, so both run side by side in the four lanes;
// the filter is thereby one sample late.
void runFilter(ReceiverFilter& f, std::span<Baseband> x) {
    Lanes x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2;
    for (Baseband& s : x) {
        const Lanes in = {s.real(), s.imag(), y1[0], y1[1]};
        const Lanes y = f.b0 * (in + x1 + x1 + x2) - f.a2 * y2 - f.a1 * y1;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        s = Baseband(y[2], y[3]);
    }
    f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2;
}

// ---------------------------------------------------------------------------------------------
// Fading: the magnitude of low-pass-filtered complex Gaussian noise, of mean power 1.

struct Fader {
    bool on = false;
    double a = 0.0;  // pole of each of the two one-pole stages
    double norm = 1.0;
    double i1 = 0, q1 = 0, i2 = 0, q2 = 0;
    float from = 1.0F, to = 1.0F;
    std::uint32_t phase = 0;
};

float fadeStep(Fader& f, BandRandom& random) {
    const double b = 1.0 - f.a;
    const Pair u = uniformPair(random);
    f.i1 = f.a * f.i1 + b * u.a;
    f.q1 = f.a * f.q1 + b * u.b;
    f.i2 = f.a * f.i2 + b * f.i1;
    f.q2 = f.a * f.q2 + b * f.q1;
    return static_cast<float>(std::sqrt(f.i2 * f.i2 + f.q2 * f.q2) * f.norm);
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
inline float nextFade(Fader& f, BandRandom& random) {
    constexpr float inv = 1.0F / kFadeStep;
    const float g = f.from + (f.to - f.from) * (static_cast<float>(f.phase) * inv);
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
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += signal[i] * (gain * nextFade(f, random));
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
// Level control: a peak detector with fast attack, a hang and slow release.

struct Agc {
    bool on = true;
    float fixedGain = kListeningLevel;
    float level = 1.0F;
    float attack = 0.0F, release = 0.0F;
    std::uint32_t hang = 0, hangLeft = 0;
};

// The detector follows every sample; the gain is set once per millisecond from the level at
// its end, so a rising edge is already caught in the samples it scales.
void applyAgc(Agc& a, std::span<Baseband> x) {
    if (!a.on) {
        for (Baseband& s : x) s *= a.fixedGain;
        return;
    }
    constexpr float floor = kListeningLevel / kMaxAgcGain;
    constexpr std::size_t kGainStep = 8;
    for (std::size_t begin = 0; begin < x.size(); begin += kGainStep) {
        const std::span<Baseband> part = x.subspan(begin, std::min(kGainStep, x.size() - begin));
        for (const Baseband& s : part) {
            const float m = std::sqrt(s.real() * s.real() + s.imag() * s.imag());
            if (m > a.level) {
                a.level += a.attack * (m - a.level);
                a.hangLeft = a.hang;
            } else if (a.hangLeft > 0) {
                --a.hangLeft;
            } else {
                a.level += a.release * (m - a.level);
            }
        }
        const float gain = kListeningLevel / std::max(a.level, floor);
        for (Baseband& s : part) s *= gain;
    }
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
    std::vector<Baseband> block;  // one block of the model
    std::vector<Baseband> fast;   // one block at the output rate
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
    setStage(st.filter, 0, cutoff, 0.54119610);
    setStage(st.filter, 1, cutoff, 1.30656296);
    const double shift = std::max(0.0, cutoff + kLowestAudioHz - settings.pitchHz);
    if (shift > 0.0) {
        const double turn = 2 * kPi * shift / kRate;
        st.shifted = true;
        st.filterStep = {std::cos(turn), std::sin(turn)};
    }

    st.agc.on = settings.agc;
    st.agc.attack = static_cast<float>(1.0 - std::exp(-1.0 / (kAttackSeconds * kRate)));
    st.agc.release = static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * kRate)));
    st.agc.hang = static_cast<std::uint32_t>(kHangSeconds * kRate);
    if (!settings.agc) {
        // Without level control the gain is fixed so that the key-down tone and the noise the
        // filter passes together stand at the listening level.
        const double noiseInFilter = settings.noise ? std::pow(10.0, -settings.snrDb / 10.0) *
                                                          settings.bandwidthHz / kReferenceBandwidth
                                                    : 0.0;
        st.agc.fixedGain = static_cast<float>(kListeningLevel / std::sqrt(1.0 + noiseInFilter));
    }

    st.up = makeUpsampler(factor);
    st.pitch = makePitchOscillator(settings.pitchHz, factor * kClassicRate);
    st.block.assign(kBlock, Baseband{});
    st.fast.assign(kBlock * factor, Baseband{});
}

BandConditions::~BandConditions() = default;

std::uint32_t BandConditions::factor() const {
    return state_->up.factor;
}

void BandConditions::process(std::span<const Baseband> wanted, std::span<float> out) {
    State& st = *state_;
    const std::uint32_t f = st.up.factor;
    const std::size_t total = std::min(wanted.size(), out.size() / f);
    for (std::size_t begin = 0; begin < total; begin += kBlock) {
        const std::size_t n = std::min(kBlock, total - begin);
        std::span<Baseband> x = std::span(st.block).first(n);

        std::fill(x.begin(), x.end(), Baseband{});
        addFaded(st.wantedFade, st.random, 1.0F, wanted.data() + begin, x);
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
        for (float& v : audio) v = softLimit(v);
    }
}

void BandConditions::passClean(std::span<const float> clip, std::span<float> out) {
    std::copy_n(clip.begin(), std::min(clip.size(), out.size()), out.begin());
}

}  // namespace tavik
