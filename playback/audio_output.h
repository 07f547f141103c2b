// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio device seam: a wave-output device that plays queued buffers of mono samples in the
// format it was opened at (8000 Hz unsigned 8-bit as ever, or 48000 Hz signed 16-bit
// little-endian) and reports back through notifications. Buffer lengths count bytes.
//
// Threads. Every member function is called from the program's one logic thread, except the
// notification hook, which the backend calls from whichever thread posts a notification (the
// SDL audio callback thread, say). The hook must only wake the logic thread's event loop; it
// never calls into the device or the program.
//
// Guarantees, which the sequencers rely on:
//  - queued buffers play back to back in the order queued;
//  - every queued buffer produces exactly one Done notification carrying its header;
//  - reset() returns every queued buffer at once: their Done notifications are posted before
//    reset() returns; so does fadeOut(), whose fade then plays from the device's own copy;
//  - close() succeeds only with nothing queued; its Close notification is posted before it
//    returns;
//  - open(), when it succeeds, posts Open before it returns;
//  - notifications are taken in the order posted;
//  - once a buffer's Done is posted the device no longer reads its header or its samples, so
//    the buffer may be refilled or released.
// A header that is still queued is not queued a second time.
// A buffer is identified by the address of its header.
//
// Failure. A device that can no longer play (removed, its sound server gone, its driver failed,
// or playback stalled with buffers queued for well over a few periods) posts Failed, at most
// once per open: nothing queued will play any more. The device still keeps its promises to the
// buffers: a write after Failed is queued but never plays, reset() returns every queued buffer
// as ever (their Done notifications posted before it returns), and close() then succeeds. So
// the owner stops through its normal path, and no buffer is released while the device holds
// it. Once closed, the device may be opened again; that open fails if the device is still gone.
// A backend detects failure by itself, within a few seconds; its owner need not poll.
#include <cstdint>
#include <functional>

namespace tavik {

// The samples a device plays: 8 bits are unsigned with 127 as silence, 16 bits signed and
// little-endian.
struct AudioFormat {
    std::uint32_t rate = 8000;
    std::uint8_t bits = 8;
    std::uint32_t bytesPerSample() const { return bits / 8U; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
inline constexpr AudioFormat kClassicFormat{8000, 8};
inline constexpr AudioFormat kHighFormat{48000, 16};

struct WaveHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;  // bytes to play from data
    std::uintptr_t tag = 0;    // the sequencer's own, untouched by the device
};

enum class DeviceEvent : std::uint8_t { Open, Close, Done, Failed };

struct DeviceNotification {
    DeviceEvent event = DeviceEvent::Open;
    WaveHeader* header = nullptr;  // Done only
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Opens the device at `format`. true: open, Open posted. false: no device, nothing posted.
    virtual bool open(const AudioFormat& format) = 0;
    bool open() { return open(kClassicFormat); }
    // Queues a buffer while open; ignored when not open.
    virtual void write(WaveHeader& header) = 0;
    // Stops playback at once and returns every queued buffer. Nothing when not open.
    virtual void reset() = 0;
    // Stops playback without a step: the next `frames` samples of what is queued (fewer when
    // less is), from where playback has got to, still play, faded down to silence along
    // fadeOutGain, from a copy the device keeps; every queued buffer is returned at once, as by
    // reset(). A close() that follows lets the fade play out first (it waits at most for as
    // long as the fade lasts and a few blocks of the device). Buffers queued after it play after
    // the fade. A device that cannot fade resets. Nothing when not open.
    virtual void fadeOut(std::uint32_t frames) {
        static_cast<void>(frames);
        reset();
    }
    // true when nothing was queued: the device is closed and Close posted. false while a
    // buffer is queued (nothing changes) and when no device is open.
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;

    // Milliseconds, unsigned, wrapping at 2^32.
    virtual std::uint32_t tickCount() const = 0;

    // The oldest notification posted and not yet taken; false when none waits.
    virtual bool takeNotification(DeviceNotification& out) = 0;
    // Blocks until a notification waits. false when none can come (the device is closed and
    // nothing waits, or it has failed and nothing waits). The simulated device plays its next
    // queued buffer instead of waiting.
    virtual bool waitForNotification() = 0;
    // Called after every notification posted, on the posting thread.
    virtual void setNotificationHook(std::function<void()> hook) = 0;
};

}  // namespace tavik
