// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/template_dialog.h"

#include <QAbstractButton>
#include <QApplication>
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
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "qt/core_texts.h"

namespace tavik {

// Turns a template record into a dialog of positioned Qt widgets and gives it its keyboard
// behaviour. The constructor lets build() create the controls in template order while a Building
// record carries state from one to the next, then hands the finished content to a scroll area and
// sizes the dialog. The maps and tab order filled on the way are what the lookups, the event
// filter, the mnemonics and the Tab handling read later, so these need build() to have run.
// Clicks, arrow steps and focus losses end in virtual hooks that receive the control's id.
int execDialog(QDialog& dialog) {
    return dialog.exec();
}

// The length is passed along, so the view need not end in a null byte.
QString toQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

DialogUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Adding 26, half of the 52 letters, rounds the average to the nearest pixel: a total of 390
    // gives 416 / 52 = 8, while 389 gives 7. The lower bound of 1 below keeps a degenerate font
    // from shrinking all places to nothing.
    const int x = (metrics.horizontalAdvance(letters) + 26) / 52;
    return {std::max(1, x), std::max(1, metrics.height())};
}

namespace {

QString withoutMnemonic(QString s) {
    s.remove(QLatin1Char('&'));
    return s;
}

// The captions as the user reads them, in the user's language.
QString translated(std::string_view text) {
    return translatedCaption(text);
}

// The index of the label an edit is known by: the first label that follows it in the
// template; npos when there is none.
std::size_t editLabel(const DialogTemplate& layout, std::size_t index) {
    // The search stops at the next edit, so an edit without a label does not take its neighbour's.
    // With edit, edit, label in a row, the first gets npos and the second gets the label. Centred
    // labels are passed over.
    for (std::size_t i = index + 1; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        if (c.kind == ControlKind::Label) return i;
        if (c.kind == ControlKind::Edit) break;
    }
    return std::string_view::npos;
}

QString editName(const DialogTemplate& layout, std::size_t index) {
    const std::size_t label = editLabel(layout, index);
    // An edit without a label is announced by the caption of the whole dialog.
    return label == std::string_view::npos ? translated(layout.caption)
                                           : translated(layout.controls[label].text);
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& layout, DialogRunner runner, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)) {
    setObjectName(toQt(layout.name));
    if (layout.caption.empty()) {
        // Without a caption there is no title to show, so the default title bar hints are dropped
        // and the template's name serves screen readers instead.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        setAccessibleName(toQt(layout.name));
    } else {
        setWindowTitle(translated(layout.caption));
    }
    // Has no parent until setWidget() below, which passes its ownership to the scroll area.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("controls"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content keeps the size build() fixes for it; the controls have absolute places and could
    // not follow a resize.
    scroll_->setWidgetResizable(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scroll_);
    build(layout);
    scroll_->setWidget(content_);
    fitToScreen();
    // A control that takes the focus (by Tab or its Alt+letter) is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal covers the whole application: now is null when the focus leaves it, and may
        // be a widget of another window.
        if (now && content_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now);
    });
}

void TemplateDialog::fitToScreen() {
    const QSize full = content_->size();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Nine tenths of the usable screen leave room for the window frame: 1000 x 800 gives 900 x
    // 720. With no screen known, the full size counts as fitting.
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : full;
    if (full.width() <= room.width() && full.height() <= room.height()) {
        setFixedSize(full);
        return;
    }
    // Too large for the screen: as large as fits, the rest reached by scrolling.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A scroll bar on one side takes space from the other, so both get the allowance. With room
    // for 900 x 720 and a bar of 16, content of 600 x 900 opens at 616 x 720.
    resize(std::min(full.width() + bar, room.width()),
           std::min(full.height() + bar, room.height()));
    setMaximumSize(full.width() + bar, full.height() + bar);
}

// Lives on the stack of build() and owns none of the widgets it points to. Anything needed after
// the build must be copied into a member or captured by value.
struct TemplateDialog::Building {
    QWidget* parent = nullptr;
    std::vector<QWidget*> tabOrder;
    std::map<std::size_t, QLineEdit*> pendingLabels;  // label index -> the edit it names
    std::vector<QGroupBox*> groupBoxes;
    QButtonGroup* radioGroup = nullptr;  // of the radio buttons in a row so far
    // Stays set until the next edit is made, so arrows attach to the nearest edit before them even
    // with other controls in between.
    QLineEdit* lastEdit = nullptr;
    int lastEditId = kNoId;
};

