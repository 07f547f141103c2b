// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/keying.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/code_table.h"

namespace tavik {

namespace {

constexpr double kNoCodeFrequency = 200.0;  // the low dah of a character without Morse code
constexpr int kMaxElements = 8;
constexpr std::uint8_t kSpace = 32;

// The four-term Blackman-Harris window; its running integral, normalised, is the edge.
constexpr double kBh0 = 0.35875;
constexpr double kBh1 = 0.48829;
constexpr double kBh2 = 0.14128;
constexpr double kBh3 = 0.01168;

// The edge's amplitude at x in 0..1 of the rise; every shape passes one half at x = 0.5 and is
// symmetric about it, so a fall is one minus the rise.
double edgeShape(KeyingShape shape, double x) {
    constexpr double pi = std::numbers::pi;
    if (shape == KeyingShape::Cosine) return 0.5 - 0.5 * std::cos(pi * x);
    return (kBh0 * x - kBh1 * std::sin(2 * pi * x) / (2 * pi) +
            kBh2 * std::sin(4 * pi * x) / (4 * pi) - kBh3 * std::sin(6 * pi * x) / (6 * pi)) /
           kBh0;
}

struct Element {
    std::uint32_t tone;  // samples keyed down
    double frequency;    // 0: the reference pitch
};

// The elements of ch in sending order, as the classic renderer reads them; returns their count.
int elementsOf(std::uint8_t ch, std::uint32_t dit, Element (&elements)[kMaxElements]) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - ('a' - 'A'));
    const bool inTable = ch > kFirstTableChar && ch <= kLastTableChar;
    std::uint16_t pattern = inTable ? codeRow(ch).pattern : 0;
    if (pattern == 0) {
        elements[0] = {3 * dit, kNoCodeFrequency};
        return 1;
    }
    int count = 0;
    for (; count < kMaxElements; ++count) {
        const unsigned element = pattern & 3U;
        if (element != 1 && element != 2) break;
        elements[count] = {element == 1 ? dit : 3 * dit, 0.0};
        pattern = static_cast<std::uint16_t>(pattern >> 2);
    }
    return count;
}

// One element from out[0]: the rise, the steady part and the fall, then `silence` samples of
// nothing, all cut at out's end. A tone off the pitch turns with its oscillator,
// which runs on through the silence.
std::uint32_t appendElement(ShapedKeyer& keyer, std::span<Baseband> out, const Element& element,
                            std::uint32_t silence) {
    const std::uint32_t total = std::min<std::uint64_t>(element.tone + silence, out.size());
    const auto edge = static_cast<std::uint32_t>(keyer.rise.size());
    // Rise, steady tone, fall, silence: each a run of its own, cut at `total`.
    const std::uint32_t riseEnd = std::min(edge, total);
    const std::uint32_t toneEnd = std::min(element.tone, total);
    const std::uint32_t fallEnd = std::min(element.tone + edge, total);
    std::uint32_t i = 0;
    for (; i < riseEnd; ++i) out[i] = Baseband(keyer.rise[i], 0.0F);
    for (; i < toneEnd; ++i) out[i] = Baseband(1.0F, 0.0F);
    for (; i < fallEnd; ++i) out[i] = Baseband(1.0F - keyer.rise[i - element.tone], 0.0F);
    for (; i < total; ++i) out[i] = Baseband{};

    if (element.frequency != 0.0) {
        turnBy(keyer.noCodeTone, out.first(total));
    } else if (keyer.offsetHz != 0.0) {
        turnBy(keyer.offsetTone, out.first(total));
    }
    return total;
}

void appendSilence(std::span<Baseband> out, std::uint32_t count) {
    std::fill_n(out.begin(), std::min<std::size_t>(count, out.size()), Baseband{});
}

}  // namespace

ShapedKeyer makeShapedKeyer(const SendTiming& timing, KeyingShape shape, double edgeMs,
                            std::uint32_t sampleRate, double pitchHz, double offsetHz) {
    ShapedKeyer keyer;
    keyer.timing = timing;
    keyer.sampleRate = std::max(kClassicRate, sampleRate / kClassicRate * kClassicRate);
    keyer.factor = keyer.sampleRate / kClassicRate;
    keyer.shape = shape;
    keyer.pitchHz = pitchHz;
    keyer.offsetHz = offsetHz;
    keyer.offsetTone = makePitchOscillator(offsetHz, keyer.sampleRate);
    keyer.noCodeTone = makePitchOscillator(kNoCodeFrequency - pitchHz, keyer.sampleRate);
    if (shape != KeyingShape::Hard) {
        const double ms = std::clamp(edgeMs, kMinEdgeMs, kMaxEdgeMs);
        const double halfDit = 0.5 * timing.dit * keyer.factor;
        const double edge = std::min(ms * keyer.sampleRate / 1000.0, halfDit);
        // Sample i of a rise sits at (i + 0.5) / edge of it; the rise is over once that reaches 1.
        const auto count = static_cast<std::uint32_t>(std::ceil(edge - 0.5));
        keyer.rise.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            keyer.rise[i] = static_cast<float>(edgeShape(shape, (i + 0.5) / edge));
        }
    }
    return keyer;
}

