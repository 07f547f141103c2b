// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_audio_output.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {

// Plays queued buffers through the page's audio port and reports back as a wave device does. write
// queues a header and posts its bytes under a new id; the page answers with bufferPlayed, which
// returns the header and measures gaps. queue_ holds the headers and posted_ their ids in the same
// order, so both are emptied together.
WebAudioOutput::WebAudioOutput(WorkletPort port) : port_(std::move(port)) {}

bool WebAudioOutput::open(const AudioFormat& format) {
    if (open_ || !port_.open(format)) return false;
    open_ = true;
    failed_ = false;
    format_ = format;
    lastEnd_ = -1;
    queue_.post({DeviceEvent::Open, nullptr});
    notify();
    return true;
}

void WebAudioOutput::write(WaveHeader& header) {
    if (!open_) return;
    // Asked before add, which would itself make the queue non-empty.
    const bool behind = !queue_.empty();
    if (!queue_.add(header)) return;
    const std::uint32_t id = nextId_++;
    posted_.push_back({id, behind});
    // After a failure buffers are still queued, and come back through reset or fadeOut.
    if (!failed_) port_.post(id, header.data, header.length);
}

void WebAudioOutput::reset() {
    if (!open_) return;
    port_.flush();
    returnEveryBuffer();
}

void WebAudioOutput::fadeOut(std::uint32_t frames) {
    if (!open_) return;
    if (port_.fade && !failed_) {
        port_.fade(frames);
    } else {
        port_.flush();
    }
    returnEveryBuffer();
}

void WebAudioOutput::returnEveryBuffer() {
    // Reports still on their way for cleared ids no longer match and are dropped.
    posted_.clear();
    lastEnd_ = -1;
    if (queue_.returnAll() > 0) notify();
}

bool WebAudioOutput::close() {
    // Refused while buffers are queued, so reset or fadeOut has to come first.
    if (!open_ || !queue_.empty()) return false;
    port_.close();
    open_ = false;
    queue_.post({DeviceEvent::Close, nullptr});
    notify();
    return true;
}

std::uint32_t WebAudioOutput::tickCount() const {
    // Wraps at 32 bits: 4294967301 ms gives 5.
    return static_cast<std::uint32_t>(std::fmod(std::floor(port_.now()), 4294967296.0));
}

bool WebAudioOutput::takeNotification(DeviceNotification& out) {
    return queue_.take(out);
}

bool WebAudioOutput::waitForNotification() {
    return queue_.hasNotifications();
}

void WebAudioOutput::bufferPlayed(std::uint32_t id, double startFrame, double endFrame) {
    if (!open_ || posted_.empty() || posted_.front().id != id) return;
    const Posted played = posted_.front();
    posted_.pop_front();
    // An end at frame 1000 and a start at 1256 make a gap of 256. It counts as an underrun only if
    // the buffer was queued behind another.
    if (lastEnd_ >= 0 && startFrame > lastEnd_) {
        const auto gap = static_cast<std::uint64_t>(startFrame - lastEnd_);
        ++gaps_.count;
        gaps_.frames += gap;
        gaps_.longest = std::max(gaps_.longest, gap);
        if (played.behindAnother) {
            ++gaps_.underruns;
            gaps_.underrunFrames += gap;
        }
    }
    lastEnd_ = endFrame;
    queue_.advanceHead(queue_.headLeft());
    notify();
}

void WebAudioOutput::failed() {
    if (!open_ || failed_) return;
    failed_ = true;
    queue_.post({DeviceEvent::Failed, nullptr});
    notify();
}

void WebAudioOutput::notify() {
    if (hook_) hook_();
}

}  // namespace tavik
