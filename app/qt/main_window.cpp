/*
 * Connects the practice logic to a Qt window: clicks and menu choices go through runCommand,
 * device notifications through notificationsPosted, and the logic answers through WindowShell. The
 * program state belongs to the window and is used on the GUI thread; the device's thread only
 * posts a call to it. A Handler object marks the time during which logic code runs, and
 * notifications that arrive meanwhile are put off until the outermost one ends. Commands first
 * drain the waiting notifications, so that they act on the current state. Painting reads the state
 * directly, so a change becomes visible after a repaint.
 */
#include "app/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

#include "app/logic/program.h"
#include "app/qt/dialog_windows.h"

namespace tavik {
namespace {

// These numbers identify the commands in runCommand and also serve, as text, as the object names
// of the buttons, the text box and the menu actions. kTextBox is only an object name and has no
// command.
constexpr int kStartStop = 9001;
constexpr int kNext = 9002;
constexpr int kTextBox = 9003;
constexpr int kAbout = 40001;
constexpr int kOutputOptions = 50001;
constexpr int kPickLetters = 50002;
constexpr int kMode = 50003;
constexpr int kSaveConfiguration = 50004;
constexpr int kHelp = 50005;

QString qt(std::string_view s) {
    return toQt(s);
}

// The filter as the chooser shows it; the description normally already names its pattern.
QString nameFilter(const FileFilter& f) {
    const QString description = qt(f.description);
    // A description such as "Text files (*.txt)" is used as it is; "Text files" with the pattern
    // "*.txt" becomes "Text files (*.txt)". Qt takes the pattern from the parentheses, so a filter
    // without them would not work as intended.
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
        return description;
    return description + " (" + qt(f.pattern) + ")";
}

}  // namespace

// Reads the bytes as UTF-8 and, if any sequence is invalid, reads the whole text again as Latin-1.
// A byte 0xE9 followed by a plain letter is invalid UTF-8, for example, and so appears as an
// accented e. The error flag means something only after the conversion to QString, which does the
// decoding.
QString displayString(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString s = utf8(bytes);
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return s;
}

// ---- The shell --------------------------------------------------------------------------

void WindowShell::repaint() {
    // update() only schedules a paint, and several calls may merge into one. The view then draws
    // the state as it is at that moment, not as it was at the call.
    window_.view_->update();
}

void WindowShell::setNextButtonVisible(bool visible) {
    window_.view_->nextButton()->setVisible(visible);
}

void WindowShell::setTextBoxVisible(bool visible) {
    window_.view_->textBox()->setVisible(visible);
}

// Replaces the whole content, so callers pass the full text to be shown and not just the new part.
void WindowShell::setTextBoxText(std::string_view text) {
    QString s = displayString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit* box = window_.view_->textBox();
    box->setPlainText(s);
    // Keep the newest words in view.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

void WindowShell::messageBox(std::string_view text, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    QStringLiteral("Tavik"), qt(text), QMessageBox::Ok, &window_);
    // Dialogs go through runner_, so whoever constructs the window decides how they are run. If
    // the box is opened inside a Handler, notifications arriving while it is open wait until that
    // Handler ends.
    window_.runner_(box);
}

void WindowShell::warningBeep() {
    QApplication::beep();
}

// Returns the chosen path, or nullopt when the chooser is cancelled or a new file cannot be
// created. Answering No to the creation question goes round the loop and opens a fresh chooser.
std::optional<std::string> WindowShell::chooseTextFile(const FileChooserRequest& request) {
    for (;;) {
        QFileDialog chooser(&window_, QString(), qt(request.folder));
        QStringList filters;
        for (const FileFilter& f : request.filters) filters << nameFilter(f);
        chooser.setNameFilters(filters);
        if (!filters.isEmpty()) chooser.selectNameFilter(filters.front());
        chooser.setDefaultSuffix(qt(request.defaultExtension));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile lets the user type a name that does not exist yet; ExistingFile would refuse it,
        // and the question below could not be reached.
        chooser.setFileMode(request.promptToCreate ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
        if (window_.runner_(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = chooser.selectedFiles().front();
        if (QFileInfo::exists(path) || !request.promptToCreate) return fromQt(path);

        QMessageBox ask(QMessageBox::Warning, QStringLiteral("Tavik"),
                        "This file does not exist. Create it?\n" + path,
                        QMessageBox::Yes | QMessageBox::No, &window_);
        if (window_.runner_(ask) == QMessageBox::Yes) {
            QFile file(path);
            // NewOnly makes the open fail if the file has appeared since the check above, so
            // existing content is never truncated. The new file is empty and is closed on leaving
            // this block.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                messageBox(fromQt("Cannot create the file " + path), MessageIcon::Warning);
                return std::nullopt;
            }
            return fromQt(path);
        }
        // No: back to the chooser, as the standard open dialog does.
    }
}

void WindowShell::closeWindow() {
    // With closeNow_ set, closeEvent accepts at once instead of asking requestClose again. The
    // close is queued, so the event loop delivers it rather than the logic call that asked for it.
    window_.closeNow_ = true;
    QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
}

// ---- The client area --------------------------------------------------------------------

PracticeView::PracticeView(const ProgramState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setAccessibleName(QStringLiteral("Practice text"));
    // The dialog base units of the font: its average character width and its height.
    const DialogUnits units = dialogBaseUnits(font());
    const int x = units.x;
    const int y = units.y;

    // Positions are in font units. With x = 8 and y = 16, START begins at (8, 16) and is 96 by 28
    // pixels, ending at 104; Next begins at 112, one unit further on. The text box starts at y =
    // 64, below both.
    startStop_ = new QPushButton(QStringLiteral("START"), this);
    startStop_->setObjectName(QString::number(kStartStop));
    startStop_->setGeometry(x, y, 12 * x, (7 * y) / 4);

    next_ = new QPushButton(QStringLiteral("Next"), this);
    next_->setObjectName(QString::number(kNext));
    next_->setGeometry(14 * x, y, 12 * x, (7 * y) / 4);
    next_->hide();

    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QString::number(kTextBox));
    textBox_->setAccessibleName(QStringLiteral("Sent text"));
    textBox_->setReadOnly(true);
    textBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box has no size until resizeEvent gives it one from the size of the view.
    textBox_->setGeometry(x, 4 * y, 0, 0);
    textBox_->hide();

    setTabOrder(startStop_, next_);
    setTabOrder(next_, textBox_);
    startStop_->setFocus();
}

QSize PracticeView::sizeHint() const {
    const DialogUnits units = dialogBaseUnits(font());
    return {80 * units.x, 24 * units.y};
}

// Font units place the box, while its margins are fixed pixels. With units of 8 by 16, a view of
// 640 by 384 gives a box of 625 by 314 at (8, 64), leaving 7 pixels on the right and 6 below.
void PracticeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const DialogUnits units = dialogBaseUnits(font());
    const int x = units.x;
    const int y = units.y;
    // A client area narrower than 15 or lower than 70 pixels leaves no room for the box.
    textBox_->setGeometry(x, 4 * y, std::max(0, width() - 15), std::max(0, height() - 70));
}

void PracticeView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    // The START button's caption follows the state only here, so a change of state needs a repaint
    // to reach it. Comparing first avoids setting the same text, and so updating the button, at
    // every paint.
    const QString caption = qt(startStopCaption(state_));
    if (startStop_->text() != caption) startStop_->setText(caption);
    if (!paintsDisplayText(state_)) return;

