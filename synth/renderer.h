// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tone renderer: one character, one pause or one voice clip per sample buffer, always
// written from sample 0.
#include <array>
#include <cstdint>

#include "synth/timing.h"

namespace tavik {

inline constexpr std::uint32_t kSampleBufferSize = 65536;
inline constexpr std::uint8_t kSilence = 127;

struct SampleBuffer {
    std::array<std::uint8_t, kSampleBufferSize> samples{};
    std::uint32_t fill = 0;  // samples written by the last rendering into this buffer
};

// Process-wide renderer state. The two phase accumulators live as long as the program and are
// never reset; the timing is set at the start of every run.
struct RendererState {
    SendTiming timing{};
    double ditPhase = 0.0;
    double dahPhase = 0.0;
};

void renderCharacter(RendererState& state, std::uint8_t ch, SampleBuffer& buffer,
                     std::uint16_t frequency);
void renderPause(RendererState& state, SampleBuffer& buffer);

}  // namespace tavik
