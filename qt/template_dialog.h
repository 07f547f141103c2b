// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog built from a DialogTemplate: every control at its place in dialog units, named by its
// id (objectName "3053"), in the template's tab order, with an accessible name. Enter presses
// the focused push button, or OK when the focus is elsewhere; Esc and the close box cancel.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <map>
#include <set>
#include <vector>

#include "dialogs/dialog_template.h"
#include "qt/dialog_runner.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tavik {

// The base units of a font: x is the average width of its letters, y its height. A dialog unit
// is a quarter of x across and an eighth of y down.
struct DialogUnits {
    int x;
    int y;
    QRect rect(int left, int top, int width, int height) const {
        return {left * x / 4, top * y / 8, width * x / 4, height * y / 8};
    }
};
DialogUnits dialogBaseUnits(const QFont& font);

class TemplateDialog : public QDialog {
    Q_OBJECT
  public:
    TemplateDialog(const DialogTemplate& layout, DialogRunner runner, QWidget* parent);

    QWidget* control(int id) const;
    QAbstractButton* button(int id) const;
    QLineEdit* edit(int id) const;
    // The controls scroll inside the dialog when it is larger than the screen.
    QScrollArea* scrollArea() const { return scroll_; }

  protected:
    // Called for the number edits of the template: the edit lost the focus, or an arrow step
    // (+1, -1) came from its up-down control or from the Up and Down keys.
    virtual void editLostFocus(int /*id*/) {}
    virtual void stepEdit(int /*id*/, int /*delta*/) {}
    // A click on a push button, check box or radio button of the template. By default OK
    // accepts and Cancel rejects.
    virtual void controlClicked(int id);
    // The user changed an edit's text.
    virtual void editTextEdited(int /*id*/, const QString& /*text*/) {}

    // Shows a warning message box owned by this dialog, with the caption "Tavik".
    void warn(const QString& text);
    // Puts text into an edit unless it already holds it (so the cursor stays where it is).
    void setEditText(int id, const QString& text);

    // Gives each button, check box, radio button, group box and each label of an edit an
    // Alt+letter of its own (a letter of its caption, the first of a word where one is free),
    // passing over the controls in `without` (and the group boxes unless `groupBoxes`).
    void assignMnemonics(const std::set<int>& without = {}, bool groupBoxes = true);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab leaves a group of radio buttons as a whole and enters one on its checked button.
    bool focusNextPrevChild(bool next) override;

  private:
    // What building the controls one by one carries from a control to the next.
    struct Building;
    void build(const DialogTemplate& layout);
    // One control of the template at `place`; null for the arrows of an up-down control, which
    // attach to the edit before them.
    QWidget* makeControl(const DialogTemplate& layout, std::size_t index, const QRect& place,
                         Building& b);
    QWidget* makeButton(const ControlTemplate& c, Building& b);
    QWidget* makeEdit(const DialogTemplate& layout, std::size_t index, Building& b);
    void attachArrows(const ControlTemplate& c, const QRect& place, Building& b);
    QWidget* makeLabel(const ControlTemplate& c, std::size_t index, Building& b);
    void fitToScreen();

    DialogRunner runner_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<QWidget*> tabOrder_;
    std::map<QWidget*, QButtonGroup*> radioGroups_;
    std::map<QWidget*, QWidget*> editLabels_;  // the label an edit is known by, by edit
    std::map<int, QWidget*> controls_;
    std::map<QObject*, int> editIds_;  // edits with up-down arrows, by widget
};

// The text of a control's caption or an edit's content, as the logic records hold it.
QString toQt(std::string_view text);
std::string fromQt(const QString& text);

}  // namespace tavik
