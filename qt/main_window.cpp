// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "config/config_file.h"
#include "config/practice_modes.h"
#include "engine/program.h"
#include "engine/status_line.h"
#include "qt/copy_windows.h"
#include "qt/core_texts.h"
#include "qt/dialog_windows.h"
#include "qt/help_window.h"
#include "session/course.h"
#include "session/key_check.h"
#include "synth/code_table.h"
#include "text/text_file.h"

namespace tavik {

namespace {

// The status line: its words wrap in a narrow window, and it is exactly as tall as its lines
// (a wrapping label's own size hint guesses a narrower width and would leave the bar too tall,
// and its height for a width never goes below a height once fixed).
class StatusLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // Called when the width or the text changes (the time left changes it every second): the
    // bar is laid out again only when the number of lines does change.
    void fitHeight() {
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int lines = fontMetrics()
                              .boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20),
                                            int(alignment()) | Qt::TextWordWrap, text())
                              .height();
        const int needed = lines + height() - room.height();
        if (needed != height()) setFixedHeight(needed);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) fitHeight();
    }
};

}  // namespace
namespace {

constexpr int kStartStop = 9001;
constexpr int kNext = 9002;
constexpr int kTextBox = 9003;
constexpr int kAbout = 40001;
constexpr int kOutputOptions = 50001;
constexpr int kPickLetters = 50002;
constexpr int kMode = 50003;
constexpr int kSaveConfiguration = 50004;
constexpr int kHelp = 50005;

constexpr const char* kHelpPage = "tavik-help.html";

// The QSO box's text size: a readable default, changed a step at a time.
constexpr int kDefaultBoxFontSize = 14;
constexpr int kMinBoxFontSize = 6;
constexpr int kMaxBoxFontSize = 72;
// The painted text keeps this margin from the window's sides.
constexpr int kTextMargin = 8;

QString qt(std::string_view s) {
    return toQt(s);
}

// The filter as the chooser shows it; the description normally already names its pattern.
QString nameFilter(const FileFilter& f) {
    QString description = translatedMessage(f.description);
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
        return description;
    return description + " (" + qt(f.pattern) + ")";
}

}  // namespace

QString displayString(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString s = utf8(bytes);
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return s;
}

// ---- The shell --------------------------------------------------------------------------

void WindowShell::repaint() {
    window_.view_->update();
    window_.announceShownText();
}

