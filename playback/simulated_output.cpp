// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/simulated_output.h"

#include <algorithm>

namespace tavik {

// Plays queued buffers against a counter instead of hardware, so a run is repeatable. Samples move
// only when a caller steps the device: waitForNotification() plays out the head buffer through
// advanceSamples(), which takes any pending fade first and then the queue. Both add to
// elapsedSamples_, from which tickCount() derives its time. Events go into queue_ before the hook
// runs, so a hook finds them there through takeNotification(). Calls are counted before their
// outcome is decided.
bool SimulatedOutput::open(const AudioFormat& format) {
    logicThread_.bind();
    ++calls_.open;
    if (open_) return false;
    if (failingOpens_ > 0) {
        --failingOpens_;
        return false;
    }
    open_ = true;
    format_ = format;
    post({DeviceEvent::Open, nullptr});
    return true;
}

void SimulatedOutput::write(WaveHeader& header) {
    logicThread_.check();
    ++calls_.write;
    if (!open_ || !queue_.add(header)) ++calls_.ignoredWrite;
}

void SimulatedOutput::reset() {
    logicThread_.check();
    ++calls_.reset;
    if (!open_) return;
    // The head buffer keeps only what had already been heard; the rest never plays.
    posted(queue_.returnAll());
}

void SimulatedOutput::fadeOut(std::uint32_t frames) {
    logicThread_.check();
    ++calls_.fadeOut;
    if (!open_) return;
    // A device that has failed or hangs plays nothing of it.
    if (playing()) {
        // The tail has to be copied before returnAll() below gives the buffers back.
        fade_ = queue_.fadedTail(format_, frames);
        fadeAt_ = 0;
    }
    posted(queue_.returnAll());
}

bool SimulatedOutput::close() {
    logicThread_.check();
    ++calls_.close;
    // Queued buffers block closing, so reset() or fadeOut() has to come first.
    if (!open_ || !queue_.empty()) return false;
    if (playing()) playFade(fadeLeft());
    fade_.clear();
    fadeAt_ = 0;
    open_ = false;
    failed_ = false;
    post({DeviceEvent::Close, nullptr});
    return true;
}

std::uint32_t SimulatedOutput::tickCount() const {
    // Unsigned arithmetic wraps at 2^32 exactly as a millisecond tick counter does.
    return startTickMs_ + static_cast<std::uint32_t>(elapsedSamples_ / bytesPerMs());
}

bool SimulatedOutput::takeNotification(DeviceNotification& out) {
    return queue_.take(out);
}

bool SimulatedOutput::waitForNotification() {
    if (queue_.hasNotifications()) return true;
    if (!playing() || queue_.empty()) return false;
    playFade(fadeLeft());
    advanceSamples(queue_.headLeft());
    // A zero-length head buffer plays in no time; advanceSamples(0) leaves it queued.
    if (!queue_.hasNotifications() && playing()) posted(queue_.advanceHead(0) ? 1 : 0);
    return true;
}

std::uint64_t SimulatedOutput::playFade(std::uint64_t n) {
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(n, fadeLeft()));
    if (keepPlayed_) {
        played_.insert(played_.end(), fade_.begin() + static_cast<std::ptrdiff_t>(fadeAt_),
                       fade_.begin() + static_cast<std::ptrdiff_t>(fadeAt_ + step));
    }
    fadeAt_ += step;
    elapsedSamples_ += step;
    return step;
}

// The fade counts towards n. With no fade, n = 300, 160 left in the head and a vanish due in 100,
// the step is 100; the device then fails and 100 is returned.
std::uint64_t SimulatedOutput::advanceSamples(std::uint64_t n) {
    std::uint64_t done = playing() ? playFade(n) : 0;
    while (playing() && !queue_.empty() && done < n) {
        // Reached when a vanish after 0 samples was armed while the device was closed: it fails
        // before playing a sample.
        if (vanishArmed_ && samplesUntilVanish_ == 0) {
            vanish();
            break;
        }
        const std::uint32_t left = queue_.headLeft();
        std::uint64_t limit = n - done;
        if (vanishArmed_) limit = std::min(limit, samplesUntilVanish_);
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, limit));
        const std::uint8_t* from = queue_.headData();
        if (keepPlayed_) played_.insert(played_.end(), from, from + step);
        done += step;
        elapsedSamples_ += step;
        if (vanishArmed_) samplesUntilVanish_ -= step;
        // A buffer that ends on the very sample of the vanish is still finished first, so its Done
        // precedes Failed.
        if (queue_.advanceHead(step)) posted(1);
        if (vanishArmed_ && samplesUntilVanish_ == 0) vanish();
    }
    return done;
}

bool SimulatedOutput::advanceIdleMs(std::uint32_t ms) {
    // A hung or failed device lets time pass even with buffers queued, since none of it would be
    // heard.
    if ((!queue_.empty() || fadeLeft() > 0) && playing()) return false;
    elapsedSamples_ += static_cast<std::uint64_t>(ms) * bytesPerMs();
    return true;
}

void SimulatedOutput::vanishAfterSamples(std::uint64_t samples) {
    vanishArmed_ = true;
    samplesUntilVanish_ = samples;
    if (samples == 0 && open_) vanish();
}

void SimulatedOutput::vanish() {
    vanishArmed_ = false;
    // Keeps Failed to one per open, as only close() clears failed_.
    if (!open_ || failed_) return;
    failed_ = true;
    post({DeviceEvent::Failed, nullptr});
}

void SimulatedOutput::post(DeviceNotification n) {
    queue_.post(n);
    posted(1);
}

void SimulatedOutput::posted(std::size_t count) {
    for (std::size_t i = 0; i < count && hook_; ++i) hook_();
}

}  // namespace tavik
