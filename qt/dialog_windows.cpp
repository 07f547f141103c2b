// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/dialog_windows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "qt/core_texts.h"

namespace tavik {
namespace {

// Connects the dialogs to the records behind them. A click, typed text or an arrow step goes to a
// logic function or straight into the record, and refresh then copies the record to the widgets
// where they may differ from it. OK hands the record and the settings to a confirm function, which
// in two of the windows can refuse and so keep the window open; Cancel skips that call.
// Constructors need their record filled before refresh and the focus that follows. The helper here
// passes over a missing button and one already in the wanted state.
void setChecked(QAbstractButton* button, bool checked) {
    if (button && button->isChecked() != checked) button->setChecked(checked);
}

}  // namespace

// ---- Output options ---------------------------------------------------------------------

OutputOptionsWindow::OutputOptionsWindow(SettingsRecord& settings, PlaybackState& flags,
                                         DialogRunner runner, QWidget* parent)
    : TemplateDialog(outputOptionsTemplate(), runner, parent),
      settings_(settings),
      flags_(flags),
      dialog_(openOutputOptions(settings, flags.recordWav)),
      runner_(std::move(runner)) {
    // The base class was given the runner without a move, because the parameter is moved into
    // runner_ after it. Code in this body must use runner_, as the parameter may now be empty.
    assignMnemonics();
    refresh();
    if (QWidget* focus = control(dialog_.focus)) focus->setFocus();
}

void OutputOptionsWindow::refresh() {
    using namespace setgen;
    setEditText(kWpmEdit, toQt(dialog_.wpmText));
    setEditText(kLowerBounds, toQt(dialog_.lowerBounds));
    setEditText(kUpperBounds, toQt(dialog_.upperBounds));
    setEditText(kTimeLimitEdit, toQt(dialog_.timeLimitText));
    // The record keeps each radio choice as the id of the chosen button, so this loop only ever
    // checks buttons; nothing here unchecks the one chosen before.
    for (int choice : {dialog_.freqChoice, dialog_.sizeChoice, dialog_.textDisplayChoice})
        setChecked(button(choice), true);
    setChecked(button(kFarnsworth), dialog_.farnsworth);
    setChecked(button(kVoiceCues), dialog_.voiceCues);
    setChecked(button(kWaveFiles), dialog_.waveFiles);
    setChecked(button(kCheckCopy), dialog_.checkCopy);
}

void OutputOptionsWindow::controlClicked(int id) {
    using namespace setgen;
    if (id == kIdOk) {
        // Any answer but Close keeps the window open: the warning is shown and the refresh at the
        // end puts the record back on screen.
        if (confirmOutputOptions(dialog_, settings_, flags_.recordWav) == DialogEnd::Close) {
            accept();
            return;
        }
        warn(translatedMessage(kGridBoundsWarning));
    } else if (id == kIdCancel) {
        // Nothing here takes back what a Sound dialog opened from this window has already stored
        // on its own OK.
        reject();
        return;
    } else if (id == kSound) {
        // The Sound dialog stores its settings on its own OK.
        SoundWindow sound(settings_, runner_, this);
        // The window lives on the stack, so the runner must be done with it when it returns. No
        // refresh is needed: the Sound window gets settings_, not dialog_.
        runner_(sound);
        return;
    } else if (id == kFarnsworth || id == kVoiceCues || id == kWaveFiles || id == kCheckCopy) {
        clickOutputCheckBox(dialog_, id);
    } else {
        // Every id not named above is taken for a radio button, so a new control of another kind
        // needs its own branch before this one.
        clickOutputRadio(dialog_, id);
    }
    refresh();
}

void OutputOptionsWindow::editTextEdited(int id, const QString& text) {
    using namespace setgen;
    switch (id) {
        case kWpmEdit:
            // Stored as typed and without a refresh, so the box is not rewritten while the user is
            // in it.
            dialog_.wpmText = fromQt(text);
            break;
        case kTimeLimitEdit:
            dialog_.timeLimitText = fromQt(text);
            break;
        case kLowerBounds:
        case kUpperBounds: {
            std::string& bounds = id == kLowerBounds ? dialog_.lowerBounds : dialog_.upperBounds;
            bounds = gridEditText(fromQt(text));
            // Capitals have the length of the typed letters, so the cursor keeps its place.
            QLineEdit* e = edit(id);
            // Read the cursor before the text is replaced, since QLineEdit puts it at the end on
            // setText. Typing b between A and C gives AbC with the cursor at 2; without the
            // restore it would land at 3.
            const int cursor = e->cursorPosition();
            setEditText(id, toQt(bounds));
            e->setCursorPosition(cursor);
            return;
        }
        default:
            return;
    }
}

void OutputOptionsWindow::editLostFocus(int id) {
    if (id != setgen::kWpmEdit) return;
    // Only leaving the speed box matters here. The logic may change the record, so the widgets are
    // refreshed after it.
    wpmEditLostFocus(dialog_, settings_);
    refresh();
}

void OutputOptionsWindow::stepEdit(int id, int delta) {
    using namespace setgen;
    if (id == kWpmEdit) {
        // An empty result means there is no new text, and the record keeps what it had.
        if (auto text = stepUpDown(dialog_.wpmArrows, dialog_.wpmText, delta))
            dialog_.wpmText = *text;
    } else if (id == kTimeLimitEdit) {
        if (auto text = stepUpDown(dialog_.timeLimitArrows, dialog_.timeLimitText, delta))
            dialog_.timeLimitText = *text;
    }
    refresh();
}

// ---- Sound ------------------------------------------------------------------------------

SoundWindow::SoundWindow(SettingsRecord& settings, DialogRunner runner, QWidget* parent)
    : TemplateDialog(soundTemplate(), std::move(runner), parent),
      settings_(settings),
      dialog_(openSoundDialog(settings)) {
    // Too many controls for a letter each: the group boxes and the presets go without (the
    // presets are reached by Tab).
    using namespace sounddlg;
    assignMnemonics({kGoodBand, kWeakSignal, kPileUp, kSummerStatic}, false);
    refresh();
    if (QWidget* focus = control(dialog_.keyingChoice)) focus->setFocus();
}

void SoundWindow::refresh() {
    using namespace sounddlg;
    setEditText(kRampEdit, toQt(dialog_.rampText));
    setEditText(kCharWpmEdit, toQt(dialog_.charWpmText));
    setEditText(kToneEdit, toQt(dialog_.toneText));
    setEditText(kSnrEdit, toQt(dialog_.snrText));
    setEditText(kQrmEdit, toQt(dialog_.qrmText));
    setEditText(kBandwidthEdit, toQt(dialog_.bandwidthText));
    for (int choice :
         {dialog_.keyingChoice, dialog_.toneChoice, dialog_.qsbChoice, dialog_.qrnChoice})
        setChecked(button(choice), true);
    setChecked(button(kHighQuality), dialog_.high);
    setChecked(button(kNoise), dialog_.noise);
    setChecked(button(kAgc), dialog_.agc);
    // Whether these two boxes can be edited follows from the record at every refresh, so choosing
    // another tone or switching the noise off disables the box at once while its text stays in the
    // record.
    if (QWidget* e = control(kToneEdit)) e->setEnabled(dialog_.toneChoice == kToneOther);
    if (QWidget* e = control(kSnrEdit)) e->setEnabled(dialog_.noise);
}

void SoundWindow::controlClicked(int id) {
    if (id == kIdOk) {
        // The returned string is the reason for a refusal; an empty one means the dialog may
        // close.
        const std::string refused = confirmSoundDialog(dialog_, settings_);
        if (refused.empty()) {
            accept();
            return;
        }
        warn(toQt(refused));
    } else if (id == kIdCancel) {
        reject();
        return;
    } else {
        // Presets come this way too, and the refresh below redraws all the fields, not just the
        // control clicked.
        clickSoundControl(dialog_, id);
    }
    refresh();
}

void SoundWindow::editTextEdited(int id, const QString& text) {
    using namespace sounddlg;
    // The texts are only collected here; confirmSoundDialog gets them on OK.
    switch (id) {
        case kRampEdit:
            dialog_.rampText = fromQt(text);
            break;
        case kCharWpmEdit:
            dialog_.charWpmText = fromQt(text);
            break;
        case kToneEdit:
            dialog_.toneText = fromQt(text);
            break;
        case kSnrEdit:
            dialog_.snrText = fromQt(text);
            break;
        case kQrmEdit:
            dialog_.qrmText = fromQt(text);
            break;
        case kBandwidthEdit:
            dialog_.bandwidthText = fromQt(text);
            break;
        default:
            break;
    }
}

// ---- Pick letters -----------------------------------------------------------------------

PickLettersWindow::PickLettersWindow(PickLettersDialog& dialog, SettingsRecord& settings,
                                     SelectionList& selection, DialogRunner runner, QWidget* parent,
                                     bool lessonInForce)
    : TemplateDialog(pickLettersTemplate(), std::move(runner), parent),
      dialog_(dialog),
      settings_(settings),
      selection_(selection) {
    using namespace selectcode;
    // The character boxes are too many for letters of their own: Tab reaches their rows and
    // Space ticks them; the first has the focus, so a stray Space never closes the dialog. The
    // group boxes go without too: the "All ..." button that begins each has one.
    std::set<int> characterBoxes;
    for (int id = kFirstBox; id <= kLastBox; ++id) characterBoxes.insert(id);
    assignMnemonics(characterBoxes, false);
    // dialog_ is the caller's record, not a copy as in the other windows, so changes made here
    // outlast the window, even after Cancel.
    openPickLetters(dialog_, settings_, selection_);
    // Set after openPickLetters, so a lesson in force wins over whatever that call left in the
    // flag; without a lesson its value stands.
    if (lessonInForce) dialog_.learningMode = true;
    refresh();
    if (QWidget* first = control(kFirstBox)) first->setFocus(Qt::OtherFocusReason);
}

void PickLettersWindow::refresh() {
    using namespace selectcode;
    // Box c has the control id kFirstBox + c, so boxes[3] belongs to kFirstBox + 3. controlClicked
    // subtracts kFirstBox to get back, which needs the ids to be consecutive.
    for (int c = 0; c < kCheckBoxCount; ++c) setChecked(button(kFirstBox + c), dialog_.boxes[c]);
    setChecked(button(kLearningMode), dialog_.learningMode);
    setChecked(button(kEmphasize), dialog_.emphasize);
    setEditText(kCountEdit, toQt(dialog_.countText));
}

void PickLettersWindow::controlClicked(int id) {
    using namespace selectcode;
    if (id == kIdOk) {
        // OK cannot be refused here: the window closes whatever the count box holds.
        confirmPickLetters(dialog_, settings_, selection_);
        accept();
        return;
    }
    if (id == kIdCancel) {
        reject();
        return;
    }
    // The buttons are recognised by a range of ids, so no unrelated control may get an id between
    // these two.
    if (id >= kSelectAll && id <= kNoProc) pressRangeButton(dialog_, id);
    if (id >= kFirstBox && id <= kLastBox) clickCharacterBox(dialog_, id - kFirstBox);
    if (id == kLearningMode) clickLearningMode(dialog_, settings_);
    if (id == kEmphasize) clickEmphasize(dialog_);
    refresh();
}

void PickLettersWindow::editTextEdited(int id, const QString& text) {
    if (id != selectcode::kCountEdit) return;
    editCount(dialog_, settings_, fromQt(text));
    // Unlike the other windows' plain text boxes, this one is rewritten after each edit, so it
    // shows what editCount made of the text.
    refresh();
}

void PickLettersWindow::editLostFocus(int id) {
    if (id != selectcode::kCountEdit) return;
    countLostFocus(dialog_, settings_);
    refresh();
}

void PickLettersWindow::stepEdit(int id, int delta) {
    if (id != selectcode::kCountEdit) return;
    stepCount(dialog_, settings_, delta);
    refresh();
}

// ---- Mode -------------------------------------------------------------------------------

ModeWindow::ModeWindow(SettingsRecord& settings, DialogRunner runner, QWidget* parent)
    : TemplateDialog(modeTemplate(), std::move(runner), parent),
      settings_(settings),
      dialog_(openModeDialog(settings)) {
    assignMnemonics();
    refresh();
    if (QWidget* chosen = control(dialog_.choice)) chosen->setFocus();
}

void ModeWindow::refresh() {
    setChecked(button(dialog_.choice), true);
    setChecked(button(modedlg::kSpeedLadder), dialog_.ladder);
}

void ModeWindow::controlClicked(int id) {
    if (id == kIdOk) {
        confirmModeDialog(dialog_, settings_);
        accept();
        return;
    }
    if (id == kIdCancel) {
        reject();
        return;
    }
    // The speed ladder box comes here along with the mode buttons.
    clickModeButton(dialog_, id);
    refresh();
}

// ---- About ------------------------------------------------------------------------------

AboutWindow::AboutWindow(DialogRunner runner, QWidget* parent)
    : TemplateDialog(aboutTemplate(), std::move(runner), parent) {
    assignMnemonics();
    // The cast gives null when the control is missing or is no label, and the template's own text
    // then stays.
    if (auto* version = qobject_cast<QLabel*>(control(aboutbox::kVersionLine)))
        version->setText(toQt(aboutVersionLine()));
}

}  // namespace tavik
