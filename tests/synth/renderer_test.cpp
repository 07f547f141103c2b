// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morse_rows.h"

namespace tavik {
namespace {

using Samples = std::vector<std::uint8_t>;

// A deliberately plain model of the keyer: it lays a whole text out as one continuous stream,
// element by element from the hand-written dots and dashes, with its own two phases.
struct ReferenceKeyer {
    SendTiming timing;
    // Dots move only the dit phase; dashes and the no-code tone move only the dah phase. Each kind
    // of element thus resumes where its own last one stopped.
    double ditPhase = 0.0;
    double dahPhase = 0.0;
    Samples out;

    // The caller's phase is changed in place and keeps running through the silence after the tone,
    // so the next element on that phase starts toneLength + silenceLength steps later.
    void tone(double& phase, double hertz, std::uint32_t toneLength, std::uint32_t silenceLength) {
        // The factor is 6.28318 / 8000, the phase step of 1 Hz at 8000 samples a second. 600 Hz
        // gives 0.4712385 per sample.
        const double step = hertz * 0.0007853975;
        for (std::uint32_t i = 0; i < toneLength + silenceLength; ++i) {
            // Phase 0 gives 127, the same value as silence; one 600 Hz step later (0.454 + 1) *
            // 127 = 184.7 is cut to 184.
            const double value = std::floor((std::sin(phase) + 1.0) * 127.0);
            out.push_back(i < toneLength ? static_cast<std::uint8_t>(value) : 127);
            phase += step;
            if (phase > 6.28318) phase -= 6.28318;
        }
    }
    void silence(std::uint32_t length) { out.insert(out.end(), length, 127); }

    void character(unsigned char c, double hertz) {
        if (c == ' ') return silence(timing.wordSpace);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        // Codes outside ! to _ skip the lookup and count as having no Morse. c is unsigned, so a
        // byte such as 0x80 compares as 128 and not as a negative number.
        const std::string_view morse =
            c > ' ' && c <= '_' ? test::transcribedMorse(static_cast<char>(c)) : "";
        // With no elements the loop below does nothing, so this one dah stands for the whole
        // character, and the extraGap still follows.
        if (morse.empty()) {
            tone(dahPhase, 200.0, 3 * timing.dit, timing.dit);
        }
        for (const char element : morse) {
            if (element == '.') tone(ditPhase, hertz, timing.dit, timing.dit);
            if (element == '-') tone(dahPhase, hertz, 3 * timing.dit, timing.dit);
        }
        silence(timing.extraGap);
    }
};

Samples written(const SampleBuffer& buffer) {
    return Samples(buffer.samples.begin(), buffer.samples.begin() + buffer.fill);
}

bool allSilent(const SampleBuffer& buffer, std::uint32_t from, std::uint32_t to) {
    return std::all_of(buffer.samples.begin() + from, buffer.samples.begin() + to,
                       [](std::uint8_t s) { return s == kSilence; });
}

class Renderer : public ::testing::Test {
  protected:
    // Heap-allocated so that a write past the samples runs off the allocation.
    std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
    RendererState state{computeSendTiming(20, 0)};

