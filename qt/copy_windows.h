// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop side of checking the learner's copy: the copy field along the bottom of the main
// window with the marks of the texts typed past above it, the run's result, and the Progress
// window over the practice history.
#include <QColor>
#include <QDialog>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "session/practice_session.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QTextBrowser;
class QTableWidget;

namespace tavik {

// Where the learner types. What is shown is what the session holds: every key that types goes
// out as typed(), Backspace as erased(), Enter as lineEnded() (a blank, and after the run the end
// of the copy); nothing else edits the text, so only
// what has not been scored can be taken back. Keys that do not type (F5, F6, Ctrl+Return) are
// left to the window's shortcuts.
class CopyField : public QLineEdit {
    Q_OBJECT
  public:
    explicit CopyField(QWidget* parent);

  signals:
    void typed(const QString& text);
    void lineEnded();
    void erased();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

// The marks of every text typed past, as transcript rows (sent, copied, marks), never by colour
// alone: a wrong character shows what was sent above it and "x" below, a missed one "-", an
// extra one "+".
class CopyMarks : public QWidget {
    Q_OBJECT
  public:
    explicit CopyMarks(QWidget* parent);
    void showTexts(const std::vector<TextResult>& texts);
    QString plainText() const;

  private:
    QTextBrowser* view_;
};

// The copy area: the marks, the field, and the buttons of a paper copy entered afterwards.
class CopyArea : public QWidget {
    Q_OBJECT
  public:
    explicit CopyArea(QWidget* parent);
    CopyField* field() const { return field_; }
    CopyMarks* marks() const { return marks_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* errorsButton() const { return errors_; }
    QPushButton* skipButton() const { return skip_; }
    // After a run: the copy may be finished (or, with nothing typed while it played, entered
    // from paper, or only its number of errors given).
    void setPaperCopy(bool waiting, bool fromPaper = true);

  private:
    CopyMarks* marks_;
    CopyField* field_;
    QLabel* hint_;
    QPushButton* check_;
    QPushButton* errors_;
    QPushButton* skip_;
};

// The run's result: counts, accuracy, error rate, median response, the per-character table,
// the confusion pairs and the transcript.
class RunResultDialog : public QDialog {
    Q_OBJECT
  public:
    RunResultDialog(const CopyResult& result, QWidget* parent);
    const CopyResult& result() const { return result_; }
    QString summaryText() const;
    static QString courseLine(const CourseCheck& check);

    // Instant recognition's rows: a tab with each character's answers and median response.
    void showRecognition(const std::vector<RecognitionDrill::Row>& rows);
    // The course gate's decision with its reasons; when it says move on, a button that calls
    // `addNext` once and is then done.
    void showCourseDecision(const CourseDecision& decision, std::function<void()> addNext);
    QLabel* courseLabel() const { return course_; }
    QPushButton* addNextButton() const { return addNext_; }

  private:
    CopyResult result_;
    QLabel* summary_;
    QVBoxLayout* layout_;
    QTabWidget* tabs_;
    QLabel* course_ = nullptr;
    QPushButton* addNext_ = nullptr;
};

// The number of errors of a copy checked on paper.
class PaperErrorsDialog : public QDialog {
    Q_OBJECT
  public:
    PaperErrorsDialog(int sent, QWidget* parent);
    int errors() const;
    void setErrors(int errors);

  private:
    QSpinBox* spin_;
};

// The plots' accent colour (the accuracy line, the bars, the 90 % line): the palette's
// highlight, made lighter or darker until it stands out from the plot's background at
// `kPlotContrast` to 1, as graphics should.
constexpr double kPlotContrast = 3.0;
double contrastRatio(const QColor& a, const QColor& b);
QColor plotAccent(const QPalette& palette);

// Accuracy and speed per run and per day, each character's accuracy over its last 50, the
// confusion matrix as a heat map, each also as a table, and the history as CSV.
class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    // `writeCsv` writes the CSV of the whole history (false with the reason when it cannot).
    using CsvExport = std::function<bool(std::ostream& out, std::string& error)>;
    ProgressWindow(const ProgressFigures& figures, CsvExport writeCsv, QWidget* parent);
    QTableWidget* table(int index) const { return tables_.at(static_cast<std::size_t>(index)); }
    QWidget* plot(int index) const { return plots_.at(static_cast<std::size_t>(index)); }
    // Writes the whole history as CSV; false (and `error`) when it cannot be written.
    bool exportCsv(const QString& path, QString& error);

  private:
    CsvExport exportCsv_;
    QLabel* exportStatus_ = nullptr;  // says where the last export went
    std::vector<QTableWidget*> tables_;
    std::vector<QWidget*> plots_;
};

}  // namespace tavik
