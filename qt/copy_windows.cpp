// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/copy_windows.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "qt/core_texts.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

// Builds the windows of copying practice: the field typed into, the marked copy, the result of a
// run, the count of errors on paper and the progress over time. Finished figures come in through
// constructors and show methods; small helpers turn them into texts, table rows and painted plots,
// which the dialogs lay out. The plots hold their own data and draw it anew at each paint event,
// the line and bar plots in an accent colour that plotAccent fits to the background. CopyField
// turns keys into signals. Later calls on the dialogs rely on widgets that their constructors kept
// in members.
QString shown(char c) {
    return QString::fromStdString(shownForm(c));
}

// Takes a share from 0 to 1, not a percentage: 0.9 becomes "90.0%".
QString percent(double fraction) {
    return QString::number(fraction * 100.0, 'f', 1) + QLatin1Char('%');
}

// A missing time is shown as a dash, because "0.00 s" would read as a real and very quick
// response.
QString seconds(const std::optional<double>& s) {
    return s ? QString::number(*s, 'f', 2) + QStringLiteral(" s") : QStringLiteral("-");
}

// A time stamp of the history ("2025-01-31T18:04:05Z") as the learner's clock reads it.
QString localTime(const std::string& utc) {
    // The trailing Z makes the parsed time UTC, which toLocalTime below needs in order to shift
    // it. Text that does not parse is shown as it was stored, so the row still tells something.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
    if (!time.isValid()) return QString::fromStdString(utc);
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

// The table starts without rows and belongs to the parent given; addRow fills it. Cells can be
// selected but not edited, since nothing here reads a changed cell back.
QTableWidget* makeTable(const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

void addRow(QTableWidget* table, const QStringList& cells) {
    // The row count before the insertion is the index of the new last row. Each item created below
    // passes into the ownership of the table.
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString escaped(const std::string& s) {
    // The order matters: escaping after the blanks were replaced would turn the "&" of "&nbsp;"
    // into "&amp;" and show the entity as text.
    return QString::fromStdString(s).toHtmlEscaped().replace(QLatin1Char(' '), "&nbsp;");
}

// ---- The plots ------------------------------------------------------------------------------

// The level that the course asks of every character, drawn on the plots.
constexpr double kTarget = 0.9;

// The left axis of accuracy: 0, 50, 90 and 100 %, with light grid lines, and the 90 % line in
// the accent colour, dashed, so that a learner sees at a glance what is still below it.
void drawAccuracyAxis(QPainter& painter, const QRectF& area, const QPalette& palette) {
    const QColor text = palette.text().color();
    QColor grid = text;
    grid.setAlphaF(0.25);
    for (const double level : {0.0, 0.5, kTarget, 1.0}) {
        // Painter coordinates grow downwards, so a level is subtracted from the bottom: with the
        // bottom at 200 and a height of 150, the level 0.9 lies at 200 - 135 = 65.
        const double y = area.bottom() - area.height() * level;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        // The label box runs from the widget's left edge to 4 pixels before the plot and is
        // centred on its grid line. The caller therefore has to leave a left margin wide enough
        // for "100%".
        painter.drawText(QRectF(0, y - 7, area.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(level * 100.0, 'f', 0) + QLatin1Char('%'));
    }
    // Drawn after the loop so that the accent line covers the pale grid line already at the same
    // height.
    const double y = area.bottom() - area.height() * kTarget;
    painter.setPen(QPen(plotAccent(palette), 1.5, Qt::DashDotLine));
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter.setPen(text);
    painter.drawRect(area);
}

QString runKindName(RunKind kind) {
    // Other and a value outside the enumeration both leave the switch and reach the return at the
    // end, so every path gives a name.
    switch (kind) {
        case RunKind::Lesson:
            return QObject::tr("Lesson");
        case RunKind::Drill:
            return QObject::tr("Drill");
        case RunKind::Qso:
            return QObject::tr("QSO");
        case RunKind::Other:
            break;
    }
    return QObject::tr("Other");
}

// Accuracy (0..1, solid, with points) and speed (WPM, dashed, right axis) along the runs or
// days, with the 90 % line. Along the runs the accuracy line joins the lesson runs alone; a
// drill's run is a square, a QSO run a diamond and any other run a cross, each at its accuracy.
class LinePlot : public QWidget {
  public:
    LinePlot(std::vector<double> accuracy, std::vector<double> wpm, QString along, QWidget* parent,
             std::vector<RunKind> kinds = {})
        : QWidget(parent),
          accuracy_(std::move(accuracy)),
          wpm_(std::move(wpm)),
          along_(std::move(along)),
          kinds_(std::move(kinds)) {
        setMinimumSize(360, 200);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().base());
        // The margins hold the texts drawn below: 44 on the left for the percentages, 64 on the
        // right for the WPM labels (a gap of 4 and a width of 60), and 36 at the bottom for two
        // rows of 16. Change a margin together with its text boxes.
        const QRectF area = QRectF(rect()).adjusted(44, 12, -64, -36);
        drawAccuracyAxis(painter, area, palette());
        const QColor text = palette().text().color();
        // Starting at 5 keeps the scale above zero when there are no runs or every speed is 0, as
        // the heights below are divided by it.
        double maxWpm = 5.0;
        for (double w : wpm_) maxWpm = std::max(maxWpm, w);
        // Rounds up to a full five: a fastest run of 18 WPM gives a scale to 20, labelled 0, 10
        // and 20.
        maxWpm = std::ceil(maxWpm / 5.0) * 5.0;
        for (const double w : {0.0, maxWpm / 2.0, maxWpm}) {
            const double y = area.bottom() - area.height() * w / maxWpm;
            painter.drawText(QRectF(area.right() + 4, y - 7, 60, 14),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(w, 'f', 0) + QStringLiteral(" WPM"));
        }
        const std::size_t n = accuracy_.size();
        painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 16), Qt::AlignCenter,
                         n == 0 ? along_ : QStringLiteral("%1: 1 … %2").arg(along_).arg(n));
        // Across the whole width: the key is longer than the plotting area is wide.
        painter.drawText(QRectF(0, area.bottom() + 18, width(), 16), Qt::AlignCenter,
                         kinds_.empty()
                             ? QObject::tr("accuracy (solid, dots) and speed (dashed)")
                             : QObject::tr("lessons (line), drills (squares), QSO (diamonds), "
                                           "other (crosses), speed (dashed)"));
        // The axes and captions are painted even without data; only the lines and marks need a
        // point.
        if (n == 0) return;
        // Spreads the points from edge to edge: 5 points over 400 pixels stand 100 apart. A single
        // point goes to the centre, because n - 1 would be a division by zero.
        const auto x = [&](std::size_t i) {
            return n == 1 ? area.center().x()
                          : area.left() + area.width() * double(i) / double(n - 1);
        };
        QPolygonF acc, speed;
        std::vector<std::pair<QPointF, RunKind>> marks;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF point(x(i), area.bottom() - area.height() * accuracy_[i]);
            // A point without a kind counts as a lesson, so the plot along the days, which is
            // given no kinds, joins all its points in the accuracy line.
            const RunKind kind = i < kinds_.size() ? kinds_[i] : RunKind::Lesson;
            if (kind == RunKind::Lesson)
                acc << point;
            else
                marks.emplace_back(point, kind);
            // Speeds are read by the index of the accuracies, so wpm_ needs at least as many
            // entries as accuracy_. Unlike accuracy, the speed line runs through runs of every
            // kind.
            speed << QPointF(x(i), area.bottom() - area.height() * wpm_[i] / maxWpm);
        }
        painter.setPen(QPen(plotAccent(palette()), 2));
        painter.drawPolyline(acc);
        for (const QPointF& p : acc) painter.drawEllipse(p, 3, 3);
        painter.setPen(QPen(text, 1.5));
        for (const auto& [p, kind] : marks) {
            if (kind == RunKind::Drill) {
                painter.drawRect(QRectF(p.x() - 3.5, p.y() - 3.5, 7, 7));
            } else if (kind == RunKind::Qso) {
                // Four corners 4.5 pixels from the point, in the order top, right, bottom, left;
                // another order would cross the sides.
                painter.drawPolygon(QPolygonF({p + QPointF(0, -4.5), p + QPointF(4.5, 0),
                                               p + QPointF(0, 4.5), p + QPointF(-4.5, 0)}));
            } else {
                painter.drawLine(p + QPointF(-3.5, -3.5), p + QPointF(3.5, 3.5));
                painter.drawLine(p + QPointF(-3.5, 3.5), p + QPointF(3.5, -3.5));
            }
        }
        painter.setPen(QPen(text, 1, Qt::DashLine));
        painter.drawPolyline(speed);
    }

  private:
    std::vector<double> accuracy_;
    std::vector<double> wpm_;
    QString along_;
    std::vector<RunKind> kinds_;  // along the runs; empty along the days
};