void WindowShell::setNextButtonVisible(bool visible) {
    // Next takes the focus when it appears, so Enter or Space gives the next line; when it goes,
    // the focus it had moves to START/STOP rather than into the text box. While the learner
    // copies into the copy field the focus stays there: typing never gives the next line, only
    // Next's own keys (F6, Ctrl+Return) or a click do.
    QPushButton* next = window_.view_->nextButton();
    QWidget* field = window_.copyArea_->field();
    const bool copying = window_.copyArea_->isVisible() && field->isEnabled();
    const bool hadFocus = next->hasFocus();
    next->setFocusPolicy(copying ? Qt::NoFocus : Qt::StrongFocus);
    next->setVisible(visible);
    if (visible && !copying) {
        next->setFocus(Qt::OtherFocusReason);
    } else if (!visible && hadFocus) {
        window_.view_->startStopButton()->setFocus(Qt::OtherFocusReason);
    } else if (copying && !field->hasFocus()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void WindowShell::setTextBoxVisible(bool visible) {
    window_.view_->textBox()->setVisible(visible);
}

void WindowShell::setTextBoxText(std::string_view text) {
    QString s = displayString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit* box = window_.view_->textBox();
    box->setPlainText(s);
    // Keep the newest words in view.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    window_.announceShownText();
}

void WindowShell::messageBox(std::string_view text, MessageIcon icon) {
    window_.showMessage(translatedMessage(text), icon);
}

void WindowShell::warningBeep() {
    QApplication::beep();
}

std::optional<std::string> WindowShell::chooseTextFile(const FileChooserRequest& request) {
    // The chooser opens on the file last chosen in this mode, so Enter takes it again.
    std::string& last = practiceMode(window_.state_.settings) == PracticeMode::QsoFile
                            ? window_.desktop_.lastQsoFile
                            : window_.desktop_.lastWordFile;
    for (;;) {
        QFileDialog chooser(&window_, QString(), qt(request.folder));
        QStringList filters;
        for (const FileFilter& f : request.filters) filters << nameFilter(f);
        chooser.setNameFilters(filters);
        if (!filters.isEmpty()) chooser.selectNameFilter(filters.front());
        chooser.setDefaultSuffix(qt(request.defaultExtension));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        // Any typed name comes back: one that does not exist is reported by the loader.
        chooser.setFileMode(QFileDialog::AnyFile);
        if (!last.empty() && QFileInfo(qt(last)).isFile()) {
            const QFileInfo info(qt(last));
            chooser.setDirectory(info.absolutePath());
            chooser.selectFile(info.absoluteFilePath());
        }
        if (window_.runner_(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = chooser.selectedFiles().front();
        if (QFileInfo::exists(path)) {
            last = fromQt(path);
            return last;
        }
        if (!request.promptToCreate) return fromQt(path);

        QMessageBox ask(QMessageBox::Warning, QStringLiteral("Tavik"),
                        MainWindow::tr("This file does not exist. Create it?\n%1").arg(path),
                        QMessageBox::Yes | QMessageBox::No, &window_);
        if (window_.runner_(ask) == QMessageBox::Yes) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                window_.showMessage(MainWindow::tr("Cannot create the file %1").arg(path),
                                    MessageIcon::Warning);
                return std::nullopt;
            }
            return fromQt(path);
        }
        // No: back to the chooser, as the standard open dialog does.
    }
}

void WindowShell::closeWindow() {
    window_.closeNow_ = true;
    QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
}

// ---- The client area --------------------------------------------------------------------

PracticeView::PracticeView(const ProgramState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setAccessibleName(tr("Practice text"));
    // The dialog base units of the font: its average character width and its height.
    const DialogUnits units = dialogBaseUnits(font());
    const int x = units.x;
    const int y = units.y;

    startStop_ = new QPushButton(QStringLiteral("START"), this);
    startStop_->setObjectName(QString::number(kStartStop));
    startStop_->setGeometry(x, y, 12 * x, (7 * y) / 4);

    next_ = new QPushButton(tr("Next"), this);
    next_->setObjectName(QString::number(kNext));
    next_->setAccessibleName(tr("Next"));
    next_->setGeometry(14 * x, y, 12 * x, (7 * y) / 4);
    next_->hide();

    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QString::number(kTextBox));
    textBox_->setAccessibleName(tr("Sent text"));
    textBox_->setReadOnly(true);
    textBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

QSize PracticeView::minimumSizeHint() const {
    const DialogUnits units = dialogBaseUnits(font());
    return {27 * units.x, 10 * units.y};
}

void PracticeView::setTextScale(double scale) {
    textScale_ = scale;
    update();
}

namespace {

bool lightTheme(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() >= 128;
}

// The whole of the current line as it will be shown once it has all been heard.
QString wholeShownLine(const ProgramState& state) {
    CurrentText whole;
    for (std::uint16_t i = 0; i < state.text.sendLength && i < state.text.SendText.size(); ++i)
        appendShownChar(whole, state.text.SendText[i]);
    return displayString(whole.display());
}

}  // namespace

QColor PracticeView::background() const {
    return lightTheme(palette()) ? QColor(192, 192, 192) : palette().color(QPalette::Window);
}

QColor PracticeView::foreground() const {
    return lightTheme(palette()) ? QColor(Qt::black) : palette().color(QPalette::WindowText);
}

QString PracticeView::recognitionMarkText() const {
    if (drills_ == nullptr) return QString();
    switch (recognitionMark(*drills_)) {
        case RecognitionMark::Asking:
            break;
        case RecognitionMark::Right:
            return tr("Right");
        case RecognitionMark::Wrong:
            return tr("Wrong: you typed %1").arg(QString(QChar::fromLatin1(drills_->answer)));
        case RecognitionMark::Missed:
            return tr("Missed");
    }
    return {};
}

QString PracticeView::shownText() const {
    if (!paintsDisplayText(state_)) return {};
    QString shown = displayString(state_.text.display());
    // By word, a word is shown once it is complete.
    if (textDisplay(state_.settings) == TextDisplay::ByWord &&
        practiceMode(state_.settings) == PracticeMode::WordFile && wholeShownLine(state_) != shown)
        shown.truncate(shown.lastIndexOf(QLatin1Char(' ')) + 1);
    return shown.trimmed();
}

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
    painter.fillRect(rect(), background());
    const QString caption = translatedCaption(startStopCaption(state_));
    if (startStop_->text() != caption) {
        startStop_->setText(caption);
        startStop_->setAccessibleName(caption);
    }
    if (!paintsDisplayText(state_)) return;

    QFont big(QStringLiteral("Sans Serif"));
    big.setStyleHint(QFont::SansSerif);
    big.setPixelSize(std::max(1, static_cast<int>(std::lround(state_.textHeight * textScale_))));
    big.setWeight(QFont::Normal);

    // The line is laid out whole and only what has been shown is drawn, so the words shown keep
    // the places they have in the whole line. By word, a word shows once it is complete.
    const QString shownSoFar = displayString(state_.text.display());
    QString whole = wholeShownLine(state_);
    if (!whole.startsWith(shownSoFar)) whole = shownSoFar;
    qsizetype revealed = shownSoFar.size();
    if (practiceMode(state_.settings) == PracticeMode::WordFile &&
        textDisplay(state_.settings) == TextDisplay::ByWord && revealed < whole.size())
        revealed = shownSoFar.lastIndexOf(QLatin1Char(' ')) + 1;
    QTextLayout layout(whole, big);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal lineWidth = std::max(1, width() - 2 * kTextMargin);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const QPointF origin(kTextMargin, std::max<qreal>(0, (this->height() - height) / 2));
    QRegion visible;  // what has been shown
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart();
        const int end = std::min<int>(start + line.textLength(), static_cast<int>(revealed));
        if (end <= start) break;
        // A whole line shows across the area; a part of one up to where the unheard text begins.
        const qreal right = end == start + line.textLength() ? static_cast<qreal>(width())
                                                             : origin.x() + line.cursorToX(end);
        const QRectF part(0, origin.y() + line.y(), right, line.height());
        visible += part.toAlignedRect();
    }
    if (visible.isEmpty()) return;
    painter.save();
    painter.setClipRegion(visible);
    painter.setPen(foreground());
    layout.draw(&painter, origin);
    painter.restore();
    // Instant recognition marks the answer below the character, at once.
    const QString mark = recognitionMarkText();
    if (mark.isEmpty()) return;
    QFont small = font();
    small.setPixelSize(std::max(1, static_cast<int>(std::lround(big.pixelSize() / 3.0))));
    small.setBold(true);
    painter.setFont(small);
    const bool right = drills_ != nullptr && recognitionMark(*drills_) == RecognitionMark::Right;
    painter.setPen(right ? QColor(0, 128, 0) : QColor(176, 0, 0));
    const QRectF below(0, origin.y() + height, width(), this->height() - origin.y() - height);
    painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, mark);
}

