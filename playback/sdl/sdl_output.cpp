// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/sdl/sdl_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace tavik {

namespace {

// 256 samples at 8000 Hz: the block keeps its length in time at every rate.
constexpr std::uint32_t kBlockMs = 32;
constexpr std::uint8_t kIdleSample8 = 127;
// How long past the end of the queued sound a wait goes on before giving up.
constexpr std::chrono::milliseconds kStallSlack{5000};
// How long closing a failed device waits for SDL to let go of it.
constexpr std::chrono::milliseconds kFailedCloseWait{1000};
// The waits for a buffer to finish go in slices this long, so that a program suspended meanwhile
// is noticed by a slice that woke far too late.
constexpr std::chrono::milliseconds kWaitSlice{250};

using Clock = std::chrono::steady_clock;

void callHook(const std::shared_ptr<const std::function<void()>>& hook, std::size_t times) {
    if (!hook || !*hook) return;
    for (std::size_t i = 0; i < times; ++i) (*hook)();
}

// Starts SDL's audio subsystem and opens the device for the callback's `self`: SDL's id, or 0
// (the subsystem stopped again) when it fails. The device starts paused.
std::uint32_t openSdlDevice(void* self, const AudioFormat& format);

// Lets go of a device that open() gave up on before SDL handed it out.
void closeLateDevice(std::uint32_t id) {
    if (id == 0) return;
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

struct SdlOutput::Opening {
    std::function<void()> before;
    void* self = nullptr;
    AudioFormat format;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;  // open() stopped waiting: the opening thread cleans up
    std::uint32_t id = 0;
};

bool deviceStalled(bool queued, Clock::time_point lastCallback, Clock::time_point now,
                   std::chrono::milliseconds timeout) {
    return queued && now - lastCallback > timeout;
}

WatchVerdict watchVerdict(bool queued, Clock::time_point lastCallback, Clock::time_point tickStart,
                          Clock::time_point now, std::chrono::milliseconds period,
                          std::chrono::milliseconds timeout) {
    if (now - tickStart > 2 * period) return WatchVerdict::Resumed;
    return deviceStalled(queued, lastCallback, now, timeout) ? WatchVerdict::Stalled
                                                             : WatchVerdict::Playing;
}

struct SdlCallback {
    static void SDLCALL run(void* self, Uint8* stream, int len) {
        static_cast<SdlOutput*>(self)->fill(stream, len);
    }
};

namespace {

std::uint32_t openSdlDevice(void* self, const AudioFormat& format) {
    // The programs take SIGINT and SIGTERM themselves; SDL would turn them into quit events
    // that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.rate);
    wanted.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = static_cast<Uint16>(format.rate / 1000 * kBlockMs);
    wanted.callback = &SdlCallback::run;
    wanted.userdata = self;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts our format for the hardware itself.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return id;
}

}  // namespace

// The opening thread. It touches only its Opening: SDL gets the backend as the callback's data,
// and the device is unpaused here only while open() still waits for it (the backend's state is
// then ready for the callback); a device handed out after open() gave up is closed while still
// paused, so the callback never runs.
int SDLCALL SdlOutput::runOpening(void* data) {
    const std::shared_ptr<Opening> opening = *static_cast<std::shared_ptr<Opening>*>(data);
    delete static_cast<std::shared_ptr<Opening>*>(data);
    if (opening->before) opening->before();
    const std::uint32_t opened = openSdlDevice(opening->self, opening->format);
    bool late = false;
    {
        std::lock_guard lock(opening->mutex);
        late = opening->abandoned;
        opening->id = opened;
        opening->done = !late;
        // Unpaused at once, before SDL's audio thread queues blocks of its own silence ahead of
        // the first sound; the first callback waits for the first buffer. A device open() gave
        // up on stays paused.
        if (!late && opened != 0) SDL_PauseAudioDevice(opened, 0);
    }
    if (late) {
        // Not under the mutex: SDL's close waits for its audio thread.
        closeLateDevice(opened);
        std::lock_guard lock(opening->mutex);
        opening->done = true;
    }
    opening->finished.notify_all();
    return 0;
}

SdlOutput::~SdlOutput() {
    if (device_ != 0) {
        stopWatch();
        bool failed = false;
        {
            std::lock_guard lock(mutex_);
            queue_.drop();
            cancelWaitLocked();
            failed = failed_;
        }
        bufferQueued_.notify_all();
        closeSdlDevice(failed);
    }
    // A device still stuck in its driver keeps its closing thread, which touches nothing of
    // this object; the process may end with it.
    if (closer_.joinable() && !finishClosing(std::chrono::milliseconds(0))) closer_.detach();
    // So does an open still stuck in SDL: it cleans up after itself.
    if (opener_ != nullptr && !finishOpening(std::chrono::milliseconds(0))) {
        SDL_DetachThread(opener_);
    }
}

void SdlOutput::closeSdlDevice(bool failed) {
    if (!failed) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
        return;
    }
    // Pausing takes SDL's device lock, which its audio thread holds only inside the callback:
    // once paused the callback never runs again, even if the thread itself never comes back.
    // SDL's close waits for that thread, so it gets a thread of its own.
    SDL_PauseAudioDevice(device_, 1);
    auto closed = std::make_shared<std::promise<void>>();
    closerDone_ = closed->get_future();
    closer_ = std::thread([id = device_, closed] {
        SDL_CloseAudioDevice(id);
        closed->set_value();
    });
    device_ = 0;
    finishClosing(kFailedCloseWait);
}

bool SdlOutput::finishClosing(std::chrono::milliseconds wait) {
    if (!closer_.joinable()) return true;
    if (closerDone_.wait_for(wait) != std::future_status::ready) return false;
    closer_.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

bool SdlOutput::finishOpening(std::chrono::milliseconds wait) {
    if (opener_ == nullptr) return true;
    {
        std::unique_lock lock(opening_->mutex);
        if (!opening_->finished.wait_for(lock, wait, [this] { return opening_->done; }))
            return false;
    }
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    opening_.reset();
    return true;
}

bool SdlOutput::open(const AudioFormat& format) {
    logicThread_.bind();
    if (device_ != 0) return false;
    // A failed device that SDL has not let go of yet, or an open still waiting for SDL: the
    // sound system is still stuck.
    if (!finishClosing(std::chrono::milliseconds(0))) return false;
    if (!finishOpening(std::chrono::milliseconds(0))) return false;
    {
        // The callback may run as soon as SDL has opened the device.
        std::lock_guard lock(mutex_);
        queue_.drop();
        fade_.clear();
        fadeAt_ = 0;
        failed_ = false;
        watchedDevice_ = 0;
        lastCallback_ = Clock::now();
        seam_ = Seam::Opened;
    }
    auto opening = std::make_shared<Opening>();
    opening->before = beforeOpen_;
    opening->self = this;
    opening->format = format;
    SDL_Thread* opener =
        SDL_CreateThread(&runOpening, "tavik open", new std::shared_ptr<Opening>(opening));
    if (opener == nullptr) return false;
    std::uint32_t id = 0;
    {
        std::unique_lock lock(opening->mutex);
        if (!opening->finished.wait_for(lock, openTimeout_, [&] { return opening->done; })) {
            opening->abandoned = true;
            lock.unlock();
            opener_ = opener;
            opening_ = std::move(opening);
            return false;
        }
        id = opening->id;
    }
    SDL_WaitThread(opener, nullptr);
    if (id == 0) return false;
    {
        std::lock_guard lock(mutex_);
        watchedDevice_ = id;
        format_ = format;
        lastCallback_ = Clock::now();
    }
    device_ = id;
    post({DeviceEvent::Open, nullptr});
    startWatch();
    return true;
}

void SdlOutput::write(WaveHeader& header) {
    logicThread_.check();
    if (device_ == 0) return;
    {
        std::lock_guard lock(mutex_);
        queue_.add(header);
    }
    bufferQueued_.notify_all();
}

void SdlOutput::reset() {
    returnEveryBuffer(0);
}

void SdlOutput::fadeOut(std::uint32_t frames) {
    returnEveryBuffer(frames);
}

void SdlOutput::returnEveryBuffer(std::uint32_t fadeFrames) {
    logicThread_.check();
    if (device_ == 0) return;
    std::size_t returned = 0;
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        // The tail continues the stream exactly where the callback left it.
        if (fadeFrames > 0 && !failed_) {
            fade_ = queue_.fadedTail(format_, fadeFrames);
            fadeAt_ = 0;
        }
        returned = queue_.returnAll();
        cancelWaitLocked();
        hook = hook_;
    }
    posted_.notify_all();
    bufferQueued_.notify_all();
    callHook(hook, returned);
}

bool SdlOutput::close() {
    logicThread_.check();
    if (device_ == 0) return false;
    {
        std::unique_lock lock(mutex_);
        if (!queue_.empty()) return false;
        // A fade still playing is let finish: it lasts tens of milliseconds.
        if (fadeAt_ < fade_.size()) {
            const std::size_t bytes = (fade_.size() - fadeAt_) / format_.bytesPerSample();
            const auto wait = std::chrono::milliseconds(bytes * 1000 / format_.rate + 4 * kBlockMs);
            fadePlayed_.wait_for(lock, wait, [this] { return fadeAt_ >= fade_.size() || failed_; });
        }
        fade_.clear();
        fadeAt_ = 0;
        // SDL's close waits for the callback, which may be waiting for a buffer.
        cancelWaitLocked();
    }
    bufferQueued_.notify_all();
    stopWatch();
    bool failed = false;
    {
        std::lock_guard lock(mutex_);
        failed = failed_;
    }
    // Waits for the audio thread to leave the callback; the mutex must be free for that.
    closeSdlDevice(failed);
    {
        std::lock_guard lock(mutex_);
        watchedDevice_ = 0;
    }
    post({DeviceEvent::Close, nullptr});
    return true;
}

std::uint32_t SdlOutput::tickCount() const {
    return SDL_GetTicks();
}

bool SdlOutput::takeNotification(DeviceNotification& out) {
    std::lock_guard lock(mutex_);
    return queue_.take(out);
}

bool SdlOutput::waitForNotification() {
    std::unique_lock lock(mutex_);
    if (queue_.hasNotifications()) return true;
    if (queue_.empty() || failed_) return false;
    const std::uint64_t queuedSamples = queue_.samplesLeft();
    auto deadline = Clock::now() +
                    std::chrono::milliseconds(queuedSamples * 1000 /
                                              (format_.rate * format_.bytesPerSample())) +
                    kStallSlack;
    const auto posted = [this] { return queue_.hasNotifications(); };
    for (;;) {
        const auto sliceEnd = std::min(deadline, Clock::now() + kWaitSlice);
        if (posted_.wait_until(lock, sliceEnd, posted)) return true;
        if (sliceEnd == deadline) return false;
        // A slice that woke far too late slept through a suspension of the program: that time
        // does not count against the device.
        const auto overslept = Clock::now() - sliceEnd;
        if (overslept > kWaitSlice) deadline += overslept;
    }
}

void SdlOutput::setNotificationHook(std::function<void()> hook) {
    auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
    std::lock_guard lock(mutex_);
    hook_ = std::move(shared);
}

void SdlOutput::fill(std::uint8_t* stream, int len) {
    const auto length = static_cast<std::uint32_t>(std::max(len, 0));
    std::size_t finished = 0;
    std::unique_lock lock(mutex_);
    const auto calledAt = Clock::now();
    lastCallback_ = calledAt;
    // A lost device keeps being called back; SDL reports it stopped. Nothing plays from then on,
    // so the queued buffers stay for reset() to return.
    if (!failed_ && watchedDevice_ != 0 &&
        SDL_GetAudioDeviceStatus(watchedDevice_) == SDL_AUDIO_STOPPED && failLocked()) {
        finished = 1;
    }
    // Tells the logic thread of what was posted so far, with the mutex released.
    const auto announce = [&] {
        if (finished == 0) return;
        const Hook hook = hook_;
        const std::size_t times = finished;
        finished = 0;
        lock.unlock();
        posted_.notify_all();
        callHook(hook, times);
        lock.lock();
    };
    std::uint32_t at = 0;
    bool fadeEnded = false;
    bool waited = false;
    WaitEnd ended = WaitEnd::Came;
    // All the waits of one block together take at most the bound of its first.
    Clock::time_point blockDeadline;
    while (!failed_) {
        if (fadeAt_ < fade_.size()) {
            if (at >= length) break;
            const std::size_t step = std::min<std::size_t>(fade_.size() - fadeAt_, length - at);
            std::memcpy(stream + at, fade_.data() + fadeAt_, step);
            at += static_cast<std::uint32_t>(step);
            fadeAt_ += step;
            if (fadeAt_ == fade_.size()) fadeEnded = true;
            continue;
        }
        if (!queue_.empty()) {
            // A full block still finishes a head buffer that has reached its end.
            if (at >= length && queue_.headLeft() != 0) break;
            const std::uint32_t step = std::min(queue_.headLeft(), length - at);
            if (step > 0) std::memcpy(stream + at, queue_.headData(), step);
            at += step;
            if (queue_.advanceHead(step)) {
                ++finished;
                seam_ = Seam::BufferEnd;
            }
            continue;
        }
        // The queue is dry. Mid-sound, the logic thread is refilling (or about to render the
        // first buffer): hold the stream for it, after telling it what has finished.
        if (at >= length || seam_ == Seam::Silence) break;
        const auto bound = seam_ == Seam::Opened ? waits_.first : waits_.next;
        if (!waited) blockDeadline = calledAt + bound;
        waited = true;
        announce();
        if (!queue_.empty()) continue;
        if (failed_ || seam_ == Seam::Silence) {
            ended = WaitEnd::Cancelled;
            break;
        }
        const std::uint64_t cancels = cancels_;
        const auto deadline = std::min(blockDeadline, Clock::now() + bound);
        const bool woken = bufferQueued_.wait_until(
            lock, deadline, [&] { return !queue_.empty() || failed_ || cancels_ != cancels; });
        if (!woken) {
            ended = WaitEnd::TimedOut;
            break;
        }
        if (failed_ || cancels_ != cancels) {
            ended = WaitEnd::Cancelled;
            break;
        }
        ended = WaitEnd::Came;
    }
    if (at < length) {
        std::memset(stream + at, format_.bits == 16 ? 0 : kIdleSample8, length - at);
        seam_ = Seam::Silence;
    }
    const Hook hook = finished > 0 ? hook_ : nullptr;
    lock.unlock();
    if (fadeEnded) fadePlayed_.notify_all();
    if (finished > 0) {
        posted_.notify_all();
        callHook(hook, finished);
    }
    if (waited && waitEnded_) waitEnded_(ended);
}

void SdlOutput::cancelWaitLocked() {
    seam_ = Seam::Silence;
    ++cancels_;
}

void SdlOutput::post(DeviceNotification n) {
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        queue_.post(n);
        hook = hook_;
    }
    posted_.notify_all();
    callHook(hook, 1);
}

