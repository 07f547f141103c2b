/*
 * Turns a dialog template, a list of controls with positions in font-based units, into live Qt
 * widgets and routes what the user does to a small set of handlers. The constructor sets up the
 * window and has build() create, place and connect the controls; control(), button() and edit()
 * then find them by template id. That id is also written into each identified widget's object
 * name, and the event filter reads it back to tell which edit lost the focus or got an arrow key.
 * Clicks go to controlClicked(), arrow buttons and arrow keys both go to stepEdit(), and message
 * boxes run through the runner given at construction.
 */
#include "app/qt/template_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace tavik {

// Blocks in a nested event loop until the dialog is closed, then gives its result code.
int execDialog(QDialog& dialog) {
    return dialog.exec();
}

// The length is passed along because a string_view need not end in a null character.
QString toQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

namespace {}  // namespace

// Measures the font the template's units are scaled by: the mean width of the 52 letters, and the
// line height. Adding 26, half of 52, before dividing rounds to the nearest pixel: an advance of
// 390 gives 416 / 52 = 8, while 389 gives 7. Both results are kept at 1 or more, so a degenerate
// font cannot shrink the dialog to nothing.
DialogUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int x = (metrics.horizontalAdvance(letters) + 26) / 52;
    return {std::max(1, x), std::max(1, metrics.height())};
}

namespace {

// Accessible names are read aloud, so the shortcut marker is taken out: "&Start" becomes "Start".
QString withoutMnemonic(std::string_view text) {
    QString s = toQt(text);
    s.remove(QLatin1Char('&'));
    return s;
}

// The label an edit is known by: the first label that follows it in the template.
QString editName(const DialogTemplate& layout, std::size_t index) {
    // The search stops at the next edit, because a label beyond that one belongs to it. An edit
    // with no label of its own falls back to the dialog's caption. Centred labels are passed over.
    for (std::size_t i = index + 1; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        if (c.kind == ControlKind::Label) return toQt(c.text);
        if (c.kind == ControlKind::Edit) break;
    }
    return toQt(layout.caption);
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& layout, DialogRunner runner, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)) {
    setObjectName(toQt(layout.name));
    // A template without a caption gets a window without a title bar. Its name then serves as the
    // accessible name, so that assistive tools still have something to announce.
    if (layout.caption.empty()) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        setAccessibleName(toQt(layout.name));
    } else {
        setWindowTitle(toQt(layout.caption));
    }
    build(layout);
}