// ---- The window -------------------------------------------------------------------------

class MainWindow::Handler {
  public:
    explicit Handler(MainWindow& window) : window_(window) { ++window_.handlersRunning_; }
    ~Handler() {
        if (--window_.handlersRunning_ == 0 && window_.drainDeferred_) {
            window_.drainDeferred_ = false;
            window_.notificationsPosted();
        }
    }
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

  private:
    MainWindow& window_;
};

MainWindow::MainWindow(AudioOutput& output, const std::string& programDir, std::uint32_t seed,
                       DialogRunner runner, QWidget* parent)
    : MainWindow(output, filesBeside(programDir), seed, std::move(runner), parent) {}

MainWindow::MainWindow(AudioOutput& output, const ProgramFiles& files, std::uint32_t seed,
                       DialogRunner runner, QWidget* parent)
    : QMainWindow(parent),
      output_(output),
      runner_(std::move(runner)),
      shell_(*this),
      helpPage_(files.helpPage),
      historyPath_(files.historyFile) {
    setWindowTitle(QStringLiteral("Tavik"));
    state_.configPath = files.configFile;
    state_.voicePath = files.voiceFile;
    createProgram(state_, output_, files.programDir, seed);
    std::error_code noFile;
    course_ = openCourseKeeping(historyPath_, !std::filesystem::exists(configPath(), noFile),
                                state_.settings, state_.selection);
    rememberSavedSettings();
    desktop_ = loadDesktopSettings(configPath());
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    view_ = new PracticeView(state_, client);
    // The copy area, when it shows, grows with the window beside the practice text.
    // Shares of the height by the stretch alone, the view's large hint aside; never below
    // what keeps START and a line of text whole.
    view_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    view_->setMinimumHeight(view_->minimumSizeHint().height());
    clientLayout->addWidget(view_, 3);
    copyArea_ = new CopyArea(client);
    clientLayout->addWidget(copyArea_, 2);
    setCentralWidget(client);
    session_ = std::make_unique<PracticeSession>(
        state_, shell_, [this] { return output_.tickCount(); },
        SessionOptions{historyPath_.string(), true, true});
    view_->setDrills(session_->drills());
    // While the last text's copy is awaited, the pause that ends the wait is watched.
    copyWaitTimer_ = new QTimer(this);
    copyWaitTimer_->setInterval(100);
    connect(copyWaitTimer_, &QTimer::timeout, this, [this] { followCheckedRun(); });
    connect(copyArea_->field(), &CopyField::typed, this, &MainWindow::copyTyped);
    connect(copyArea_->field(), &CopyField::lineEnded, this, &MainWindow::copyLineEnded);
    connect(copyArea_->field(), &CopyField::erased, this, &MainWindow::copyErased);
    connect(copyArea_->checkButton(), &QPushButton::clicked, this, &MainWindow::checkPaperCopy);
    connect(copyArea_->errorsButton(), &QPushButton::clicked, this, &MainWindow::scorePaperErrors);
    connect(copyArea_->skipButton(), &QPushButton::clicked, this, &MainWindow::skipPaperCopy);
    updateCopyArea();
    connect(view_->startStopButton(), &QPushButton::clicked, this,
            [this] { runCommand(kStartStop); });
    connect(view_->nextButton(), &QPushButton::clicked, this, [this] { runCommand(kNext); });
    buildMenu();

    status_ = new StatusLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(tr("Status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    status_->setFocusPolicy(Qt::NoFocus);
    // A narrow window gives the status line more lines rather than cutting it off.
    status_->setWordWrap(true);
    statusBar()->setAccessibleName(tr("Status line"));
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);
    // While a practice runs the time left counts down.
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, [this] { updateStatus(); });

    changeBoxFontSize(0);
    if (!desktop_.geometry.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(desktop_.geometry)));
    updateStatus();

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
    // A copy typed along that still waited for its last text is kept as it stands.
    const CopyPhase phase = session_->phase();
    if (phase == CopyPhase::LastText || phase == CopyPhase::Ready) session_->finish();
    output_.setNotificationHook({});
    destroyProgram(state_);
}