    // Phases carry over in state from one call to the next, while the result is a copy that
    // outlives the reuse of the buffer.
    Samples render(char c, std::uint16_t hertz = 600) {
        renderCharacter(state, static_cast<std::uint8_t>(c), *buffer, hertz);
        return written(*buffer);
    }
};

TEST_F(Renderer, ToneAt600HertzFromPhaseZeroStartsWithTheKnownSamples) {
    const Samples e = render('E');
    const Samples first(e.begin(), e.begin() + 12);
    EXPECT_EQ(first, (Samples{127, 184, 229, 252, 247, 216, 166, 107, 52, 13, 0, 13}));
}

TEST_F(Renderer, EAt20WpmIsOneDitToneThenSilence) {
    const Samples e = render('E');
    // At 20 wpm a dit is 480 samples: 480 of tone, 480 of silence, then an extraGap of 960.
    ASSERT_EQ(e.size(), 1920U);
    EXPECT_FALSE(allSilent(*buffer, 0, 480));
    EXPECT_TRUE(allSilent(*buffer, 480, 1920));
    EXPECT_EQ(state.dahPhase, 0.0);
}

TEST_F(Renderer, SpaceIsAWordSpaceOfSilenceAndMovesNoPhase) {
    state = RendererState{computeSendTiming(13, 1), 1.25, 2.5};
    render('A');  // leave a tone in the buffer that the space must overwrite from sample 0
    const RendererState before = state;
    render(' ');
    EXPECT_EQ(buffer->fill, 4236U);
    EXPECT_TRUE(allSilent(*buffer, 0, buffer->fill));
    EXPECT_EQ(state.ditPhase, before.ditPhase);
    EXPECT_EQ(state.dahPhase, before.dahPhase);
}

TEST_F(Renderer, LowerCaseSoundsAsUpperCase) {
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        // Each letter gets its own pair of start phases, such as 1.27 and 3.03 for a (97), and
        // both renderings start from that pair. Without the reset the second would begin where the
        // first ended.
        const RendererState start{state.timing, 0.3 + lower * 0.01, 4.0 - lower * 0.01};
        state = start;
        const Samples fromLower = render(lower);
        const RendererState afterLower = state;
        state = start;
        const Samples fromUpper = render(static_cast<char>(lower - 32));
        EXPECT_EQ(fromLower, fromUpper) << lower;
        EXPECT_EQ(afterLower.ditPhase, state.ditPhase) << lower;
        EXPECT_EQ(afterLower.dahPhase, state.dahPhase) << lower;
    }
}

TEST_F(Renderer, CharactersWithoutMorseSoundALow200HertzDah) {
    const std::uint32_t dit = state.timing.dit;
    for (const int c : std::initializer_list<int>{'%', '*', '<', '>', '[', ']', '`', '{', '~', 0,
                                                  31, 127, 200, 255}) {
        const RendererState start{state.timing, 1.0, 2.0};
        ReferenceKeyer expected{start.timing, start.ditPhase, start.dahPhase, {}};
        expected.tone(expected.dahPhase, 200.0, 3 * dit, dit);
        expected.silence(start.timing.extraGap);

        state = start;
        renderCharacter(state, static_cast<std::uint8_t>(c), *buffer, 600);
        EXPECT_EQ(written(*buffer), expected.out) << c;
        EXPECT_EQ(buffer->fill, 4 * dit + start.timing.extraGap) << c;
        EXPECT_EQ(state.ditPhase, start.ditPhase) << c;
        EXPECT_EQ(state.dahPhase, expected.dahPhase) << c;
    }
}

TEST_F(Renderer, NextDahContinuesWhereTheNoCodeSignLeftItsPhase) {
    render('%');
    // The phases must be copied before T is rendered, since that call moves them on.
    ReferenceKeyer expected{state.timing, state.ditPhase, state.dahPhase, {}};
    expected.character('T', 600.0);
    EXPECT_EQ(render('T'), expected.out);
}

TEST_F(Renderer, ErrorSignalIsEightDitsAndTheCharacterGap) {
    const std::uint32_t dit = state.timing.dit;
    render('^');
    ASSERT_EQ(buffer->fill, 16 * dit + state.timing.extraGap);
    for (std::uint32_t element = 0; element < 8; ++element) {
        // Each dit takes its own length again in silence, so the third one starts at 2 * 480 * 2 =
        // 1920.
        const std::uint32_t start = 2 * dit * element;
        EXPECT_FALSE(allSilent(*buffer, start, start + dit)) << element;
        EXPECT_TRUE(allSilent(*buffer, start + dit, start + 2 * dit)) << element;
    }
    EXPECT_TRUE(allSilent(*buffer, 16 * dit, buffer->fill));
    EXPECT_EQ(state.dahPhase, 0.0);
}

TEST_F(Renderer, PhaseLandingExactlyOnTheWrapStaysUnwrapped) {
    const double step = 600 * 0.0007853975;
    state.ditPhase = 6.28318 - step;
    // Subtracting step and adding it back can round to a neighbouring double, and then sample 1
    // would miss the exact wrap value this test is about.
    ASSERT_EQ(state.ditPhase + step, 6.28318);
    const Samples e = render('E');
    // sin(6.28318) is a hair below zero, so the sample truncates to 126; a wrapped phase of 0
    // would give 127.
    EXPECT_EQ(e[1], 126);
}

TEST_F(Renderer, DitsKeepTheirPhaseAcrossADah) {
    render('E');
    const RendererState afterFirstE = state;
    render('T');
    EXPECT_EQ(state.ditPhase, afterFirstE.ditPhase);
    const Samples secondE = render('E');

    // Going back to the phases after the first E makes this E follow it directly, for comparison
    // with the one that had a dah in between.
    state = afterFirstE;
    EXPECT_EQ(render('E'), secondE);
}

TEST_F(Renderer, PauseIsTwoSecondsOfSilenceFromSampleZero) {
    state.ditPhase = 0.5;
    // The zero leaves tones in the buffer which the pause must overwrite; 2 seconds at 8000
    // samples each make 16000.
    render('0');
    renderPause(state, *buffer);
    EXPECT_EQ(buffer->fill, 16000U);
    EXPECT_TRUE(allSilent(*buffer, 0, 16000));
    EXPECT_EQ(state.ditPhase, 0.5);
}

TEST_F(Renderer, SamplesPeakAt253At600Hertz) {
    std::uint8_t peak = 0;
    std::uint8_t trough = 255;
    for (int i = 0; i < 40; ++i) {
        for (const char c : std::string_view("HTMO0")) {
            render(c);
            for (std::uint32_t s = 0; s < buffer->fill; ++s) {
                peak = std::max(peak, buffer->samples[s]);
                trough = std::min(trough, buffer->samples[s]);
            }
        }
    }
    // Thirty steps from phase 0 at 600 Hz lead to 14.137155 - 2 * 6.28318 = 1.570795, just short
    // of the crest. The sine stays a hair below 1, so the value just under 254 truncates to 253.
    // Ten steps lead to 4.712385, next to the trough, where the sample is 0.
    EXPECT_EQ(peak, 253);
    EXPECT_EQ(trough, 0);
}

struct TextCase {
    const char* name;
    std::uint16_t wpm;
    int farnsworth;
    std::uint16_t hertz;
};

// GoogleTest finds this overload through the parameter's namespace and prints the name in its
// messages in place of the raw bytes.
void PrintTo(const TextCase& row, std::ostream* os) {
    *os << row.name;
}

class RenderedText : public ::testing::TestWithParam<TextCase> {};

// Each character goes into a fresh rendering of the same buffer, as the sequencers do it; the
// buffers played back to back must be the reference stream byte for byte.
TEST_P(RenderedText, BufferByBufferEqualsOneContinuousReference) {
    const TextCase& c = GetParam();
    // The space after \x01 is needed: a hex escape takes in every hex digit that follows, so \x01e
    // would become one character.
    const std::string_view text =
        "CQ CQ de W1AW = tnx fer call, ur rst 599 5nn? 73 & gl + "
        "qth: \"berlin\" (jo62) $12.50 @ 3/4 - '_' ; sk\\ ^ [%*<>] `{|}~\x7f\x80\xff\x01 e";
    const SendTiming timing = computeSendTiming(c.wpm, c.farnsworth);

    // Different non-zero phases make a swap of the two, or a reset to 0, show up in the samples.
    ReferenceKeyer expected{timing, 0.75, 5.5, {}};
    for (const char ch : text) expected.character(static_cast<unsigned char>(ch), c.hertz);

    RendererState state{timing, 0.75, 5.5};
    auto buffer = std::make_unique<SampleBuffer>();
    Samples played;
    for (const char ch : text) {
        renderCharacter(state, static_cast<std::uint8_t>(ch), *buffer, c.hertz);
        played.insert(played.end(), buffer->samples.begin(),
                      buffer->samples.begin() + buffer->fill);
    }

    ASSERT_EQ(played.size(), expected.out.size());
    EXPECT_TRUE(played == expected.out);
    EXPECT_EQ(state.ditPhase, expected.ditPhase);
    EXPECT_EQ(state.dahPhase, expected.dahPhase);
}

INSTANTIATE_TEST_SUITE_P(Timings, RenderedText,
                         ::testing::Values(TextCase{"BuiltIn13Farnsworth600", 13, 1, 600},
                                           TextCase{"Plain20At500", 20, 0, 500},
                                           TextCase{"Plain40At1000", 40, 0, 1000},
                                           TextCase{"Plain5At800", 5, 0, 800},
                                           TextCase{"Farnsworth5At600", 5, 1, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Renderer, CharacterLongerThanABufferStopsAtTheBufferEnd) {
    state.timing = computeSendTiming(1, 0);  // dit 9600: a zero would need 211200 samples
    ReferenceKeyer expected{state.timing, 0.0, 0.0, {}};
    expected.character('0', 600.0);

    const Samples zero = render('0');
    ASSERT_EQ(zero.size(), kSampleBufferSize);
    // The reference has no limit and runs to 5 * 4 * 9600 + 19200 = 211200 samples, so only its
    // beginning is compared.
    EXPECT_TRUE(std::equal(zero.begin(), zero.end(), expected.out.begin()));

    state.timing.extraGap = 65535;  // a gap that alone fills the buffer after a full tone
    state.timing.dit = 40000;
    render('E');
    EXPECT_EQ(buffer->fill, kSampleBufferSize);
    // A space is one stretch of silence with no tone before it, and 65535 samples of it still fit.
    state.timing.wordSpace = 65535;
    render(' ');
    EXPECT_EQ(buffer->fill, 65535U);
}

}  // namespace
}  // namespace tavik
