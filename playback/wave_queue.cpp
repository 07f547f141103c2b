// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/wave_queue.h"

#include <algorithm>
#include <cmath>

#include "synth/keying.h"

namespace tavik {

// Keeps the buffers to be played in order and turns finished ones into Done notifications. Buffers
// enter at the back with add, are read at the front through headData and headLeft, and leave
// through advanceHead, returnAll or drop. headPlayed_ is the offset into the front buffer that the
// reading methods share, so it goes back to zero whenever the front is removed. The queue holds
// pointers only, so a WaveHeader must stay alive while it is queued. headData, headLeft and
// advanceHead need a queue that is not empty.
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

void WaveQueue::drop() {
    queue_.clear();
    headPlayed_ = 0;
}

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
    return left - std::min<std::uint64_t>(headPlayed_, left);
}

std::vector<std::uint8_t> WaveQueue::fadedTail(const AudioFormat& format,
                                               std::uint32_t frames) const {
    const std::uint32_t size = format.bytesPerSample();
    std::vector<std::uint8_t> tail;
    // The played part comes off the front: with 300 played and buffers of 1000 and 500, copying
    // starts at 300 in the first and at 0 in the second.
    std::uint32_t skip = headPlayed_;
    for (const WaveHeader* header : queue_) {
        const std::uint32_t from = std::min(skip, header->length);
        skip -= from;
        const std::size_t want = std::size_t{frames} * size - tail.size();
        const std::size_t take = std::min<std::size_t>(want, header->length - from);
        tail.insert(tail.end(), header->data + from, header->data + from + take);
        if (tail.size() == std::size_t{frames} * size) break;
    }
    // Cuts a last half sample: 7 bytes at 2 bytes each become 6, so the loop below finds whole
    // pairs.
    tail.resize(tail.size() / size * size);
    const auto n = static_cast<std::uint32_t>(tail.size() / size);
    for (std::uint32_t k = 0; k < n; ++k) {
        const float gain = fadeOutGain(k, n);
        if (size == 1) {
            // 8-bit samples are unsigned and rest at 127 here, so they fade towards 127 and not
            // towards 0.
            const float v = (static_cast<float>(tail[k]) - 127.0F) * gain;
            tail[k] = static_cast<std::uint8_t>(std::lround(127.0F + v));
        } else {
            const auto w = static_cast<std::int16_t>(tail[2 * k] | tail[2 * k + 1] << 8);
            const auto v = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(static_cast<float>(w) * gain)));
            tail[2 * k] = static_cast<std::uint8_t>(v & 0xFF);
            tail[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    return tail;
}

bool WaveQueue::advanceHead(std::uint32_t step) {
    headPlayed_ += step;
    if (headPlayed_ < queue_.front()->length) return false;
    WaveHeader* head = queue_.front();
    queue_.pop_front();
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