// Each character's accuracy over its last occurrences, weakest first, against the 90 % line.
class BarPlot : public QWidget {
  public:
    // The bars stand in the order of the list handed in; the plot does not sort it.
    BarPlot(std::vector<CharacterStat> stats, QWidget* parent)
        : QWidget(parent), stats_(std::move(stats)) {
        setMinimumSize(360, 200);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const QRectF area = QRectF(rect()).adjusted(44, 8, -8, -20);
        const QColor accent = plotAccent(palette());
        QColor below = accent;
        below.setAlphaF(0.55);
        // Every character gets an equal slot: 20 characters over 600 pixels have 30 each. The test
        // for an empty list avoids a division by zero.
        const double w = stats_.empty() ? 0.0 : area.width() / double(stats_.size());
        for (std::size_t i = 0; i < stats_.size(); ++i) {
            const double a = stats_[i].recentAccuracy();
            // The bar leaves a pixel free on either side of its slot, and keeps a width of at
            // least 1 so that it does not vanish when many characters share the width: a slot of
            // 2.5 would leave only 0.5.
            const QRectF bar(area.left() + w * double(i) + 1, area.bottom() - area.height() * a,
                             std::max(1.0, w - 2), area.height() * a);
            // Below the line a lighter bar, so the colour is never the only sign.
            painter.fillRect(bar, a < kTarget ? below : accent);
            painter.setPen(palette().text().color());
            painter.drawText(QRectF(area.left() + w * double(i), area.bottom() + 2, w, 16),
                             Qt::AlignCenter, shown(stats_[i].character));
        }
        // The axis comes last, since bars painted after it would hide the grid and the target
        // line.
        drawAccuracyAxis(painter, area, palette());
    }

