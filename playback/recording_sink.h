// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Receivers of the run's sound as it is queued, beside the WAV recorder: an encoder writing
// another format, an answer key noting when each text sounds. Each buffer comes with what it
// carries, so that a receiver can tell the texts apart.
#include <cstdint>
#include <span>

#include "playback/audio_output.h"

namespace tavik {

enum class SentKind : std::uint8_t { Character, Pause, Clip };

struct SentBuffer {
    SentKind kind = SentKind::Character;
    std::uint8_t ch = 0;     // the character, or the character a clip names; 0 for a pause
    std::uint32_t text = 0;  // which text of the run: the texts completed before it
    std::span<const std::uint8_t> sending;  // the characters of the text being sent
    AudioFormat format = kClassicFormat;    // of the samples
    // When the samples carry more than the signal (noise, static, other stations): the
    // sample frames [keyedBegin, keyedEnd) in which the character's own signal sounds.
    bool keyedKnown = false;
    std::uint32_t keyedBegin = 0;
    std::uint32_t keyedEnd = 0;
    // A new character introduced before the practice texts: heard, but not a text to copy.
    bool introducing = false;
};

class RecordingSink {
  public:
    virtual ~RecordingSink() = default;
    // The samples of one buffer in what.format (count bytes of it: 8000 Hz unsigned 8 bits, or
    // 48000 Hz signed 16 bits little-endian), in the order they are queued. Runs between
    // filling a buffer and queueing it: it shows nothing.
    virtual void append(const std::uint8_t* samples, std::uint32_t count,
                        const SentBuffer& what) = 0;
};

}  // namespace tavik
