// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/simulated_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/keying.h"

namespace tavik {
namespace {

// A buffer of known bytes: every sample is `value`.
struct TestBuffer {
    // Brace initialisation picks this constructor, so `{10, 800}` means 800 samples of value 10.
    // `header.data` points into the storage of `bytes`, so a buffer stays where it was built and
    // `bytes` must not grow: a copied header would still point at the first object's samples.
    TestBuffer(std::uint8_t value, std::uint32_t length) : bytes(length, value) {
        header.data = bytes.data();
        header.length = length;
    }
    std::vector<std::uint8_t> bytes;
    WaveHeader header;
};

// Takes notifications until none waits, in the order they are handed out. Tests also call it just
// to discard what is there, so that a later count or wait starts from nothing.
std::vector<DeviceNotification> drain(SimulatedOutput& out) {
    std::vector<DeviceNotification> taken;
    DeviceNotification n;
    while (out.takeNotification(n)) taken.push_back(n);
    return taken;
}

// Builds the byte stream expected when the buffers play without a gap, to compare with `played()`.
std::vector<std::uint8_t> concat(const std::vector<const TestBuffer*>& buffers) {
    std::vector<std::uint8_t> all;
    for (const TestBuffer* b : buffers) all.insert(all.end(), b->bytes.begin(), b->bytes.end());
    return all;
}

class SimulatedOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out.keepPlayed(true);
        // Set before `open()`, so the hook also fires for the Open; that is why the count goes
        // back to zero below.
        out.setNotificationHook([this] { ++hookCalls; });
        ASSERT_TRUE(out.open());
        ASSERT_EQ(drain(out).size(), 1u);  // the Open
        hookCalls = 0;
    }

    SimulatedOutput out;
    int hookCalls = 0;
    // At 8000 samples a second these last 100 ms, 50 ms and 1 ms. Their values differ, so the
    // played bytes show which buffer a sample came from.
    TestBuffer a{10, 800};
    TestBuffer b{20, 400};
    TestBuffer c{30, 8};
};

TEST(SimulatedOutputOpen, OpenPostsOpenBeforeReturningAndCallsTheHook) {
    SimulatedOutput out;
    int hookCalls = 0;
    out.setNotificationHook([&] { ++hookCalls; });
    ASSERT_TRUE(out.open());
    EXPECT_TRUE(out.isOpen());
    EXPECT_EQ(hookCalls, 1);
    DeviceNotification n;
    ASSERT_TRUE(out.takeNotification(n));
    EXPECT_EQ(n.event, DeviceEvent::Open);
    EXPECT_EQ(n.header, nullptr);
    EXPECT_FALSE(out.takeNotification(n));
}

TEST(SimulatedOutputOpen, InjectedOpenFailuresPostNothingAndLaterOpensSucceed) {
    SimulatedOutput out;
    out.failNextOpens(2);
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(out.waitingNotifications(), 0u);
    EXPECT_TRUE(out.open());
    // Refused opens are counted too: two failures and one success.
    EXPECT_EQ(out.calls().open, 3);
}

TEST(SimulatedOutputOpen, TheClockRunsAtTheRateOfTheFormatOpened) {
    struct Row {
        AudioFormat format;
        std::uint32_t bytesPerSecond;
    };
    for (const Row& row : {Row{kClassicFormat, 8000}, Row{kHighFormat, 96000}}) {
        SCOPED_TRACE(row.bytesPerSecond);
        SimulatedOutput out;
        ASSERT_TRUE(out.open(row.format));
        EXPECT_EQ(out.format(), row.format);
        // One second of sound at the row's own rate, so both rows must end on tick 1000. A clock
        // stuck at 8000 bytes a second would show 12000 for the 96000-byte buffer.
        std::vector<std::uint8_t> second(row.bytesPerSecond, 1);
        WaveHeader header;
        header.data = second.data();
        header.length = row.bytesPerSecond;
        out.write(header);
        DeviceNotification n;
        ASSERT_TRUE(out.takeNotification(n));  // Open
        // Waiting is what moves the simulated clock: it plays the queue until a buffer ends and
        // posts its Done.
        EXPECT_TRUE(out.waitForNotification());
        ASSERT_TRUE(out.takeNotification(n));
        EXPECT_EQ(n.event, DeviceEvent::Done);
        EXPECT_EQ(out.tickCount(), 1000u);
        // Nothing is queued any more, so idle time is accepted and added to the 1000 ms already
        // played.
        EXPECT_TRUE(out.advanceIdleMs(500));
        EXPECT_EQ(out.tickCount(), 1500u);
    }
}

