// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a desktop user meets it: focus, shortcuts, the close prompt, the status line
// and how the practice text is laid out.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "gui_fixture.h"
#include "qt/copy_windows.h"

namespace tavik::testing {
namespace {

// Drives the whole main window and checks what its user sees: the focus, the status line, the
// place of widgets and the painted pixels of the practice area. Where a test needs an ini file or
// practice texts it writes them before create(), then changes window->state() directly. Practice
// is moved on by step(), in loops that end when the wanted state appears or step() returns false.
// After a key, a resize or a close, settle() comes before the check. The ini file is read back as
// text to see what was saved.
std::string readText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

class DesktopTest : public GuiTest {
  protected:
    // A chooser answer that picks `file`.
    void chooseFile(const std::filesystem::path& file) {
        // The path is captured by value because the lambda is kept in `answer` and runs after this
        // call has returned. A dialog that is no file chooser is rejected, so an unexpected one
        // does not pass for a chosen file.
        answer = [file](QDialog& d) {
            auto* chooser = qobject_cast<QFileDialog*>(&d);
            if (!chooser) return int(QDialog::Rejected);
            chooser->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        };
    }
    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The key goes straight to `target`, whether or not it has the focus; a test about the
        // focus has to pass the focus widget itself.
        QTest::keyClick(target, k, mods);
        settle();
    }
    QString status() const { return window->statusLabel()->text(); }
};

TEST_F(DesktopTest, NextTakesTheFocusAndEnterGivesTheNextLine) {
    writeFile(dir / "qsos" / "qs_a.txt", "CQ CQ DE K1ABC\nTNX FER CALL\n");
    chooseFile(dir / "qsos" / "qs_a.txt");
    create();
    window->activateWindow();
    // 3 is the mode that the mode dialog stores for kQsoFile; the chooser answer set above
    // supplies its file.
    window->state().settings.OpMode = 3;
    click(startStop());
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        while (!next()->isVisible() && step()) {
        }
        ASSERT_TRUE(next()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), next()) << "Next has the focus when it appears";
        // Sent to whatever holds the focus, as a real key press is. Were the focus on START/STOP
        // instead of Next, the Enter could stop the practice, which the check of `stopped` below
        // would show.
        key(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(next()->isVisible());
        EXPECT_FALSE(window->state().flags.stopped) << "Enter gave the next line, not STOP";
        EXPECT_NE(QApplication::focusWidget(), window->view()->textBox());
    }
    // With the focus in the text box, Enter still gives the next line while Next waits.
    while (!next()->isVisible() && step()) {
    }
    window->view()->textBox()->setFocus();
    // Qt::Key_Enter is the key of the number pad, Qt::Key_Return above the main one; both have to
    // work.
    key(window->view()->textBox(), Qt::Key_Enter);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(window->state().flags.stopped);
}

TEST_F(DesktopTest, F5StartsAndStopsFromAnywhereUnlessTurnedOff) {
    writeFile(dir / "qsos" / "qs_a.txt", "CQ DE K1ABC\n");
    chooseFile(dir / "qsos" / "qs_a.txt");
    create();
    window->state().settings.OpMode = 3;
    // The box is shown first, since a hidden widget cannot hold the keyboard focus.
    window->view()->textBox()->show();
    window->view()->textBox()->setFocus();
    QWidget* focus = window->view()->textBox();
    key(focus, Qt::Key_F5);
    EXPECT_EQ(startStop()->text(), "STOP");
    // The button's text tells the state: STOP while practice runs. If F5 still worked here it
    // would end the practice and the text would turn to START.
    window->setStartStopShortcutEnabled(false);
    key(focus, Qt::Key_F5);
    EXPECT_EQ(startStop()->text(), "STOP") << "turned off while typing";
    window->setStartStopShortcutEnabled(true);
    key(focus, Qt::Key_F5);
    EXPECT_EQ(startStop()->text(), "START");
}