std::uint32_t edgeSamples(const ShapedKeyer& keyer) {
    return static_cast<std::uint32_t>(keyer.rise.size());
}

std::uint32_t shapedCharacterLength(const ShapedKeyer& keyer, std::uint8_t ch) {
    const std::uint32_t f = keyer.factor;
    if (ch == kSpace) return keyer.timing.wordSpace * f;
    const std::uint32_t dit = keyer.timing.dit * f;
    Element elements[kMaxElements];
    const int count = elementsOf(ch, dit, elements);
    std::uint32_t length = keyer.timing.extraGap * f;
    for (int i = 0; i < count; ++i) length += elements[i].tone + dit;
    return length;
}

std::uint32_t renderShapedCharacter(ShapedKeyer& keyer, std::uint8_t ch, std::span<Baseband> out) {
    const std::uint32_t f = keyer.factor;
    if (ch == kSpace) {
        const std::uint32_t n = std::min<std::uint64_t>(keyer.timing.wordSpace * f, out.size());
        appendSilence(out, n);
        return n;
    }
    const std::uint32_t dit = keyer.timing.dit * f;
    Element elements[kMaxElements];
    const int count = elementsOf(ch, dit, elements);
    std::uint32_t fill = 0;
    for (int i = 0; i < count; ++i) {
        fill += appendElement(keyer, out.subspan(fill), elements[i], dit);
    }
    const std::uint32_t gap = std::min<std::uint64_t>(keyer.timing.extraGap * f, out.size() - fill);
    appendSilence(out.subspan(fill), gap);
    return fill + gap;
}

std::uint32_t renderShapedPause(const ShapedKeyer& keyer, std::span<Baseband> out) {
    const std::uint32_t n = std::min<std::uint64_t>(keyer.timing.pause * keyer.factor, out.size());
    appendSilence(out, n);
    return n;
}

PitchOscillator makePitchOscillator(double pitchHz, std::uint32_t sampleRate) {
    const double turn = 2 * std::numbers::pi * pitchHz / sampleRate;
    PitchOscillator osc;
    for (std::size_t k = 0; k <= PitchOscillator::kSpan; ++k) {
        osc.cosines[k] = std::cos(turn * static_cast<double>(k));
        osc.sines[k] = std::sin(turn * static_cast<double>(k));
    }
    return osc;
}

namespace {

// Calls use(i, c, s) for every sample i < n with the cosine and sine of its phase, and leaves
// the oscillator at the phase of sample n.
template <typename Use>
void runOscillator(PitchOscillator& osc, std::size_t n, Use use) {
    constexpr std::size_t span = PitchOscillator::kSpan;
    double pc = osc.phasor.real();
    double ps = osc.phasor.imag();
    for (std::size_t begin = 0; begin < n; begin += span) {
        const std::size_t count = std::min(span, n - begin);
        for (std::size_t k = 0; k < count; ++k) {
            use(begin + k, pc * osc.cosines[k] - ps * osc.sines[k],
                pc * osc.sines[k] + ps * osc.cosines[k]);
        }
        const double nc = pc * osc.cosines[count] - ps * osc.sines[count];
        ps = pc * osc.sines[count] + ps * osc.cosines[count];
        pc = nc;
    }
    // Rounding moves the phasor off the unit circle; one correction per buffer holds it.
    const double norm = std::sqrt(pc * pc + ps * ps);
    osc.phasor = {pc / norm, ps / norm};
}

}  // namespace

void bringToPitch(PitchOscillator& osc, std::span<const Baseband> in, std::span<float> out) {
    runOscillator(osc, std::min(in.size(), out.size()), [&](std::size_t i, double c, double s) {
        out[i] = static_cast<float>(in[i].real() * c - in[i].imag() * s);
    });
}

void turnBy(PitchOscillator& osc, std::span<Baseband> x) {
    runOscillator(osc, x.size(), [&](std::size_t i, double c, double s) {
        const Baseband z = x[i];
        x[i] = Baseband(static_cast<float>(z.real() * c - z.imag() * s),
                        static_cast<float>(z.real() * s + z.imag() * c));
    });
}

void quantise8(std::span<const float> in, std::uint8_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Rounded to the nearest step: the sum is positive, so truncation is the floor.
        const float v = std::clamp(in[i], -1.0F, 1.0F);
        out[i] = static_cast<std::uint8_t>(v * 127.0F + 127.5F);
    }
}

void quantise16(std::span<const float> in, std::int16_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float v = std::clamp(in[i], -1.0F, 1.0F);
        out[i] =
            static_cast<std::int16_t>(static_cast<std::int32_t>(v * 32767.0F + 32768.5F) - 32768);
    }
}

}  // namespace tavik
