#pragma once
// The wave-output device of a practice run: opening it with its two buffers, queueing, reset
// and close, and the practice time limit. Every call is made on the logic thread.
#include <cstdint>

#include "app/shell.h"
#include "playback/program_state.h"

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

// The time limit has passed, the text limit is reached or a text sent in order has no more lines:
// the run ends on this boundary between two texts. Both buffers are idle here, so the close
// succeeds and its notification finishes the stop.
void endRunAtTextBoundary(ProgramState& p);
void startTimeLimit(ProgramState& p);
void checkTimeLimit(ProgramState& p);
// Called by the sequencers at the end of every text, where the time limit is checked: counts
// the text, checks the time limit when one is set, and ends the run at the text limit.
void endOfText(ProgramState& p);
// A filled buffer on its way to the device: into the recording when one is made, and to every
// sink.
void recordBuffer(ProgramState& p, const SampleBuffer& samples, SentKind kind, std::uint8_t ch);

}  // namespace tavik
