#pragma once
// The wave-output device of a practice run: opening it with its two buffers, queueing, reset
// and close, and the practice time limit. Every call is made on the logic thread.
#include <cstdint>

#include "app/logic/program_state.h"
#include "app/logic/shell.h"

namespace tavik {

// Allocates both buffers and opens the device. 0 when open (its Open notification follows),
// 1 after a failure: the warning beep and the message have been given and nothing stays
// allocated.
int openDevice(AudioDevice& device, Shell& shell);
// Queues a buffer; ignored when no device handle is held.
void queueBuffer(AudioDevice& device, WaveHeader& header);
// Returns every queued buffer at once; nothing when no device handle is held.
void resetDevice(AudioDevice& device);
// Asks the device to close; succeeds only with nothing queued. The handle stays held until the
// Close notification has been handled.
bool closeDevice(AudioDevice& device);
// After the Close notification: releases both buffers and the handle.
void releaseDevice(AudioDevice& device);
// The buffer whose header this is, or nullptr.
DeviceBuffer* bufferOf(AudioDevice& device, const WaveHeader* header);

void startTimeLimit(ProgramState& p);
void checkTimeLimit(ProgramState& p);
// Called by the sequencers at the end of every text, where the time limit is checked: counts
// the text, checks the time limit when one is set, and ends the run at the text limit.
void endOfText(ProgramState& p);

}  // namespace tavik
