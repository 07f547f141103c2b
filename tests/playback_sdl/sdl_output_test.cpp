// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/sdl/sdl_output.h"
#include "support/files.h"
#include "synth/keying.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavik {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kIdle = 127;

struct TestBuffer {
    explicit TestBuffer(std::vector<std::uint8_t> b) : bytes(std::move(b)) {
        header.data = bytes.data();
        header.length = static_cast<std::uint32_t>(bytes.size());
    }
    std::vector<std::uint8_t> bytes;
    WaveHeader header;
};

// A ramp that never holds the idle value at either end, so the played sound can be told from
// the silence around it.
std::vector<std::uint8_t> ramp(std::size_t length, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(first + i % 90);
    return bytes;
}

class SdlOutputDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A name of its own, so that runs of the tests side by side never meet.
        std::string pattern = (fs::path(::testing::TempDir()) / "sdl_output_XXXXXX.raw").string();
        const int fd = ::mkstemps(pattern.data(), 4);
        ASSERT_GE(fd, 0);
        ::close(fd);
        file = pattern;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    void TearDown() override { fs::remove(file); }

    fs::path file;
};

TEST_F(SdlOutputDiskTest, QueuedBuffersReachTheDeviceBackToBackWithOneDoneEachInOrder) {
    // Lengths that end mid-block, exactly on a block, and a buffer of one sample.
    TestBuffer a(ramp(1000, 1));
    TestBuffer b(ramp(512, 130));
    TestBuffer c(ramp(1, 200));
    TestBuffer d(ramp(300, 10));
    std::atomic<int> hookCalls = 0;

    SdlOutput out;
    out.setNotificationHook([&] { ++hookCalls; });
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Open);

    for (TestBuffer* t : {&a, &b, &c, &d}) out.write(t->header);
    std::vector<WaveHeader*> done;
    while (done.size() < 4 && out.waitForNotification()) {
        while (out.takeNotification(n)) {
            EXPECT_EQ(n.event, DeviceEvent::Done);
            done.push_back(n.header);
        }
    }
    EXPECT_EQ(done, (std::vector<WaveHeader*>{&a.header, &b.header, &c.header, &d.header}));
    EXPECT_FALSE(out.waitForNotification());  // nothing queued: nothing can come

    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(hookCalls.load(), 6);

    std::vector<std::uint8_t> expected;
    for (TestBuffer* t : {&a, &b, &c, &d}) {
        expected.insert(expected.end(), t->bytes.begin(), t->bytes.end());
    }
    const std::vector<std::uint8_t> written = testing::readBytes(file);
    // Before the sound: our idle silence, and SDL's own (128) while the device starts paused.
    const auto begin = std::find_if(written.begin(), written.end(),
                                    [](std::uint8_t s) { return s != kIdle && s != 128; });
    const auto end = std::find_if(written.rbegin(), written.rend(), [](std::uint8_t s) {
                         return s != kIdle;
                     }).base();
    ASSERT_LT(begin, end);
    EXPECT_EQ(std::vector<std::uint8_t>(begin, end), expected);
}

TEST_F(SdlOutputDiskTest, HighQualityPlays16BitSamplesAsQueuedWithSilenceOfZeroAround) {
    // Little-endian words that are never zero, in two buffers, one ending mid-block.
    std::vector<std::uint8_t> words;
    for (int i = 0; i < 5000; ++i) {
        const auto w = static_cast<std::uint16_t>(1 + i * 7);
        words.push_back(static_cast<std::uint8_t>(w & 0xFF));
        words.push_back(static_cast<std::uint8_t>(w >> 8 | 0x01));
    }
    TestBuffer a(std::vector<std::uint8_t>(words.begin(), words.begin() + 6000));
    TestBuffer b(std::vector<std::uint8_t>(words.begin() + 6000, words.end()));

    SdlOutput out;
    ASSERT_TRUE(out.open(kHighFormat));
    for (TestBuffer* t : {&a, &b}) out.write(t->header);
    std::vector<WaveHeader*> done;
    DeviceNotification n;
    while (done.size() < 2 && out.waitForNotification()) {
        while (out.takeNotification(n)) {
            if (n.event == DeviceEvent::Done) done.push_back(n.header);
        }
    }
    EXPECT_EQ(done, (std::vector<WaveHeader*>{&a.header, &b.header}));
    ASSERT_TRUE(out.close());

    const std::vector<std::uint8_t> written = testing::readBytes(file);
    ASSERT_EQ(written.size() % 2, 0u);
    std::size_t first = 0;
    while (first + 1 < written.size() && written[first] == 0 && written[first + 1] == 0) first += 2;
    std::size_t last = written.size();
    while (last >= 2 && written[last - 2] == 0 && written[last - 1] == 0) last -= 2;
    ASSERT_LT(first, last);
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + static_cast<long>(first),
                                        written.begin() + static_cast<long>(last)),
              words);
}