    QFont big(QStringLiteral("Sans Serif"));
    big.setStyleHint(QFont::SansSerif);
    // Qt rejects a pixel size of zero or less, hence the lower bound of 1.
    big.setPixelSize(std::max(1, state_.textHeight));
    big.setWeight(QFont::Normal);
    painter.setFont(big);
    painter.setPen(Qt::black);
    painter.setBackground(QColor(192, 192, 192));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     displayString(state_.text.display()));
}

// ---- The window -------------------------------------------------------------------------

class MainWindow::Handler {
  public:
    // Counts nested handlers for the lifetime of the object. A message box opened by the logic
    // runs an event loop, in which a notification can arrive; it finds the count above zero and
    // only sets drainDeferred_. The destructor that brings the count back to 0 then does the
    // postponed drain.
    explicit Handler(MainWindow& window) : window_(window) { ++window_.handlersRunning_; }
    ~Handler() {
        if (--window_.handlersRunning_ == 0 && window_.drainDeferred_) {
            // Cleared before the call, because notificationsPosted creates a Handler of its own,
            // whose destructor would otherwise find the flag still set and drain again without
            // end.
            window_.drainDeferred_ = false;
            window_.notificationsPosted();
        }
    }
    // A copy would lower the count a second time without having raised it.
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

  private:
    MainWindow& window_;
};

MainWindow::MainWindow(AudioOutput& output, const std::string& programDir, std::uint32_t seed,
                       DialogRunner runner, QWidget* parent)
    : MainWindow(output, filesBeside(programDir), seed, std::move(runner), parent) {}

// The window keeps a reference to output and uses it again in its destructor, so the output must
// outlive the window.
MainWindow::MainWindow(AudioOutput& output, const ProgramFiles& files, std::uint32_t seed,
                       DialogRunner runner, QWidget* parent)
    : QMainWindow(parent),
      output_(output),
      runner_(std::move(runner)),
      shell_(*this),
      helpPage_(files.helpPage) {
    setWindowTitle(QStringLiteral("Tavik"));
    // Both paths are set before createProgram, which can learn of them only through the state; its
    // own arguments name just the program folder.
    state_.configPath = files.configFile;
    state_.voicePath = files.voiceFile;
    createProgram(state_, output_, files.programDir, seed);
    view_ = new PracticeView(state_, this);
    setCentralWidget(view_);
    connect(view_->startStopButton(), &QPushButton::clicked, this,
            [this] { runCommand(kStartStop); });
    connect(view_->nextButton(), &QPushButton::clicked, this, [this] { runCommand(kNext); });
    buildMenu();

    // Called on the device's thread: only post to the GUI thread. qApp outlives the window,
    // and the pointer check there drops a call that arrives after the window has gone.
    QPointer<MainWindow> self(this);
    output_.setNotificationHook([self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self) self->notificationsPosted();
            },
            Qt::QueuedConnection);
    });
}

