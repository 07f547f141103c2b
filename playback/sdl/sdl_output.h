// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave-output device over SDL2's audio callback.
//
// SDL pulls samples from its own audio thread. That thread touches only this backend's queue of
// buffers and its notification queue, both under one mutex: it copies the queued buffers back to
// back into SDL's stream, plays silence (127) when nothing is queued, posts Done for every buffer
// it finishes and then, with the mutex released, calls the notification hook. Everything else
// happens on the logic thread.
//
// The device asks SDL for the format it is opened at (8000 Hz unsigned 8-bit, or 48000 Hz signed
// 16-bit little-endian), one channel, blocks of 32 ms, and lets SDL convert to whatever the
// hardware wants. SDL's audio subsystem is started by open() and stopped
// again by close() or a failed open, so a later open starts afresh.
//
// Failure. SDL keeps calling the callback after it has lost a device (removed, or its sound
// server gone), but reports the device as stopped; the callback notices that. A driver can also
// stall and stop calling back at all. So while open, a watch thread of this backend wakes a few
// times a second and posts Failed when SDL reports the device stopped, or when buffers are
// queued and the callback has not run for the stall timeout. Once failed, the callback plays
// silence and leaves the queue alone, so reset() returns every buffer and close() succeeds. The
// watch touches only this backend's state under its mutex; closing stops it before SDL's device
// is closed.
//
// SDL's close waits for its audio thread, and the thread of a failed device may be stuck in its
// driver for good (a sound server that stopped answering). So a failed device is paused (the
// callback then never runs again), its SDL close goes to a thread of its own, and close() waits
// for that only briefly: Close is posted either way, and the window can close. Until SDL has let
// go of the old device, open() fails.
//
// Opening. A sound server that does not answer can keep SDL's init and open waiting for half a
// minute, and open() is called on the GUI thread. So SDL is started and the device opened on a
// thread of its own, and open() waits for it only up to the open timeout: past that it fails as
// any failed open does, and the opening thread is left to finish by itself. Should SDL still
// hand out the device, that thread closes it again (SDL opens a device paused, so its callback
// never runs) and stops the audio subsystem. Until it has finished, open() fails at once: SDL is
// never asked for two things at the same time.
//
// Suspension. When the whole program is stopped (Ctrl-Z, SIGSTOP) and resumed, the callback has
// not run for as long as the program slept, through no fault of the device. A watch tick that
// itself slept far longer than its period took such a pause: it starts the stall measurement
// afresh instead of judging the device.
//
// Seams between buffers. The callback runs a block of 256 samples (32 ms) at a time, and SDL may
// call it twice in a row. When the one buffer in flight ends inside a block, as at the end of a
// text, the logic thread learns of it only from that buffer's Done, and the next buffer cannot
// be in the queue yet: padding the block with silence would delay the next text by up to a
// block. So the callback, finding the queue dry just as a buffer ended, posts the Done, calls
// the hook and waits a short bound for write(); a buffer that comes in time follows the last
// sample without a gap. Likewise the opening thread unpauses the device as soon as SDL has
// opened it (a paused device has SDL queue blocks of its own silence, which the first sound would
// have to wait behind), and the first callback waits a longer bound for the first buffer, so the
// first sound goes out with the first callback instead of a block of silence later. Past a bound
// the callback plays silence and waits no more until a buffer has played again; reset(), close()
// and a failure end a wait at once.
//
// Fading out. fadeOut() takes the tail of the queued sound from where the callback has got to,
// fades it and returns every buffer, as reset() does; the callback plays the tail before
// anything else, and close() waits for it to have been played (at most its length and a few
// blocks), so that SDL's close does not cut it off.
//
// SDL's own handlers of SIGINT and SIGTERM are turned off: the programs handle those signals
// themselves, to complete their recordings.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/audio_output.h"
#include "playback/wave_queue.h"

struct SDL_Thread;

namespace tavik {

// Well over what a busy system delays a callback, far under what a user waits before giving up.
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{2000};
// Far over what a working sound server takes to open a device, short enough for a user to wait.
inline constexpr std::chrono::milliseconds kDefaultOpenTimeout{3000};

// How long the callback holds the stream for a buffer that has not been queued yet.
struct BufferWaits {
    // After the device opens, for its first buffer (the logic thread renders it on Open): about
    // a block, as long as the device takes to call back again anyway.
    std::chrono::microseconds first{30000};
    // When the queue runs dry just as a buffer ends: far over a refill (a tenth of a
    // millisecond) and a thread's wake-up, a tenth of a block, so SDL still gets its block in
    // time.
    std::chrono::microseconds next{3000};
};

// How a wait of the callback for a buffer ended.
enum class WaitEnd {
    Came,       // a buffer was queued within the bound
    TimedOut,   // the bound passed: silence to the end of the block
    Cancelled,  // reset(), close() or a failure
};

// What a tick of the device watch makes of the device.
enum class WatchVerdict {
    Playing,  // called back recently enough, or nothing queued
    Stalled,  // sound queued and no callback for longer than the stall timeout
    Resumed,  // the tick itself slept far past its period: the program was suspended
};

// The verdict of a tick that began waiting at tickStart, for a period, and woke at now.
WatchVerdict watchVerdict(bool queued, std::chrono::steady_clock::time_point lastCallback,
                          std::chrono::steady_clock::time_point tickStart,
                          std::chrono::steady_clock::time_point now,
                          std::chrono::milliseconds period, std::chrono::milliseconds timeout);

// Whether a device counts as stalled: buffers are queued and the callback has not run for longer
// than the timeout.
bool deviceStalled(bool queued, std::chrono::steady_clock::time_point lastCallback,
                   std::chrono::steady_clock::time_point now, std::chrono::milliseconds timeout);

class SdlOutput : public AudioOutput {
  public:
    // `beforeOpen`, when given, runs on the opening thread before SDL is touched (a test holds
    // the open there, as a hung sound server would). `waitEnded`, when given, runs on the audio
    // thread after every block in which the callback waited for a buffer, with the mutex
    // released and the block already filled (a test learns there that a bound has passed).
    explicit SdlOutput(std::chrono::milliseconds stallTimeout = kDefaultStallTimeout,
                       std::chrono::milliseconds openTimeout = kDefaultOpenTimeout,
                       std::function<void()> beforeOpen = {}, BufferWaits waits = {},
                       std::function<void(WaitEnd)> waitEnded = {})
        : stallTimeout_(stallTimeout),
          openTimeout_(openTimeout),
          beforeOpen_(std::move(beforeOpen)),
          waits_(waits),
          waitEnded_(std::move(waitEnded)) {}
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;
    // Drops whatever is still queued (no notifications) and closes the device.
    ~SdlOutput() override;