// One row of the close test. The fields up to tickSaveOnExit are what the user does, the last
// three what must follow. `name` becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct CloseCase {
    const char* name;
    bool changed;
    QMessageBox::StandardButton answer;
    bool tickSaveOnExit;
    bool asked, closes, saved;
};

class ClosePrompt : public DesktopTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosePrompt, AsksOnlyAboutChangedSettings) {
    const CloseCase& c = GetParam();
    create();
    // 27 differs from the built-in 13, which makes the settings count as changed, and it is easy
    // to find again in the file as "Wpm=27".
    if (c.changed) window->state().settings.Wpm = 27;
    bool ticked = false;
    boxAnswer = [&](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Save));
        auto* option = box.checkBox();
        // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a lambda returning
        // int cannot do. The null pointer is therefore tested again before each use.
        EXPECT_NE(option, nullptr);
        if (option && c.tickSaveOnExit) option->setChecked(true);
        ticked = option && option->isChecked();
        return int(c.answer);
    };
    const bool closed = window->close();
    settle();
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "closePrompt"), c.asked ? 1 : 0);
    // The file may be missing, as when the close is cancelled; an empty string then stands for it
    // and counts as not saved.
    const std::string ini =
        std::filesystem::exists(dir / "tavik.ini") ? readText(dir / "tavik.ini") : std::string();
    EXPECT_EQ(ini.find("Wpm=27") != std::string::npos, c.saved) << ini;
    // The tick takes effect only together with a close. In CancelAndAlways it is set, but the
    // window stays open, so saveOnExit must remain false.
    EXPECT_EQ(window->desktopSettings().saveOnExit, ticked && c.closes);
    if (c.closes) {
        // The [Desktop] section is written at each close that goes through, even after Discard,
        // when Wpm=27 must not be in the same file.
        EXPECT_NE(ini.find("[Desktop]"), std::string::npos) << "the window's place";
    }
}

// Read a row as input, then result: DontSave changes the speed, answers Discard and does not tick;
// the question is asked, the window closes, and nothing is saved. In Unchanged the answer Save
// goes unused because no question comes.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClosePrompt,
    ::testing::Values(CloseCase{"Unchanged", false, QMessageBox::Save, false, false, true, false},
                      CloseCase{"Save", true, QMessageBox::Save, false, true, true, true},
                      CloseCase{"DontSave", true, QMessageBox::Discard, false, true, true, false},
                      CloseCase{"Cancel", true, QMessageBox::Cancel, false, true, false, false},
                      CloseCase{"SaveAndAlways", true, QMessageBox::Save, true, true, true, true},
                      CloseCase{"CancelAndAlways", true, QMessageBox::Cancel, true, true, false,
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, SaveOnExitSavesWithoutAskingAndSaveSaysSoInTheStatusLine) {
    writeFile(dir / "tavik.ini", "[Desktop]\nSaveOnExit=1\n");
    create();
    window->findChild<QAction*>("50004")->trigger();
    settle();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(
        QString::fromStdString((dir / "tavik.ini").string())))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(messages.empty());
    // Changed after the first save, so 800 can reach the file only by the save at closing.
    window->state().settings.Freq = 800;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.empty()) << "no question";
    EXPECT_NE(readText(dir / "tavik.ini").find("Freq=800"), std::string::npos);
}