  private:
    std::vector<CharacterStat> stats_;
};

// The confusion matrix of the characters practised: a row per character sent, a column per
// character copied, each cell as dark as it is frequent and with its count written in it. The
// cells are never smaller than a count can be read in; a larger matrix scrolls.
class HeatMap : public QWidget {
  public:
    static constexpr int kMinCell = 20;

    HeatMap(std::vector<char> characters, std::map<std::pair<char, char>, int> counts,
            QWidget* parent)
        : QWidget(parent), characters_(std::move(characters)), counts_(std::move(counts)) {
        const int n = static_cast<int>(characters_.size());
        // The fixed parts, 40 across and 52 down, are the same as in the cell size of paintEvent
        // and must change with it. 30 characters ask for 640 by 652 pixels; with 10 the lower
        // limits of 360 and 300 win.
        setMinimumSize(std::max(360, 40 + kMinCell * n), std::max(300, 52 + kMinCell * n));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        if (characters_.empty()) return;
        // Starts at 1 because the shade of a cell is divided by it, and there may be no counts at
        // all.
        int most = 1;
        for (const auto& [pair, count] : counts_) most = std::max(most, count);
        const double n = double(characters_.size());
        // The smaller of the two sizes keeps the cells square and the whole matrix inside the
        // widget: at 640 by 652 with 30 characters, both come to 20.
        const double cell = std::min((width() - 40) / n, (height() - 52) / n);
        const QPointF origin(32, 36);
        painter.setPen(palette().text().color());
        painter.drawText(QRectF(origin.x(), 2, cell * n, 16), Qt::AlignCenter,
                         QObject::tr("copied as"));
        for (std::size_t i = 0; i < characters_.size(); ++i) {
            painter.drawText(QRectF(0, origin.y() + cell * double(i), 30, cell),
                             Qt::AlignRight | Qt::AlignVCenter, shown(characters_[i]));
            painter.drawText(QRectF(origin.x() + cell * double(i), origin.y() - 14, cell, 14),
                             Qt::AlignCenter, shown(characters_[i]));
        }
        QFont countFont = font();
        // Half the cell, within limits: a cell of 20 gets digits of 10 pixels, a cell of 50 stops
        // at 16.
        countFont.setPixelSize(std::clamp(static_cast<int>(cell * 0.5), 8, 16));
        painter.setFont(countFont);
        for (std::size_t r = 0; r < characters_.size(); ++r) {
            for (std::size_t c = 0; c < characters_.size(); ++c) {
                const QRectF box(origin.x() + cell * double(c), origin.y() + cell * double(r), cell,
                                 cell);
                // The key is the character sent, then the one copied, so row and column must not
                // be swapped. A pair that is not in the map counts as 0.
                const auto found = counts_.find({characters_[r], characters_[c]});
                const int count = found == counts_.end() ? 0 : found->second;
                // Green and blue fall from 255 to 55 as the count nears the largest: with a
                // largest count of 8, a cell of 0 is white, 4 gives 155 and 8 gives 55, a strong
                // red.
                const int shade = 255 - (200 * count) / most;
                painter.fillRect(box, QColor(255, shade, shade));
                painter.setPen(QColor(200, 200, 200));
                painter.drawRect(box);
                if (count > 0) {
                    // The digits turn white on the darker cells to stay readable. With a largest
                    // count of 10, a count of 6 has shade 135 and black digits, a count of 7 has
                    // 115 and white ones.
                    painter.setPen(shade < 128 ? Qt::white : Qt::black);
                    painter.drawText(box, Qt::AlignCenter, QString::number(count));
                }
            }
        }
    }

  private:
    std::vector<char> characters_;
    std::map<std::pair<char, char>, int> counts_;
};

}  // namespace