namespace {
QString learningNames(std::uint16_t count) {
    return QString::fromStdString(learningSetNames(count));
}
}  // namespace

void MainWindow::courseKept(bool written, const std::string& error) {
    if (!written) statusBar()->showMessage(QString::fromStdString(error), 15000);
}

void MainWindow::offerCourse() {
    const std::optional<CourseOffer> offer = courseOffer(course_);
    if (!offer) return;
    const bool kept = offer->kept;
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Tavik"),
                    kept ? tr("Your Koch course is kept at %1 characters: %2.\n"
                              "Carry on where you were, or practise freely?")
                               .arg(offer->lesson)
                               .arg(learningNames(offer->lesson))
                         : tr("The Koch course starts with two characters, K and M, sent at "
                              "20 WPM in groups of five, and checks what you type. It adds "
                              "the next character when you copy well enough.\n"
                              "Start the Koch course, or practise freely?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("courseOffer"));
    ask.button(QMessageBox::Yes)
        ->setText(kept ? tr("&Carry on the course") : tr("&Start the Koch course"));
    ask.button(QMessageBox::No)->setText(tr("&Free practice"));
    ask.setDefaultButton(QMessageBox::Yes);
    if (runner_(ask) == QMessageBox::Yes) {
        beginCourse();
    } else {
        std::string error;
        courseKept(answerCourseOffer(course_, false, state_.settings, state_.selection, error),
                   error);
        updateCopyArea();
    }
    rememberSavedSettings();
    updateStatus();
}

void MainWindow::stopForCommand() {
    Handler handler(*this);
    drainNotifications(state_, shell_);
    stopPractice(state_, shell_);
}

void MainWindow::beginCourse() {
    stopForCommand();
    followCheckedRun();
    std::string error;
    courseKept(tavik::beginCourse(course_, state_.settings, state_.selection, error), error);
    updateCopyArea();
    updateStatus();
}

void MainWindow::introduceNewCharacters() {
    const std::string characters = tavik::introduceNewCharacters(course_, state_);
    if (characters.empty()) return;
    QStringList named;
    for (char ch : characters) named << QString::fromLatin1(&ch, 1);
    statusBar()->showMessage(
        tr("New in this lesson: %1. Each is sent, shown and named %2 times before the groups.")
            .arg(named.join(QStringLiteral(", ")))
            .arg(kIntroductionRepeats),
        20000);
}

void MainWindow::courseAfterPickLetters() {
    std::string error;
    courseKept(tavik::courseAfterPickLetters(course_, state_.settings, state_.selection, error),
               error);
}

std::string MainWindow::configPath() const {
    return state_.configPath.empty() ? state_.programDir + "tavik.ini" : state_.configPath;
}

void MainWindow::rememberSavedSettings() {
    savedSettings_ = saveConfigText(state_.settings, state_.selection, "");
}

bool MainWindow::settingsChanged() const {
    return saveConfigText(state_.settings, state_.selection, "") != savedSettings_;
}

void MainWindow::buildMenu() {
    auto add = [this](QWidget* menu, const QString& text, int id) {
        auto* action = new QAction(text, menu);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        menu->addAction(action);
        return action;
    };
    QMenu* settings = menuBar()->addMenu(tr("&Settings"));
    settings->setObjectName(QStringLiteral("Settings"));
    add(settings, tr("&Output options"), kOutputOptions);
    add(settings, tr("&Pick letters"), kPickLetters);
    auto* course = new QAction(tr("Start the &Koch course"), settings);
    course->setObjectName(QStringLiteral("startCourse"));
    connect(course, &QAction::triggered, this, [this] { beginCourse(); });
    settings->addAction(course);
    add(settings, tr("&Save configuration"), kSaveConfiguration)->setShortcut(QKeySequence::Save);
    saveOnExitAction_ = new QAction(tr("Save settings on &exit"), settings);
    saveOnExitAction_->setObjectName(QStringLiteral("saveOnExit"));
    saveOnExitAction_->setCheckable(true);
    saveOnExitAction_->setChecked(desktop_.saveOnExit);
    connect(saveOnExitAction_, &QAction::toggled, this,
            [this](bool on) { desktop_.saveOnExit = on; });
    settings->addAction(saveOnExitAction_);
    settings->addSeparator();
    QAction* quit = settings->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);

    add(menuBar(), tr("&Mode"), kMode);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("View"));
    QAction* larger = view->addAction(tr("&Larger text"), this, [this] { changeBoxFontSize(+1); });
    larger->setObjectName(QStringLiteral("largerText"));
    larger->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* smaller =
        view->addAction(tr("&Smaller text"), this, [this] { changeBoxFontSize(-1); });
    smaller->setObjectName(QStringLiteral("smallerText"));
    smaller->setShortcut(QKeySequence::ZoomOut);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    add(help, tr("&Help"), kHelp)->setShortcut(QKeySequence(Qt::Key_F1));
    add(help, tr("&About Tavik"), kAbout);

    // START/STOP from anywhere in the window.
    startStopAction_ = new QAction(tr("Start or stop the practice"), this);
    startStopAction_->setObjectName(QStringLiteral("startStopShortcut"));
    startStopAction_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(startStopAction_, &QAction::triggered, this, [this] { runCommand(kStartStop); });
    addAction(startStopAction_);

    QAction* progress = view->addAction(tr("&Progress"), this, [this] { openProgress(); });
    progress->setObjectName(QStringLiteral("progress"));
    QAction* against =
        view->addAction(tr("Check a copy against a &key..."), this, [this] { checkAgainstKey(); });
    against->setObjectName(QStringLiteral("checkAgainstKey"));
    QAction* import = view->addAction(tr("&Import history..."), this, [this] { importHistory(); });
    import->setObjectName(QStringLiteral("importHistory"));

    // Next from the keyboard, with keys that never type into the copy field.
    nextAction_ = new QAction(tr("Next line"), this);
    nextAction_->setObjectName(QStringLiteral("nextShortcut"));
    nextAction_->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Return),
                               QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(nextAction_, &QAction::triggered, this, [this] {
        if (view_->nextButton()->isVisible()) {
            runCommand(kNext);
        } else if (session_->phase() == CopyPhase::LastText ||
                   session_->phase() == CopyPhase::Paper) {
            finishCheckedRun();  // the copy of a run that has ended is complete
        }
    });
    addAction(nextAction_);

    // F10 opens the first menu, as desktops do.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QAction* first = menuBar()->actions().value(0);
        if (first) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(first);
        }
    });
}