QWidget* TemplateDialog::makeButton(const ControlTemplate& c, Building& b) {
    const int id = c.id;
    QAbstractButton* button = nullptr;
    switch (c.kind) {
        case ControlKind::CheckBox:
            button = new QCheckBox(translated(c.text), b.parent);
            break;
        case ControlKind::RadioButton: {
            button = new QRadioButton(translated(c.text), b.parent);
            // The first radio button of a row opens the group and makeControl() closes it at any
            // other kind of control. Radio, radio, label, radio therefore makes two groups, each
            // with its own choice.
            if (b.radioGroup == nullptr) b.radioGroup = new QButtonGroup(b.parent);
            b.radioGroup->addButton(button);
            radioGroups_[button] = b.radioGroup;
            break;
        }
        default: {
            auto* push = new QPushButton(translated(c.text), b.parent);
            // Push buttons in a QDialog are auto-default unless told otherwise, and the default
            // mark would then move with the focus instead of staying on the template's button.
            push->setAutoDefault(false);
            push->setDefault(c.kind == ControlKind::DefaultPushButton);
            button = push;
            break;
        }
    }
    // The id is captured by value because the template may be gone by the time of a click. The
    // virtual call is made then, so a subclass's override is reached.
    connect(button, &QAbstractButton::clicked, this, [this, id] { controlClicked(id); });
    b.tabOrder.push_back(button);
    return button;
}

QWidget* TemplateDialog::makeEdit(const DialogTemplate& layout, std::size_t index, Building& b) {
    const int id = layout.controls[index].id;
    auto* edit = new QLineEdit(b.parent);
    edit->setAccessibleName(editName(layout, index));
    // The label comes later in the template and does not exist yet, so the edit waits under the
    // label's index until makeLabel() joins the two.
    if (const std::size_t label = editLabel(layout, index); label != std::string_view::npos)
        b.pendingLabels[label] = edit;
    edit->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText(), so setEditText() does not come
    // back through this hook.
    connect(edit, &QLineEdit::textEdited, this,
            [this, id](const QString& text) { editTextEdited(id, text); });
    b.lastEdit = edit;
    b.lastEditId = id;
    b.tabOrder.push_back(edit);
    return edit;
}

void TemplateDialog::attachArrows(const ControlTemplate& c, const QRect& place, Building& b) {
    // Two arrow buttons at the right end of the edit before it, which gives up their width; they
    // never take the focus from the edit.
    const int id = c.id;
    auto* arrows = new QWidget(b.parent);
    arrows->setAccessibleName(b.lastEdit ? tr("%1 arrows").arg(b.lastEdit->accessibleName())
                                         : QString());
    QRect at = place;
    if (b.lastEdit) {
        const QRect e = b.lastEdit->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. An edit at x 100, 40 wide, with
        // arrows 12 wide puts them at 128 and leaves the edit 28 wide, ending at 127. The edit
        // must already have its geometry, which build() sets before it goes on to the next
        // control.
        at = QRect(e.right() + 1 - place.width(), e.top(), place.width(), e.height());
        b.lastEdit->setGeometry(e.adjusted(0, 0, -place.width(), 0));
        // Being in this map is what makes eventFilter() turn the Up and Down keys into steps for
        // this edit.
        editIds_[b.lastEdit] = b.lastEditId;
    }
    // With an odd height the lower arrow takes the spare pixel: 21 splits into 10 and 11.
    const int half = at.height() / 2;
    for (int delta : {+1, -1}) {
        auto* arrow = new QToolButton(arrows);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAccessibleName(delta > 0 ? tr("Up") : tr("Down"));
        arrow->setObjectName(QString::number(id) + (delta > 0 ? "up" : "down"));
        arrow->setGeometry(0, delta > 0 ? 0 : half, at.width(),
                           delta > 0 ? half : at.height() - half);
        const int editId = b.lastEditId;
        connect(arrow, &QToolButton::clicked, this,
                [this, editId, delta] { stepEdit(editId, delta); });
    }
    // build() skips a control for which makeControl() returned null, so place, name and map entry
    // are set here.
    arrows->setGeometry(at);
    arrows->setObjectName(QString::number(id));
    controls_[id] = arrows;
}

