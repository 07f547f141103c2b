// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave-output device of a practice run: opening it with its two buffers, queueing, reset
// and close, and the practice time limit. Every call is made on the logic thread.
#include <cstdint>

#include "engine/program_state.h"
#include "engine/shell.h"

namespace tavik {

enum class DeviceOpen {
    Opened,    // its Open notification follows
    NoMemory,  // the buffers could not be allocated
    NoDevice,  // there is no device, or it refused to open
};

// Allocates both buffers and opens the device. After a failure nothing stays allocated.
DeviceOpen openDevice(AudioDevice& device);
// openDevice, telling the user of a failure with the warning beep and a message. true when open.
bool openDeviceOrWarn(AudioDevice& device, Shell& shell);
// Queues a buffer; ignored when no device handle is held.
void queueBuffer(AudioDevice& device, WaveHeader& header);
// Returns every queued buffer at once; nothing when no device handle is held.
void resetDevice(AudioDevice& device);
// STOP's end of the sound: every queued buffer is returned at once (as resetDevice). With band
// conditions heard the sound does not stop in one step: the device fades out what it is
// playing over kBandFadeSeconds, and the recording ends with the band's own fade after what it
// holds. The band is over either way.
void stopRunSound(ProgramState& p);
// With band conditions heard, the band's fade into the idle buffer, recorded and queued behind
// what is queued (the band's sound goes on from the last buffer rendered); the band is over.
// Nothing otherwise.
void queueBandEnd(ProgramState& p, DeviceBuffer& buffer);
// Asks the device to close; succeeds only with nothing queued. The handle stays held until the
// Close notification has been handled.
bool closeDevice(AudioDevice& device);
// After the Close notification: releases both buffers and the handle.
void releaseDevice(AudioDevice& device);
// The buffer whose header this is, or nullptr.
DeviceBuffer* bufferOf(AudioDevice& device, const WaveHeader* header);

// The time limit has passed, the text limit is reached or a text sent in order has no more lines:
// the run ends on this boundary between two texts. Both buffers are idle here, so the close
// succeeds and its notification finishes the stop. With band conditions heard the band first
// plays out its fade (kBandFadeSeconds) in one of them, recorded as any buffer: the close
// follows once it has played.
void endRunAtTextBoundary(ProgramState& p);
void startTimeLimit(ProgramState& p);
void checkTimeLimit(ProgramState& p);
// Called by the sequencers at the end of every text, where the time limit is checked: counts
// the text, checks the time limit when one is set, and ends the run at the text limit.
void endOfText(ProgramState& p);
// A filled buffer on its way to the device: into the recording when one is made, and to every
// sink.
// count bytes from bytes, in the device's format.
void recordBuffer(ProgramState& p, const std::uint8_t* bytes, std::uint32_t count, SentKind kind,
                  std::uint8_t ch);

}  // namespace tavik