TEST(SimulatedOutputOpen, ClosedDeviceIgnoresEveryOperation) {
    SimulatedOutput out;
    TestBuffer a{1, 16};
    out.write(a.header);
    out.reset();
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.queuedCount(), 0u);
    EXPECT_EQ(out.calls().ignoredWrite, 1);
    // With nothing queued and nothing posted the wait returns false instead of blocking.
    EXPECT_FALSE(out.waitForNotification());
    EXPECT_EQ(out.waitingNotifications(), 0u);
}

TEST_F(SimulatedOutputTest, QueuedBuffersPlayBackToBackWithOneDoneEachInOrder) {
    out.write(a.header);
    out.write(b.header);
    out.write(c.header);
    EXPECT_EQ(out.queuedCount(), 3u);

    std::vector<WaveHeader*> done;
    while (out.waitForNotification()) {
        // Draining inside the loop is needed: while a notification is left untaken the wait
        // returns true without playing, and the loop would not end.
        for (const DeviceNotification& n : drain(out)) {
            EXPECT_EQ(n.event, DeviceEvent::Done);
            done.push_back(n.header);
        }
    }
    EXPECT_EQ(done, (std::vector<WaveHeader*>{&a.header, &b.header, &c.header}));
    EXPECT_EQ(out.played(), concat({&a, &b, &c}));
    EXPECT_EQ(hookCalls, 3);
    EXPECT_EQ(out.queuedCount(), 0u);
}

TEST_F(SimulatedOutputTest, WaitingNotificationIsReturnedBeforeAnythingMorePlays) {
    out.write(a.header);
    out.write(b.header);
    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.waitForNotification());  // the Done of a still waits: b must not play
    EXPECT_EQ(out.queuedCount(), 1u);
    EXPECT_EQ(out.played().size(), a.bytes.size());
}

TEST_F(SimulatedOutputTest, ABufferRequeuedAfterItsDonePlaysAgain) {
    out.write(a.header);
    out.write(a.header);  // still queued: not queued twice
    EXPECT_EQ(out.calls().ignoredWrite, 1);
    ASSERT_TRUE(out.waitForNotification());
    drain(out);
    out.write(a.header);
    ASSERT_TRUE(out.waitForNotification());
    EXPECT_EQ(drain(out).size(), 1u);
    // 1600 samples in all: the write made while `a` was still queued added nothing, the one after
    // its Done did.
    EXPECT_EQ(out.played(), concat({&a, &a}));
}

TEST_F(SimulatedOutputTest, ZeroLengthBufferReturnsWithoutAdvancingTheClock) {
    // The `data()` of an empty vector may be null, so this header has a length of 0 and possibly
    // no data.
    TestBuffer empty{0, 0};
    out.write(empty.header);
    ASSERT_TRUE(out.waitForNotification());
    const auto taken = drain(out);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].header, &empty.header);
    EXPECT_EQ(out.elapsedSamples(), 0u);
}

TEST_F(SimulatedOutputTest, ResetMidBufferReturnsAllBeforeReturningAndKeepsOnlyWhatWasHeard) {
    out.write(a.header);
    out.write(b.header);
    // 300 of the 800 samples of `a`: no buffer has ended, so no Done is posted yet.
    EXPECT_EQ(out.advanceSamples(300), 300u);
    EXPECT_EQ(out.waitingNotifications(), 0u);

    out.reset();
    const auto taken = drain(out);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].header, &a.header);
    EXPECT_EQ(taken[1].header, &b.header);
    EXPECT_EQ(out.queuedCount(), 0u);
    // The other 500 samples of `a` and the whole of `b` are dropped, although both headers came
    // back with a Done.
    EXPECT_EQ(out.played(), std::vector<std::uint8_t>(300, 10));
    EXPECT_FALSE(out.waitForNotification());

    // Afterwards a buffer plays from its start.
    out.write(b.header);
    ASSERT_TRUE(out.waitForNotification());
    EXPECT_EQ(out.played().size(), 300u + b.bytes.size());
}

