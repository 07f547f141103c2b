// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs in the group modes on the simulated device: what is heard, recorded and shown.
#include <cerrno>
#include <cstring>

#include "logic_fixture.h"
#include "playback/voice_bank.h"

namespace tavik::testing {
namespace {

// One row of the group run table: a name for the report and the settings the run is played with.
// The test copies the fields into p.settings before START and hands the same settings to
// expectedGroups, so a new field has to reach both.
struct GroupRunCase {
    const char* name;
    std::uint16_t mode;
    std::uint16_t wdLen;
    bool cues;
    std::uint16_t wpm;
    std::int32_t farns;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of
// GroupRunCase. Without it a failing row would be reported as raw bytes.
void PrintTo(const GroupRunCase& row, std::ostream* os) {
    *os << row.name;
}

// Joins the fixture with the table. Each row gets a fixture and a scratch folder of its own, which
// is why the recording can be looked for as tavik001.wav in every row.
class GroupRun : public LogicTest, public ::testing::WithParamInterface<GroupRunCase> {};

TEST_P(GroupRun, PlaysAndRecordsExactlyTheTextsWithTheirCuesOrPauses) {
    const GroupRunCase& c = GetParam();
    const auto clips = syntheticClips();
    // The voice file has to be in the folder before START, which reports a missing one and turns
    // the cues off. Rows without cues set Voice to 0 and need no file.
    if (c.cues)
        writeFile(dir / "voice.iwv", [&] {
            auto bytes = encodeVoiceFile(clips);
            return std::string(bytes.begin(), bytes.end());
        }());
    // Seed 7 and the limit of 5 texts are given again to expectedGroups below. If either differs
    // between the two places, the expected groups are not those of the run.
    create(/*seed=*/7);
    p.settings.OpMode = c.mode;
    p.settings.WdLen = c.wdLen;
    p.settings.Voice = c.cues ? 1 : 0;
    p.settings.Wpm = c.wpm;
    p.settings.Farns = c.farns;
    p.flags.recordWav = true;
    p.textLimit = 5;
    // Copied before START because startStop may change p.settings: it sets Voice to 0 when the
    // voice file is missing and OpMode to 0 for an unknown mode. The expectation is built from
    // what was asked for.
    const SettingsRecord settings = p.settings;

    startStop(p, shell);
    ASSERT_FALSE(p.flags.stopped);
    runToEnd();

    // The streamed text is evaluated only when the assertion fails, and then messages holds at
    // least one entry, so reading messages[0] is within bounds.
    ASSERT_TRUE(shell.messages.empty()) << shell.messages[0].text;
    const ExpectedRun expected =
        expectedGroups(7, 5, settings, p.selection, c.cues ? &clips : nullptr);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_FALSE(p.device.handleOpen);
    // The speaker and the recording are each compared with the same independently built samples,
    // so an error that both share still shows.
    EXPECT_EQ(device->played(), expected.samples);
    EXPECT_EQ(wavSamples(dir / "wavfiles" / "tavik001.wav"), expected.samples);
    EXPECT_EQ(startStopCaption(p), "START");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GroupRun,
    ::testing::Values(GroupRunCase{"GroupsWithPauses", 0, 4, false, 13, 1},
                      GroupRunCase{"GroupsWithCues", 0, 4, true, 13, 1},
                      GroupRunCase{"SingleCharacterGroupsWithCues", 0, 1, true, 20, 0},
                      GroupRunCase{"EmptyGroupsGetThePauseEvenWithCues", 0, 0, true, 13, 1},
                      GroupRunCase{"GridSquaresWithCues", 1, 4, true, 40, 0},
                      GroupRunCase{"GridSquaresWithPausesAtFiveWpm", 1, 4, false, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogicTest, GroupIsShownOnlyOnceItsSpaceHasBeenHeardAndRemovedAfterItsPause) {
    create();
    p.settings.Voice = 0;
    startStop(p, shell);
    drain();  // Open: the first two characters are queued
    // Each entry is the flag after one Done has been handled. The step that queues the pause sets
    // pump.held and still adds its entry before the loop ends, which makes that entry the fifth.
    std::vector<bool> shownAfterEachDone;
    while (p.group.pump.held == nullptr && step()) shownAfterEachDone.push_back(p.flags.showText);
    // Five items were queued (four characters and the space); the group shows when the space
    // comes back, at the fifth Done, and the pause is then queued.
    EXPECT_EQ(shownAfterEachDone, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(paintsDisplayText(p));
    // held returns to null when the pause comes back from the device, and the group must be gone
    // by then.
    while (p.group.pump.held != nullptr && step()) {
    }
    EXPECT_FALSE(p.flags.showText);
}

TEST_F(LogicTest, StopWithTwoBuffersQueuedClosesOnTheFirstReturnAndReleasesOnClose) {
    create();
    p.flags.recordWav = true;
    startStop(p, shell);
    drain();
    ASSERT_EQ(device->queuedCount(), 2u);
    // The samples are advanced directly instead of through step(), which would play a buffer to
    // its end. STOP therefore falls inside the first character.
    device->advanceSamples(100);  // part of the first character is heard
    // Drops the Open already handled, so that the list checked below holds only what follows STOP.
    events.clear();

    startStop(p, shell);  // STOP
    EXPECT_TRUE(p.flags.stopped);
    // Checked before drain(): STOP itself takes both buffers back from the device, and their Done
    // notifications are still waiting to be handled. That is why two Dones precede the Close.
    EXPECT_EQ(device->queuedCount(), 0u);
    drain();

    EXPECT_EQ(events,
              (std::vector<DeviceEvent>{DeviceEvent::Done, DeviceEvent::Done, DeviceEvent::Close}));
    EXPECT_FALSE(p.device.handleOpen);
    EXPECT_EQ(p.device.bufferA, nullptr);
    EXPECT_EQ(device->played().size(), 100u);
    // The recording holds both items that were queued, the one cut short included.
    const auto samples = wavSamples(dir / "wavfiles" / "tavik001.wav");
    // A buffer goes into the recording whole, so the file is longer than the 100 samples that were
    // heard.
    EXPECT_GT(samples.size(), 100u);
    EXPECT_EQ(startStopCaption(p), "START");

    // STOP followed at once by START works: the device was released before the command.
    startStop(p, shell);
    EXPECT_FALSE(p.flags.stopped);
    EXPECT_TRUE(device->isOpen());
    EXPECT_TRUE(std::filesystem::exists(dir / "wavfiles" / "tavik002.wav"));
}

TEST_F(LogicTest, StopDuringTheCuesQueuesNoFurtherClip) {
    writeFile(dir / "voice.iwv", [&] {
        // Clips of three samples keep the cues short, and there are kVoiceClipsUsed of them so
        // that the file holds the full set.
        auto bytes =
            encodeVoiceFile(std::vector<std::vector<std::uint8_t>>(kVoiceClipsUsed, {1, 2, 3}));
        return std::string(bytes.begin(), bytes.end());
    }());
    create();
    startStop(p, shell);
    // Steps until the group has been sent and its cues have begun; the group is then on display,
    // as the assertion after the loop confirms.
    while (!p.group.cuePhase && step()) {
    }
    ASSERT_TRUE(p.flags.showText);
    // The count is taken just before STOP. Handling the Dones and the Close afterwards must leave
    // it unchanged, which shows that a returned cue does not queue the next one.
    const int writes = device->calls().write;
    stopPractice(p, shell);
    drain();
    EXPECT_EQ(device->calls().write, writes);
    EXPECT_FALSE(p.flags.showText);
    EXPECT_FALSE(p.device.handleOpen);
}

TEST_F(LogicTest, ClosingTheWindowDuringThePauseLetsItPlayOutThenCloses) {
    create();
    p.settings.Voice = 0;
    p.flags.recordWav = true;
    startStop(p, shell);
    while (p.group.pump.held == nullptr && step()) {
    }
    // At this point the pause is queued but none of it has been heard, so what is played from here
    // on is the pause alone: 16000 samples, or 2 s at 8000 per second.
    const std::size_t heardBefore = device->played().size();
    // False means the window has to wait for the device. The shell is asked to close later, once
    // the run has played out, so closes is still 0 here.
    EXPECT_FALSE(requestClose(p, shell));
    EXPECT_EQ(shell.closes, 0);
    runToEnd();
    EXPECT_EQ(shell.closes, 1);
    EXPECT_TRUE(p.flags.closePending);
    EXPECT_EQ(device->played().size(), heardBefore + 16000u);  // the pause, to its end
    EXPECT_EQ(wavSamples(dir / "wavfiles" / "tavik001.wav"), device->played());
    EXPECT_TRUE(requestClose(p, shell));  // with the device closed the window closes at once
}

TEST_F(LogicTest, StartPressedWhileTheCloseWaitsBeginsNoRunAndTheWindowCloses) {
    create();
    p.settings.Voice = 0;
    startStop(p, shell);
    while (p.group.pump.held == nullptr && step()) {
    }
    const std::size_t heardBefore = device->played().size();
    EXPECT_FALSE(requestClose(p, shell));
    startStop(p, shell);  // a click that was already queued
    runToEnd();
    EXPECT_EQ(shell.closes, 1);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_EQ(device->played().size(), heardBefore + 16000u);  // only the pause played out
}

TEST_F(LogicTest, StopBeforeTheDeviceReportsOpenQueuesNothingAndReleasesTheDevice) {
    create();
    p.settings.Voice = 0;
    startStop(p, shell);
    // The open has succeeded but its notification is unhandled, and the first characters are
    // queued only on handling it. STOP in this gap must make the Open lead to a Close with no
    // write between them.
    ASSERT_EQ(device->waitingNotifications(), 1u);  // Open, not yet handled
    stopPractice(p, shell);
    drain();
    EXPECT_EQ(events, (std::vector<DeviceEvent>{DeviceEvent::Open, DeviceEvent::Close}));
    EXPECT_EQ(device->calls().write, 0);
    EXPECT_FALSE(p.device.handleOpen);
    EXPECT_EQ(p.device.bufferA, nullptr);
}

TEST_F(LogicTest, DeviceThatCannotOpenBeepsOnceAndALaterStartTriesAgain) {
    create();
    p.settings.Voice = 0;
    // Only the next open fails, so the second START below meets a working device. It also shows
    // that the failed one left nothing behind that blocks a new run.
    device->failNextOpens(1);
    startStop(p, shell);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_EQ(shell.beeps, 1);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Error opening waveform audio device!");
    EXPECT_EQ(p.device.bufferA, nullptr);
    startStop(p, shell);
    EXPECT_FALSE(p.flags.stopped);
    EXPECT_TRUE(device->isOpen());
}

TEST_F(LogicTest, TimeLimitAcrossTheTickWrapEndsOnTheFirstTextBoundaryAfterIt) {
    // The limit of one minute is 60000 ms, so the end tick is -30000 + 60000 = 30000, modulo 2^32.
    // That is smaller than the start tick, which is why timeLimitWrapped must be set.
    create(1, /*startTick=*/0u - 30000u);  // 30000 ms before the wrap
    p.settings.Voice = 0;
    p.settings.TimeLimit = 1;
    startStop(p, shell);
    EXPECT_TRUE(p.timeLimit.timeLimitWrapped);
    EXPECT_EQ(p.timeLimit.timeLimitEnd, 30000u);
    std::vector<std::uint64_t> textEnds;  // elapsed ms at each end of a text
    std::uint32_t counted = 0;
    while (step()) {
        // One text takes many notifications, so a time is noted only when the count has moved.
        if (p.textsCompleted != counted) {
            counted = p.textsCompleted;
            // At 8000 samples per second 8 samples are one millisecond. Elapsed time starts at 0,
            // unlike the tick, so it can be compared with 60000 without regard to the wrap.
            textEnds.push_back(device->elapsedSamples() / 8);
        }
    }
    // Guards the size() - 2 index below. The last text must end after the limit and the one before
    // it no later than the limit: the run stops at the first boundary past it.
    ASSERT_GE(textEnds.size(), 2u);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_GT(textEnds.back(), 60000u);
    EXPECT_LE(textEnds[textEnds.size() - 2], 60000u);
}

TEST_F(LogicTest, MissingVoiceFileTurnsCuesOffAndGroupsRunWithPauses) {
    create();
    startStop(p, shell);
    ASSERT_EQ(shell.messages.size(), 1u);
    // The reason comes from strerror, so the expected text follows the wording of the C library in
    // use.
    EXPECT_EQ(shell.messages[0].text, "Could not open Voice File!\n" + dir.string() +
                                          "/voice.iwv\n" + std::strerror(ENOENT));
    EXPECT_EQ(p.settings.Voice, 0);
    EXPECT_FALSE(p.flags.stopped);
    // Runs to the end of the first group. A held pause with cuePhase still false means the pause
    // was taken in place of the cues.
    while (p.group.pump.held == nullptr && step()) {
    }
    EXPECT_FALSE(p.group.cuePhase);
}

struct RefusedStartCase {
    const char* name;
    std::uint16_t mode;
    bool emptySelection;
    const char* message;
    // Tells how far START got before refusing: an unknown mode is found after the recording has
    // been created, an empty selection before.
    bool recordingOpened;
};

void PrintTo(const RefusedStartCase& row, std::ostream* os) {
    *os << row.name;
}

class RefusedStart : public LogicTest, public ::testing::WithParamInterface<RefusedStartCase> {};

TEST_P(RefusedStart, ShowsItsMessageAndStaysStopped) {
    const auto& c = GetParam();
    create();
    p.settings.OpMode = c.mode;
    if (c.emptySelection) setSelection(p.selection, {}, false, false, 2);
    // Recording is switched on in both rows so that the presence of the file can tell the two
    // refusals apart.
    p.flags.recordWav = true;
    startStop(p, shell);
    EXPECT_TRUE(p.flags.stopped);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, c.message);
    // Modes above 3 are reset to 0, so 7 becomes 0; a known mode keeps its value even though START
    // is refused.
    EXPECT_EQ(p.settings.OpMode, c.mode > 3 ? 0 : c.mode);
    EXPECT_EQ(std::filesystem::exists(dir / "wavfiles" / "tavik001.wav"), c.recordingOpened);
    EXPECT_FALSE(device->isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStart,
    ::testing::Values(
        RefusedStartCase{"UnknownModeResetsToGroupsAndStillOpensTheRecording", 7, false,
                         "This mode not implemented yet.\nSetting mode: Random Letter Groups\n",
                         true},
        RefusedStartCase{"EmptySelectionStartsNothing", 0, true,
                         "No characters are picked for letter groups.\n"
                         "Choose some with Settings, Pick letters.\n",
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik::testing
