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

int execDialog(QDialog& dialog) {
    return dialog.exec();
}

QString toQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

DialogUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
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
    for (std::size_t i = index + 1; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        if (c.kind == ControlKind::Label) return i;
        if (c.kind == ControlKind::Edit) break;
    }
    return std::string_view::npos;
}

QString editName(const DialogTemplate& layout, std::size_t index) {
    const std::size_t label = editLabel(layout, index);
    return label == std::string_view::npos ? translated(layout.caption)
                                           : translated(layout.controls[label].text);
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& layout, DialogRunner runner, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)) {
    setObjectName(toQt(layout.name));
    if (layout.caption.empty()) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        setAccessibleName(toQt(layout.name));
    } else {
        setWindowTitle(translated(layout.caption));
    }
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("controls"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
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
        if (now && content_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now);
    });
}

void TemplateDialog::fitToScreen() {
    const QSize full = content_->size();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : full;
    if (full.width() <= room.width() && full.height() <= room.height()) {
        setFixedSize(full);
        return;
    }
    // Too large for the screen: as large as fits, the rest reached by scrolling.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(std::min(full.width() + bar, room.width()),
           std::min(full.height() + bar, room.height()));
    setMaximumSize(full.width() + bar, full.height() + bar);
}

void TemplateDialog::build(const DialogTemplate& layout) {
    const DialogUnits du = dialogBaseUnits(font());
    QWidget* const parent = content_;
    parent->setFixedSize(du.rect(0, 0, layout.width, layout.height).size());

    std::vector<QWidget*> tabOrder;
    std::map<std::size_t, QLineEdit*> pendingLabels;  // label index -> the edit it names
    std::vector<QGroupBox*> groupBoxes;
    QButtonGroup* radioGroup = nullptr;
    QLineEdit* lastEdit = nullptr;
    int lastEditId = kNoId;

    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlTemplate& c = layout.controls[i];
        const QRect place = du.rect(c.x, c.y, c.width, c.height);
        const int id = c.id;
        QWidget* widget = nullptr;
        if (c.kind != ControlKind::RadioButton) radioGroup = nullptr;

        switch (c.kind) {
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(translated(c.text), parent);
                groupBoxes.push_back(box);
                widget = box;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton: {
                auto* button = new QPushButton(translated(c.text), parent);
                button->setAutoDefault(false);
                button->setDefault(c.kind == ControlKind::DefaultPushButton);
                connect(button, &QPushButton::clicked, this, [this, id] { controlClicked(id); });
                widget = button;
                tabOrder.push_back(button);
                break;
            }
            case ControlKind::CheckBox: {
                auto* box = new QCheckBox(translated(c.text), parent);
                connect(box, &QCheckBox::clicked, this, [this, id] { controlClicked(id); });
                widget = box;
                tabOrder.push_back(box);
                break;
            }
            case ControlKind::RadioButton: {
                auto* radio = new QRadioButton(translated(c.text), parent);
                if (radioGroup == nullptr) radioGroup = new QButtonGroup(parent);
                radioGroup->addButton(radio);
                radioGroups_[radio] = radioGroup;
                connect(radio, &QRadioButton::clicked, this, [this, id] { controlClicked(id); });
                widget = radio;
                tabOrder.push_back(radio);
                break;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(parent);
                edit->setAccessibleName(editName(layout, i));
                if (const std::size_t label = editLabel(layout, i); label != std::string_view::npos)
                    pendingLabels[label] = edit;
                edit->installEventFilter(this);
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
                auto* arrows = new QWidget(parent);
                arrows->setAccessibleName(lastEdit ? tr("%1 arrows").arg(lastEdit->accessibleName())
                                                   : QString());
                QRect at = place;
                if (lastEdit) {
                    const QRect e = lastEdit->geometry();
                    at = QRect(e.right() + 1 - place.width(), e.top(), place.width(), e.height());
                    lastEdit->setGeometry(e.adjusted(0, 0, -place.width(), 0));
                    editIds_[lastEdit] = lastEditId;
                }
                const int half = at.height() / 2;
                for (int delta : {+1, -1}) {
                    auto* b = new QToolButton(arrows);
                    b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
                    b->setAutoRepeat(true);
                    b->setFocusPolicy(Qt::NoFocus);
                    b->setAccessibleName(delta > 0 ? tr("Up") : tr("Down"));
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
                continue;
            }
            case ControlKind::Label:
            case ControlKind::CentredLabel: {
                auto* label = new QLabel(translated(c.text), parent);
                label->setWordWrap(c.height >= 16);
                label->setAlignment(c.kind == ControlKind::CentredLabel
                                        ? Qt::AlignHCenter | Qt::AlignTop
                                        : Qt::AlignLeft | Qt::AlignTop);
                if (auto it = pendingLabels.find(i); it != pendingLabels.end()) {
                    label->setBuddy(it->second);
                    editLabels_[it->second] = label;
                }
                widget = label;
                break;
            }
        }
        if (c.kind != ControlKind::Edit && c.kind != ControlKind::UpDown)
            widget->setAccessibleName(withoutMnemonic(translated(c.text)));
        QRect fitted = place;
        if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton ||
            (c.kind == ControlKind::Label && c.height < 16)) {
            // This platform's indicators and letters may be wider than the template allowed
            // for: let the text run on to the right rather than cut it.
            fitted.setWidth(std::max(place.width(), widget->sizeHint().width()));
        } else if (c.kind == ControlKind::CentredLabel) {
            const int wider = widget->sizeHint().width() - place.width();
            if (wider > 0) fitted.adjust(-(wider + 1) / 2, 0, wider / 2 + 1, 0);
        }
        widget->setGeometry(fitted);
        if (id != kNoId) {
            widget->setObjectName(QString::number(id));
            controls_[id] = widget;
        }
    }
    for (QGroupBox* box : groupBoxes) box->lower();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    tabOrder_ = tabOrder;
}

