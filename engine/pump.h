// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two-buffer pump that both sequencers drive. A text goes out as a sequence of items (its
// characters, or the clips naming them), one item per buffer, the two buffers taking turns; a
// pause, or the wait for Next, then holds one buffer until the next text starts in both.
//
// Every buffer the device returns plays one of four parts:
//   More    items of the sequence are still to send: the pump sends the next one in it;
//   Last    it carried the sequence's last item: the text has been heard;
//   Held    it carried the pause (or holds the wait for Next): the next text may start;
//   Parked  nothing is left for it to carry: it waits, idle, for the next sequence.
#include <cstdint>

#include "engine/program_state.h"

namespace tavik {

// Band: a stretch of the band alone, while the run waits (for Next) with band conditions on.
enum class ItemKind { Character, Pause, Clip, Band };

enum class Returned { More, Last, Held, Parked };

// Renders one item into the buffer whose header this is (the character, the pause, or the clip
// naming the character), records it when recording, and queues it.
void sendItem(ProgramState& p, WaveHeader* header, ItemKind kind, std::uint8_t ch);

// Starts a sequence of `count` items of p.text.SendText in two idle buffers; `first` may be
// none (the other buffer is still busy or parked elsewhere).
void startSequence(ProgramState& p, PumpState& pump, WaveHeader* first, WaveHeader* second,
                   ItemKind kind, std::uint16_t count);

// What the returned buffer b is for, in a sequence of `count` items. Last and Held end that
// part (the pump no longer knows the buffer); Parked keeps b as the idle buffer.
Returned bufferReturned(PumpState& pump, WaveHeader* b, std::uint16_t count);

// Sends the sequence's next item in b (after bufferReturned said More).
void sendNextItem(ProgramState& p, PumpState& pump, WaveHeader* b, ItemKind kind,
                  std::uint16_t count);

// Sends the pause in b, which holds it.
void holdWithPause(ProgramState& p, PumpState& pump, WaveHeader* b);

}  // namespace tavik