// The fade takes on from where playback had got to, across the buffers queued, falls along
// fadeOutGain to silence and plays before what is queued after it; the buffers come back at
// once, and the close plays what is left of the fade.
TEST_F(SimulatedOutputTest, FadeOutPlaysOnFromWhereItWasFadedToSilenceThenClosePlaysTheRest) {
    struct Row {
        const char* name;
        std::uint64_t heard;  // samples played before the fade
        std::uint32_t frames;
        std::uint64_t before;              // samples played after it, before the close
        // The values these samples would have had without the fade. The size is the real length of
        // the fade, which is below `frames` when less sound is queued.
        std::vector<std::uint8_t> levels;  // of the samples faded, in order
    };
    const std::vector<Row> rows = {
        {"within the head buffer", 300, 100, 0, std::vector<std::uint8_t>(100, 10)},
        {"across into the next", 750, 100, 40,
         [] {
             // After 750 samples `a` has 50 left at value 10; the other 50 of the fade come from
             // the start of `b` at 20.
             std::vector<std::uint8_t> v(50, 10);
             v.resize(100, 20);
             return v;
         }()},
        {"longer than what is queued", 1150, 100, 0, std::vector<std::uint8_t>(50, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimulatedOutput dev;
        dev.keepPlayed(true);
        ASSERT_TRUE(dev.open());
        drain(dev);
        dev.write(a.header);
        dev.write(b.header);
        EXPECT_EQ(dev.advanceSamples(row.heard), row.heard);
        // Passing sample 800 has posted the Done of `a`. It is taken here so that the count below
        // holds only what the fade gives back.
        drain(dev);
        dev.fadeOut(row.frames);
        EXPECT_EQ(dev.queuedCount(), 0u);
        // Faded within `a`, both buffers come back. Once `a` has finished, only `b` is left to
        // return.
        EXPECT_EQ(dev.waitingNotifications(), row.heard < a.bytes.size() ? 2u : 1u);
        drain(dev);
        dev.write(c.header);
        // Samples of the fade count as played: the second row plays 40 of its 100 here and leaves
        // 60.
        EXPECT_EQ(dev.advanceSamples(row.before), row.before);
        EXPECT_FALSE(dev.close());  // c is still queued
        // `c` comes after the fade, so its Done means that the rest of the fade has played too.
        // The drain above matters: a waiting notification would end this wait before anything
        // played.
        ASSERT_TRUE(dev.waitForNotification());
        drain(dev);
        ASSERT_TRUE(dev.close());

        const auto n = static_cast<std::uint32_t>(row.levels.size());
        std::vector<std::uint8_t> heard = dev.played();
        ASSERT_EQ(heard.size(), row.heard + n + c.bytes.size());
        for (std::uint32_t k = 0; k < n; ++k) {
            // The gain scales the distance from the silent level 127, not the byte itself. A
            // sample of 10 at a gain of 0.5 gives 127 - 58.5 = 68.5, rounded to 69. The gain runs
            // over `n`, not `row.frames`, so a fade cut to 50 samples still reaches silence.
            const auto want = static_cast<std::uint8_t>(
                std::lround(127.0 + (row.levels[k] - 127.0) * fadeOutGain(k, n)));
            EXPECT_EQ(heard[row.heard + k], want) << k;
        }
        EXPECT_EQ(heard[row.heard + n - 1], 127);
        // What was queued after the fade plays after it, whole.
        EXPECT_EQ(std::vector<std::uint8_t>(heard.end() - 8, heard.end()), c.bytes);
    }
}

TEST_F(SimulatedOutputTest, AdvanceSamplesCrossesBufferBoundariesAndStopsWhenTheQueueRunsDry) {
    out.write(a.header);
    out.write(b.header);
    EXPECT_EQ(out.advanceSamples(1000), 1000u);  // a, then half of b
    ASSERT_EQ(out.waitingNotifications(), 1u);
    EXPECT_EQ(out.advanceSamples(5000), 200u);  // the rest of b only
    // Both Dones are here because the first was left waiting: unlike `waitForNotification()`,
    // `advanceSamples()` plays on past an untaken notification.
    EXPECT_EQ(drain(out).size(), 2u);
    EXPECT_EQ(out.elapsedSamples(), 1200u);
}

TEST_F(SimulatedOutputTest, CloseFailsWhileQueuedAndPostsCloseBeforeReturningOnceEmpty) {
    out.write(a.header);
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.isOpen());
    EXPECT_EQ(out.waitingNotifications(), 0u);

    ASSERT_TRUE(out.waitForNotification());
    drain(out);
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());
    const auto taken = drain(out);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].event, DeviceEvent::Close);
    EXPECT_FALSE(out.waitForNotification());
    // The refused close is counted as well.
    EXPECT_EQ(out.calls().close, 2);
}

