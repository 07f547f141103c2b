// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/renderer.h"

#include <algorithm>
#include <cstring>

#include "synth/code_table.h"
#include "synth/fast_sine.h"

namespace tavik {

namespace {

// The tone's phase step per hertz and sample, and the point at which the phase wraps. Both use
// 6.28318 rather than 2 pi; the samples of every recording depend on these exact values.
constexpr double kPhaseStepPerHertz = 0.0007853975;
constexpr double kPhaseWrap = 6.28318;
constexpr std::uint16_t kNoCodeFrequency = 200;
constexpr int kMaxElements = 8;
constexpr std::uint8_t kSpace = 32;
// Tone phases are laid out this many at a time (on the stack) and then turned into samples.
constexpr std::uint32_t kPhaseBlock = 512;

// How many of `count` samples still fit behind the buffer's fill count. Speeds far outside the
// usual range make characters longer than a buffer; the rest of such a character is dropped.
std::uint32_t room(const SampleBuffer& buffer, std::uint32_t count) {
    return std::min(count, kSampleBufferSize - buffer.fill);
}

void advance(double& phase, double step) {
    phase += step;
    if (phase > kPhaseWrap) phase -= kPhaseWrap;
}

void appendSilence(SampleBuffer& buffer, std::uint32_t count) {
    const std::uint32_t n = room(buffer, count);
    std::memset(buffer.samples.data() + buffer.fill, kSilence, n);
    buffer.fill += n;
}

// A tone of `toneSamples` followed by one dit of silence. The element's own accumulator keeps
// running through that silence, so the next element of the same kind continues the wave.
void appendTone(SampleBuffer& buffer, double& phase, std::uint16_t frequency,
                std::uint32_t toneSamples, std::uint32_t silenceSamples) {
    const double step = frequency * kPhaseStepPerHertz;
    double p = phase;

    // Each sample reads the phase before it is advanced. The running phase is serial; the
    // sines of a block of phases are independent of each other.
    const std::uint32_t toneCount = room(buffer, toneSamples);
    std::uint8_t* out = buffer.samples.data() + buffer.fill;
    double phases[kPhaseBlock];
    for (std::uint32_t done = 0; done < toneCount;) {
        const std::uint32_t n = std::min(kPhaseBlock, toneCount - done);
        for (std::uint32_t i = 0; i < n; ++i) {
            phases[i] = p;
            advance(p, step);
        }
        tavik::toneSamples(phases, n, out + done);
        done += n;
    }
    buffer.fill += toneCount;

    const std::uint32_t silenceCount = room(buffer, silenceSamples);
    std::memset(buffer.samples.data() + buffer.fill, kSilence, silenceCount);
    for (std::uint32_t i = 0; i < silenceCount; ++i) advance(p, step);
    buffer.fill += silenceCount;

    phase = p;
}

void renderDit(RendererState& state, SampleBuffer& buffer, std::uint16_t frequency) {
    const std::uint32_t dit = state.timing.dit;
    appendTone(buffer, state.ditPhase, frequency, dit, dit);
}

void renderDah(RendererState& state, SampleBuffer& buffer, std::uint16_t frequency) {
    const std::uint32_t dit = state.timing.dit;
    appendTone(buffer, state.dahPhase, frequency, 3 * dit, dit);
}

void renderCharGap(const RendererState& state, SampleBuffer& buffer) {
    appendSilence(buffer, state.timing.extraGap);
}

void renderWordSpace(const RendererState& state, SampleBuffer& buffer) {
    appendSilence(buffer, state.timing.wordSpace);
}

}  // namespace

void renderCharacter(RendererState& state, std::uint8_t ch, SampleBuffer& buffer,
                     std::uint16_t frequency) {
    buffer.fill = 0;
    if (ch == kSpace) {
        renderWordSpace(state, buffer);
        return;
    }
    if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - ('a' - 'A'));

    const bool inTable = ch > kFirstTableChar && ch <= kLastTableChar;
    std::uint16_t pattern = inTable ? codeRow(ch).pattern : 0;
    if (pattern == 0) {
        // A character without Morse code still sounds: one low dah tells the listener so.
        renderDah(state, buffer, kNoCodeFrequency);
        renderCharGap(state, buffer);
        return;
    }

    // The error signal fills all 16 bits with eight dits and has no end marker, so no more
    // than eight elements are ever read.
    for (int i = 0; i < kMaxElements; ++i) {
        const unsigned element = pattern & 3U;
        if (element == 1) {
            renderDit(state, buffer, frequency);
        } else if (element == 2) {
            renderDah(state, buffer, frequency);
        } else {
            break;
        }
        pattern = static_cast<std::uint16_t>(pattern >> 2);
    }
    renderCharGap(state, buffer);
}

void renderPause(RendererState& state, SampleBuffer& buffer) {
    buffer.fill = 0;
    appendSilence(buffer, state.timing.pause);
}

}  // namespace tavik
