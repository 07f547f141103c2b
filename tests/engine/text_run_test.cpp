// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in the file modes: the text box and the painted line follow what has been heard, mode 3
// waits for Next with nothing queued, and the stop and close paths while it waits.
#include "logic_fixture.h"

namespace tavik::testing {
namespace {

// Plays short text files through whole practice runs and checks the box, the sound, the recording
// and the flags at each stage. A test writes the file, makes it the chooser's answer and sets the
// modes before startStop, which reads them and loads the file. It then steps until Next is awaited
// and goes on by pressing Next, stopping or closing the window. Work left after a stop is carried
// out by drain or runToEnd, so the final state is checked after those.
class TextRunTest : public LogicTest {
  protected:
    void startWithFile(std::uint16_t mode, std::uint16_t txtMode, std::string_view contents) {
        create();
        writeFile(dir / "lines.txt", contents);
        shell.chooserAnswer = (dir / "lines.txt").string();
        p.settings.OpMode = mode;
        p.settings.TxtMode = txtMode;
        startStop(p, shell);
        // A failed ASSERT leaves only this helper, not the test that called it, and it requires a
        // function returning void.
        ASSERT_TRUE(shell.messages.empty());
        ASSERT_FALSE(p.flags.stopped);
    }
    void runUntilNext() {
        // Also ends when step has nothing more to do, so callers check nextVisible to know that
        // the wait was reached.
        while (!p.flags.waitingForNext && step()) {
        }
    }
};

struct BoxCase {
    const char* name;
    std::uint16_t txtMode;
    std::vector<std::string> boxTexts;  // every text put into the box, in order
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const BoxCase& row, std::ostream* os) {
    *os << row.name;
}

class QsoTextBox : public TextRunTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QsoTextBox, FollowsWhatHasBeenHeardAndWaitsForNextWithNothingQueued) {
    startWithFile(3, GetParam().txtMode, "CQ DE K");
    EXPECT_TRUE(shell.textBoxVisible);
    runUntilNext();
    EXPECT_EQ(shell.textBoxHistory, GetParam().boxTexts);
    EXPECT_TRUE(shell.nextVisible);
    EXPECT_EQ(device->queuedCount(), 0u);
    EXPECT_FALSE(device->waitForNotification());  // silence while Next waits
}

// With ByWord the box grows at each space, including the one added after the line, hence the final
// "CQ DE K ". Before shows the line as it stands in the file, without that space.
INSTANTIATE_TEST_SUITE_P(TxtModes, QsoTextBox,
                         ::testing::Values(BoxCase{"Before", 0, {"CQ DE K", "CQ DE K"}},
                                           BoxCase{"ByWord", 1, {"", "CQ ", "CQ DE ", "CQ DE K "}},
                                           BoxCase{"After", 2, {"", "CQ DE K "}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextRunTest, NextStartsTheNewLineInBothIdleBuffersAndTheRecordingHasNoGaps) {
    create();
    writeFile(dir / "lines.txt", "AB\r\n");
    shell.chooserAnswer = (dir / "lines.txt").string();
    p.settings.OpMode = 3;
    p.settings.TxtMode = 2;
    p.flags.recordWav = true;
    // Three lines are allowed, so the third press of Next finds the limit reached and the run ends
    // instead of starting a fourth.
    p.textLimit = 3;
    startStop(p, shell);
    for (int line = 0; line < 3; ++line) {
        runUntilNext();
        ASSERT_TRUE(shell.nextVisible) << line;
        pressNext(p, shell);
        EXPECT_FALSE(shell.nextVisible);
    }
    runToEnd();
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_EQ(shell.textBoxText, "");
    // Three times A, B and the space, back to back: the waits for Next leave no silence.
    RendererState renderer;
    renderer.timing = computeSendTiming(p.settings.Wpm, p.settings.Farns);
    std::vector<std::uint8_t> expected;
    SampleBuffer buffer;
    // One renderer serves all three lines, so whatever it carries from one character to the next
    // carries over line ends too.
    for (int line = 0; line < 3; ++line) {
        for (std::uint8_t ch : {'A', 'B', ' '}) {
            renderCharacter(renderer, ch, buffer, p.settings.Freq);
            // Only the first fill samples belong to this character; the rest of the buffer is not
            // part of the sound.
            expected.insert(expected.end(), buffer.samples.begin(),
                            buffer.samples.begin() + buffer.fill);
        }
    }
    EXPECT_EQ(device->played(), expected);
    EXPECT_EQ(wavSamples(dir / "wavfiles" / "tavik001.wav"), expected);
}

TEST_F(TextRunTest, WordFileLinesArePaintedAfterHearingAndFollowedByThePause) {
    startWithFile(2, 2, "ONE TWO");
    // Notes the paint flag after each step until the pump holds a buffer, which marks the start of
    // the pause. Only the last entry may be true, since the line must stay hidden while it is
    // being heard.
    std::vector<bool> painted;
    while (p.textSequencer.pump.held == nullptr && step()) painted.push_back(p.flags.showText);
    ASSERT_FALSE(painted.empty());
    EXPECT_TRUE(painted.back());
    painted.pop_back();
    for (bool b : painted) EXPECT_FALSE(b);
    EXPECT_EQ(p.text.display(), "ONE TWO ");
    EXPECT_EQ(p.textHeight, 40);
    const std::size_t before = device->played().size();
    // Runs through the pause; during it at least 16000 more samples must be played, and afterwards
    // the line is hidden again.
    while (p.textSequencer.pump.held != nullptr && step()) {
    }
    EXPECT_FALSE(p.flags.showText);
    EXPECT_GE(device->played().size(), before + 16000u);
}

TEST_F(TextRunTest, StopWhileNextWaitsClosesTheDeviceAtOnce) {
    startWithFile(3, 1, "K");
    runUntilNext();
    startStop(p, shell);
    EXPECT_FALSE(shell.nextVisible);
    EXPECT_EQ(shell.textBoxText, "");
    // Checked before drain: with nothing queued, the stop closes the device inside the call, and
    // the buffers are found released once the events have been handled.
    EXPECT_FALSE(device->isOpen());
    drain();
    EXPECT_EQ(events.back(), DeviceEvent::Close);
    EXPECT_EQ(p.device.bufferA, nullptr);
    EXPECT_FALSE(p.textFile.held);
    EXPECT_EQ(startStopCaption(p), "START");
}

TEST_F(TextRunTest, ClosingTheWindowWhileNextWaitsClosesWithoutFurtherSound) {
    startWithFile(3, 0, "K");
    runUntilNext();
    const std::size_t heard = device->played().size();
    // False means the window may not close yet; the single close follows when the run has wound
    // down.
    EXPECT_FALSE(requestClose(p, shell));
    runToEnd();
    EXPECT_EQ(shell.closes, 1);
    EXPECT_EQ(device->played().size(), heard);
}

TEST_F(TextRunTest, TimeLimitPassedDuringALineEndsThePracticeWhenNextIsPressed) {
    create();
    writeFile(dir / "lines.txt", "PARIS PARIS PARIS");
    shell.chooserAnswer = (dir / "lines.txt").string();
    p.settings.OpMode = 3;
    // The 61000 ms spent waiting exceed the limit of 1, so waiting time counts. The limit takes
    // effect at the press of Next, not during the wait.
    p.settings.TimeLimit = 1;
    startStop(p, shell);
    runUntilNext();
    ASSERT_TRUE(device->advanceIdleMs(61000));  // the learner takes a while
    pressNext(p, shell);
    drain();
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_FALSE(shell.nextVisible);
    EXPECT_EQ(shell.textBoxText, "");
    EXPECT_EQ(startStopCaption(p), "START");
    EXPECT_EQ(p.device.bufferA, nullptr);
}

TEST_F(TextRunTest, CancelledFileChooserStartsNothingAndOpensNoRecording) {
    create();
    p.settings.OpMode = 2;
    // Recording is switched on to show that the chooser comes first: after a cancel not even the
    // wavfiles folder exists.
    p.flags.recordWav = true;
    shell.chooserAnswer.reset();
    startStop(p, shell);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "wavfiles"));
    ASSERT_EQ(shell.chooserRequests.size(), 1u);
    EXPECT_EQ(shell.chooserRequests[0].folder, dir.string() + "/words");
}

}  // namespace
}  // namespace tavik::testing
