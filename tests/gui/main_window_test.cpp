// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include "gui_fixture.h"
#include "history/history.h"

#include <signal.h>

#include "qt/stop_signals.h"

namespace tavik::testing {
namespace {

// The window exists only after create(), so a test can first put files into dir or set how dialogs
// are answered, and the window then starts from that state.
TEST_F(GuiTest, OpensStoppedWithOnlyTheStartButton) {
    create();
    EXPECT_EQ(window->windowTitle(), "Tavik");
    EXPECT_EQ(startStop()->objectName(), "9001");
    EXPECT_EQ(startStop()->text(), "START");
    EXPECT_TRUE(startStop()->isVisible());
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(window->view()->textBox()->isVisible());
    // The hidden text box does not show whether the view itself draws text, so the painted pixels
    // are counted as well.
    EXPECT_EQ(paintedPixels(), 0);
}

TEST_F(GuiTest, LetterGroupsShowStopAndArePaintedOnlyWhileTheyAreShown) {
    create();
    window->state().settings.Voice = 0;
    click(startStop());
    EXPECT_EQ(startStop()->text(), "STOP");

    // Through two whole groups, the window paints text exactly while the logic shows a group,
    // that is once the group has been heard.
    int shown = 0, hidden = 0;
    // The loop also ends when step() returns false, so a practice that runs dry cannot keep the
    // test waiting for a second group.
    while (window->state().textsCompleted < 2 && step()) {
        const bool painted = paintedPixels() > 0;
        // Both sides are read after the same step, so text that appears or disappears a step late
        // counts as a mismatch.
        EXPECT_EQ(painted, paintsDisplayText(window->state()));
        (painted ? shown : hidden)++;
    }
    // The comparison above would also hold if only one state ever came up. Both counters above
    // zero show that painted and unpainted steps were really compared.
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
    EXPECT_FALSE(next()->isVisible());

    // The same button stops the practice. Stepping until nothing is left lets the stop finish
    // before the button text and the device are checked.
    click(startStop());
    while (step()) {
    }
    EXPECT_EQ(startStop()->text(), "START");
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(paintedPixels(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(GuiTest, ADrillStartsFromTheHistoryBesideTheSettings) {
    struct Row {
        const char* name;
        bool damaged;
        bool knowsK;
    };
    for (const Row row : {Row{"history", false, true}, Row{"damaged history", true, false}}) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path history = dir / "tavik-history.sqlite";
        std::filesystem::remove(history);
        if (row.damaged) {
            writeFile(history, std::string(4096, 'x'));
        } else {
            History::Opened opened = History::open(history);
            ASSERT_TRUE(opened.history);
            const auto run = opened.history->beginRun({"2026-01-02T10:00:00Z", 0, 13, 1, ""});
            ASSERT_TRUE(run);
            TextResult k;
            k.sent = "K";
            k.characters.push_back({'K', Outcome::Substituted, 'R', 0, 0.4});
            ASSERT_TRUE(opened.history->addText(*run, 0, k));
        }
        create();
        window->state().settings.Voice = 0;
        window->state().settings.Drill = static_cast<std::uint16_t>(DrillChoice::Weak);
        click(startStop());
        EXPECT_EQ(startStop()->text(), "STOP");
        ASSERT_NE(window->session().drills().drill, nullptr);
        EXPECT_EQ(window->session().drills().model.evidence('K').occurrences > 0, row.knowsK);
        // A history that could not be used as it was is told, and practice goes on.
        EXPECT_EQ(window->statusBar()->currentMessage().isEmpty(), !row.damaged);
        click(startStop());
        while (step()) {
        }
        EXPECT_TRUE(messages.empty());
        window.reset();
    }
}

TEST_F(GuiTest, EnterPressesStart) {
    create();
    window->state().settings.Voice = 0;
    // The key goes to the window, not to the button, so it has to work whichever widget has the
    // focus. sendEvent() delivers it before returning and does not take ownership, so the event
    // can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    settle();
    EXPECT_FALSE(window->state().flags.stopped);
    EXPECT_EQ(startStop()->text(), "STOP");
}

TEST_F(GuiTest, QsoFileShowsTheTextBoxAndWaitsForNext) {
    const auto file = dir / "qsos" / "qs_test.txt";
    writeFile(file, "CQ CQ DE K1ABC\r\nTNX FER CALL\r\n");
    // This plays the user: it receives the dialog that opened and returns its result. The cast
    // gives null for anything but a file chooser, and such a dialog is rejected.
    answer = [&](QDialog& d) {
        auto* chooser = qobject_cast<QFileDialog*>(&d);
        if (!chooser) return int(QDialog::Rejected);
        // canonical() resolves symbolic links and needs a path that exists, which the file written
        // above ensures.
        EXPECT_EQ(chooser->directory().absolutePath().toStdString(),
                  std::filesystem::canonical(dir / "qsos").string());
        chooser->selectFile(QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
    create();
    // In mode 3 the chooser starts in the qsos folder, the text appears in the box and the
    // practice pauses after a line until Next is pressed.
    window->state().settings.OpMode = 3;
    click(startStop());
    ASSERT_EQ(startStop()->text(), "STOP");
    EXPECT_TRUE(window->view()->textBox()->isVisible());

    // Two things end this loop: the Next button appears, or there is nothing left to step. The
    // assertion after it tells which one it was.
    while (!next()->isVisible() && step()) {
    }
    ASSERT_TRUE(next()->isVisible());
    const QString line = window->view()->textBox()->toPlainText().trimmed();
    // Either line is accepted, since the test does not fix which of the two is sent first.
    // trimmed() takes off any line ending the box adds.
    EXPECT_TRUE(line == "CQ CQ DE K1ABC" || line == "TNX FER CALL") << line.toStdString();
    EXPECT_EQ(paintedPixels(), 0) << "mode 3 shows the text in the box only";

    click(next());
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(window->state().flags.waitingForNext);
    // No step is run after the click, so the buffers counted here were queued by the click itself.
    EXPECT_GT(device.queuedCount(), 0u) << "Next sends the following line";
    EXPECT_TRUE(messages.empty());
}

TEST_F(GuiTest, CancelledFileChooserLeavesTheWindowStopped) {
    create();
    window->state().settings.OpMode = 2;
    click(startStop());
    EXPECT_EQ(startStop()->text(), "START");
    // The button reads START both before and after, so the count of dialogs is what proves that
    // the chooser really opened.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "wavfiles"));
}

TEST_F(GuiTest, TypedNameThatDoesNotExistIsReportedAndNothingStarts) {
    const auto file = dir / "words" / "wd_new.txt";
    // Only the folder is made. The chooser can then open there while the file itself stays absent.
    std::filesystem::create_directories(file.parent_path());
    answer = [&](QDialog& d) {
        auto* chooser = qobject_cast<QFileDialog*>(&d);
        if (!chooser) return int(QDialog::Rejected);
        // With AnyFile, Qt hands back a name whether or not it exists. ExistingFile would hold a
        // wrong name back inside the dialog, and the program's own report below would never be
        // reached.
        EXPECT_EQ(chooser->fileMode(), QFileDialog::AnyFile) << "a typed name comes back";
        chooser->selectFile(QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
    create();
    window->state().settings.OpMode = 2;
    click(startStop());
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is created";
    ASSERT_EQ(messages.size(), 1u) << "no question whether to create it";
    // The last line of the message is the system's text for a missing file, after a line with the
    // full path.
    EXPECT_EQ(messages[0], "File not opened!\n" + file.string() + "\nNo such file or directory");
    EXPECT_EQ(startStop()->text(), "START");
    EXPECT_FALSE(device.isOpen());
}

TEST_F(GuiTest, ChooserOpensOnTheLastFileOfItsMode) {
    const auto words = dir / "words" / "wd_mine.txt";
    const auto qsos = dir / "qsos" / "qs_mine.txt";
    writeFile(words, "ONE TWO\n");
    writeFile(qsos, "CQ DE K1ABC\n");
    std::vector<QString> offered;  // what each chooser had selected when it opened
    // An empty pick leaves the chooser's selection as it was on opening, which is how the later
    // calls show what was remembered.
    std::filesystem::path pick;
    answer = [&](QDialog& d) {
        auto* chooser = qobject_cast<QFileDialog*>(&d);
        if (!chooser) return int(QDialog::Rejected);
        // value(0) gives an empty string when nothing is selected, so an empty list is recorded
        // rather than being an invalid access.
        offered.push_back(chooser->selectedFiles().value(0));
        if (!pick.empty()) chooser->selectFile(QString::fromStdString(pick.string()));
        return int(QDialog::Accepted);
    };
    create();
    window->state().settings.Voice = 0;
    auto startAndStop = [&](int mode, const std::filesystem::path& chosen) {
        window->state().settings.OpMode = static_cast<std::uint16_t>(mode);
        pick = chosen;
        click(startStop());
        // The second click is made only if the start succeeded. After a failed start it would open
        // another chooser and shift the entries in offered.
        if (startStop()->text() == "STOP") click(startStop());
        while (step()) {
        }
    };
    startAndStop(2, words);
    startAndStop(3, qsos);
    // The modes alternate on purpose. The last file picked before this call was the one for mode
    // 3, so a single name shared by both modes would offer qs_mine.txt here instead of
    // wd_mine.txt.
    startAndStop(2, {});  // accepted as it opened: the chooser's own selection is the file
    startAndStop(3, {});
    ASSERT_EQ(offered.size(), 4u);
    // The words file must not be offered before it was ever picked, otherwise the check on
    // offered[2] would prove nothing.
    EXPECT_NE(offered[0], QString::fromStdString(words.string()));
    EXPECT_EQ(offered[2], QString::fromStdString(words.string()));
    EXPECT_EQ(offered[3], QString::fromStdString(qsos.string()));
    // The streamed front() is evaluated only when the check fails, that is when there is a message
    // to show.
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Remembered beside the settings for the next run of the program.
    window->close();
    settle();
    // The first window is destroyed and a new one built on the same folder, so a remembered name
    // has to come from disk. offered is cleared so that index 0 belongs to the new window.
    window.reset();
    offered.clear();
    create();
    window->state().settings.Voice = 0;
    startAndStop(3, {});
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], QString::fromStdString(qsos.string()));
}

struct DialogCommandRow {
    const char* name;
    // The menu action carries this number, written as text, as its object name; the test finds it
    // that way.
    int command;
    const char* dialog;  // the template the command opens
};

// GoogleTest finds this function through the row's namespace and prints the name in its output
// instead of the raw bytes of the struct.
void PrintTo(const DialogCommandRow& row, std::ostream* os) {
    *os << row.name;
}

// GuiTest already is a test class, so only the parameter interface is added. TestWithParam would
// bring in a second Test base.
class DialogCommand : public GuiTest, public ::testing::WithParamInterface<DialogCommandRow> {};

TEST_P(DialogCommand, StopsAPracticeBeforeTheDialogOpens) {
    create();
    window->state().settings.Voice = 0;
    click(startStop());
    // A few steps put the practice well under way, so the dialog meets a running device and not
    // one that has just been opened.
    for (int i = 0; i < 3; ++i) step();
    ASSERT_FALSE(window->state().flags.stopped);

    // Starts as false, so the test also fails if no dialog opens at all.
    bool stoppedWhileOpen = false;
    answer = [&](QDialog& d) {
        // The flag has to be read while the dialog is open. Read afterwards, it would be set just
        // the same if the practice had stopped only when the dialog closed.
        stoppedWhileOpen = window->state().flags.stopped;
        d.reject();
        return int(QDialog::Rejected);
    };
    auto* action = window->findChild<QAction*>(QString::number(GetParam().command));
    // findChild() returns null when no action has this name, and trigger() needs a real one.
    ASSERT_NE(action, nullptr);
    action->trigger();
    settle();

    EXPECT_TRUE(stoppedWhileOpen);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], GetParam().dialog);
    EXPECT_EQ(startStop()->text(), "START");
    EXPECT_FALSE(device.isOpen()) << "the notifications that finish the stop were handled";
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, DialogCommand,
                         ::testing::Values(DialogCommandRow{"OutputOptions", 50001, "SetGen"},
                                           DialogCommandRow{"PickLetters", 50002, "SelectCode"},
                                           DialogCommandRow{"Mode", 50003, "Mode"},
                                           DialogCommandRow{"About", 40001, "AboutBox"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device keeps playing and posting while a dialog is open and its event loop runs. A
// dialog opened inside a logic handler (a message box) must leave the posted drains until the
// handler has returned; one opened after its handler (the settings dialogs) lets them run.
struct PumpRow {
    const char* name;
    int command;
    bool configUnwritable;  // makes Save configuration show its message box
    bool drainedWhileOpen;  // the device's notifications were handled inside the dialog
};

void PrintTo(const PumpRow& row, std::ostream* os) {
    *os << row.name;
}

class DialogPumpsEvents : public GuiTest, public ::testing::WithParamInterface<PumpRow> {};

TEST_P(DialogPumpsEvents, HandlesTheDevicesNotificationsOnlyOutsideALogicHandler) {
    // A folder with the name of the settings file cannot be opened for writing, which makes the
    // save fail and its message box appear. In this row it is in place before the window is
    // created.
    if (GetParam().configUnwritable) std::filesystem::create_directories(dir / "tavik.ini");
    create();
    window->state().settings.Voice = 0;
    click(startStop());
    for (int i = 0; i < 3; ++i) step();
    ASSERT_FALSE(window->state().flags.stopped);
    // The steps above have already moved the clock, so later progress is measured from here and
    // not from zero.
    const std::uint64_t playedBefore = device.elapsedSamples();

    // These start values make the test fail in either row if the hook never runs: the row that
    // drains expects openInside to be false, and the other expects waitingInside to be above zero.
    std::size_t waitingInside = 0;
    bool openInside = true;
    // The readings are stored from inside the dialog because they change once it closes: in the
    // message box row the waiting drain runs as soon as the handler returns.
    whileOpen = [&] {
        device.advanceSamples(4000);  // half a second of sound, posting Done for what ends
        settle();                     // the dialog's event loop runs the posted drains
        waitingInside = device.waitingNotifications();
        openInside = device.isOpen();
    };
    auto* action = window->findChild<QAction*>(QString::number(GetParam().command));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_EQ(dialogs.size(), 1u);

    if (GetParam().drainedWhileOpen) {
        EXPECT_EQ(waitingInside, 0u) << "the drains posted while the dialog was open ran";
        EXPECT_FALSE(openInside) << "the stop was finished while the dialog was open";
    } else {
        // The clock moved on while the box was open, so there was sound ending and something to
        // notify about. Otherwise a device standing still would pass for one whose drains were
        // held back.
        EXPECT_GT(device.elapsedSamples(), playedBefore);
        EXPECT_GT(waitingInside, 0u) << "no drain ran inside the handler's message box";
        EXPECT_TRUE(openInside);
        // The drain left waiting runs as the handler returns, without any further post.
        EXPECT_EQ(device.waitingNotifications(), 0u);
        EXPECT_FALSE(window->state().flags.stopped);
        EXPECT_GT(device.queuedCount(), 0u) << "the drained buffers were filled and queued again";
    }
}

// The two rows are opposites in both flags: a box opened within the save handler, and a dialog
// opened after the stop has been handled.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogPumpsEvents,
    ::testing::Values(PumpRow{"MessageBoxOfSaveConfiguration", 50004, true, false},
                      PumpRow{"OutputOptionsAfterTheStop", 50001, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, SaveConfigurationKeepsThePracticeRunning) {
    create();
    window->state().settings.Voice = 0;
    click(startStop());
    step();
    window->findChild<QAction*>("50004")->trigger();
    settle();
    // Unlike the commands in DialogCommand, a save neither stops the practice nor, when it
    // succeeds, shows anything.
    EXPECT_FALSE(window->state().flags.stopped);
    EXPECT_TRUE(std::filesystem::exists(dir / "tavik.ini"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(GuiTest, SaveConfigurationThatFailsIsReported) {
    std::filesystem::create_directories(dir / "tavik.ini");  // a folder where the file belongs
    create();
    window->findChild<QAction*>("50004")->trigger();
    // Exactly one message also means that creating the window on this folder reported nothing; the
    // complaint comes with the save.
    ASSERT_EQ(messages.size(), 1u);
    // strerror() supplies the expected reason, so the check does not depend on how the C library
    // words the error for a directory.
    EXPECT_EQ(messages[0], "Cannot save the configuration file " + (dir / "tavik.ini").string() +
                               "\n" + std::strerror(EISDIR));
}

TEST_F(GuiTest, HelpWithoutItsPageSaysWhereItLooked) {
    create();
    // The test puts no help page into dir, so the command ends in a message naming the full path
    // it tried.
    window->findChild<QAction*>("50005")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find the help page " + (dir / "tavik-help.html").string());
}

// The guide opens in a window of the program, so F1 works with no browser on the desktop (the
// tests run with none): the page is shown with its links, and F1 again raises the same window.
TEST_F(GuiTest, HelpOpensTheGuideInAWindowOfItsOwn) {
    writeFile(dir / "tavik-help.html",
              "<html><head><title>Tavik Help</title></head><body><h1>Getting started</h1>"
              "<p><a href=\"#keys\">Keys</a></p><h2 id=\"keys\">Keys</h2></body></html>");
    create();
    window->findChild<QAction*>("50005")->trigger();
    settle();
    EXPECT_TRUE(messages.empty());
    auto* help = window->findChild<QDialog*>("help");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* text = help->findChild<QTextBrowser*>("helpText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Getting started"));
    EXPECT_EQ(text->source(),
              QUrl::fromLocalFile(QString::fromStdString((dir / "tavik-help.html").string())));

    help->close();
    window->findChild<QAction*>("50005")->trigger();
    settle();
    EXPECT_EQ(window->findChildren<QDialog*>("help").size(), 1);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(GuiTest, InstalledLayoutReadsAndSavesEachFileWhereItIsNamed) {
    const std::filesystem::path config = dir / "config" / "tavik.ini";
    writeFile(config, "[Settings]\nWpm=25\n");
    const ProgramFiles files{(dir / "data").string() + "/",
                             config.string(),
                             (dir / "share" / "voice.iwv").string(),
                             (dir / "share" / "tavik-help.html").string(),
                             (dir / "share").string(),
                             (dir / "data" / "tavik-history.sqlite").string()};
    create(files);
    EXPECT_EQ(window->state().settings.Wpm, 25);

    window->state().settings.Wpm = 30;
    window->findChild<QAction*>("50004")->trigger();
    const std::vector<std::uint8_t> saved = readBytes(config);
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("Wpm=30"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "tavik.ini"));

    window->findChild<QAction*>("50005")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find the help page " + files.helpPage);
}

TEST_F(GuiTest, ClosingWhilePlayingPlaysOutAndCompletesTheRecording) {
    create();
    // The device keeps the bytes it plays only when asked, and they are needed at the end to
    // compare with the recording.
    device.keepPlayed(true);
    window->state().settings.Voice = 0;
    window->state().flags.recordWav = true;
    click(startStop());
    for (int i = 0; i < 4; ++i) step();

    // close() returns false because the window refuses the event while sound is still queued. The
    // practice plays out in the loop below and the window then closes by itself, without a second
    // call.
    EXPECT_FALSE(window->close()) << "the device is still open";
    EXPECT_TRUE(window->isVisible());
    while (step()) {
    }
    settle();  // the queued close

    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(device.isOpen());
    const auto bytes = readBytes(dir / "wavfiles" / "tavik001.wav");
    // The plain PCM WAV header takes 44 bytes. The reads below index into it, so a shorter file
    // has to end the test here.
    ASSERT_GE(bytes.size(), 44u);
    // WAV sizes are stored lowest byte first: the bytes 40 1F 00 00 in hexadecimal give 0x1F40,
    // which is 8000. Each byte is widened before the shift so that the top one cannot run into the
    // sign bit of an int.
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    // The sizes can be final only once the recording is complete. With 8000 bytes of sound the
    // file has 8044 bytes, the data size is 8000 and the RIFF size 8036, which leaves out the
    // first eight bytes.
    EXPECT_EQ(u32(40), bytes.size() - 44) << "data size in the header";
    EXPECT_EQ(u32(4), bytes.size() - 8) << "RIFF size in the header";
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()), device.played())
        << "the recording is what was heard, played out to its end";
}

TEST_F(GuiTest, SignalWhilePlayingEndsAsClosingDoesAndARepeatChangesNothing) {
    // The handlers must be in place before the signals are raised, since the default action of
    // SIGTERM and SIGINT would end the test program.
    StopSignals stop;
    create();
    // The window is the context object of the connection, so Qt drops the connection when the
    // window is destroyed.
    QObject::connect(&stop, &StopSignals::received, window.get(),
                     [this] { window->closeBySignal(); });
    window->state().settings.Voice = 0;
    window->state().flags.recordWav = true;
    click(startStop());
    for (int i = 0; i < 4; ++i) step();

    // raise() returns only after the handler has run. Both signals therefore arrive before
    // settle() gives the event loop its first chance to react to either.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    settle();  // the pipe is read
    settle();  // the queued close
    EXPECT_TRUE(window->state().flags.stopped);
    EXPECT_TRUE(window->isVisible()) << "the queued sound plays out first";
    while (step()) {
    }
    settle();

    // The repeat changes neither the course of the close nor the signal that is remembered: the
    // first one stays.
    EXPECT_EQ(stop.first(), SIGTERM);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(device.isOpen());
    EXPECT_GT(wavSamples(dir / "wavfiles" / "tavik001.wav").size(), 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(GuiTest, TextBoxFollowsTheWindowSizeAndTheButtonsStay) {
    create();
    const QRect start = startStop()->geometry();
    // The menu bar and the status line take their own height above and below the client area;
    // at 300 pixels the status line has wrapped onto more lines.
    window->resize(300, 400);
    for (int i = 0; i < 5; ++i) settle();
    const int chrome = window->height() - window->view()->height();
    for (QSize size : {QSize(500, 400), QSize(300, 40 + chrome)}) {
        window->resize(size);
        for (int i = 0; i < 5; ++i) settle();
        const QSize client = window->view()->size();
        const QRect box = window->view()->textBox()->geometry();
        EXPECT_EQ(box.width(), std::max(0, client.width() - 15));
        EXPECT_EQ(box.height(), std::max(0, client.height() - 70));
        EXPECT_EQ(startStop()->geometry(), start);
    }
    // Smaller than that the window does not go: START and a line of the text stay whole.
    EXPECT_EQ(window->view()->height(), window->view()->minimumSizeHint().height());
    EXPECT_GT(window->view()->textBox()->height(), 0);
}

}  // namespace
}  // namespace tavik::testing