    // false when SDL has no usable audio driver or device, or does not open one within the open
    // timeout; nothing then stays allocated but an opening thread still stuck in SDL.
    bool open(const AudioFormat& format) override;
    using AudioOutput::open;
    void write(WaveHeader& header) override;
    void reset() override;
    void fadeOut(std::uint32_t frames) override;
    bool close() override;
    bool isOpen() const override { return device_ != 0; }
    // SDL's millisecond counter, 32 bits.
    std::uint32_t tickCount() const override;
    bool takeNotification(DeviceNotification& out) override;
    // Waits for the audio thread to finish a queued buffer (or the watch to report a failure).
    // false at once when nothing waits and nothing is queued or the device has failed; false
    // also when the queued sound is long overdue.
    bool waitForNotification() override;
    void setNotificationHook(std::function<void()> hook) override;

    // Waits up to `wait` for SDL to let go of a failed device that close() left closing. true
    // when no device is left closing.
    bool finishClosing(std::chrono::milliseconds wait);
    // Waits up to `wait` for an open that open() gave up on to finish and clean up after
    // itself. true when no open is left running.
    bool finishOpening(std::chrono::milliseconds wait);

  private:
    friend struct SdlCallback;
    using Hook = std::shared_ptr<const std::function<void()>>;
    struct Opening;

    // Hands every queued buffer back at once; with fadeFrames, the next fadeFrames of what was
    // queued play on faded to silence first.
    void returnEveryBuffer(std::uint32_t fadeFrames);

    // What the stream's last sample was, for the callback's waits.
    enum class Seam {
        Opened,     // nothing played since the device opened: wait `first` for a buffer
        BufferEnd,  // a buffer's last sample: wait `next` for the following one
        Silence,    // silence, after a wait ran out or was cancelled: wait no more
    };

    // The audio thread's part: fills len bytes of SDL's stream.
    void fill(std::uint8_t* stream, int len);
    // Ends a wait of the callback at once and lets it wait no more until a buffer has played;
    // with the mutex held (the caller then notifies bufferQueued_).
    void cancelWaitLocked();
    // Posts one notification from the logic thread.
    void post(DeviceNotification n);
    // Marks the device failed and posts Failed, once per open; with the mutex held. true when
    // this call posted it (the caller then calls the hook, with the mutex released).
    bool failLocked();
    void watch();
    static int runOpening(void* data);
    void startWatch();
    void stopWatch();
    // Closes SDL's device (device_ is then 0); a failed one on the closing thread.
    void closeSdlDevice(bool failed);

    const std::chrono::milliseconds stallTimeout_;
    const std::chrono::milliseconds openTimeout_;
    const std::function<void()> beforeOpen_;
    const BufferWaits waits_;
    const std::function<void(WaitEnd)> waitEnded_;
    std::uint32_t device_ = 0;  // SDL's device id; 0 while closed
    LogicThread logicThread_;
    std::thread watch_;   // runs while open
    std::thread closer_;  // closes a failed device in SDL; joinable until joined
    std::future<void> closerDone_;
    // An open given up on, still in SDL, on a thread of SDL's (which frees what SDL keeps per
    // thread); null once waited for.
    SDL_Thread* opener_ = nullptr;
    std::shared_ptr<Opening> opening_;

    std::mutex mutex_;  // guards everything below
    std::condition_variable posted_;
    std::condition_variable bufferQueued_;  // write() and the ends of a wait, to the callback
    Seam seam_ = Seam::Silence;
    std::uint64_t cancels_ = 0;  // counts cancelWaitLocked()
    WaveQueue queue_;
    std::vector<std::uint8_t> fade_;  // the tail of a fadeOut still to play, from fadeAt_
    std::size_t fadeAt_ = 0;
    std::condition_variable fadePlayed_;
    Hook hook_;
    std::uint32_t watchedDevice_ = 0;      // device_, for the audio and watch threads
    AudioFormat format_ = kClassicFormat;  // of the open device
    bool failed_ = false;
    bool watchStop_ = false;
    std::condition_variable watchWake_;
    std::chrono::steady_clock::time_point lastCallback_;
};

}  // namespace tavik
