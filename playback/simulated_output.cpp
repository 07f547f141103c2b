#include "playback/simulated_output.h"

#include <algorithm>

namespace tavik {

bool SimulatedOutput::open() {
    ++calls_.open;
    if (open_) return false;
    if (failingOpens_ > 0) {
        --failingOpens_;
        return false;
    }
    open_ = true;
    post({DeviceEvent::Open, nullptr});
    return true;
}

void SimulatedOutput::write(WaveHeader& header) {
    ++calls_.write;
    if (!open_ || std::find(queue_.begin(), queue_.end(), &header) != queue_.end()) {
        ++calls_.ignoredWrite;
        return;
    }
    queue_.push_back(&header);
}

void SimulatedOutput::reset() {
    ++calls_.reset;
    if (!open_) return;
    // The head buffer keeps only what had already been heard; the rest never plays.
    std::deque<WaveHeader*> returned;
    returned.swap(queue_);
    headPlayed_ = 0;
    for (WaveHeader* header : returned) post({DeviceEvent::Done, header});
}

bool SimulatedOutput::close() {
    ++calls_.close;
    if (!open_ || !queue_.empty()) return false;
    open_ = false;
    failed_ = false;
    post({DeviceEvent::Close, nullptr});
    return true;
}

std::uint32_t SimulatedOutput::tickCount() const {
    // Unsigned arithmetic wraps at 2^32 exactly as a millisecond tick counter does.
    return startTickMs_ + static_cast<std::uint32_t>(elapsedSamples_ / kSamplesPerMs);
}

bool SimulatedOutput::takeNotification(DeviceNotification& out) {
    if (notifications_.empty()) return false;
    out = notifications_.front();
    notifications_.pop_front();
    return true;
}

bool SimulatedOutput::waitForNotification() {
    if (!notifications_.empty()) return true;
    if (!playing() || queue_.empty()) return false;
    const WaveHeader& head = *queue_.front();
    advanceSamples(head.dwBufferLength - std::min(headPlayed_, head.dwBufferLength));
    // A zero-length head buffer plays in no time; advanceSamples(0) leaves it queued.
    if (notifications_.empty() && playing()) finishHead();
    return true;
}

std::uint64_t SimulatedOutput::advanceSamples(std::uint64_t n) {
    std::uint64_t done = 0;
    while (playing() && !queue_.empty() && done < n) {
        if (vanishArmed_ && samplesUntilVanish_ == 0) {
            vanish();
            break;
        }
        const WaveHeader& head = *queue_.front();
        const std::uint32_t left = head.dwBufferLength - std::min(headPlayed_, head.dwBufferLength);
        std::uint64_t limit = n - done;
        if (vanishArmed_) limit = std::min(limit, samplesUntilVanish_);
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, limit));
        const std::uint8_t* from = head.lpData + headPlayed_;
        if (keepPlayed_) played_.insert(played_.end(), from, from + step);
        headPlayed_ += step;
        done += step;
        elapsedSamples_ += step;
        if (vanishArmed_) samplesUntilVanish_ -= step;
        if (headPlayed_ >= head.dwBufferLength) finishHead();
        if (vanishArmed_ && samplesUntilVanish_ == 0) vanish();
    }
    return done;
}

bool SimulatedOutput::advanceIdleMs(std::uint32_t ms) {
    if (!queue_.empty() && playing()) return false;
    elapsedSamples_ += static_cast<std::uint64_t>(ms) * kSamplesPerMs;
    return true;
}

void SimulatedOutput::finishHead() {
    WaveHeader* header = queue_.front();
    queue_.pop_front();
    headPlayed_ = 0;
    post({DeviceEvent::Done, header});
}

void SimulatedOutput::vanishAfterSamples(std::uint64_t samples) {
    vanishArmed_ = true;
    samplesUntilVanish_ = samples;
    if (samples == 0 && open_) vanish();
}

void SimulatedOutput::vanish() {
    vanishArmed_ = false;
    if (!open_ || failed_) return;
    failed_ = true;
    post({DeviceEvent::Failed, nullptr});
}

void SimulatedOutput::post(DeviceNotification n) {
    notifications_.push_back(n);
    if (hook_) hook_();
}

}  // namespace tavik
