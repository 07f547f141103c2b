#pragma once
// The wave-output device over SDL2's audio callback.
//
// SDL pulls samples from its own audio thread. That thread touches only this backend's queue of
// buffers and its notification queue, both under one mutex: it copies the queued buffers back to
// back into SDL's stream, plays silence (127) when nothing is queued, posts Done for every buffer
// it finishes and then, with the mutex released, calls the notification hook. Everything else
// happens on the logic thread.
//
// The device asks SDL for 8000 Hz, one channel, unsigned 8-bit, 256-sample blocks, and lets SDL
// convert to whatever the hardware wants. SDL's audio subsystem is started by open() and stopped
// again by close() or a failed open, so a later open starts afresh.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "playback/audio_output.h"

namespace tavik {

class SdlOutput : public AudioOutput {
  public:
    SdlOutput() = default;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;
    // Drops whatever is still queued (no notifications) and closes the device.
    ~SdlOutput() override;

    // false when SDL has no usable audio driver or device; nothing then stays allocated.
    bool open() override;
    void write(WaveHeader& header) override;
    void reset() override;
    bool close() override;
    bool isOpen() const override { return device_ != 0; }
    // SDL's millisecond counter, 32 bits.
    std::uint32_t tickCount() const override;
    bool takeNotification(DeviceNotification& out) override;
    // Waits for the audio thread to finish a queued buffer. false at once when nothing waits and
    // nothing is queued; false also when the queued sound is long overdue (a stalled device).
    bool waitForNotification() override;
    void setNotificationHook(std::function<void()> hook) override;

  private:
    friend struct SdlCallback;
    using Hook = std::shared_ptr<const std::function<void()>>;

    // The audio thread's part: fills len bytes of SDL's stream.
    void fill(std::uint8_t* stream, int len);
    // Posts one notification from the logic thread.
    void post(DeviceNotification n);

    std::uint32_t device_ = 0;  // SDL's device id; 0 while closed

    std::mutex mutex_;  // guards everything below
    std::condition_variable posted_;
    std::deque<WaveHeader*> queue_;
    std::uint32_t headPlayed_ = 0;  // bytes of the head buffer already copied
    std::deque<DeviceNotification> notifications_;
    Hook hook_;
};

}  // namespace tavik
