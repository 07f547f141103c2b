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
// nothing, all cut at out's end. A tone off the pitch turns with the keyer's carrier.
std::uint32_t appendElement(ShapedKeyer& keyer, std::span<Baseband> out, const Element& element,
                            std::uint32_t silence) {
    const std::uint32_t total = std::min<std::uint64_t>(element.tone + silence, out.size());
    const auto edge = static_cast<std::uint32_t>(keyer.rise.size());
    for (std::uint32_t i = 0; i < total; ++i) {
        float level = 0.0F;
        if (i < edge) {
            level = keyer.rise[i];
        } else if (i < element.tone) {
            level = 1.0F;
        } else if (i - element.tone < edge) {
            level = 1.0F - keyer.rise[i - element.tone];
        }
        out[i] = Baseband(level, 0.0F);
    }

    const double offset =
        element.frequency == 0.0 ? keyer.offsetHz : element.frequency - keyer.pitchHz;
    if (offset != 0.0) {
        const double turn = 2 * std::numbers::pi * offset / keyer.sampleRate;
        const std::complex<double> step(std::cos(turn), std::sin(turn));
        std::complex<double> c = keyer.carrier;
        for (std::uint32_t i = 0; i < total; ++i) {
            const float level = out[i].real();
            out[i] = Baseband(static_cast<float>(level * c.real()),
                              static_cast<float>(level * c.imag()));
            c *= step;
        }
        keyer.carrier = c / std::abs(c);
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
    return PitchOscillator{{1.0, 0.0}, {std::cos(turn), std::sin(turn)}};
}

void bringToPitch(PitchOscillator& osc, std::span<const Baseband> in, std::span<float> out) {
    const std::size_t n = std::min(in.size(), out.size());
    double c = osc.phasor.real();
    double s = osc.phasor.imag();
    const double sc = osc.step.real();
    const double ss = osc.step.imag();
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(in[i].real() * c - in[i].imag() * s);
        const double nc = c * sc - s * ss;
        s = c * ss + s * sc;
        c = nc;
    }
    // The recursion drifts off the unit circle by rounding; one correction per buffer holds it.
    const double norm = std::sqrt(c * c + s * s);
    osc.phasor = {c / norm, s / norm};
}

void quantise8(std::span<const float> in, std::uint8_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float v = std::clamp(in[i], -1.0F, 1.0F);
        out[i] = static_cast<std::uint8_t>(127 + std::lrint(v * 127.0F));
    }
}

void quantise16(std::span<const float> in, std::int16_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float v = std::clamp(in[i], -1.0F, 1.0F);
        out[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0F));
    }
}

}  // namespace tavik