TEST_F(SdlOutputDiskTest, CloseFailsWhileQueuedAndResetReturnsEveryBufferBeforeReturning) {
    TestBuffer a(ramp(8000, 1));
    TestBuffer b(ramp(8000, 1));
    SdlOutput out;
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));

    out.write(a.header);
    out.write(b.header);
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.isOpen());

    out.reset();
    std::vector<WaveHeader*> done;
    while (out.takeNotification(n)) done.push_back(n.header);
    EXPECT_EQ(done, (std::vector<WaveHeader*>{&a.header, &b.header}));
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);

    // A closed device opens again.
    EXPECT_TRUE(out.open());
    EXPECT_TRUE(out.close());
}

TEST_F(SdlOutputDiskTest, StalledCallbackIsReportedFailedOnceAndEveryBufferStillComesBack) {
    // The disk driver calls back once per delay, and its audio thread sits in that delay: with
    // buffers queued and no callback for far longer than the stall timeout, the device counts as
    // stalled, and SDL cannot let go of it until the delay is over.
    setenv("SDL_DISKAUDIODELAY", "4000", 1);
    TestBuffer a(ramp(800, 1));
    TestBuffer b(ramp(800, 1));
    std::atomic<int> hookCalls = 0;
    SdlOutput out(std::chrono::milliseconds(200));
    out.setNotificationHook([&] { ++hookCalls; });
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    out.write(a.header);
    out.write(b.header);

    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Failed);
    // The hook is called just after the notification is posted, on the thread that posted it
    // (the opening one for Open, the watch for Failed): it may not have run yet.
    for (int i = 0; i < 500 && hookCalls.load() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(hookCalls.load(), 2);
    EXPECT_FALSE(out.waitForNotification());  // failed, nothing waits: nothing can come

    EXPECT_FALSE(out.close());  // both buffers are still the device's
    out.reset();
    std::vector<WaveHeader*> done;
    while (out.takeNotification(n)) {
        EXPECT_EQ(n.event, DeviceEvent::Done);
        done.push_back(n.header);
    }
    EXPECT_EQ(done, (std::vector<WaveHeader*>{&a.header, &b.header}));
    // Closes without waiting for the stuck audio thread.
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);
    EXPECT_FALSE(out.takeNotification(n));  // Failed came once
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.open());  // SDL still holds the old device

    // Once SDL has let go, the next open starts afresh: the failure does not carry over.
    ASSERT_TRUE(out.finishClosing(std::chrono::seconds(20)));
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Open);
    EXPECT_FALSE(out.takeNotification(n));
    EXPECT_TRUE(out.close());
}

TEST_F(SdlOutputDiskTest, OpenThatHangsFailsInTimeAndTheLateDeviceIsClosedByItsOwnThread) {
    // A sound server that does not answer: the open waits inside SDL until released.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> opensTried = 0;
    SdlOutput out(kDefaultStallTimeout, std::chrono::milliseconds(100), [&, released] {
        if (++opensTried == 1) released.wait();
    });
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.isOpen());
    DeviceNotification n;
    EXPECT_FALSE(out.takeNotification(n));
    // While the first open is still in SDL, SDL is not asked again.
    EXPECT_FALSE(out.open());
    EXPECT_EQ(opensTried.load(), 1);
    EXPECT_FALSE(out.finishOpening(std::chrono::milliseconds(0)));

    // The server answers after all: the device SDL hands out then is nobody's, and is closed.
    release.set_value();
    ASSERT_TRUE(out.finishOpening(std::chrono::seconds(20)));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(out.takeNotification(n));

    // The next open starts afresh and plays.
    TestBuffer a(ramp(100, 1));
    ASSERT_TRUE(out.open());
    EXPECT_EQ(opensTried.load(), 2);
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Open);
    out.write(a.header);
    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Done);
    EXPECT_TRUE(out.close());
}

TEST_F(SdlOutputDiskTest, OpenLeavesTheProgramsSignalHandlingAlone) {
    SdlOutput out;
    ASSERT_TRUE(out.open());
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
    EXPECT_TRUE(out.close());
}

