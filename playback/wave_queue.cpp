// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/wave_queue.h"

#include <algorithm>

namespace tavik {

// Buffers enter at the back as pointers and leave from the front or all together; a finished or
// returned one becomes a Done that take() hands out in posting order. Identity is the header's
// address, so a header must outlive its stay here.
bool WaveQueue::add(WaveHeader& header) {
    if (std::find(queue_.begin(), queue_.end(), &header) != queue_.end()) return false;
    queue_.push_back(&header);
    return true;
}

std::size_t WaveQueue::returnAll() {
    const std::size_t returned = queue_.size();
    for (WaveHeader* header : queue_) notifications_.push_back({DeviceEvent::Done, header});
    queue_.clear();
    headPlayed_ = 0;
    return returned;
}

// Notifications already posted stay and can still be taken.
void WaveQueue::drop() {
    queue_.clear();
    headPlayed_ = 0;
}

// Needs a non-empty queue, as do headLeft() and advanceHead().
const std::uint8_t* WaveQueue::headData() const {
    return queue_.front()->data + std::min(headPlayed_, queue_.front()->length);
}

std::uint32_t WaveQueue::headLeft() const {
    const WaveHeader& head = *queue_.front();
    return head.length - std::min(headPlayed_, head.length);
}

std::uint64_t WaveQueue::samplesLeft() const {
    std::uint64_t left = 0;
    for (const WaveHeader* header : queue_) left += header->length;
    // Only the head is partly played: lengths 100 and 200 with 30 played leave 270.
    return left - std::min<std::uint64_t>(headPlayed_, left);
}

bool WaveQueue::advanceHead(std::uint32_t step) {
    headPlayed_ += step;
    // With length 0 and step 0, 0 < 0 is false, so an empty buffer finishes at once.
    if (headPlayed_ < queue_.front()->length) return false;
    WaveHeader* head = queue_.front();
    queue_.pop_front();
    // The next head starts from its first sample; a step beyond the end is not carried over.
    headPlayed_ = 0;
    notifications_.push_back({DeviceEvent::Done, head});
    return true;
}

bool WaveQueue::take(DeviceNotification& out) {
    if (notifications_.empty()) return false;
    out = notifications_.front();
    notifications_.pop_front();
    return true;
}

}  // namespace tavik