// The result runs from 1 for equal colours to 21 for black on white, and the order of the two
// colours does not matter.
double contrastRatio(const QColor& a, const QColor& b) {
    // Relative luminance as the web's accessibility guidelines define it.
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve of one channel, given as 0 to 1, because the weights below hold
        // for linear light. Near black the curve is a straight line.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The added 0.05 also keeps the divisor off zero for black: white on black is 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor plotAccent(const QPalette& palette) {
    // A highlight colour that already has enough contrast with the base is returned unchanged; the
    // loop then does not run at all.
    const QColor base = palette.base().color();
    QColor accent = palette.highlight().color();
    // Lighter on a dark background, darker on a light one, until a line stands out at 3:1.
    const bool dark = base.lightnessF() < 0.5;
    // Each turn changes the brightness by about 15 percent and measures again, so the colour moves
    // no further than it has to. The limit of 20 turns ends the search for colours that do not get
    // there.
    for (int i = 0; i < 20 && contrastRatio(accent, base) < kPlotContrast; ++i) {
        accent = dark ? accent.lighter(115) : accent.darker(115);
        // Near white there is little left to lighten, so the colour goes to pure white at once and
        // the next test measures that.
        if (dark && accent.lightness() >= 250) accent = QColor(255, 255, 255);
    }
    // Reached, for instance, with a black highlight on a dark base: lighter() multiplies the
    // brightness, and zero stays zero. The text colour takes its place.
    if (contrastRatio(accent, base) < kPlotContrast) accent = palette.text().color();
    return accent;
}

// ---- The copy field ---------------------------------------------------------------------------

CopyField::CopyField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("copyField"));
    setAccessibleName(tr("Your copy"));
    // The standard menu of a line edit offers Cut and Paste, which would change the text without
    // passing through the signals of this class.
    setContextMenuPolicy(Qt::NoContextMenu);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// QLineEdit's own handler is not called for any key. A key press becomes typed, erased or
// lineEnded, or is ignored, and the text in the field stays as it is until a receiver of the
// signals sets it.
void CopyField::keyPressEvent(QKeyEvent* event) {
    // Shift is not among the modifiers tested, so capitals and shifted signs still count as plain
    // typing.
    const bool plain =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (event->key()) {
        case Qt::Key_Backspace:
            // Emitted once for each key event whatever the modifiers, so Ctrl+Backspace does not
            // erase a word here.
            emit erased();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A line end is a blank between groups; with Ctrl it is the window's Next.
            if (!plain) {
                // An ignored key event travels on to the parent widget; an accepted one would end
                // here.
                event->ignore();
                return;
            }
            emit lineEnded();
            event->accept();
            return;
        default:
            break;
    }
    const QString text = event->text();
    // Keys such as the arrows have no text, and Escape gives a control character, so both fail
    // this test. A blank counts as printable and is typed like a letter.
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        emit typed(text);
        event->accept();
        return;
    }
    // Cursor keys, Delete, paste and the rest edit nothing; the shortcuts stay the window's.
    event->ignore();
}

void CopyField::inputMethodEvent(QInputMethodEvent* event) {
    // Dead keys and input methods deliver their characters here and not as key presses. Only
    // committed text is passed on, possibly several characters at once; text still being composed
    // is dropped.
    if (!event->commitString().isEmpty()) emit typed(event->commitString());
    event->accept();
}

// ---- The marks --------------------------------------------------------------------------------

CopyMarks::CopyMarks(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTextBrowser(this);
    view_->setObjectName(QStringLiteral("copyMarks"));
    view_->setAccessibleName(tr("Marks of your copy"));
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Two texts' rows at least; more as the window grows.
    view_->setMinimumHeight(view_->fontMetrics().height() * 7);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(view_, 1);
}

// Builds the whole page anew from the texts given, so a call replaces what was shown before. Each
// text takes three rows, sent, copied and marks, that belong together column by column, with a
// blank row after them.
void CopyMarks::showTexts(const std::vector<TextResult>& texts) {
    QString html = QStringLiteral("<pre>");
    for (const TextResult& t : texts) {
        const Transcript rows = transcriptOf(t);
        html += escaped(rows.sent) + "\n";
        // The copied row: a wrong character underlined, in red as well; a missed one struck.
        QString copied;
        for (std::size_t i = 0; i < rows.copied.size(); ++i) {
            // Each character is escaped on its own before any tags go round it, so a copied "<" is
            // shown as a sign and cannot open a tag.
            const QString ch = escaped(std::string(1, rows.copied[i]));
            // The row of marks may be shorter than the copied row; the characters beyond its end
            // count as unmarked.
            const char mark = i < rows.marks.size() ? rows.marks[i] : ' ';
            if (mark == 'x') {
                copied += "<u><font color=\"#b00000\">" + ch + "</font></u>";
            } else if (mark == '+') {
                copied += "<s>" + ch + "</s>";
            } else {
                copied += ch;
            }
        }
        html += copied + "\n" + escaped(rows.marks) + "\n\n";
    }
    html += QStringLiteral("</pre>");
    view_->setHtml(html);
    // New contents would leave the view at the top; moving the cursor to the end scrolls to the
    // newest text.
    view_->moveCursor(QTextCursor::End);
}