// The ends of the callback's waits for a buffer, as the backend reports them, for a test to
// wait on.
class WaitLog {
  public:
    std::function<void(WaitEnd)> recorder() {
        return [this](WaitEnd end) {
            {
                std::lock_guard lock(mutex_);
                ends_.push_back(end);
            }
            changed_.notify_all();
        };
    }
    // Blocks until a wait has ended so.
    void awaitEnd(WaitEnd end) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return std::count(ends_.begin(), ends_.end(), end) > seen(end); });
        ++seen_[static_cast<int>(end)];
    }
    std::vector<WaitEnd> ends() {
        std::lock_guard lock(mutex_);
        return ends_;
    }

  private:
    long seen(WaitEnd end) const { return seen_[static_cast<int>(end)]; }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<WaitEnd> ends_;
    long seen_[3] = {0, 0, 0};
};

// Long enough that only a buffer, reset() or close() ends a wait.
constexpr std::chrono::microseconds kForever = std::chrono::hours(1);
// Short enough to pass before a test reacts to it.
constexpr std::chrono::microseconds kBrief = std::chrono::milliseconds(2);

// Plays a buffer and waits for its Done, as the logic thread does for the one buffer in flight
// at the end of a text.
void playAlone(SdlOutput& out, TestBuffer& buffer) {
    out.write(buffer.header);
    DeviceNotification n;
    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Done);
    EXPECT_EQ(n.header, &buffer.header);
}

// What the disk driver got: where each run of sound begins, after SDL's own silence of the
// paused device and our idle silence. The buffers of these tests hold neither value.
struct SoundRun {
    std::size_t at;
    std::vector<std::uint8_t> samples;
};

std::vector<SoundRun> soundRuns(const std::vector<std::uint8_t>& written) {
    std::vector<SoundRun> runs;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == kIdle || written[i] == 128) continue;
        if (runs.empty() || runs.back().at + runs.back().samples.size() != i)
            runs.push_back({i, {}});
        runs.back().samples.push_back(written[i]);
    }
    return runs;
}

// Whether idle silence comes before the first sound (SDL's own silence of the paused device
// does not count).
bool idleBeforeSound(const std::vector<std::uint8_t>& written) {
    for (std::uint8_t s : written) {
        if (s == kIdle) return true;
        if (s != 128) return false;
    }
    return false;
}

constexpr std::size_t kBlock = 256;

TEST_F(SdlOutputDiskTest, BuffersQueuedWhileTheCallbackWaitsFollowWithoutAGap) {
    // One buffer in flight at a time, each queued only on the Done of the one before: at the
    // start, and ending mid-block, on a block's end, after one sample.
    TestBuffer a(ramp(1000, 1));
    TestBuffer b(ramp(512, 130));
    TestBuffer c(ramp(1, 200));
    TestBuffer d(ramp(300, 10));
    TestBuffer e(ramp(256, 140));
    WaitLog log;
    SdlOutput out(kDefaultStallTimeout, kDefaultOpenTimeout, {}, {kForever, kForever},
                  log.recorder());
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    for (TestBuffer* t : {&a, &b, &c, &d, &e}) playAlone(out, *t);
    // The callback now waits for a buffer that never comes; closing ends that wait.
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);
    EXPECT_FALSE(out.takeNotification(n));

    std::vector<std::uint8_t> expected;
    for (TestBuffer* t : {&a, &b, &c, &d, &e}) {
        expected.insert(expected.end(), t->bytes.begin(), t->bytes.end());
    }
    const std::vector<std::uint8_t> written = testing::readBytes(file);
    EXPECT_FALSE(idleBeforeSound(written)) << "the first buffer came a block late";
    const std::vector<SoundRun> runs = soundRuns(written);
    ASSERT_EQ(runs.size(), 1u) << "a gap between buffers";
    EXPECT_EQ(runs[0].samples, expected);

    const std::vector<WaitEnd> ends = log.ends();
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back(), WaitEnd::Cancelled);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), WaitEnd::Came),
              static_cast<long>(ends.size()) - 1);
}

struct LateCase {
    const char* name;
    bool firstLate;  // the first buffer, or the one after it, comes after the bound
};

