// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's main window: the START/STOP button (9001), the Next button (9002), the
// read-only text box (9003), the painted DisplayText and the menu. It owns the program state and
// runs the program logic on the GUI thread.
//
// Threads and order. The audio device's notification hook only posts a queued call to the GUI
// thread, which drains the device's notifications there. Every user command drains first, so a
// notification already posted is handled before the next command. While a logic handler runs a
// nested event loop (a message box, the file chooser) the queued drains wait until it returns.
#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/desktop_settings.h"
#include "config/program_dir.h"
#include "dialogs/pick_letters.h"
#include "engine/program_state.h"
#include "engine/shell.h"
#include "history/course_file.h"
#include "playback/audio_output.h"
#include "qt/dialog_runner.h"
#include "session/course_keeping.h"
#include "session/practice_session.h"

class QAction;
class QLabel;
class QLocale;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tavik {

class CopyArea;
class HelpWindow;
class MainWindow;

// The Shell of the desktop program.
class WindowShell : public Shell {
  public:
    explicit WindowShell(MainWindow& window) : window_(window) {}

    void repaint() override;
    void setNextButtonVisible(bool visible) override;
    void setTextBoxVisible(bool visible) override;
    void setTextBoxText(std::string_view text) override;
    void messageBox(std::string_view text, MessageIcon icon) override;
    void warningBeep() override;
    std::optional<std::string> chooseTextFile(const FileChooserRequest& request) override;
    void closeWindow() override;

  private:
    MainWindow& window_;
};

// The client area: the specified light grey in a light theme (the palette's window colour in a
// dark one), with DisplayText centred as a block of lines wrapped at word boundaries while it is
// to be painted. The whole line is laid out once and only the part shown so far is drawn, so a
// word never moves when the next one appears.
class PracticeView : public QWidget {
    Q_OBJECT
  public:
    PracticeView(const ProgramState& state, QWidget* parent);

    QPushButton* startStopButton() const { return startStop_; }
    QPushButton* nextButton() const { return next_; }
    QPlainTextEdit* textBox() const { return textBox_; }
    QSize sizeHint() const override;
    // START, Next and a line of the practice text stay whole at the smallest size.
    QSize minimumSizeHint() const override;