TEST_F(DesktopTest, StatusLineShowsTheStateAndFollowsIt) {
    // The twelve codes are the first twelve of the course, matching LrnNum=12, so the line names
    // the Koch lesson instead of a plain count of characters.
    writeFile(dir / "tavik.ini",
              "[Settings]\nOpMode=0\nWpm=10\nFarns=1\nFreq=800\nLrnNum=12\nTimeLimit=0\n"
              "Voice=0\n[Codes]\nCode_K=1\nCode_M=1\nCode_R=1\nCode_S=1\nCode_U=1\nCode_A=1\n"
              "Code_P=1\nCode_T=1\nCode_L=1\nCode_O=1\nCode_W=1\nCode_I=1\n");
    create();
    EXPECT_TRUE(status().contains("Random Letter Groups")) << status().toStdString();
    EXPECT_TRUE(status().contains("15 WPM characters, 10 WPM overall")) << status().toStdString();
    EXPECT_TRUE(status().contains("800 Hz"));
    EXPECT_TRUE(status().contains("Koch 12: K M R S U A P T L O W I")) << status().toStdString();
    EXPECT_TRUE(status().contains("0 texts sent")) << status().toStdString();
    EXPECT_FALSE(status().contains("left"));

    // A setting changed in a dialog shows at once.
    answer = [&](QDialog& d) {
        window->state().settings.Farns = 0;
        window->state().settings.TimeLimit = 2;
        window->state().selection.selectedCount = 2;
        window->state().selection.length = 2;
        d.reject();
        return int(QDialog::Rejected);
    };
    window->findChild<QAction*>("50001")->trigger();
    settle();
    answer = nullptr;
    EXPECT_TRUE(status().contains("10 WPM")) << status().toStdString();
    EXPECT_FALSE(status().contains("overall"));
    EXPECT_TRUE(status().contains("2 characters: A I")) << status().toStdString();
    EXPECT_TRUE(status().contains("time limit 2 min")) << status().toStdString();

    // During practice: texts sent and the time left.
    click(startStop());
    while (window->state().textsCompleted < 2 && step()) {
    }
    // The loop ends as soon as the state counts two texts; one more step lets the status line
    // catch up with it.
    step();
    EXPECT_TRUE(status().contains("2 texts sent")) << status().toStdString();
    EXPECT_TRUE(status().contains(":") && status().contains("left")) << status().toStdString();
}

// In a narrow window the status line takes as many lines as it needs, and no more: nothing is
// cut off, and no empty line is left.
TEST_F(DesktopTest, StatusLineWrapsInANarrowWindow) {
    writeFile(dir / "tavik.ini",
              "[Settings]\nOpMode=0\nWpm=10\nFarns=1\nLrnNum=12\nTimeLimit=5\nVoice=0\n[Codes]\n"
              "Code_K=1\nCode_M=1\nCode_R=1\nCode_S=1\nCode_U=1\nCode_A=1\nCode_P=1\nCode_T=1\n"
              "Code_L=1\nCode_O=1\nCode_W=1\nCode_I=1\n");
    create();
    window->show();
    for (const int width : {1200, 420}) {
        window->resize(width, 480);
        // The label's new height, then the bar's, then the window's layout: a few rounds.
        for (int i = 0; i < 5; ++i) settle();
        const QLabel* label = window->statusLabel();
        const QRect shown = label->contentsRect();
        // Measures the wrapped text at the label's present width, with a height of 10000 so that
        // the rectangle does not limit the lines. The label must be at least that high but less
        // than one line higher: for two lines of 16 pixels, 32 to 47.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, shown.width(), 10000), Qt::TextWordWrap | int(label->alignment()),
            label->text());
        EXPECT_LE(needed.height(), shown.height()) << width << ": " << status().toStdString();
        EXPECT_LE(needed.width(), shown.width()) << width;
        EXPECT_LT(shown.height(), needed.height() + label->fontMetrics().lineSpacing())
            << width << ": no empty line";
        // And the bar shows the whole label.
        EXPECT_TRUE(window->statusBar()->rect().contains(label->geometry().translated(
            label->parentWidget()->mapTo(window->statusBar(), QPoint()))))
            << width << ": the bar is " << window->statusBar()->height() << " high, the label "
            << label->height();
    }
}