QWidget* TemplateDialog::makeLabel(const ControlTemplate& c, std::size_t index, Building& b) {
    auto* label = new QLabel(translated(c.text), b.parent);
    // Eight vertical units are one font height, so 16 is room for two lines. fittedPlace() uses
    // the same limit to widen only the labels that don't wrap; keep the two in step.
    label->setWordWrap(c.height >= 16);
    label->setAlignment(c.kind == ControlKind::CentredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                            : Qt::AlignLeft | Qt::AlignTop);
    if (auto it = b.pendingLabels.find(index); it != b.pendingLabels.end()) {
        // As the label's buddy, the edit gets the focus when the label's Alt+letter is pressed.
        label->setBuddy(it->second);
        editLabels_[it->second] = label;
    }
    return label;
}

QWidget* TemplateDialog::makeControl(const DialogTemplate& layout, std::size_t index,
                                     const QRect& place, Building& b) {
    const ControlTemplate& c = layout.controls[index];
    if (c.kind != ControlKind::RadioButton) b.radioGroup = nullptr;
    switch (c.kind) {
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(translated(c.text), b.parent);
            b.groupBoxes.push_back(box);
            return box;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return makeButton(c, b);
        case ControlKind::Edit:
            return makeEdit(layout, index, b);
        case ControlKind::UpDown:
            attachArrows(c, place, b);
            return nullptr;
        case ControlKind::Label:
        case ControlKind::CentredLabel:
            return makeLabel(c, index, b);
    }
    return nullptr;
}

namespace {

// Where a control goes: its place in the template, widened where this platform's indicators
// and letters need more room than the template allowed for (the text runs on to the right, or
// a centred label grows on both sides) rather than cut.
QRect fittedPlace(const ControlTemplate& c, const QRect& place, const QWidget& widget) {
    QRect fitted = place;
    if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton ||
        (c.kind == ControlKind::Label && c.height < 16)) {
        fitted.setWidth(std::max(place.width(), widget.sizeHint().width()));
    } else if (c.kind == ControlKind::CentredLabel) {
        const int wider = widget.sizeHint().width() - place.width();
        // Half of the missing width goes to each side, rounded so that the text has at least what
        // it needs: 5 missing pixels add 3 left and 3 right, 4 add 2 and 3.
        if (wider > 0) fitted.adjust(-(wider + 1) / 2, 0, wider / 2 + 1, 0);
    }
    return fitted;
}

}  // namespace

void TemplateDialog::build(const DialogTemplate& layout) {
    const DialogUnits du = dialogBaseUnits(font());
    Building b;
    b.parent = content_;
    b.parent->setFixedSize(du.rect(0, 0, layout.width, layout.height).size());
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        const QRect place = du.rect(c.x, c.y, c.width, c.height);
        QWidget* widget = makeControl(layout, i, place, b);
        if (widget == nullptr) continue;
        // An edit already has its name from makeEdit(), taken from its label, and its own text
        // must not replace it.
        if (c.kind != ControlKind::Edit)
            widget->setAccessibleName(withoutMnemonic(translated(c.text)));
        widget->setGeometry(fittedPlace(c, place, *widget));
        // Controls without an id can't be looked up, and so don't overwrite each other in the map.
        if (c.id != kNoId) {
            widget->setObjectName(QString::number(c.id));
            controls_[c.id] = widget;
        }
    }
    // Group boxes go behind their siblings, whatever their position in the template; one created
    // after its contents would otherwise cover them and take their clicks.
    for (QGroupBox* box : b.groupBoxes) box->lower();
    for (std::size_t i = 1; i < b.tabOrder.size(); ++i)
        QWidget::setTabOrder(b.tabOrder[i - 1], b.tabOrder[i]);
    tabOrder_ = b.tabOrder;
}

QWidget* TemplateDialog::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QAbstractButton* TemplateDialog::button(int id) const {
    // An unknown id and a control of another type both give null, since qobject_cast passes null
    // through.
    return qobject_cast<QAbstractButton*>(control(id));
}

QLineEdit* TemplateDialog::edit(int id) const {
    return qobject_cast<QLineEdit*>(control(id));
}

void TemplateDialog::controlClicked(int id) {
    if (id == kIdOk) accept();
    if (id == kIdCancel) reject();
}

void TemplateDialog::warn(const QString& text) {
    // The box is on the stack, so the runner must be done with it when it returns.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavik"), text, QMessageBox::Ok, this);
    runner_(box);
}