    // The painted text's size is scaled by this (1 by default), as the box's font is.
    void setTextScale(double scale);
    // The background and text colours of the practice area for the palette.
    QColor background() const;
    QColor foreground() const;
    // The text the area shows now (empty while nothing is painted), for screen readers.
    QString shownText() const;
    // Instant recognition's mark of the character shown ("Right", "Wrong: you typed R",
    // "Missed"); empty while it is asked and in any other run.
    QString recognitionMarkText() const;
    // The drills of the session whose marks are shown.
    void setDrills(const DrillRun& drills) { drills_ = &drills; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const ProgramState& state_;
    const DrillRun* drills_ = nullptr;
    double textScale_ = 1.0;
    QPushButton* startStop_;
    QPushButton* next_;
    QPlainTextEdit* textBox_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `output` must outlive the window. Dialogs, message boxes and file choosers run through
    // `runner`.
    MainWindow(AudioOutput& output, const ProgramFiles& files, std::uint32_t seed,
               DialogRunner runner = execDialog, QWidget* parent = nullptr);
    // Every file in `programDir`, as in a build tree.
    MainWindow(AudioOutput& output, const std::string& programDir, std::uint32_t seed,
               DialogRunner runner = execDialog, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProgramState& state() { return state_; }
    const ProgramState& state() const { return state_; }
    PracticeView* view() const { return view_; }

    // A command by its id (9001 START/STOP, 9002 Next, 40001 and 50001..50005 the menu).
    void runCommand(int id);
    // The program is asked to end (a signal): a dialog open at the time is cancelled, then the
    // window closes as its close command does; the practice stops, the queued sound plays out
    // and the recording is completed first. Asking again changes nothing.
    void closeBySignal();

  signals:
    // The window has closed for good (after the practice played out and any result was
    // dismissed): the program ends.
    void closedForGood();

  public:
    // The status line: mode, speed, tone, the characters practised, texts sent, time left.
    QLabel* statusLabel() const { return status_; }
    QString statusText() const;
    // The START/STOP shortcut (F5) works from anywhere in the window; a field where the user
    // types (a copy of what was heard) turns it off while it has the focus.
    QAction* startStopShortcut() const { return startStopAction_; }
    void setStartStopShortcutEnabled(bool enabled);
    const DesktopSettings& desktopSettings() const { return desktop_; }
    // Whether the practice settings differ from those last loaded or saved.
    bool settingsChanged() const;
    // Point size of the QSO box text.
    int boxFontSize() const;
    void changeBoxFontSize(int steps);
    // Brings the window to the front (a second start of the program asks for this).
    void bringToFront();

    // The Koch course. At the first start (no settings file yet) the learner is asked whether
    // to start it, or to carry on where a kept course stands, or to practise freely.
    void offerCourse();
    // Starts the course, or resumes it at the lesson kept.
    void beginCourse();
    // The lesson kept beside the history, when a course was ever started.
    const std::optional<KeptCourse>& keptCourse() const { return course_.course; }

    // Checking the learner's copy: the copy area along the bottom edge (shown while Check my
    // copy is on), the session of the run, Next from the keyboard (F6, Ctrl+Return) and the
    // Progress window.
    CopyArea* copyArea() const { return copyArea_; }
    PracticeSession& session() { return *session_; }
    QAction* nextShortcut() const { return nextAction_; }
    void openProgress();
    // Checks a copy in a file against the answer key of a run rendered before.
    void checkAgainstKey();
    // Takes the runs of a history file chosen by the learner into the history.
    void importHistory();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class WindowShell;
    // Counts the logic handlers running, so a drain posted meanwhile waits for the outermost.
    class Handler;

    void buildMenu();
    // Before a command of its own (a dialog, a file to choose): the notifications so far are
    // handled and practice stops; what finishes the stop is handled while the command runs.
    void stopForCommand();
    // A course file that could not be written is told in the status line.
    void courseKept(bool written, const std::string& error);
    bool followingCourse() const { return course_.following(); }
    // At START: the lesson's new characters, when they have not been played yet.
    void introduceNewCharacters();
    // After Pick letters: the learning set of a count follows the course at that lesson;
    // letters of the learner's own leave it for free practice.
    void courseAfterPickLetters();
    void notificationsPosted();
    void openDialog(int id);
    void openHelp();
    // A message box over the window, its text already in the user's language.
    void showMessage(const QString& text, MessageIcon icon);
    std::string configPath() const;
    void rememberSavedSettings();
    void updateStatus();
    void announceShownText();
    // Asks whether to save changed settings on closing; false when the user cancels.
    bool settingsKeptOnClose();
    void saveDesktopState();
    // Checking the learner's copy.
    bool checking() const { return state_.settings.CheckCopy == 1; }
    void updateCopyArea();
    void beginCheckedRun();
    void copyTyped(const QString& text);
    void copyLineEnded();
    void copyErased();
    void showCopy();
    // After every command, drain and key: draws what the session has scored, and the wait for
    // the copy once the practice has stopped; shows the result once the copy is complete.
    void followCheckedRun();
    void finishCheckedRun();
    void checkPaperCopy();
    void scorePaperErrors();
    void skipPaperCopy();
    void showRunResult(const RunResult& result);

    AudioOutput& output_;
    DialogRunner runner_;
    ProgramState state_;
    WindowShell shell_;
    std::string helpPage_;               // tavik-help.html
    HelpWindow* help_ = nullptr;         // the user guide, once opened
    std::filesystem::path historyPath_;  // tavik-history.sqlite; empty: no history is kept
    // The texts of the last checked run as its result counted them, for the status line.
    std::optional<std::size_t> resultTexts_;
    PracticeView* view_;
    QLabel* status_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    QAction* startStopAction_ = nullptr;
    QAction* saveOnExitAction_ = nullptr;
    DesktopSettings desktop_;
    std::string savedSettings_;  // the practice settings as last loaded or saved
    CourseKeeping course_;
    QString announced_;  // the shown text last told to screen readers
    PickLettersDialog pickLetters_;
    int handlersRunning_ = 0;
    bool drainDeferred_ = false;
    bool closeNow_ = false;
    bool closingBySignal_ = false;  // the close was asked by a signal: no question is asked
    // Checking the learner's copy.
    std::unique_ptr<PracticeSession> session_;
    CopyArea* copyArea_ = nullptr;
    QAction* nextAction_ = nullptr;
    QTimer* copyWaitTimer_ = nullptr;  // counts down the wait for the last text's copy
    bool resultQueued_ = false;        // the result is shown once the handler has returned
};

// The help page in the language of `locale` (tavik-help.de.html) when the program folder has
// one, else the English tavik-help.html.
QString helpPagePath(const std::string& programDir, const QLocale& locale);

// Text from the program's byte strings for display: UTF-8 when it is valid, else Latin-1.
QString displayString(std::string_view text);

}  // namespace tavik