// The smallest window keeps START and a line of the practice text in view, and the copy area,
// when "Check my copy" shows it, grows with the window instead of leaving the room to the
// empty display.
TEST_F(DesktopTest, TheWindowKeepsStartInViewAndTheMarksGrowWithIt) {
    writeFile(dir / "tavik.ini", "[Settings]\nVoice=0\n[Tavik]\nCheckCopy=1\n");
    create();
    window->show();
    // Asks for less than the window needs; Qt holds the size at the window's minimum, and the
    // checks below look at that smallest window.
    window->resize(300, 200);
    for (int i = 0; i < 5; ++i) settle();
    QWidget* view = window->view();
    const QRect start = startStop()->geometry();
    EXPECT_TRUE(view->rect().contains(start))
        << "START at " << start.x() << "," << start.y() << " " << start.width() << "x"
        << start.height() << " in a view of " << view->width() << "x" << view->height();
    EXPECT_GE(view->height(), view->minimumSizeHint().height());

    QWidget* marks = window->copyArea()->marks();
    ASSERT_TRUE(marks->isVisible());
    window->resize(600, 420);
    for (int i = 0; i < 5; ++i) settle();
    const int small = marks->height(), smallWindow = window->height();
    window->resize(760, 590);
    for (int i = 0; i < 5; ++i) settle();
    // 170 pixels more were asked for. Unless the window really grew by over 100, the comparison of
    // the two heights of the marks would prove nothing.
    ASSERT_GT(window->height(), smallWindow + 100);
    EXPECT_GT(marks->height(), small);
    // The height shared by practice text and copy area. The marks must have three tenths of it,
    // 150 of 500 for example, and still stay lower than the view.
    const int client = view->height() + window->copyArea()->height();
    EXPECT_GE(marks->height(), client * 3 / 10)
        << "the marks take a share of the window: " << marks->height() << " of " << client;
    EXPECT_GT(view->height(), marks->height()) << "and the practice text still the most";
}

// The rows of the view's image (outside the buttons) that hold painted text, and the image.
struct Painted {
    QImage image;
    // Start values that the first painted pixel replaces: no column reaches 1 << 30 and none lies
    // below 0. A firstRow still at -1 means that no text was painted.
    int firstRow = -1, lastRow = -1, leftmost = 1 << 30, rightmost = -1;
};

Painted paintedText(MainWindow& w) {
    Painted p;
    p.image = w.view()->grab().toImage();
    // Scanning starts in the first row below Next, because the pixels of the buttons would count
    // as text. Anything other than the light background grey is taken as text, so this works for
    // the light palette only.
    const int top = w.view()->nextButton()->geometry().bottom() + 1;
    const QColor grey(192, 192, 192);
    for (int y = top; y < p.image.height(); ++y)
        for (int x = 0; x < p.image.width(); ++x)
            if (p.image.pixelColor(x, y) != grey) {
                // Rows come from top to bottom, so the first hit fixes firstRow and the latest one
                // lastRow; columns start again in each row and need min and max.
                if (p.firstRow < 0) p.firstRow = y;
                p.lastRow = y;
                p.leftmost = std::min(p.leftmost, x);
                p.rightmost = std::max(p.rightmost, x);
            }
    return p;
}

TEST_F(DesktopTest, LongLinesWrapInsideTheWindow) {
    writeFile(dir / "words" / "wd_long.txt",
              "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND RUNS AWAY FAST\n");
    chooseFile(dir / "words" / "wd_long.txt");
    create();
    window->resize(500, 400);
    window->state().settings.OpMode = 2;
    window->state().settings.TxtMode = 0;  // shown before it is heard
    click(startStop());
    while (!paintsDisplayText(window->state()) && step()) {
    }
    settle();
    const Painted p = paintedText(*window);
    ASSERT_GE(p.firstRow, 0);
    EXPECT_GT(p.leftmost, 0) << "nothing cut at the left";
    EXPECT_LT(p.rightmost, p.image.width() - 1) << "nothing cut at the right";
    // Two lines of text span at most about two line heights, so with a textHeight of 20 a span
    // above 40 rows needs a third line.
    EXPECT_GT(p.lastRow - p.firstRow, 2 * window->state().textHeight) << "three lines or more";
    // The middle between the outermost painted columns: 40 and 455 give 247.5, within 12 of the
    // 250 that is the middle of an image 500 wide.
    const double centre = (p.leftmost + p.rightmost) / 2.0;
    EXPECT_NEAR(centre, p.image.width() / 2.0, 12) << "centred as a block";
}

