// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The queue of a wave-output device: the buffers it plays back to back, how far the head buffer
// has played, and the notifications posted and not yet taken. Both backends keep their queue in
// one of these, the SDL backend under its mutex, so the simulated device runs the same code as
// the real one. Not safe for threads by itself; the notification hook is the backend's to call.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

#include "playback/audio_output.h"

namespace tavik {

class WaveQueue {
  public:
    // Queues a buffer; false (nothing changes) when it is already queued.
    bool add(WaveHeader& header);
    // Returns every queued buffer at once: a Done posted for each, in the order queued. Returns
    // how many.
    std::size_t returnAll();
    // Drops every queued buffer without a notification (a device being destroyed).
    void drop();

    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }
    // The samples of the head buffer not yet played, from where it has got to.
    const std::uint8_t* headData() const;
    std::uint32_t headLeft() const;
    // Every sample still to play, of all queued buffers.
    std::uint64_t samplesLeft() const;
    // The next `frames` frames of `format` still to play, across the queued buffers from where
    // the head has got to (fewer when less is queued), faded down along fadeOutGain to silence
    // at the last: the tail a device plays when it fades out.
    std::vector<std::uint8_t> fadedTail(const AudioFormat& format, std::uint32_t frames) const;
    // The head buffer has played `step` more samples (at most headLeft()). A head that has
    // reached its end, a buffer of no samples included, is finished: taken off the queue and
    // its Done posted. true when it was.
    bool advanceHead(std::uint32_t step);

    void post(const DeviceNotification& n) { notifications_.push_back(n); }
    // The oldest notification posted and not yet taken; false when none waits.
    bool take(DeviceNotification& out);
    bool hasNotifications() const { return !notifications_.empty(); }
    std::size_t waitingNotifications() const { return notifications_.size(); }

  private:
    std::deque<WaveHeader*> queue_;
    std::uint32_t headPlayed_ = 0;  // samples of the head buffer already played
    std::deque<DeviceNotification> notifications_;
};

// The device calls (open, write, reset, close) come from one thread, the logic thread; only the
// notifications come from others. In a debug build a call from another thread stops the program.
class LogicThread {
  public:
    // The thread that opens the device is the logic thread.
    void bind() { id_ = std::this_thread::get_id(); }
    void check() const { assert(id_ == std::thread::id{} || id_ == std::this_thread::get_id()); }

  private:
    std::thread::id id_;
};

}  // namespace tavik
