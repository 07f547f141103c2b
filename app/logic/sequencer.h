#pragma once
// The two sequencers that keep the device fed: the group sequencer for letter groups and grid
// squares (modes 0 and 1), the text sequencer for lines of a text file (modes 2 and 3). Both are
// driven by the device's notifications and fill and queue at most two buffers per event.
#include "app/logic/program_state.h"
#include "app/logic/shell.h"

namespace tavik {

enum class SequencerEvent : int {
    Begin = 0,
    DeviceOpen = static_cast<int>(DeviceEvent::Open),
    BufferDone = static_cast<int>(DeviceEvent::Done),
    Next = 9002,
};

// Begin: 0 when the practice has begun, 1 when the device could not be opened (the message has
// been shown). Every other event: 0.
int groupSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned);
int textSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned);

}  // namespace tavik