class SdlLateBuffer : public SdlOutputDiskTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(SdlLateBuffer, PastTheBoundSilencePlaysAndTheLateBufferStartsWithTheNextBlock) {
    const LateCase& c = GetParam();
    TestBuffer a(ramp(1000, 1));
    TestBuffer b(ramp(300, 130));
    WaitLog log;
    std::atomic<int> hookCalls = 0;
    SdlOutput out(kDefaultStallTimeout, kDefaultOpenTimeout, {},
                  {c.firstLate ? kBrief : kForever, c.firstLate ? kForever : kBrief},
                  log.recorder());
    out.setNotificationHook([&] { ++hookCalls; });
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    // A stalled logic thread: nothing is queued until the callback has given up waiting.
    if (c.firstLate) log.awaitEnd(WaitEnd::TimedOut);
    playAlone(out, a);
    if (!c.firstLate) log.awaitEnd(WaitEnd::TimedOut);
    playAlone(out, b);
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);
    EXPECT_FALSE(out.takeNotification(n));  // never Failed
    EXPECT_EQ(hookCalls.load(), 4);

    const std::vector<std::uint8_t> written = testing::readBytes(file);
    EXPECT_EQ(idleBeforeSound(written), c.firstLate);
    const std::vector<SoundRun> runs = soundRuns(written);
    ASSERT_EQ(runs.size(), c.firstLate ? 1u : 2u);
    if (c.firstLate) {
        EXPECT_EQ(runs[0].at % kBlock, 0u) << "the first buffer starts a block";
        std::vector<std::uint8_t> both = a.bytes;
        both.insert(both.end(), b.bytes.begin(), b.bytes.end());
        EXPECT_EQ(runs[0].samples, both);
    } else {
        EXPECT_EQ(runs[0].samples, a.bytes);
        EXPECT_EQ(runs[1].samples, b.bytes);
        const std::size_t aEnds = runs[0].at + a.bytes.size();
        EXPECT_EQ(runs[1].at % kBlock, 0u) << "the late buffer starts a block";
        EXPECT_GT(runs[1].at, aEnds);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlLateBuffer,
                         ::testing::Values(LateCase{"FirstBuffer", true},
                                           LateCase{"NextBuffer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResetCase {
    const char* name;
    bool playedBefore;  // the callback waits for the next buffer, or still for the first
};

class SdlResetInWait : public SdlOutputDiskTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(SdlResetInWait, ResetReturnsEveryBufferAtOnceAndWhatIsQueuedThenStillPlays) {
    const ResetCase& c = GetParam();
    TestBuffer a(ramp(1000, 1));
    TestBuffer b(ramp(65536, 130));
    TestBuffer d(ramp(300, 10));
    WaitLog log;
    SdlOutput out(kDefaultStallTimeout, kDefaultOpenTimeout, {}, {kForever, kForever},
                  log.recorder());
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    if (c.playedBefore) playAlone(out, a);
    // Queued into the wait, or just after it, and taken back at once.
    out.write(b.header);
    out.reset();
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Done);
    EXPECT_EQ(n.header, &b.header);
    EXPECT_FALSE(out.takeNotification(n));

    playAlone(out, d);
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Close);
    const std::vector<WaitEnd> ends = log.ends();
    EXPECT_EQ(std::count(ends.begin(), ends.end(), WaitEnd::TimedOut), 0);

    const std::vector<SoundRun> runs = soundRuns(testing::readBytes(file));
    ASSERT_FALSE(runs.empty());
    const std::vector<std::uint8_t>& last = runs.back().samples;
    ASSERT_GE(last.size(), d.bytes.size());
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), last.end() - d.bytes.size()))
        << "the buffer queued after the reset plays whole, at the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlResetInWait,
                         ::testing::Values(ResetCase{"WaitingForTheFirst", false},
                                           ResetCase{"WaitingForTheNext", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fade-out continues the stream where the callback had got to, falls along fadeOutGain to
// silence, returns every buffer at once, and the close waits for it: the device receives it
// whole, then only silence.
TEST_F(SdlOutputDiskTest, FadeOutPlaysTheQueuedSoundOnFadedToSilenceBeforeTheClose) {
    constexpr std::uint8_t kLevel = 200;
    constexpr std::uint32_t kFade = 160;
    TestBuffer a(ramp(300, 1));
    // A minute of sound, far longer than the logic thread takes to answer a's Done.
    TestBuffer b(std::vector<std::uint8_t>(480000, kLevel));
    SdlOutput out;
    ASSERT_TRUE(out.open());
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    out.write(a.header);
    out.write(b.header);
    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.header, &a.header);
    // b has begun to play once its level reaches the file: the fade then starts inside it. (Under
    // load the device may have played a short silence between a and b, written after a's Done.)
    const auto begun = [&] {
        const std::vector<std::uint8_t> soFar = testing::readBytes(file);
        return std::find(soFar.begin(), soFar.end(), kLevel) != soFar.end();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!begun() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(begun()) << "b never reached the device";

    out.fadeOut(kFade);
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.header, &b.header);
    EXPECT_FALSE(out.takeNotification(n));
    ASSERT_TRUE(out.close());

    std::vector<std::uint8_t> fade;
    for (std::uint32_t k = 0; k < kFade; ++k) {
        fade.push_back(static_cast<std::uint8_t>(
            std::lround(kIdle + (kLevel - kIdle) * static_cast<double>(fadeOutGain(k, kFade)))));
    }
    const std::vector<std::uint8_t> written = testing::readBytes(file);
    const auto at = std::search(written.begin(), written.end(), fade.begin(), fade.end());
    ASSERT_NE(at, written.end()) << "no fade";
    ASSERT_NE(at, written.begin());
    EXPECT_EQ(*(at - 1), kLevel) << "a gap before the fade";
    EXPECT_TRUE(std::all_of(at + kFade, written.end(), [](std::uint8_t s) { return s == kIdle; }));
}

TEST_F(SdlOutputDiskTest, ClosingWhileTheFirstCallbackWaitsEndsTheWait) {
    WaitLog log;
    SdlOutput out(kDefaultStallTimeout, kDefaultOpenTimeout, {}, {kForever, kForever},
                  log.recorder());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.close());
        DeviceNotification n;
        ASSERT_TRUE(out.takeNotification(n));
        EXPECT_EQ(n.event, DeviceEvent::Open);
        ASSERT_TRUE(out.takeNotification(n));
        EXPECT_EQ(n.event, DeviceEvent::Close);
    }
    for (WaitEnd end : log.ends()) EXPECT_EQ(end, WaitEnd::Cancelled);
}