TEST_F(SimulatedOutputTest, HungDeviceNeverReturnsBuffersButResetStillDoes) {
    out.setHung(true);
    out.write(a.header);
    // The wait gives up although a buffer is queued, since a hung device will not finish it.
    EXPECT_FALSE(out.waitForNotification());
    EXPECT_EQ(out.advanceSamples(100), 0u);
    EXPECT_TRUE(out.played().empty());
    out.reset();
    EXPECT_EQ(drain(out).size(), 1u);
}

// Where in the queue (a: 800 samples, then b: 400) the device vanishes, and what the owner
// then sees: the Done of every buffer that finished first, one Failed, and nothing more played.
struct VanishCase {
    std::string name;
    // Samples played between arming and the loss. At 0 the device is gone before the first sample;
    // at 800 `a` has just finished, so its Done precedes the Failed.
    std::uint64_t after;
    std::vector<DeviceEvent> events;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const VanishCase& row, std::ostream* os) {
    *os << row.name;
}

// The fixture already derives from `testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in that base a second time.
class SimulatedOutputVanish : public SimulatedOutputTest,
                              public ::testing::WithParamInterface<VanishCase> {};

TEST_P(SimulatedOutputVanish, PostsFailedOnceThenPlaysNothingButStillReturnsEveryBuffer) {
    // Hides the fixture's buffer `c` in this test.
    const VanishCase& c = GetParam();
    out.write(a.header);
    out.write(b.header);
    out.vanishAfterSamples(c.after);
    std::vector<DeviceEvent> events;
    while (out.waitForNotification()) {
        for (const DeviceNotification& n : drain(out)) events.push_back(n.event);
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(out.played().size(), c.after);
    EXPECT_TRUE(out.failed());

    // Gone: nothing more plays or can come, and a later write is kept, not heard.
    EXPECT_FALSE(out.waitForNotification());
    EXPECT_EQ(out.advanceSamples(5000), 0u);
    TestBuffer later{40, 16};
    out.write(later.header);
    EXPECT_EQ(out.calls().ignoredWrite, 0);
    out.vanishAfterSamples(0);  // already gone: no second Failed
    EXPECT_EQ(out.waitingNotifications(), 0u);
    EXPECT_EQ(out.played().size(), c.after);

    // Read before the reset empties the queue. It is 3 when the device vanished within `a` (`a`,
    // `b` and `later`) and 2 once `a` had finished.
    const std::size_t queued = out.queuedCount();
    out.reset();
    const auto returned = drain(out);
    EXPECT_EQ(returned.size(), queued);
    for (const DeviceNotification& n : returned) EXPECT_EQ(n.event, DeviceEvent::Done);
    // Succeeds only because the reset has emptied the queue; a failed device is closed like any
    // other.
    ASSERT_TRUE(out.close());
    drain(out);

    // Plugged back in: the next open finds the device and it plays again.
    ASSERT_TRUE(out.open());
    EXPECT_FALSE(out.failed());
    drain(out);
    out.write(b.header);
    ASSERT_TRUE(out.waitForNotification());
    // The record of played samples carries over the close and the new open: 300 + 400 = 700 for
    // the second case.
    EXPECT_EQ(out.played().size(), c.after + b.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedOutputVanish,
    ::testing::Values(
        VanishCase{"AtOnce", 0, {DeviceEvent::Failed}},
        VanishCase{"MidFirstBuffer", 300, {DeviceEvent::Failed}},
        VanishCase{"RightAfterTheFirstBuffer", 800, {DeviceEvent::Done, DeviceEvent::Failed}},
        VanishCase{"MidSecondBuffer", 1000, {DeviceEvent::Done, DeviceEvent::Failed}}),
    [](const auto& info) { return info.param.name; });

TEST(SimulatedOutputVanishWhileClosed, ArmedBeforeOpenFailsOnlyOnceSoundPlays) {
    SimulatedOutput out;
    out.keepPlayed(true);
    TestBuffer a{1, 100};
    // Armed while closed, the countdown survives the open and runs on samples played: 40 of the
    // 100 are heard.
    out.vanishAfterSamples(40);
    ASSERT_TRUE(out.open());
    drain(out);
    out.write(a.header);
    ASSERT_TRUE(out.waitForNotification());
    const auto taken = drain(out);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].event, DeviceEvent::Failed);
    EXPECT_EQ(out.played().size(), 40u);
}