QString CopyMarks::plainText() const {
    // Gives the rows without their formatting. The non-breaking blanks put in by escaped come back
    // as ordinary ones.
    return view_->toPlainText();
}

// ---- The copy area ----------------------------------------------------------------------------

CopyArea::CopyArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("copyArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    marks_ = new CopyMarks(this);
    layout->addWidget(marks_, 1);
    // Made without a parent; addLayout further down hands it to the outer layout, which then owns
    // it.
    auto* row = new QHBoxLayout;
    field_ = new CopyField(this);
    row->addWidget(field_, 1);
    check_ = new QPushButton(tr("Check"), this);
    check_->setObjectName(QStringLiteral("checkPaperCopy"));
    errors_ = new QPushButton(tr("Errors only..."), this);
    errors_->setObjectName(QStringLiteral("paperErrors"));
    skip_ = new QPushButton(tr("Skip"), this);
    skip_->setObjectName(QStringLiteral("skipPaperCopy"));
    row->addWidget(check_);
    row->addWidget(errors_);
    row->addWidget(skip_);
    layout->addLayout(row);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    // Has to stay last: it sets the three buttons, the hint and the field, which must all exist by
    // then.
    setPaperCopy(false);
}

// There are three states: practice under way, waiting for a copy from paper, and waiting for the
// end of a typed copy. While waiting is false, fromPaper has no effect. The count of errors alone
// is offered for paper only.
void CopyArea::setPaperCopy(bool waiting, bool fromPaper) {
    check_->setVisible(waiting);
    errors_->setVisible(waiting && fromPaper);
    skip_->setVisible(waiting);
    if (!waiting) {
        hint_->setText(
            tr("Type what you hear. F5 starts and stops, F6 or Ctrl+Return gives the "
               "next line."));
    } else if (fromPaper) {
        hint_->setText(
            tr("Copied on paper? Type your copy here and press Check, or give only the "
               "number of errors."));
    } else {
        hint_->setText(
            tr("The practice has ended: finish your copy of the last text. Enter, Check or a "
               "pause of two seconds ends it."));
    }
    field_->setPlaceholderText(waiting && fromPaper ? tr("Your paper copy") : tr("Your copy"));
}

// ---- The run's result -------------------------------------------------------------------------

