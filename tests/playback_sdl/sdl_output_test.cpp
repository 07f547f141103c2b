#include "playback/sdl/sdl_output.h"
#include "support/files.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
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
