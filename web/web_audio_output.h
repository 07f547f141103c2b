// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser's sound device: each queued buffer is posted to the page's AudioWorklet, which
// plays the buffers back to back at the exact sample and posts back, for each, the output frames
// at which it began and ended. That report is the buffer's Done, taken on the page's one thread,
// the logic thread, as the SDL callback's Done is taken on the desktop.
//
// The worklet copies a buffer's bytes when it is posted, so once its Done is posted the device
// reads nothing of it, as the contract asks.
#include <cstdint>
#include <deque>
#include <functional>

#include "playback/audio_output.h"
#include "playback/wave_queue.h"

namespace tavik {

// What the device asks of the page's audio.
struct WorkletPort {
    // Starts (or resumes) the audio context at the format's rate, or at the page's rate with the
    // worklet resampling; false when there is no sound output.
    std::function<bool(const AudioFormat& format)> open;
    // Posts a buffer: its number and its bytes in the format opened, copied at once.
    std::function<void(std::uint32_t id, const std::uint8_t* bytes, std::uint32_t length)> post;
    // Drops every buffer posted and not yet played.
    std::function<void()> flush;
    // Nothing is queued: the context may sleep.
    std::function<void()> close;
    // Milliseconds of the page's clock.
    std::function<double()> now;
    // As flush, without a step: the next `frames` samples (at the buffers' rate) of what was
    // posted still play, faded down to silence along fadeOutGain, then the rest is dropped;
    // buffers posted after it play after the fade.
    std::function<void(std::uint32_t frames)> fade;
};

// Where the worklet played without a buffer between two buffers of one open.
struct PlaybackGaps {
    std::uint32_t count = 0;      // gaps of silence between two buffers
    std::uint64_t frames = 0;     // their frames together
    std::uint64_t longest = 0;    // frames of the longest
    std::uint32_t underruns = 0;  // gaps after which came a buffer queued in time, before the
                                  // one ahead of it had ended: the page was too late to post
    std::uint64_t underrunFrames = 0;
};

class WebAudioOutput : public AudioOutput {
  public:
    explicit WebAudioOutput(WorkletPort port);

    bool open(const AudioFormat& format) override;
    using AudioOutput::open;
    void write(WaveHeader& header) override;
    void reset() override;
    // The worklet fades what it plays (its own copies) and drops the rest.
    void fadeOut(std::uint32_t frames) override;
    bool close() override;
    bool isOpen() const override { return open_; }
    std::uint32_t tickCount() const override;
    bool takeNotification(DeviceNotification& out) override;
    // Nothing blocks on a page: true when a notification waits.
    bool waitForNotification() override;
    void setNotificationHook(std::function<void()> hook) override { hook_ = std::move(hook); }

    // The worklet's report: buffer `id` played from output frame `startFrame` to `endFrame`.
    // A report of a buffer that reset() returned already is ignored.
    void bufferPlayed(std::uint32_t id, double startFrame, double endFrame);
    // The page lost its sound output (the context was closed or failed): Failed, once per open.
    void failed();

    const AudioFormat& format() const { return format_; }
    const PlaybackGaps& gaps() const { return gaps_; }

  private:
    struct Posted {
        std::uint32_t id = 0;
        bool behindAnother = false;  // another buffer was queued when this one was
    };
    void notify();
    // Every queued buffer handed back at once, the worklet told already to drop its copies.
    void returnEveryBuffer();

    WorkletPort port_;
    WaveQueue queue_;
    std::deque<Posted> posted_;  // beside queue_, in the same order
    std::function<void()> hook_;
    AudioFormat format_ = kClassicFormat;
    std::uint32_t nextId_ = 1;
    double lastEnd_ = -1;  // the frame at which the last buffer played ended; < 0: none yet
    bool open_ = false;
    bool failed_ = false;
    PlaybackGaps gaps_;
};

}  // namespace tavik
