// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wave-output device without sound hardware: queued buffers "play" against a manual clock
// that the caller steps, at 8 samples per millisecond. Nothing happens in real time and no
// thread is involved: buffers play only inside waitForNotification() and advanceSamples(), and
// every notification is posted on the calling thread.
//
// Besides the device operations it can record what a listener would have heard (played()), counts
// the calls made to it, and can be told to misbehave: refuse the next opens, hang with buffers
// queued (a device that never reports a buffer done), or vanish part-way through a buffer (a
// headset pulled out: Failed is posted and nothing more plays).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "playback/audio_output.h"
#include "playback/wave_queue.h"

namespace tavik {

inline constexpr std::uint32_t kSamplesPerMs = 8;

// Every call made to the device, whatever its outcome.
struct SimulatedCalls {
    int open = 0;
    int write = 0;
    int ignoredWrite = 0;  // writes while closed, or of a header that is already queued
    int reset = 0;
    int fadeOut = 0;
    int close = 0;
};

class SimulatedOutput : public AudioOutput {
  public:
    // The tick counter starts at startTickMs, so a test can begin just before the 2^32 wrap.
    explicit SimulatedOutput(std::uint32_t startTickMs = 0) : startTickMs_(startTickMs) {}

    // Fails while already open.
    bool open(const AudioFormat& format) override;
    using AudioOutput::open;
    // The format of the last open: the clock runs at its rate, and the counts of samples below
    // are bytes of it.
    const AudioFormat& format() const { return format_; }
    // A header that is already queued is not queued a second time.
    void write(WaveHeader& header) override;
    void reset() override;
    // The fade plays as queued sound does (advanceSamples, waitForNotification), ahead of
    // anything queued after it, and close() plays what is left of it first; it posts nothing.
    void fadeOut(std::uint32_t frames) override;
    bool close() override;
    bool isOpen() const override { return open_; }
    std::uint32_t tickCount() const override;
    bool takeNotification(DeviceNotification& out) override;
    // A notification waits: true at once. Otherwise plays the head queued buffer to its end
    // (the clock advances by what remained of it, its Done is posted) and returns true; a device
    // that vanishes on the way posts Failed instead. false when nothing waits and nothing can
    // play: nothing queued, or the device hangs or has failed.
    bool waitForNotification() override;
    void setNotificationHook(std::function<void()> hook) override { hook_ = std::move(hook); }

    // Plays up to n samples of the queued buffers, back to back, posting Done for each buffer
    // that reaches its end; may stop part-way through a buffer. Stops early when the queue runs
    // dry (or the device hangs or vanishes). Returns the samples played; the clock advances by
    // as many.
    std::uint64_t advanceSamples(std::uint64_t n);
    // Time passing while nothing plays (the program waits for the user, say). Refused (false,
    // the clock unchanged) while a buffer is queued and playing: that time would be heard.
    bool advanceIdleMs(std::uint32_t ms);

    // Every sample actually played, in order, once keepPlayed(true) has asked for it. A buffer
    // cut short by reset() contributes only the part that had played.
    const std::vector<std::uint8_t>& played() const { return played_; }
    // Off unless a test that listens asks for it, so that memory stays flat however long the
    // run: played() then stays as it is, and only elapsedSamples() counts what plays.
    void keepPlayed(bool keep) { keepPlayed_ = keep; }
    const SimulatedCalls& calls() const { return calls_; }
    std::size_t queuedCount() const { return queue_.size(); }
    // Bytes of a fade still to play.
    std::size_t fadeLeft() const { return fade_.size() - fadeAt_; }
    std::size_t waitingNotifications() const { return queue_.waitingNotifications(); }
    std::uint64_t elapsedSamples() const { return elapsedSamples_; }

    // The next `count` opens fail (no device, nothing posted).
    void failNextOpens(int count) { failingOpens_ = count; }
    // While hung the device keeps its queued buffers and plays nothing; reset() still returns
    // them, as it does on a real device that has stalled.
    void setHung(bool hung) { hung_ = hung; }
    // The device vanishes once `samples` more have played, wherever that falls in a buffer: it
    // posts Failed and plays nothing more. reset() still returns every queued buffer and close()
    // then succeeds; closing clears the failure, so the next open finds the device back (unless
    // failNextOpens says otherwise). 0 while open: it vanishes at once.
    void vanishAfterSamples(std::uint64_t samples);
    bool failed() const { return failed_; }

  private:
    void post(DeviceNotification n);
    void posted(std::size_t count);
    void vanish();
    // Plays up to n bytes of the fade; returns how many.
    std::uint64_t playFade(std::uint64_t n);
    bool playing() const { return !hung_ && !failed_; }

    std::uint32_t bytesPerMs() const { return format_.rate / 1000 * format_.bytesPerSample(); }

    std::uint32_t startTickMs_;
    AudioFormat format_ = kClassicFormat;
    std::uint64_t elapsedSamples_ = 0;
    bool open_ = false;
    bool hung_ = false;
    bool failed_ = false;
    bool vanishArmed_ = false;
    std::uint64_t samplesUntilVanish_ = 0;
    int failingOpens_ = 0;
    WaveQueue queue_;
    std::vector<std::uint8_t> fade_;  // the tail of a fadeOut, and how far it has played
    std::size_t fadeAt_ = 0;
    LogicThread logicThread_;
    std::vector<std::uint8_t> played_;
    bool keepPlayed_ = false;
    SimulatedCalls calls_;
    std::function<void()> hook_;
};

}  // namespace tavik
