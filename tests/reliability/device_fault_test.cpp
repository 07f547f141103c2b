// SPDX-License-Identifier: GPL-3.0-or-later
// A sound device that vanishes, hangs or cannot be opened, under whole programs on the simulated
// device: the practice stops through the normal stop path with one clear message, no buffer is
// released while the device holds it, the recording is complete, and the next START tries again.
#include "reliability_support.h"

namespace tavik::testing {
namespace {

// Runs whole programs against the simulated device and injects faults at chosen moments: vanishing
// after a number of samples, hanging, or refusing to open. Each test calls create() first, then
// adjusts the settings, and toggles the practice with startStop(), the same call serving as START
// and STOP. drain() and runToEnd() let the program react, after which the tests compare messages,
// beeps, window closes, played samples and the recording. A fault has to be armed only once the
// program has reached the state under test, so the order of these calls matters.
enum class When { Running, WaitingForNext, Closing };

struct VanishCase {
    const char* name;
    std::uint16_t mode;
    When when;
    std::uint64_t after;  // samples played, from the moment armed, before the device vanishes
};

// GoogleTest finds this overload by argument type and prints the row's name in failure output.
void PrintTo(const VanishCase& row, std::ostream* os) {
    *os << row.name;
}

class DeviceVanishes : public ReliabilityTest, public ::testing::WithParamInterface<VanishCase> {
  protected:
    // The text file and the chooser's answer are prepared for every mode, so one setup serves all
    // rows.
    void startRecorded(std::uint16_t mode) {
        create(/*seed=*/3);
        writeFile(dir / "lines.txt", "CQ CQ DE K1ABC K\nQTH BOSTON\n");
        shell.chooserAnswer = (dir / "lines.txt").string();
        p.settings.OpMode = mode;
        p.settings.Voice = 0;
        p.flags.recordWav = true;
        startStop(p, shell);
        ASSERT_FALSE(p.flags.stopped);
        drain();
    }
};

TEST_P(DeviceVanishes, StopsWithOneMessageKeepsTheRecordingAndTheNextStartPlays) {
    const VanishCase& c = GetParam();
    startRecorded(c.mode);
    if (c.when == When::WaitingForNext) {
        // Ends either when the flag is set or when step() has nothing more to do; the assertion
        // after it tells the two apart.
        while (!p.flags.waitingForNext && step()) {
        }
        ASSERT_TRUE(p.flags.waitingForNext);
    }
    if (c.when == When::Closing) {
        // False means the window can't close yet because sound is still out; the single close is
        // counted after runToEnd().
        ASSERT_FALSE(requestClose(p, shell));
    }
    // Armed last because the count starts here: with 0 samples, arming before the loop above would
    // fail the device before the program ever waited.
    device->vanishAfterSamples(c.after);
    runToEnd();

    ASSERT_TRUE(device->failed() || !device->isOpen());
    expectAtRest(p, *device);
    EXPECT_EQ(device->calls().ignoredWrite, 0);
    const bool told = c.when != When::Closing;
    ASSERT_EQ(shell.messages.size(), told ? 1u : 0u);
    if (told) {
        EXPECT_EQ(shell.messages[0].text, kDeviceFailedMessage);
        EXPECT_EQ(shell.beeps, 1);
    }
    EXPECT_EQ(shell.closes, c.when == When::Closing ? 1 : 0);
    // The file holds everything that was queued; what was heard is its beginning.
    const auto recorded = wavSamples(dir / "wavfiles" / "tavik001.wav");
    // Only a prefix is compared, since samples queued but not yet played are in the file too.
    EXPECT_TRUE(startsWith(recorded, device->played()));

    if (c.when == When::Closing) return;
    // played() keeps growing across opens, so the restart is proved by an increase over this size.
    const std::size_t heard = device->played().size();
    startStop(p, shell);
    EXPECT_FALSE(p.flags.stopped);
    ASSERT_TRUE(device->isOpen());
    drain();
    ASSERT_TRUE(step());
    EXPECT_GT(device->played().size(), heard);
    EXPECT_EQ(shell.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceVanishes,
    ::testing::Values(VanishCase{"GroupsAtOnce", 0, When::Running, 0},
                      VanishCase{"GroupsMidCharacter", 0, When::Running, 1500},
                      VanishCase{"GroupsDuringTheSecondText", 0, When::Running, 60000},
                      VanishCase{"GridsMidCharacter", 1, When::Running, 777},
                      VanishCase{"WordFileMidLine", 2, When::Running, 5000},
                      VanishCase{"QsoFileMidLine", 3, When::Running, 5000},
                      VanishCase{"QsoFileWhileNextWaits", 3, When::WaitingForNext, 0},
                      VanishCase{"WhileTheClosingWindowPlaysOut", 0, When::Closing, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReliabilityTest, FailureDuringTheStopDrainShowsNoMessageAndStillCloses) {
    create();
    p.settings.Voice = 0;
    startStop(p, shell);
    drain();
    // No drain() follows, so the returned buffers are still pending when the fault is armed.
    startStop(p, shell);            // STOP: both buffers returned, not yet handled
    device->vanishAfterSamples(0);  // already reset: nothing queued to fail
    runToEnd();
    expectAtRest(p, *device);
    EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ReliabilityTest, HungDeviceStopsAtOnceOnStopAndReturnsEveryBuffer) {
    create();
    p.settings.Voice = 0;
    p.flags.recordWav = true;
    startStop(p, shell);
    drain();
    device->setHung(true);
    EXPECT_FALSE(step());  // nothing comes back from a hung device
    ASSERT_EQ(device->queuedCount(), 2u);
    // Taken while both buffers are still queued, before the stop gives them up. The recording must
    // match this total although the hung device plays none of it.
    const std::size_t queued = p.device.bufferA->header.length + p.device.bufferB->header.length;
    startStop(p, shell);
    drain();
    expectAtRest(p, *device);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(wavSamples(dir / "wavfiles" / "tavik001.wav").size(), queued);
}

TEST_F(ReliabilityTest, ClosingOnAHungDeviceCompletesOnceTheStallIsReported) {
    create();
    p.settings.Voice = 0;
    p.flags.recordWav = true;
    startStop(p, shell);
    drain();
    device->setHung(true);
    EXPECT_FALSE(requestClose(p, shell));
    EXPECT_FALSE(step());
    // Turns the hang into a reported failure, which lets the pending close finish.
    EXPECT_EQ(shell.closes, 0);
    // The backend's watch notices that nothing has played for too long.
    device->vanishAfterSamples(0);
    runToEnd();
    EXPECT_EQ(shell.closes, 1);
    expectAtRest(p, *device);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_GT(wavSamples(dir / "wavfiles" / "tavik001.wav").size(), 0u);
}

TEST_F(ReliabilityTest, DeviceThatCannotOpenAllocatesNothingAndEveryLaterStartTriesAgain) {
    create();
    writeFile(dir / "lines.txt", "TEST\n");
    shell.chooserAnswer = (dir / "lines.txt").string();
    for (std::uint16_t mode : {0, 2}) {
        p.settings.OpMode = mode;
        p.settings.Voice = 0;
        shell.messages.clear();
        shell.beeps = 0;
        // Exactly the two attempts below fail, each adding one message and one beep; the third
        // START then opens.
        device->failNextOpens(2);
        for (int attempt = 0; attempt < 2; ++attempt) {
            startStop(p, shell);
            EXPECT_TRUE(p.flags.stopped);
            EXPECT_FALSE(p.device.handleOpen);
            EXPECT_EQ(p.device.bufferA, nullptr);
            EXPECT_EQ(p.device.bufferB, nullptr);
        }
        ASSERT_EQ(shell.messages.size(), 2u) << mode;
        EXPECT_EQ(shell.messages[1].text, "Error opening waveform audio device!");
        EXPECT_EQ(shell.beeps, 2);
        startStop(p, shell);
        EXPECT_FALSE(p.flags.stopped);
        EXPECT_TRUE(device->isOpen());
        drain();
        // Stops the practice again so that the next mode's first startStop() is a START.
        startStop(p, shell);
        drain();
        expectAtRest(p, *device);
    }
}

}  // namespace
}  // namespace tavik::testing