MainWindow::~MainWindow() {
    // The hook goes first, so that the device's thread is no longer given a window callback while
    // destroyProgram takes the state apart.
    output_.setNotificationHook({});
    destroyProgram(state_);
}

void MainWindow::buildMenu() {
    auto add = [this](QWidget* menu, const char* text, int id) {
        auto* action = new QAction(QString::fromUtf8(text), menu);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        menu->addAction(action);
        return action;
    };
    QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("Settings"));
    add(settings, "Output options", kOutputOptions);
    add(settings, "Pick letters", kPickLetters);
    add(settings, "Save configuration", kSaveConfiguration);
    // Added to the menu bar itself, so Mode is a command that runs on one click and not a menu
    // that opens.
    add(menuBar(), "Mode", kMode);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    add(help, "Help", kHelp);
    add(help, "&About Tavik", kAbout);
}

// Runs from the posted hook call and from the last Handler's destructor. Draining while another
// handler is still running would change the state in the middle of that handler's work.
void MainWindow::notificationsPosted() {
    if (handlersRunning_ > 0) {
        drainDeferred_ = true;
        return;
    }
    Handler handler(*this);
    drainNotifications(state_, shell_);
}

void MainWindow::runCommand(int id) {
    switch (id) {
        case kStartStop: {
            Handler handler(*this);
            // The device may already have posted events that are still waiting. Handling them
            // first lets startStop decide from what has actually happened, not from an older
            // state.
            drainNotifications(state_, shell_);
            startStop(state_, shell_);
            break;
        }
        case kNext: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            pressNext(state_, shell_);
            break;
        }
        case kSaveConfiguration: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            if (!saveConfiguration(state_)) {
                const std::string path =
                    state_.configPath.empty() ? state_.programDir + "tavik.ini" : state_.configPath;
                shell_.messageBox("Cannot save the configuration file " + path,
                                  MessageIcon::Warning);
            }
            break;
        }
        case kHelp: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            openHelp();
            break;
        }
        // No Handler is made here: it would last as long as the dialog and hold back every
        // notification until the dialog closed.
        case kOutputOptions:
        case kPickLetters:
        case kMode:
        case kAbout:
            openDialog(id);
            break;
        default:
            break;
    }
}

// Practice is stopped before a dialog opens, because the dialogs are given settings that the
// sequencers read while sending.
void MainWindow::openDialog(int id) {
    {
        Handler handler(*this);
        drainNotifications(state_, shell_);
        stopPractice(state_, shell_);
    }
    // The dialog runs outside any handler: the notifications that finish the stop are handled
    // while it is open.
    switch (id) {
        case kOutputOptions: {
            OutputOptionsWindow dialog(state_.settings, state_.flags, runner_, this);
            runner_(dialog);
            break;
        }
        case kPickLetters: {
            // pickLetters_ is a member and keeps its content between openings, so the flag is
            // cleared before each new window is built.
            pickLetters_.pickLettersInitialised = false;
            PickLettersWindow dialog(pickLetters_, state_.settings, state_.selection, runner_,
                                     this);
            runner_(dialog);
            break;
        }
        case kMode: {
            ModeWindow dialog(state_.settings, runner_, this);
            runner_(dialog);
            break;
        }
        case kAbout: {
            AboutWindow dialog(runner_, this);
            runner_(dialog);
            break;
        }
        default:
            break;
    }
}

void MainWindow::openHelp() {
    const std::string& path = helpPage_;
    // Checking first separates a missing page from a browser that cannot be started, and each case
    // gets its own message.
    if (!QFileInfo::exists(qt(path))) {
        shell_.messageBox("Cannot find the help page " + path, MessageIcon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(qt(path))))
        shell_.messageBox("Cannot open the help page in a browser: " + path, MessageIcon::Warning);
}

// A close takes one of three ways. If closeNow_ is set, it is accepted at once. Otherwise
// requestClose decides: true closes the window now, false keeps it open until the logic calls
// closeWindow(), whose queued close comes back here with closeNow_ set.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeNow_) {
        event->accept();
        return;
    }
    bool closes = false;
    {
        Handler handler(*this);
        drainNotifications(state_, shell_);
        closes = requestClose(state_, shell_);
    }
    if (closes) {
        closeNow_ = true;
        event->accept();
    } else {
        // The device plays out what is queued and then closes; closeWindow() follows.
        event->ignore();
    }
}

// Enter clicks the button that has the focus, or START when no button has it. A hidden target is
// not clicked, but the key still counts as handled; other keys go to the base class.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : view_->startStopButton();
        if (target->isVisible()) target->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace tavik