QWidget* TemplateDialog::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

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

void TemplateDialog::warn(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavik"), text, QMessageBox::Ok, this);
    runner_(box);
}

void TemplateDialog::setEditText(int id, const QString& text) {
    if (QLineEdit* e = edit(id); e && e->text() != text) e->setText(text);
}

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

void TemplateDialog::assignMnemonics(const std::set<int>& without, bool groupBoxes) {
    std::set<QChar> used;
    // The widgets that can carry a mnemonic, in tab order, group boxes after their contents.
    // OK and Cancel choose first, so they keep their usual letters.
    std::vector<QWidget*> carriers;
    for (int id : {kIdOk, kIdCancel})
        if (QWidget* w = control(id); w && without.count(id) == 0) carriers.push_back(w);
    for (QWidget* w : tabOrder_) {
        if (w == control(kIdOk) || w == control(kIdCancel)) continue;
        if (without.count(w->objectName().toInt()) != 0) continue;
        if (qobject_cast<QLineEdit*>(w)) {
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
        if (text.contains(QLatin1Char('&'))) {
            const int at = text.indexOf(QLatin1Char('&'));
            if (at + 1 < text.size()) used.insert(text[at + 1].toLower());
            continue;
        }
        // A free letter that begins a word, else any free letter or digit.
        int chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (int i = 0; i < text.size() && chosen < 0; ++i) {
                const QChar ch = text[i];
                const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
                if (ch.isLetterOrNumber() && (pass == 1 || wordStart) &&
                    used.count(ch.toLower()) == 0)
                    chosen = i;
            }
        }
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
    for (std::size_t guard = 0; guard <= tabOrder_.size() + 64; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == current) break;
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        QButtonGroup* const group = groupOf(w);
        if (group != nullptr && group == from) continue;  // leave the group as a whole
        if (group != nullptr && group->checkedButton() != nullptr) w = group->checkedButton();
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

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
