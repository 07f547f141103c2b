// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's sound device against the device contract, over a fake of the page's worklet.
#include "web/web_audio_output.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "web/fake_worklet.h"

namespace tavik {
namespace {

class WebAudioOutputTest : public ::testing::Test {
  protected:
    std::vector<DeviceNotification> taken() {
        std::vector<DeviceNotification> out;
        DeviceNotification n;
        while (device.takeNotification(n)) out.push_back(n);
        return out;
    }
    WaveHeader header(std::uint8_t* data, std::uint32_t length) {
        return WaveHeader{data, length, 0};
    }

    FakeWorklet worklet;
    WebAudioOutput device{worklet.port()};
    std::array<std::uint8_t, 8> a{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<std::uint8_t, 4> b{9, 10, 11, 12};
};

TEST_F(WebAudioOutputTest, PlaysBuffersInOrderAndEachReportIsItsDone) {
    ASSERT_TRUE(device.open(kHighFormat));
    EXPECT_EQ(worklet.opened, kHighFormat);
    EXPECT_EQ(taken().front().event, DeviceEvent::Open);
    WaveHeader ha = header(a.data(), 8), hb = header(b.data(), 4);
    device.write(ha);
    device.write(hb);
    device.write(ha);  // still queued: not a second time
    ASSERT_EQ(worklet.posted.size(), 2U);
    EXPECT_EQ(worklet.bytes[1], std::vector<std::uint8_t>(b.begin(), b.end()));
    device.bufferPlayed(worklet.posted[0], 100, 108);
    device.bufferPlayed(worklet.posted[1], 108, 112);
    const auto n = taken();
    ASSERT_EQ(n.size(), 2U);
    EXPECT_EQ(n[0].header, &ha);
    EXPECT_EQ(n[1].header, &hb);
    EXPECT_EQ(device.gaps().count, 0U);
    EXPECT_TRUE(device.close());
    EXPECT_EQ(taken().front().event, DeviceEvent::Close);
}

TEST_F(WebAudioOutputTest, ResetReturnsEveryBufferAtOnceAndLaterReportsAreIgnored) {
    ASSERT_TRUE(device.open());
    taken();
    WaveHeader ha = header(a.data(), 8), hb = header(b.data(), 4);
    device.write(ha);
    device.write(hb);
    EXPECT_FALSE(device.close());  // buffers queued
    device.reset();
    EXPECT_EQ(worklet.flushes, 1);
    EXPECT_EQ(taken().size(), 2U);
    // The worklet's report of a buffer it was playing when flushed comes afterwards.
    device.bufferPlayed(worklet.posted[0], 0, 8);
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(device.close());
}

// A fade-out is the worklet's: it fades its own copies, so every buffer comes back at once and
// its later reports are ignored, as after a reset; a page without a fade is flushed.
TEST_F(WebAudioOutputTest, FadeOutLeavesTheFadeToTheWorkletAndReturnsEveryBufferAtOnce) {
    ASSERT_TRUE(device.open());
    taken();
    WaveHeader ha = header(a.data(), 8), hb = header(b.data(), 4);
    device.write(ha);
    device.write(hb);
    device.fadeOut(160);
    EXPECT_EQ(worklet.fades, std::vector<std::uint32_t>{160});
    EXPECT_EQ(worklet.flushes, 0);
    EXPECT_EQ(taken().size(), 2U);
    device.bufferPlayed(worklet.posted[0], 0, 8);
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(device.close());

    WorkletPort flushOnly = worklet.port();
    flushOnly.fade = nullptr;
    WebAudioOutput plain(flushOnly);
    ASSERT_TRUE(plain.open());
    plain.write(ha);
    plain.fadeOut(160);
    EXPECT_EQ(worklet.flushes, 1);
    EXPECT_TRUE(plain.close());
}

TEST_F(WebAudioOutputTest, AGapBeforeABufferQueuedInTimeIsAnUnderrun) {
    ASSERT_TRUE(device.open());
    WaveHeader ha = header(a.data(), 8), hb = header(b.data(), 4);
    device.write(ha);
    device.write(hb);  // queued behind ha: in time
    device.bufferPlayed(worklet.posted[0], 0, 8);
    device.bufferPlayed(worklet.posted[1], 20, 24);  // 12 frames of silence before it
    device.write(ha);                                // nothing queued: the page was idle
    device.bufferPlayed(worklet.posted[2], 40, 48);
    EXPECT_EQ(device.gaps().count, 2U);
    EXPECT_EQ(device.gaps().frames, 28U);
    EXPECT_EQ(device.gaps().longest, 16U);
    EXPECT_EQ(device.gaps().underruns, 1U);
    EXPECT_EQ(device.gaps().underrunFrames, 12U);
}

TEST_F(WebAudioOutputTest, NoOutputMeansNoOpenAndAFailureIsPostedOnce) {
    worklet.opens = false;
    EXPECT_FALSE(device.open());
    EXPECT_TRUE(taken().empty());
    worklet.opens = true;
    ASSERT_TRUE(device.open());
    taken();
    WaveHeader ha = header(a.data(), 8);
    device.write(ha);
    device.failed();
    device.failed();
    const auto n = taken();
    ASSERT_EQ(n.size(), 1U);
    EXPECT_EQ(n[0].event, DeviceEvent::Failed);
    device.reset();  // the buffer still comes back
    ASSERT_EQ(taken().size(), 1U);
    EXPECT_TRUE(device.close());
}

TEST_F(WebAudioOutputTest, TicksAreThePagesMillisecondsWrappingAtTwoToThe32) {
    worklet.now = 4294967296.0 + 5.7;
    EXPECT_EQ(device.tickCount(), 5U);
}

}  // namespace
}  // namespace tavik