bool SdlOutput::failLocked() {
    if (failed_) return false;
    failed_ = true;
    queue_.post({DeviceEvent::Failed, nullptr});
    return true;
}

void SdlOutput::startWatch() {
    {
        std::lock_guard lock(mutex_);
        watchStop_ = false;
    }
    watch_ = std::thread([this] { watch(); });
}

void SdlOutput::stopWatch() {
    {
        std::lock_guard lock(mutex_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    if (watch_.joinable()) watch_.join();
}

void SdlOutput::watch() {
    const auto period = std::max(stallTimeout_ / 4, std::chrono::milliseconds(10));
    std::unique_lock lock(mutex_);
    while (!watchStop_) {
        const auto tickStart = Clock::now();
        if (watchWake_.wait_for(lock, period, [this] { return watchStop_; })) break;
        if (failed_) continue;
        const bool stopped = SDL_GetAudioDeviceStatus(watchedDevice_) == SDL_AUDIO_STOPPED;
        const auto now = Clock::now();
        const WatchVerdict verdict =
            watchVerdict(!queue_.empty(), lastCallback_, tickStart, now, period, stallTimeout_);
        // After a suspension the callback gets a full timeout of its own to come back.
        if (verdict == WatchVerdict::Resumed) lastCallback_ = now;
        const bool stalled = verdict == WatchVerdict::Stalled;
        if ((stopped || stalled) && failLocked()) {
            Hook hook = hook_;
            lock.unlock();
            posted_.notify_all();
            bufferQueued_.notify_all();  // ends a wait of the callback
            callHook(hook, 1);
            lock.lock();
        }
    }
}

}  // namespace tavik