void MainWindow::setStartStopShortcutEnabled(bool enabled) {
    startStopAction_->setEnabled(enabled);
}

int MainWindow::boxFontSize() const {
    return desktop_.boxFontSize > 0 ? desktop_.boxFontSize : kDefaultBoxFontSize;
}

void MainWindow::changeBoxFontSize(int steps) {
    const int size = std::clamp(boxFontSize() + steps, kMinBoxFontSize, kMaxBoxFontSize);
    desktop_.boxFontSize = size == kDefaultBoxFontSize ? 0 : size;
    QFont font = view_->textBox()->font();
    font.setPointSize(size);
    view_->textBox()->setFont(font);
    view_->setTextScale(static_cast<double>(size) / kDefaultBoxFontSize);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

namespace {

// The status line's words, for lupdate: the core composes the line from them.
[[maybe_unused]] constexpr const char* kStatusWords[] = {
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1 WPM"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1 WPM characters, %2 WPM overall"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1 Hz"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "Koch %1: %2"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "no characters picked"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "1 character: %1"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1 characters: %2"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "1 text sent"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1 texts sent"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "%1:%2 left"),
    QT_TRANSLATE_NOOP("tavik::MainWindow", "time limit %1 min"),
};

}  // namespace

QString MainWindow::statusText() const {
    QStringList parts;
    for (const StatusPart& part : statusParts(state_, output_.tickCount(), resultTexts_)) {
        if (part.caption) {
            parts << translatedCaption(part.text);
            continue;
        }
        const QString text = QCoreApplication::translate("tavik::MainWindow", part.text.c_str());
        switch (part.args.size()) {
            case 0:
                parts << text;
                break;
            case 1:
                parts << text.arg(QString::fromStdString(part.args[0]));
                break;
            default:
                parts << text.arg(QString::fromStdString(part.args[0]),
                                  QString::fromStdString(part.args[1]));
                break;
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

void MainWindow::updateStatus() {
    const QString text = statusText();
    if (status_->text() != text) {
        status_->setText(text);
        static_cast<StatusLabel*>(status_)->fitHeight();
    }
    const bool running = !state_.flags.stopped && state_.settings.TimeLimit > 0;
    if (running && !statusTimer_->isActive()) statusTimer_->start();
    if (!running && statusTimer_->isActive()) statusTimer_->stop();
}

void MainWindow::announceShownText() {
    QString text = view_->shownText();
    if (const QString mark = view_->recognitionMarkText(); !mark.isEmpty()) text += " " + mark;
    if (practiceMode(state_.settings) == PracticeMode::QsoFile)
        text = view_->textBox()->toPlainText().trimmed();
    if (text == announced_) return;
    announced_ = text;
    view_->setAccessibleDescription(text);
    if (text.isEmpty() || !QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(view_, text);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent changed(view_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void MainWindow::notificationsPosted() {
    if (handlersRunning_ > 0) {
        drainDeferred_ = true;
        return;
    }
    {
        Handler handler(*this);
        drainNotifications(state_, shell_);
    }
    updateStatus();
    followCheckedRun();
}

void MainWindow::runCommand(int id) {
    switch (id) {
        case kStartStop: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            const bool starting = state_.flags.stopped;
            if (starting) beginCheckedRun();
            if (starting) introduceNewCharacters();
            std::string message;
            session_->startStop(starting && checking(), &message);
            if (starting) {
                std::string error;
                courseKept(introductionStarted(course_, state_, error), error);
            }
            // Practice goes on without the drill's history; the words stay in the status line
            // for a while.
            if (!message.empty()) statusBar()->showMessage(QString::fromStdString(message), 15000);
            if (starting && session_->phase() == CopyPhase::Typing) {
                copyArea_->field()->setFocus(Qt::OtherFocusReason);
            }
            break;
        }
        case kNext: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            session_->next();
            break;
        }
        case kSaveConfiguration: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            std::string reason;
            if (!saveConfiguration(state_, &reason)) {
                showMessage(tr("Cannot save the configuration file %1\n%2")
                                .arg(displayString(configPath()), displayString(reason)),
                            MessageIcon::Warning);
            } else {
                rememberSavedSettings();
                statusBar()->showMessage(
                    tr("Configuration saved to %1").arg(displayString(configPath())), 5000);
            }
            break;
        }
        case kHelp: {
            Handler handler(*this);
            drainNotifications(state_, shell_);
            openHelp();
            break;
        }
        case kOutputOptions:
        case kPickLetters:
        case kMode:
        case kAbout:
            openDialog(id);
            break;
        default:
            break;
    }
    updateStatus();
    followCheckedRun();
}

void MainWindow::openDialog(int id) {
    stopForCommand();
    // The dialog runs outside any handler: the notifications that finish the stop are handled
    // while it is open.
    switch (id) {
        case kOutputOptions: {
            OutputOptionsWindow dialog(state_.settings, state_.flags, runner_, this);
            runner_(dialog);
            updateCopyArea();
            break;
        }
        case kPickLetters: {
            pickLetters_.pickLettersInitialised = false;
            // "Set from learning list" shows a course lesson in force.
            const bool lessonInForce =
                followingCourse() && inLearningCourse(state_.settings, state_.selection);
            PickLettersWindow dialog(pickLetters_, state_.settings, state_.selection, runner_, this,
                                     lessonInForce);
            if (runner_(dialog) == QDialog::Accepted) courseAfterPickLetters();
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

// ---- Checking the learner's copy -------------------------------------------------------------

void MainWindow::updateCopyArea() {
    copyArea_->setVisible(checking() || session_->phase() != CopyPhase::None);
}

void MainWindow::beginCheckedRun() {
    // A copy still waiting when the next practice starts is given as it stands.
    if (session_->phase() != CopyPhase::None) finishCheckedRun();
    resultTexts_.reset();
    if (!checking()) return;
    copyArea_->setPaperCopy(false);
    copyArea_->marks()->showTexts({});
    showCopy();
}

void MainWindow::showCopy() {
    const std::string& copy = session_->copy().text;
    const QString text = session_->phase() != CopyPhase::None
                             ? QString::fromUtf8(copy.data(), static_cast<qsizetype>(copy.size()))
                             : QString();
    copyArea_->field()->setText(text);
    copyArea_->field()->setCursorPosition(static_cast<int>(text.size()));
}

void MainWindow::copyTyped(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::string_view typed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Instant recognition shows the character asked, and its mark, at the answer.
    if (session_->recognitionTyped(typed)) shell_.repaint();
    session_->type(typed, output_.tickCount());
    showCopy();
    followCheckedRun();
}

void MainWindow::copyLineEnded() {
    session_->lineEnd(output_.tickCount());
    showCopy();
    followCheckedRun();
}

void MainWindow::copyErased() {
    if (session_->phase() == CopyPhase::None) return;
    // What has been scored stays.
    if (!session_->erase()) QApplication::beep();
    showCopy();
}

void MainWindow::followCheckedRun() {
    const CopyPhase before = session_->phase();
    if (before == CopyPhase::None) return;
    if (session_->follow() > 0) copyArea_->marks()->showTexts(session_->scored());
    switch (session_->phase()) {
        case CopyPhase::None:  // nothing was sent: there is nothing to check
            copyWaitTimer_->stop();
            updateCopyArea();
            break;
        case CopyPhase::Typing:
            break;
        case CopyPhase::LastText:
        case CopyPhase::Paper:
            // A run that ended by itself waits until the learner has typed past its last text
            // (or Enter, or the answer window's pause); with nothing typed, for a paper copy.
            if (before == CopyPhase::Typing) {
                const bool paper = session_->phase() == CopyPhase::Paper;
                copyArea_->setPaperCopy(true, paper);
                copyArea_->field()->setFocus(Qt::OtherFocusReason);
                if (!paper) copyWaitTimer_->start();
            }
            break;
        case CopyPhase::Ready:
            copyWaitTimer_->stop();
            // Shown once the handler that saw the copy complete has returned.
            if (!resultQueued_) {
                resultQueued_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        resultQueued_ = false;
                        finishCheckedRun();
                    },
                    Qt::QueuedConnection);
            }
            break;
    }
}

void MainWindow::finishCheckedRun() {
    if (session_->phase() == CopyPhase::None || session_->phase() == CopyPhase::Typing) return;
    copyWaitTimer_->stop();
    const RunResult result = session_->finish();
    resultTexts_ = result.copy.texts.size();
    updateStatus();
    copyArea_->setPaperCopy(false);
    copyArea_->marks()->showTexts(result.copy.texts);
    showRunResult(result);
}

void MainWindow::checkPaperCopy() {
    finishCheckedRun();
}

void MainWindow::scorePaperErrors() {
    if (session_->phase() != CopyPhase::Paper && session_->phase() != CopyPhase::LastText) return;
    copyWaitTimer_->stop();
    PaperErrorsDialog dialog(session_->sentCharacters(), this);
    if (runner_(dialog) != QDialog::Accepted) return;
    session_->selfScore(dialog.errors());
    copyArea_->setPaperCopy(false);
    showCopy();
    updateCopyArea();
}

void MainWindow::skipPaperCopy() {
    if (session_->phase() == CopyPhase::None) return;
    copyWaitTimer_->stop();
    session_->discard();
    copyArea_->setPaperCopy(false);
    showCopy();
    updateCopyArea();
}

void MainWindow::showRunResult(const RunResult& result) {
    showCopy();
    updateCopyArea();
    // A close by a signal shows nothing: nobody may be there (a logout, a closed terminal).
    if (closingBySignal_) return;
    RunResultDialog dialog(result.copy, this);
    if (result.recognition) dialog.showRecognition(*result.recognition);
    if (result.course) {
        dialog.showCourseDecision(*result.course, [this] {
            session_->takeNextCharacter();
            // The lesson reached is kept at once; its new character is played at the next START.
            std::string error;
            courseKept(nextCharacterTaken(course_, state_.settings, error), error);
            updateStatus();
        });
    }
    runner_(dialog);
}

void MainWindow::openProgress() {
    stopForCommand();
    followCheckedRun();
    const std::optional<ProgressFigures> figures = session_->progress();
    if (!figures) {
        showMessage(tr("There is no practice history to show."), MessageIcon::Warning);
        return;
    }
    ProgressWindow window(
        *figures,
        [this](std::ostream& out, std::string& error) {
            return session_->exportHistory(out, error);
        },
        this);
    runner_(window);
}

namespace {

// A file the learner chooses in a dialog of the window's runner: its path, or empty.
QString chooseFile(const DialogRunner& runner, QWidget* parent, const QString& name,
                   const QString& title, const QString& filter) {
    QFileDialog chooser(parent, title, QString(), filter);
    chooser.setObjectName(name);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (runner(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return chooser.selectedFiles().constFirst();
}

}  // namespace

void MainWindow::checkAgainstKey() {
    stopForCommand();
    followCheckedRun();
    // A run rendered before (tavik-cli -o ... --key ...), heard elsewhere and copied on paper or
    // in a file: its key says what was sent, and the copy is checked as a run checked at once.
    const QString keyPath =
        chooseFile(runner_, this, QStringLiteral("chooseKey"), tr("The answer key of the run"),
                   tr("Answer keys (*.txt *.csv *.lrc *.vtt *.srt)"));
    if (keyPath.isEmpty()) return;
    const QString copyPath =
        chooseFile(runner_, this, QStringLiteral("chooseCopy"), tr("Your copy of the run"),
                   tr("Text files (*.txt);;All files (*)"));
    if (copyPath.isEmpty()) return;
    QFile copyFile(copyPath);
    if (!copyFile.open(QIODevice::ReadOnly)) {
        showMessage(tr("Cannot read %1\n%2").arg(copyPath, copyFile.errorString()),
                    MessageIcon::Warning);
        return;
    }
    const QByteArray bytes = copyFile.read(static_cast<qint64>(kMaxCopyBytes) + 1);
    if (static_cast<std::size_t>(bytes.size()) > kMaxCopyBytes) {
        showMessage(
            tr("Cannot check %1\nmore than 16 MiB: that is no copy of a practice").arg(copyPath),
            MessageIcon::Warning);
        return;
    }
    std::ifstream key(std::filesystem::path(keyPath.toStdString()), std::ios::binary);
    if (!key) {
        showMessage(
            tr("Cannot read %1\n%2").arg(keyPath, QString::fromLocal8Bit(std::strerror(errno))),
            MessageIcon::Warning);
        return;
    }
    std::string problem;
    const CopyResult result = checkCopyAgainstKeyFile(
        key, keyPath.toStdString(),
        TypedCopy{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), {}},
        shell_, historyPath_.string(), problem);
    if (!problem.empty()) {
        showMessage(tr("Cannot check against %1\n%2").arg(keyPath, translatedMessage(problem)),
                    MessageIcon::Warning);
        return;
    }
    RunResultDialog dialog(result, this);
    runner_(dialog);
}

void MainWindow::importHistory() {
    stopForCommand();
    followCheckedRun();
    finishCheckedRun();
    // A history exported from another computer or from the browser: its runs join this one's.
    const QString path =
        chooseFile(runner_, this, QStringLiteral("chooseHistory"), tr("Import a practice history"),
                   tr("Practice histories (*.sqlite);;All files (*)"));
    if (path.isEmpty()) return;
    const HistoryMerge m = session_->importHistory(path.toStdString());
    QString said;
    switch (m.outcome) {
        case HistoryMerge::Outcome::Merged:
            said = m.textsAdded > 0
                       ? tr("The history file is imported: %1 runs added, %2 were here already, "
                            "and %3 texts added to them.")
                             .arg(m.runsAdded)
                             .arg(m.runsPresent)
                             .arg(m.textsAdded)
                       : tr("The history file is imported: %1 runs added, %2 were here already.")
                             .arg(m.runsAdded)
                             .arg(m.runsPresent);
            break;
        case HistoryMerge::Outcome::NotAHistory:
            said = tr("This file is not a Tavik practice history. Your history is as it was.");
            break;
        case HistoryMerge::Outcome::Damaged:
            said = tr("This practice history is damaged. Your history is as it was.");
            break;
        case HistoryMerge::Outcome::Newer:
            said =
                tr("This practice history was written by a newer Tavik. Your history is as it "
                   "was.");
            break;
        case HistoryMerge::Outcome::CannotRead:
            said = tr("This file cannot be read. Your history is as it was.");
            break;
        case HistoryMerge::Outcome::CannotWrite:
            said = tr("Your history could not take this file in. It is as it was.");
            break;
    }
    if (!m.merged()) {
        showMessage(said, MessageIcon::Warning);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tavik"), said, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("historyImported"));
    runner_(box);
}

QString helpPagePath(const std::string& programDir, const QLocale& locale) {
    const QString dir = displayString(programDir);
    const QString code = QLocale::languageToCode(locale.language());
    if (!code.isEmpty() && locale.language() != QLocale::English) {
        QString own = dir + QStringLiteral("tavik-help.%1.html").arg(code);
        if (QFileInfo::exists(own)) return own;
    }
    return dir + QLatin1String(kHelpPage);
}

void MainWindow::openHelp() {
    // The page in the user's language, when one is shipped beside the English one.
    const QString path =
        helpPagePath(helpPage_.substr(0, helpPage_.find_last_of('/') + 1), QLocale());
    if (!QFileInfo::exists(path)) {
        showMessage(tr("Cannot find the help page %1").arg(path), MessageIcon::Warning);
        return;
    }
    if (!help_)
        help_ = new HelpWindow(path, this);
    else
        help_->showPage(path);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MainWindow::showMessage(const QString& text, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    QStringLiteral("Tavik"), text, QMessageBox::Ok, this);
    runner_(box);
}

bool MainWindow::settingsKeptOnClose() {
    if (!settingsChanged()) return true;
    if (closingBySignal_) {
        // Nobody is there to answer a question (a logout, a closed terminal): the settings are
        // saved only when the user asked for that on every exit, and the window closes anyway.
        if (desktop_.saveOnExit && saveConfiguration(state_)) rememberSavedSettings();
        return true;
    }
    if (!desktop_.saveOnExit) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Tavik"),
                        tr("The settings have changed since they were last saved.\n"
                           "Save them before closing?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        ask.setObjectName(QStringLiteral("closePrompt"));
        ask.setDefaultButton(QMessageBox::Save);
        auto* always = new QCheckBox(tr("Save settings on &exit"), &ask);
        always->setObjectName(QStringLiteral("saveOnExit"));
        ask.setCheckBox(always);
        const int answer = runner_(ask);
        if (answer != QMessageBox::Save && answer != QMessageBox::Discard) return false;
        if (always->isChecked()) saveOnExitAction_->setChecked(true);
        if (answer == QMessageBox::Discard) return true;
    }
    if (!saveConfiguration(state_)) {
        // The window stays, so nothing the user meant to keep is lost.
        showMessage(tr("Cannot save the configuration file %1").arg(displayString(configPath())),
                    MessageIcon::Warning);
        return false;
    }
    rememberSavedSettings();
    return true;
}

void MainWindow::saveDesktopState() {
    desktop_.geometry = saveGeometry().toBase64().toStdString();
    // The window's place is a comfort: a file that cannot take it is no reason to keep it open.
    saveDesktopSettings(desktop_, configPath());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeNow_) {
        // A window open over this one (the result of the checked run that the close has just
        // ended) is dismissed first, so the program never goes on without a window.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            event->ignore();
            connect(
                dialog, &QDialog::finished, this,
                [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); },
                Qt::SingleShotConnection);
            return;
        }
        // The checked run that the close ended gets its result now, before the window goes.
        if (session_->phase() == CopyPhase::Typing) session_->follow();
        if (session_->phase() != CopyPhase::Paper) finishCheckedRun();
        saveDesktopState();
        event->accept();
        emit closedForGood();
        return;
    }
    if (!settingsKeptOnClose()) {
        event->ignore();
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
        saveDesktopState();
        event->accept();
        emit closedForGood();
    } else {
        // The device plays out what is queued and then closes; closeWindow() follows.
        event->ignore();
    }
}

void MainWindow::closeBySignal() {
    closingBySignal_ = true;
    // Cancelling a dialog ends its nested event loop; the close then runs from the main loop,
    // outside the dialog's handler.
    for (int nested = 0; nested < 8; ++nested) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) break;
        dialog->reject();
    }
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter does what the focused button shows; elsewhere it gives the next line while Next
        // waits, and is START/STOP otherwise.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused                            ? focused
                              : view_->nextButton()->isVisible() ? view_->nextButton()
                                                                 : view_->startStopButton();
        if (target->isVisible()) target->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace tavik