TEST(SimulatedOutputPlayed, KeptOnlyWhenAskedForWhileTheClockCountsEitherWay) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        SimulatedOutput out;
        if (keep) out.keepPlayed(true);
        TestBuffer a{1, 100};
        ASSERT_TRUE(out.open());
        drain(out);
        out.write(a.header);
        ASSERT_TRUE(out.waitForNotification());
        EXPECT_EQ(out.elapsedSamples(), 100u);
        EXPECT_EQ(out.played(), keep ? a.bytes : std::vector<std::uint8_t>{});
    }
}

struct ClockCase {
    std::string name;
    std::uint32_t startMs;
    std::uint32_t playedSamples;
    std::uint32_t idleMs;
    // `startMs` + `playedSamples` / 8 rounded down + `idleMs`, modulo 2^32.
    std::uint32_t expectedTick;
};

void PrintTo(const ClockCase& row, std::ostream* os) {
    *os << row.name;
}

class SimulatedOutputClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SimulatedOutputClock, TickCountFollowsPlayedAndIdleTime) {
    const ClockCase& c = GetParam();
    SimulatedOutput out(c.startMs);
    ASSERT_TRUE(out.open());
    drain(out);
    TestBuffer buffer{1, c.playedSamples};
    out.write(buffer.header);
    // Holds for the row without samples too: an empty buffer still posts its Done.
    ASSERT_TRUE(out.waitForNotification());
    ASSERT_TRUE(out.advanceIdleMs(c.idleMs));
    EXPECT_EQ(out.tickCount(), c.expectedTick);
}

// 15 samples are 1 ms, with the 7 left over not shown. 0xFFFFFFF0 is 16 below the wrap, so 160
// samples, or 20 ms, end on 4. 0xFFFFFFFF is 1 below it, so 30001 ms end on 30000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedOutputClock,
    ::testing::Values(ClockCase{"EightSamplesAMillisecond", 0, 8000, 0, 1000},
                      ClockCase{"PartialMillisecondsAreNotCounted", 0, 15, 0, 1},
                      ClockCase{"IdleTimeCounts", 100, 800, 2000, 2200},
                      ClockCase{"StartOffsetWrapsAt2To32", 0xFFFFFFF0u, 160, 0, 4},
                      ClockCase{"IdleTimeWrapsAt2To32", 0xFFFFFFFFu, 0, 30001, 30000}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimulatedOutputTest, IdleTimeIsRefusedWhileABufferPlays) {
    out.write(a.header);
    EXPECT_FALSE(out.advanceIdleMs(10));
    // A refused call leaves the clock untouched; it does not add part of the time.
    EXPECT_EQ(out.tickCount(), 0u);
    ASSERT_TRUE(out.waitForNotification());
    EXPECT_EQ(out.tickCount(), 100u);
    EXPECT_TRUE(out.advanceIdleMs(10));
    EXPECT_EQ(out.tickCount(), 110u);
}

}  // namespace
}  // namespace tavik