TEST_F(DesktopTest, ByWordShowsEachWordWhereItStaysInTheWholeLine) {
    writeFile(dir / "words" / "wd_two.txt", "PARIS LONDON ROME\n");
    chooseFile(dir / "words" / "wd_two.txt");
    create();
    window->resize(700, 400);
    window->state().settings.OpMode = 2;
    window->state().settings.TxtMode = 1;  // by word
    click(startStop());
    std::vector<Painted> seen;  // one image for each new state of the shown text
    std::string last;
    while (seen.size() < 3 && step()) {
        if (!paintsDisplayText(window->state())) continue;
        // A repaint while a word is being heard shows the words before it only.
        const Painted now = paintedText(*window);
        // Read after the grab, which paints the view, so that text and image belong together. An
        // unchanged text is skipped, which leaves one image each for one, two and three words.
        const std::string shown = window->view()->shownText().toStdString();
        if (shown == last) continue;
        last = shown;
        seen.push_back(now);
    }
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // This holds because the three words fit on one line at this width; on a wrapped line a
        // new word could end further left than the one before.
        EXPECT_GT(seen[i].rightmost, seen[i - 1].rightmost) << "the next word appeared";
        // Every pixel of the words already shown is unchanged: nothing moved.
        const QColor grey(192, 192, 192);
        // Grey pixels of the earlier image are left out, as the new word may be painted there. If
        // the shown words alone were centred, LONDON would push PARIS to the left and the count
        // would rise above 0.
        int moved = 0;
        for (int y = 0; y < seen[i - 1].image.height(); ++y)
            for (int x = 0; x < seen[i - 1].image.width(); ++x)
                if (seen[i - 1].image.pixelColor(x, y) != grey &&
                    seen[i].image.pixelColor(x, y) != seen[i - 1].image.pixelColor(x, y))
                    ++moved;
        EXPECT_EQ(moved, 0);
    }
}

TEST_F(DesktopTest, CtrlPlusAndMinusChangeTheTextSizeAndItIsRemembered) {
    create();
    const int start = window->boxFontSize();
    EXPECT_GE(start, 12) << "readable";
    key(window.get(), Qt::Key_Plus, Qt::ControlModifier);
    key(window.get(), Qt::Key_Plus, Qt::ControlModifier);
    key(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    // Two steps up and one down give start + 1; if either key did nothing the result would be
    // start + 2 or start - 1.
    EXPECT_EQ(window->boxFontSize(), start + 1);
    EXPECT_EQ(window->view()->textBox()->font().pointSize(), start + 1);
    // close() comes before reset() because closing is what writes the window's own settings; the
    // new window then reads the size from the file.
    window->close();
    window.reset();
    create();
    EXPECT_EQ(window->boxFontSize(), start + 1);
}

TEST_F(DesktopTest, PracticeAreaFollowsADarkPalette) {
    create();
    EXPECT_EQ(window->view()->background(), QColor(192, 192, 192)) << "the light look stays";
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // Set on the view itself: its background follows the Window role and its foreground
    // WindowText. The pixel checked below lies near the bottom right corner, away from text and
    // buttons.
    window->view()->setPalette(dark);
    settle();
    EXPECT_EQ(window->view()->background(), QColor(30, 30, 30));
    EXPECT_EQ(window->view()->foreground(), QColor(230, 230, 230));
    const QImage image = window->view()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(30, 30, 30));
}

}  // namespace
}  // namespace tavik::testing