// Creates the controls in template order, and that order carries meaning: neighbouring radio
// buttons form a group, an up-down attaches to the edit before it, and the tab order follows the
// list. The widgets are children of the dialog itself, group boxes included, so all positions are
// in dialog coordinates.
void TemplateDialog::build(const DialogTemplate& layout) {
    const DialogUnits du = dialogBaseUnits(font());
    setFixedSize(du.rect(0, 0, layout.width, layout.height).size());

    std::vector<QWidget*> tabOrder;
    std::vector<QGroupBox*> groupBoxes;
    QButtonGroup* radioGroup = nullptr;
    QLineEdit* lastEdit = nullptr;
    int lastEditId = kNoId;

    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        const QRect place = du.rect(c.x, c.y, c.width, c.height);
        const int id = c.id;
        QWidget* widget = nullptr;
        // Any other control ends the current run of radio buttons, and the next radio button opens
        // a new exclusive group. Without this, choosing in one set would clear the choice in
        // another, since they all share the dialog as parent.
        if (c.kind != ControlKind::RadioButton) radioGroup = nullptr;

        switch (c.kind) {
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(toQt(c.text), this);
                groupBoxes.push_back(box);
                widget = box;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton: {
                auto* button = new QPushButton(toQt(c.text), this);
                // Qt makes push buttons in a dialog auto-default, which would let whichever has
                // the focus take over as the default. Only the template's default button may have
                // that role.
                button->setAutoDefault(false);
                button->setDefault(c.kind == ControlKind::DefaultPushButton);
                // The id is captured by value, as the loop's variables are gone by the time of a
                // click. clicked() answers the user or click(), not setChecked(), so code may set
                // a check box or radio button without running the handler.
                connect(button, &QPushButton::clicked, this, [this, id] { controlClicked(id); });
                widget = button;
                tabOrder.push_back(button);
                break;
            }
            case ControlKind::CheckBox: {
                auto* box = new QCheckBox(toQt(c.text), this);
                connect(box, &QCheckBox::clicked, this, [this, id] { controlClicked(id); });
                widget = box;
                tabOrder.push_back(box);
                break;
            }
            case ControlKind::RadioButton: {
                auto* radio = new QRadioButton(toQt(c.text), this);
                if (radioGroup == nullptr) radioGroup = new QButtonGroup(this);
                radioGroup->addButton(radio);
                connect(radio, &QRadioButton::clicked, this, [this, id] { controlClicked(id); });
                widget = radio;
                tabOrder.push_back(radio);
                break;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(this);
                edit->setAccessibleName(editName(layout, i));
                edit->installEventFilter(this);
                // textEdited() is emitted for the user's changes and not for setText(), so
                // setEditText() does not call back into editTextEdited().
                connect(edit, &QLineEdit::textEdited, this,
                        [this, id](const QString& text) { editTextEdited(id, text); });
                lastEdit = edit;
                lastEditId = id;
                widget = edit;
                tabOrder.push_back(edit);
                break;
            }
            case ControlKind::UpDown: {
                // Two arrow buttons at the right end of the edit before it, which gives up their
                // width; they never take the focus from the edit.
                auto* arrows = new QWidget(this);
                arrows->setAccessibleName(lastEdit ? lastEdit->accessibleName() + " arrows"
                                                   : QString());
                QRect at = place;
                // The edit already has its final geometry from an earlier pass of the loop, so it
                // can be split here. An edit at x 100 and 60 wide with arrows 12 wide becomes 48
                // wide, and the arrows start at 159 + 1 - 12 = 148; the + 1 is there because
                // QRect::right() is the last pixel inside. With no edit before them the arrows
                // keep their template place.
                if (lastEdit) {
                    const QRect e = lastEdit->geometry();
                    at = QRect(e.right() + 1 - place.width(), e.top(), place.width(), e.height());
                    lastEdit->setGeometry(e.adjusted(0, 0, -place.width(), 0));
                    // Being listed here is what makes eventFilter() turn the Up and Down keys of
                    // this edit into steps.
                    editIds_[lastEdit] = lastEditId;
                }
                // The lower button takes the odd pixel: a height of 21 is split into 10 and 11.
                const int half = at.height() / 2;
                for (int delta : {+1, -1}) {
                    auto* b = new QToolButton(arrows);
                    b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
                    b->setAutoRepeat(true);
                    b->setFocusPolicy(Qt::NoFocus);
                    b->setAccessibleName(delta > 0 ? "Up" : "Down");
                    b->setObjectName(QString::number(id) + (delta > 0 ? "up" : "down"));
                    b->setGeometry(0, delta > 0 ? 0 : half, at.width(),
                                   delta > 0 ? half : at.height() - half);
                    const int editId = lastEditId;
                    connect(b, &QToolButton::clicked, this,
                            [this, editId, delta] { stepEdit(editId, delta); });
                }
                arrows->setGeometry(at);
                arrows->setObjectName(QString::number(id));
                controls_[id] = arrows;
                // Goes on to the next control, past the shared naming and placing below: the
                // arrows have their own name, and the template's rectangle would undo the place
                // just worked out.
                continue;
            }
            case ControlKind::Label:
            case ControlKind::CentredLabel: {
                auto* label = new QLabel(toQt(c.text), this);
                // Labels 16 or more template units tall wrap inside their rectangle; shorter plain
                // labels stay on one line and may be widened below.
                label->setWordWrap(c.height >= 16);
                label->setAlignment(c.kind == ControlKind::CentredLabel
                                        ? Qt::AlignHCenter | Qt::AlignTop
                                        : Qt::AlignLeft | Qt::AlignTop);
                widget = label;
                break;
            }
        }
        if (c.kind != ControlKind::Edit && c.kind != ControlKind::UpDown)
            widget->setAccessibleName(withoutMnemonic(c.text));
        QRect fitted = place;
        if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton ||
            (c.kind == ControlKind::Label && c.height < 16)) {
            // This platform's indicators and letters may be wider than the template allowed
            // for: let the text run on to the right rather than cut it.
            fitted.setWidth(std::max(place.width(), widget->sizeHint().width()));
        } else if (c.kind == ControlKind::CentredLabel) {
            // Extra width is shared between both sides so that the text stays centred. Needing 5
            // more pixels moves the left edge by 3 and the right by 3; needing 4 moves them by 2
            // and 3. The result is one pixel wider than the text asks for.
            const int wider = widget->sizeHint().width() - place.width();
            if (wider > 0) fitted.adjust(-(wider + 1) / 2, 0, wider / 2 + 1, 0);
        }
        widget->setGeometry(fitted);
        // Controls without an id are shown but cannot be looked up. The object name must be the
        // plain number, since eventFilter() converts it back.
        if (id != kNoId) {
            widget->setObjectName(QString::number(id));
            controls_[id] = widget;
        }
    }
    // The boxes are siblings of the controls they frame, so they go to the bottom of the stacking
    // order; otherwise one created later could cover those controls and take their clicks.
    for (QGroupBox* box : groupBoxes) box->lower();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

QWidget* TemplateDialog::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Gives null both for an unknown id and for a control of another kind, as qobject_cast passes null
// through. Callers have to check; edit() works the same way.
QAbstractButton* TemplateDialog::button(int id) const {
    return qobject_cast<QAbstractButton*>(control(id));
}

QLineEdit* TemplateDialog::edit(int id) const {
    return qobject_cast<QLineEdit*>(control(id));
}

void TemplateDialog::controlClicked(int id) {
    if (id == kIdOk) accept();
    if (id == kIdCancel) reject();
}

// The box goes through runner_ instead of exec(), so whoever created the dialog decides how
// message boxes are run.
void TemplateDialog::warn(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavik"), text, QMessageBox::Ok, this);
    runner_(box);
}

void TemplateDialog::setEditText(int id, const QString& text) {
    // An equal text is not set again, because setText() moves the cursor to the end and drops the
    // selection and the undo history, which would disturb someone typing.
    if (QLineEdit* e = edit(id); e && e->text() != text) e->setText(text);
}

// Sees the events of the edits before they do. A loss of focus is reported and then still passed
// on, since the edit needs it too. Up and Down are swallowed once they have stepped the value, and
// only for edits that have arrows.
bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* lineEdit = qobject_cast<QLineEdit*>(watched);
    if (lineEdit == nullptr) return QDialog::eventFilter(watched, event);
    const int id = lineEdit->objectName().toInt();
    if (event->type() == QEvent::FocusOut) {
        editLostFocus(id);
    } else if (event->type() == QEvent::KeyPress && editIds_.count(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepEdit(id, key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Return presses the focused push button, or else OK, in place of QDialog's own choice of the
// default button. The Enter key of the number pad arrives with KeypadModifier, hence the second
// comparison. The key is consumed even when there is no OK button. Everything else, such as Escape
// or Return with Ctrl, is left to QDialog.
void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
                focused->click();
            } else if (QAbstractButton* ok = button(kIdOk)) {
                ok->click();
            }
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tavik