void TemplateDialog::setEditText(int id, const QString& text) {
    if (QLineEdit* e = edit(id); e && e->text() != text) e->setText(text);
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* lineEdit = qobject_cast<QLineEdit*>(watched);
    if (lineEdit == nullptr) return QDialog::eventFilter(watched, event);
    // build() stored the id as the object name; an edit without one reads as 0.
    const int id = lineEdit->objectName().toInt();
    if (event->type() == QEvent::FocusOut) {
        editLostFocus(id);
    } else if (event->type() == QEvent::KeyPress && editIds_.count(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepEdit(id, key == Qt::Key_Up ? +1 : -1);
            // The key is used up here, while a focus loss above goes on to the normal handling so
            // that the edit still sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateDialog::assignMnemonics(const std::set<int>& without, bool groupBoxes) {
    std::set<QChar> used;
    // The widgets that can carry a mnemonic, in tab order, group boxes after their contents.
    // OK and Cancel choose first, so they keep their usual letters.
    std::vector<QWidget*> carriers;
    // Letters go to whoever comes first in this list, so its order is the priority.
    for (int id : {kIdOk, kIdCancel})
        if (QWidget* w = control(id); w && without.count(id) == 0) carriers.push_back(w);
    for (QWidget* w : tabOrder_) {
        if (w == control(kIdOk) || w == control(kIdCancel)) continue;
        if (without.count(w->objectName().toInt()) != 0) continue;
        if (qobject_cast<QLineEdit*>(w)) {
            // An edit shows no caption of its own, so its label carries the letter; an edit
            // without a label gets none.
            if (auto it = editLabels_.find(w); it != editLabels_.end())
                carriers.push_back(it->second);
        } else {
            carriers.push_back(w);
        }
    }
    if (groupBoxes)
        for (QGroupBox* box : content_->findChildren<QGroupBox*>()) carriers.push_back(box);

    auto textOf = [](QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
        return QString();
    };
    auto setText = [](QWidget* w, const QString& text) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
        if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    };
    for (QWidget* w : carriers) {
        const QString text = textOf(w);
        // A caption that already has a mnemonic keeps it and only reserves its letter, so a second
        // call leaves the letters given by the first alone.
        if (text.contains(QLatin1Char('&'))) {
            const int at = text.indexOf(QLatin1Char('&'));
            if (at + 1 < text.size()) used.insert(text[at + 1].toLower());
            continue;
        }
        // A free letter that begins a word, else any free letter or digit.
        int chosen = -1;
        // The first pass accepts only word starts, the second any letter or digit. If S is taken,
        // "Set speed" fails the first pass on both words and becomes "S&et speed" in the second.
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (int i = 0; i < text.size() && chosen < 0; ++i) {
                const QChar ch = text[i];
                const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
                if (ch.isLetterOrNumber() && (pass == 1 || wordStart) &&
                    used.count(ch.toLower()) == 0)
                    chosen = i;
            }
        }
        // With all its letters taken, a caption stays without a mnemonic.
        if (chosen < 0) continue;
        used.insert(text[chosen].toLower());
        setText(w, text.left(chosen) + QLatin1Char('&') + text.mid(chosen));
    }
}

bool TemplateDialog::focusNextPrevChild(bool next) {
    QWidget* current = focusWidget();
    if (current == nullptr) return QDialog::focusNextPrevChild(next);
    const auto groupOf = [this](QWidget* w) -> QButtonGroup* {
        auto it = radioGroups_.find(w);
        return it == radioGroups_.end() ? nullptr : it->second;
    };
    QButtonGroup* const from = groupOf(current);
    QWidget* w = current;
    // The focus chain also holds widgets outside the tab order, such as labels and the scroll
    // area, so the limit has some slack; it ends the walk even if the chain never returns to the
    // start.
    for (std::size_t guard = 0; guard <= tabOrder_.size() + 64; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == current) break;
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        QButtonGroup* const group = groupOf(w);
        if (group != nullptr && group == from) continue;  // leave the group as a whole
        // A group with no button checked is entered on the first of its buttons met in the
        // direction of travel.
        if (group != nullptr && group->checkedButton() != nullptr) w = group->checkedButton();
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad arrives with KeypadModifier and counts as plain; with Ctrl, Shift or
    // Alt held the key goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
                focused->click();
            } else if (QAbstractButton* ok = button(kIdOk)) {
                ok->click();
            }
            // Returns even when there was nothing to press, so that QDialog's own handling of
            // Enter does not run as well.
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tavik
