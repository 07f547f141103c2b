// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two sequencers that keep the device fed: the group sequencer for letter groups and grid
// squares (modes 0 and 1), the text sequencer for lines of a text file (modes 2 and 3). Both are
// driven by the device's notifications and fill and queue at most two buffers per event, through
// the two-buffer pump.
#include "engine/program_state.h"
#include "engine/shell.h"

namespace tavik {

enum class SequencerEvent {
    Begin,       // START: the device opens
    DeviceOpen,  // the device reports open: the first text starts
    BufferDone,  // the device returned a buffer
    Next,        // the Next button (text sequencer only)
};

// Begin: true when the practice has begun, false when the device could not be opened (the
// message has been shown). Every other event: true.
bool groupSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned);
bool textSequencer(ProgramState& p, Shell& shell, SequencerEvent event, WaveHeader* returned);

}  // namespace tavik
