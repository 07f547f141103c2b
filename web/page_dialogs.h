// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialogs of the page, over the dialogs' own logic: the page draws a dialog from its template
// (the controls with their captions, in tab order) and its state (the checked buttons and the
// edits' texts), and passes every click, edit, arrow step, OK and Cancel through here, as the Qt
// dialogs mirror the same records.
#include <optional>
#include <string>
#include <variant>

#include "dialogs/mode_dialog.h"
#include "dialogs/output_options.h"
#include "dialogs/pick_letters.h"
#include "dialogs/sound_dialog.h"
#include "engine/program_state.h"

namespace tavik {

class PageDialogs {
  public:
    explicit PageDialogs(ProgramState& p) : p_(p) {}

    // Opens "mode", "output", "letters" or "sound" (what opening resets in the settings is reset
    // now) and returns {template, state}; "" for another name. `lessonInForce`: Pick letters
    // shows "Set from learning list" set, as a lesson of the course is.
    std::string open(const std::string& name, bool lessonInForce = false);
    // Whether Pick letters is the dialog open.
    bool pickingLetters() const { return std::holds_alternative<PickLettersDialog>(open_); }
    bool isOpen() const { return !std::holds_alternative<std::monostate>(open_); }
    // A click on a button, check box or radio button; the state after it.
    std::string click(int id);
    // An edit's text as typed; `done` when the edit loses the focus.
    std::string edit(int id, const std::string& text, bool done);
    // An arrow of the up-down control `id`: +1 up, -1 down.
    std::string step(int id, int delta);
    // OK: {closed, message}; a dialog that stays open says why in message.
    std::string confirm();
    void cancel() { open_ = std::monostate{}; }

  private:
    std::string state() const;
    ProgramState& p_;
    std::variant<std::monostate, ModeDialog, OutputOptionsDialog, PickLettersDialog, SoundDialog>
        open_;
};

}  // namespace tavik