struct WatchCase {
    const char* name;
    bool queued;
    int sinceCallbackMs;
    int tickSleptMs;  // the period is 500 ms
    WatchVerdict verdict;
};

class SdlWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(SdlWatch, ATickThatSleptFarPastItsPeriodIsASuspensionNotAStall) {
    const WatchCase& c = GetParam();
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(watchVerdict(c.queued, now - std::chrono::milliseconds(c.sinceCallbackMs),
                           now - std::chrono::milliseconds(c.tickSleptMs), now,
                           std::chrono::milliseconds(500), std::chrono::milliseconds(2000)),
              c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlWatch,
    ::testing::Values(WatchCase{"OnTimeAndCalledBack", true, 100, 500, WatchVerdict::Playing},
                      WatchCase{"OnTimeWithoutCallback", true, 2500, 500, WatchVerdict::Stalled},
                      WatchCase{"SomewhatLateWithoutCallback", true, 2500, 1000,
                                WatchVerdict::Stalled},
                      WatchCase{"SuspendedForSeconds", true, 3200, 3000, WatchVerdict::Resumed},
                      WatchCase{"SuspendedWhileIdle", false, 60000, 60000, WatchVerdict::Resumed},
                      WatchCase{"OnTimeWhileIdle", false, 60000, 500, WatchVerdict::Playing}),
    [](const auto& info) { return std::string(info.param.name); });

struct StallCase {
    const char* name;
    bool queued;
    int sinceCallbackMs;
    bool stalled;
};

void PrintTo(const StallCase& row, std::ostream* os) {
    *os << row.name;
}

class SdlStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(SdlStall, OnlyQueuedSoundWithoutACallbackForLongerThanTheTimeoutIsAStall) {
    const StallCase& c = GetParam();
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(deviceStalled(c.queued, now - std::chrono::milliseconds(c.sinceCallbackMs), now,
                            std::chrono::milliseconds(2000)),
              c.stalled);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlStall,
                         ::testing::Values(StallCase{"CalledBackJustNow", true, 0, false},
                                           StallCase{"AtTheTimeout", true, 2000, false},
                                           StallCase{"PastTheTimeout", true, 2001, true},
                                           StallCase{"NothingQueuedIsNeverAStall", false, 60000,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlOutputNoDriver, OpenFailsWithoutCrashingAndFailsAgainOnRetry) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    SdlOutput out;
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.open());
    DeviceNotification n;
    EXPECT_FALSE(out.takeNotification(n));
    EXPECT_FALSE(out.close());
    out.reset();
    EXPECT_FALSE(out.waitForNotification());
}

}  // namespace
}  // namespace tavik