RunResultDialog::RunResultDialog(const CopyResult& result, QWidget* parent)
    : QDialog(parent), result_(result) {
    setObjectName(QStringLiteral("runResult"));
    setWindowTitle(tr("Your copy"));
    auto* layout = new QVBoxLayout(this);
    // Kept as a member because showCourseDecision later inserts its widgets by position: the
    // summary is at 0 and the tabs follow it.
    layout_ = layout;
    // summaryText reads result_, which the initializer list has already filled.
    summary_ = new QLabel(summaryText(), this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(summary_);

    auto* tabs = new QTabWidget(this);
    tabs_ = tabs;
    QTableWidget* characters = makeTable({tr("Character"), tr("Sent"), tr("Right"), tr("Wrong"),
                                          tr("Missed"), tr("Accuracy"), tr("Median response")},
                                         tabs);
    characters->setObjectName(QStringLiteral("characters"));
    for (const CharacterSummary& c : result.characters) {
        // A character that was not sent has no accuracy to report, so it gets no row.
        if (c.sent == 0) continue;
        addRow(characters, {shown(c.character), QString::number(c.sent), QString::number(c.correct),
                            QString::number(c.substituted), QString::number(c.missed),
                            percent(c.accuracy()), seconds(c.medianResponse)});
    }
    tabs->addTab(characters, tr("Characters"));
    QTableWidget* confusions = makeTable({tr("Sent"), tr("Copied as"), tr("Times")}, tabs);
    confusions->setObjectName(QStringLiteral("confusions"));
    for (const Confusion& c : result.confusions) {
        addRow(confusions, {shown(c.sent), shown(c.copied), QString::number(c.count)});
    }
    tabs->addTab(confusions, tr("Confusions"));
    auto* transcript = new QPlainTextEdit(tabs);
    transcript->setObjectName(QStringLiteral("transcript"));
    transcript->setAccessibleName(tr("Transcript"));
    transcript->setReadOnly(true);
    // The three rows are read column by column; a wrapped line would push the marks away from
    // their characters.
    transcript->setLineWrapMode(QPlainTextEdit::NoWrap);
    transcript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString rows;
    for (const TextResult& t : result.texts) {
        const Transcript r = transcriptOf(t);
        // The blanks bring each label to 7 columns (4 + 3, 6 + 1, 5 + 2), so the rows line up in
        // the fixed font. A changed word needs its blanks changed as well.
        rows += tr("sent") + "   " + QString::fromStdString(r.sent) + "\n" + tr("copied") + " " +
                QString::fromStdString(r.copied) + "\n" + tr("marks") + "  " +
                QString::fromStdString(r.marks) + "\n\n";
    }
    transcript->setPlainText(rows);
    tabs->addTab(transcript, tr("Transcript"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so it arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 460);
}

void RunResultDialog::showRecognition(const std::vector<RecognitionDrill::Row>& rows) {
    // Without rows the dialog stays as the constructor built it, with no empty tab.
    if (rows.empty()) return;
    QTableWidget* table = makeTable({tr("Character"), tr("Shown"), tr("In time"), tr("Slow"),
                                     tr("Wrong"), tr("Missed"), tr("Median response")},
                                    tabs_);
    table->setObjectName(QStringLiteral("recognition"));
    for (const RecognitionDrill::Row& r : rows) {
        addRow(table, {shown(r.character), QString::number(r.shown), QString::number(r.inTime),
                       QString::number(r.slow), QString::number(r.wrong), QString::number(r.missed),
                       seconds(r.medianResponse)});
    }
    // Put in front of the other tabs and opened, so it is what the learner sees first. Each call
    // adds a tab of its own.
    tabs_->insertTab(0, table, tr("Instant recognition"));
    tabs_->setCurrentIndex(0);
}

// Words one check of the course for showCourseDecision, which puts "Met" or "Not yet" before it.
// The text is chosen by the kind of check, then by its figures.
QString RunResultDialog::courseLine(const CourseCheck& check) {
    const QString percentText = tr("%1 %").arg(check.percent);
    const QString needed = tr("%1 %").arg(check.needed);
    switch (check.kind) {
        case CourseCheck::Kind::Character:
            // Tested before the percentage, because a share over too few copies says little yet;
            // the learner is told how many are needed instead.
            if (check.count < CourseRules::kCopies) {
                return tr("%1: heard %2 times; %3 are needed.")
                    .arg(shown(check.character))
                    .arg(check.count)
                    .arg(CourseRules::kCopies);
            }
            if (!check.met) {
                // The call with two arguments fills %1 and %2 in one pass, so the text put in for
                // %1 is not itself searched for %2.
                return tr("%1: %2 over its last %3; %4 is needed.")
                    .arg(shown(check.character), percentText)
                    .arg(CourseRules::kCopies)
                    .arg(needed);
            }
            // A met check names the lower limit, kHoldPercent, down to which the offer stays, and
            // no longer the level needed to earn it.
            return tr("%1: %2 over its last %3; the offer holds down to %4.")
                .arg(shown(check.character), percentText)
                .arg(CourseRules::kCopies)
                .arg(tr("%1 %").arg(CourseRules::kHoldPercent));
        case CourseCheck::Kind::Every:
            return tr("Every character: %1 or more over its last %2.")
                .arg(needed)
                .arg(CourseRules::kCopies);
        case CourseCheck::Kind::EveryOther:
            return tr("Every other character: %1 or more over its last %2.")
                .arg(needed)
                .arg(CourseRules::kCopies);
        case CourseCheck::Kind::Lesson:
            return check.met ? tr("The lesson: %1 over its newest %2 characters.")
                                   .arg(percentText)
                                   .arg(check.count)
                             : tr("The lesson: %1 over its newest %2 characters; %3 is needed.")
                                   .arg(percentText)
                                   .arg(check.count)
                                   .arg(needed);
    }
    // A kind without a sentence above falls through to the words that the check carries itself.
    return translatedMessage(check.words);
}

// Adds the verdict, a line for each check and, only when decision.moveOn is set, the button that
// runs addNext. Needs the layout built by the constructor.
void RunResultDialog::showCourseDecision(const CourseDecision& decision,
                                         std::function<void()> addNext) {
    QString text;
    // Comes first because the other two texts name the next character, and a next of 0 means there
    // is none to name.
    if (decision.orderComplete || decision.next == 0) {
        text = translatedMessage(decision.summary);
    } else if (decision.moveOn) {
        text = tr("Ready for the next character, %1.").arg(shown(decision.next));
    } else {
        text = tr("Stay with these characters for now; %1 comes next once every line below is "
                  "met.")
                   .arg(shown(decision.next));
    }
    for (const CourseCheck& check : decision.checks) {
        text += "\n" + (check.met ? tr("Met: %1") : tr("Not yet: %1")).arg(courseLine(check));
    }
    course_ = new QLabel(text, this);
    course_->setObjectName(QStringLiteral("courseDecision"));
    course_->setWordWrap(true);
    course_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Position 1 is just below the summary. The button then goes in at 2, between this text and
    // the tabs.
    layout_->insertWidget(1, course_);
    if (!decision.moveOn) return;
    addNext_ = new QPushButton(tr("Add the next character"), this);
    addNext_->setObjectName(QStringLiteral("addNextCharacter"));
    layout_->insertWidget(2, addNext_, 0, Qt::AlignLeft);
    // addNext is moved into the connection and lives as long as that does, so whatever it refers
    // to must still exist when the button is pressed.
    connect(addNext_, &QPushButton::clicked, this, [this, addNext = std::move(addNext)] {
        // Disabled before the call, so a second click cannot add another character, not even while
        // addNext is still running.
        addNext_->setEnabled(false);
        // Calling an empty std::function would throw, so it is tested first.
        if (addNext) addNext();
        addNext_->setText(tr("The next character is added"));
    });
}

QString RunResultDialog::summaryText() const {
    const CopyResult& r = result_;
    QString text = tr("%1 of %2 characters copied right: accuracy %3, character error rate %4.")
                       .arg(r.correct)
                       .arg(r.sentCharacters)
                       .arg(percent(r.accuracy()), percent(r.characterErrorRate()));
    text +=
        "\n" + tr("%1 wrong, %2 missed, %3 extra.").arg(r.substituted).arg(r.missed).arg(r.extra);
    // With no response time measured the line is left out altogether, where the tables show a
    // dash.
    if (r.medianResponse) {
        text += "\n" + tr("Median response: %1").arg(seconds(r.medianResponse));
    }
    return text;
}

// ---- Paper copy -------------------------------------------------------------------------------

PaperErrorsDialog::PaperErrorsDialog(int sent, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("paperErrors"));
    setWindowTitle(tr("Errors on paper"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        tr("How many of the %1 characters sent did you copy wrong or miss?").arg(sent), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    spin_ = new QSpinBox(this);
    // The count cannot exceed the characters sent. A negative number of characters would turn the
    // range round, so it is treated as 0 and only 0 can be chosen.
    spin_->setRange(0, std::max(0, sent));
    spin_->setAccessibleName(tr("Errors"));
    label->setBuddy(spin_);
    layout->addWidget(spin_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int PaperErrorsDialog::errors() const {
    // This is the value as it stands, even after Cancel, so the caller has to look at the result
    // of the dialog first.
    return spin_->value();
}

void PaperErrorsDialog::setErrors(int errors) {
    // The spin box pulls the number into its range: with 50 characters sent, 60 becomes 50.
    spin_->setValue(errors);
}

// ---- Progress ---------------------------------------------------------------------------------

ProgressWindow::ProgressWindow(const ProgressFigures& figures, CsvExport writeCsv, QWidget* parent)
    : QDialog(parent), exportCsv_(std::move(writeCsv)) {
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(tr("Progress"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("progressTabs"));

    // `shownPlot` stands for the plot on the page where it is wrapped (scrolled, or with a
    // list beside it).
    const auto page = [&](QWidget* plot, QTableWidget* table, const QString& title,
                          QWidget* shownPlot = nullptr) {
        auto* w = new QWidget(tabs);
        auto* v = new QVBoxLayout(w);
        v->addWidget(shownPlot ? shownPlot : plot, 1);
        v->addWidget(table, 1);
        tabs->addTab(w, title);
        // The bare plot is kept here even when a wrapper stands on the page. plots_ and tables_
        // grow together, so one index means the same page in both and in the tabs: runs, days,
        // characters, confusions.
        plots_.push_back(plot);
        tables_.push_back(table);
    };

    {
        const std::vector<RunRow>& runs = figures.runs;
        std::vector<double> acc, wpm;
        std::vector<RunKind> kinds;
        QTableWidget* table = makeTable({tr("Run"), tr("Kind"), tr("Started"), tr("WPM"),
                                         tr("Sent"), tr("Right"), tr("Accuracy")},
                                        this);
        // One pass fills the three lists and the table, so entry i of each list and row i of the
        // table are the same run.
        for (const RunRow& r : runs) {
            acc.push_back(r.accuracy());
            wpm.push_back(r.wpm);
            kinds.push_back(r.kind());
            // A run scored on paper has only a number of errors, so its right characters are
            // worked out: 50 sent with 4 errors shows "46 (on paper)". Other runs show the count
            // from the copy itself.
            addRow(table,
                   {QString::number(r.number), runKindName(r.kind()), localTime(r.startedUtc),
                    QString::number(r.wpm), QString::number(r.sent),
                    r.selfScoredErrors ? tr("%1 (on paper)").arg(r.sent - *r.selfScoredErrors)
                                       : QString::number(r.correct),
                    percent(r.accuracy())});
        }
        page(new LinePlot(acc, wpm, tr("runs"), this, kinds), table, tr("Runs"));
    }
    {
        const std::vector<DayRow>& days = figures.days;
        std::vector<double> acc, wpm;
        QTableWidget* table = makeTable(
            {tr("Day (UTC)"), tr("Runs"), tr("Sent"), tr("Right"), tr("Accuracy"), tr("WPM")},
            this);
        for (const DayRow& d : days) {
            acc.push_back(d.accuracy);
            wpm.push_back(d.wpm);
            addRow(table, {QString::fromStdString(d.day), QString::number(d.runs),
                           QString::number(d.sent), QString::number(d.correct), percent(d.accuracy),
                           QString::number(d.wpm, 'f', 1)});
        }
        // No kinds are passed, which makes the plot join all days in one line and choose the
        // shorter key.
        page(new LinePlot(acc, wpm, tr("days"), this), table, tr("Days"));
    }
    {
        const std::vector<CharacterStat>& stats = figures.characters;
        QTableWidget* table =
            makeTable({tr("Character"), tr("Of the last"), tr("Right"), tr("Accuracy"),
                       tr("Median response"), tr("Sent ever"), tr("Box")},
                      this);
        // The table takes its rows and their order from characterRows, which adds the box to each
        // character; the bars below take figures.characters as it comes.
        for (const CharacterProgress& row : characterRows(figures)) {
            const CharacterStat& s = row.stat;
            addRow(table,
                   {shown(s.character), QString::number(s.recent), QString::number(s.recentCorrect),
                    percent(s.recentAccuracy()), seconds(s.medianResponse),
                    QString::number(s.sentTotal), tr("%1 of %2").arg(row.box).arg(kBoxCount)});
        }
        page(new BarPlot(stats, this), table, tr("Characters"));
    }
    {
        // Not const, because its characters and counts are moved into the heat map below. Only
        // worst may be read after that.
        ConfusionMap confusions = confusionMapOf(figures);
        QTableWidget* table = makeTable({tr("Sent"), tr("Copied as"), tr("Times")}, this);
        for (const ConfusionCount& c : figures.confusions) {
            addRow(table, {shown(c.sent), shown(c.copied), QString::number(c.count)});
        }
        QString list = tr("Most often confused:");
        // The label beside the map lists only the worst pairs; the table above has every pair in
        // the figures.
        for (const ConfusionCount& c : confusions.worst)
            list +=
                "\n" +
                tr("%1 copied as %2: %3 times").arg(shown(c.sent), shown(c.copied)).arg(c.count);
        if (confusions.worst.empty()) list = tr("No confusions yet.");
        auto* map =
            new HeatMap(std::move(confusions.characters), std::move(confusions.counts), this);
        auto* beside = new QWidget(this);
        auto* row = new QHBoxLayout(beside);
        row->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(beside);
        // The scroll area takes over the map. With a resizable widget the map grows with the
        // window, but not below its own minimum size, and there the scroll bars appear.
        scroll->setWidget(map);
        scroll->setWidgetResizable(true);
        row->addWidget(scroll, 1);
        auto* worstLabel = new QLabel(list, beside);
        worstLabel->setObjectName(QStringLiteral("worstConfusions"));
        worstLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        worstLabel->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
        row->addWidget(worstLabel);
        // The wrapper with the list goes on the page, while the map itself is what plots_
        // remembers.
        page(map, table, tr("Confusions"), beside);
    }
    layout->addWidget(tabs, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A button with the action role neither accepts nor rejects the dialog, so the window stays
    // open after an export.
    QPushButton* exportButton =
        buttons->addButton(tr("Export as CSV..."), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("exportCsv"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export the history"),
                                                          QStringLiteral("tavik-history.csv"),
                                                          tr("CSV files (*.csv)"));
        // The file dialog returns an empty path when it is cancelled; that is no error and needs
        // no message.
        if (path.isEmpty()) return;
        QString error;
        if (!exportCsv(path, error)) QMessageBox::warning(this, QStringLiteral("Tavik"), error);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    exportStatus_ = new QLabel(this);
    exportStatus_->setObjectName(QStringLiteral("exportStatus"));
    exportStatus_->setWordWrap(true);
    exportStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(exportStatus_);
    layout->addWidget(buttons);
    resize(640, 560);
}

// Returns false with a message in error and leaves showing it to the caller; success is reported
// in the status label. Taking the path as an argument keeps the file dialog out of it.
bool ProgressWindow::exportCsv(const QString& path, QString& error) {
    std::ostringstream csv;
    std::string why;
    // The whole text is made in memory before the file is opened. Opening truncates, so a failure
    // here leaves an existing file as it was.
    if (!exportCsv_(csv, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    QFile file(path);
    const std::string text = csv.str();
    // The write is tried only once the file is open, and a count short of the full size is a
    // failure too. Without the text flag the line ends go out just as the exporter wrote them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size())) {
        error = tr("Cannot write %1\n%2").arg(path, file.errorString());
        // Clears the message of an earlier export, which would otherwise still announce success
        // beside this error.
        exportStatus_->clear();
        return false;
    }
    exportStatus_->setText(tr("The history is exported to %1").arg(path));
    return true;
}

}  // namespace tavik
