// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four dialogs of the menu, each a TemplateDialog that mirrors its logic record: every user
// action goes to the dialog's logic, and the widgets are then refreshed from the record.
#include "dialogs/mode_dialog.h"
#include "dialogs/output_options.h"
#include "dialogs/pick_letters.h"
#include "dialogs/sound_dialog.h"
#include "engine/program_state.h"
#include "qt/template_dialog.h"

namespace tavik {

// "Output options" (SetGen).
class OutputOptionsWindow : public TemplateDialog {
    Q_OBJECT
  public:
    OutputOptionsWindow(SettingsRecord& settings, PlaybackState& flags, DialogRunner runner,
                        QWidget* parent);
    const OutputOptionsDialog& record() const { return dialog_; }

  protected:
    void controlClicked(int id) override;
    void editTextEdited(int id, const QString& text) override;
    void editLostFocus(int id) override;
    void stepEdit(int id, int delta) override;

  private:
    void refresh();

    SettingsRecord& settings_;
    PlaybackState& flags_;
    OutputOptionsDialog dialog_;
    DialogRunner runner_;  // for the Sound dialog
};

// "Sound": keying, tone, quality and band conditions, opened from Output options.
class SoundWindow : public TemplateDialog {
    Q_OBJECT
  public:
    SoundWindow(SettingsRecord& settings, DialogRunner runner, QWidget* parent);
    const SoundDialog& record() const { return dialog_; }

  protected:
    void controlClicked(int id) override;
    void editTextEdited(int id, const QString& text) override;

  private:
    void refresh();

    SettingsRecord& settings_;
    SoundDialog dialog_;
};

// "Pick letters" (SelectCode). The record belongs to the main window, which clears its
// initialised flag before it opens the dialog.
class PickLettersWindow : public TemplateDialog {
    Q_OBJECT
  public:
    // `lessonInForce`: a course lesson is in force, and "Set from learning list" opens checked.
    PickLettersWindow(PickLettersDialog& dialog, SettingsRecord& settings, SelectionList& selection,
                      DialogRunner runner, QWidget* parent, bool lessonInForce = false);
    const PickLettersDialog& record() const { return dialog_; }

  protected:
    void controlClicked(int id) override;
    void editTextEdited(int id, const QString& text) override;
    void editLostFocus(int id) override;
    void stepEdit(int id, int delta) override;

  private:
    void refresh();

    PickLettersDialog& dialog_;
    SettingsRecord& settings_;
    SelectionList& selection_;
};

// "Mode".
class ModeWindow : public TemplateDialog {
    Q_OBJECT
  public:
    ModeWindow(SettingsRecord& settings, DialogRunner runner, QWidget* parent);

  protected:
    void controlClicked(int id) override;

  private:
    void refresh();

    SettingsRecord& settings_;
    ModeDialog dialog_;
};

// "&About Tavik" (AboutBox).
class AboutWindow : public TemplateDialog {
    Q_OBJECT
  public:
    AboutWindow(DialogRunner runner, QWidget* parent);
};

}  // namespace tavik
