// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Pick letters dialog ("SelectCode", "Select Codes List"): the characters of the random
// letter groups, by check box or as the first LrnNum characters of the learning order, with
// optional weight on the newest. LrnNum is stored as soon as the count edit holds a valid
// count; the selection and EmphLast change only on OK.
#include <array>
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "dialogs/dialog_template.h"
#include "dialogs/number_edit.h"
#include "text/selection.h"

namespace tavik {

namespace selectcode {
inline constexpr int kSelectAll = 2000;
inline constexpr int kSelectNone = 2001;
inline constexpr int kAllAlpha = 2002;
inline constexpr int kNoAlpha = 2003;
inline constexpr int kAllNumeric = 2004;
inline constexpr int kNoNumeric = 2005;
inline constexpr int kAllSymbols = 2006;
inline constexpr int kNoSymbols = 2007;
inline constexpr int kAllProc = 2008;
inline constexpr int kNoProc = 2009;
inline constexpr int kFirstBox = 2010;  // the box of code index c is 2010 + c
inline constexpr int kLastBox = 2065;
inline constexpr int kCountEdit = 3042;
inline constexpr int kLearningMode = 3048;
inline constexpr int kEmphasize = 3049;
inline constexpr int kCountArrows = 3050;
}  // namespace selectcode

const DialogTemplate& pickLettersTemplate();

struct PickLettersDialog {
    // Cleared by the main window just before it opens the dialog, set at the end of opening;
    // until then the count edit's changes are ignored.
    bool pickLettersInitialised = false;
    std::array<bool, kCheckBoxCount> boxes{};  // by code index
    bool learningMode = false;                 // "Set from learning list"
    bool emphasize = false;                    // "Emphasize newest char"
    std::string countText;                     // 3042
    UpDown countArrows;                        // 3050, 2..43
};

// Opening: the boxes of the selected characters (Err has none), LrnNum in the count edit,
// learning mode off, emphasis from EmphLast. Expects pickLettersInitialised cleared.
void openPickLetters(PickLettersDialog& dialog, SettingsRecord& settings,
                     const SelectionList& selection);

// The ten range buttons 2000..2009: check or uncheck their range, then learning mode off.
void pressRangeButton(PickLettersDialog& dialog, int id);
// A click on the box of a code index toggles it and turns learning mode off.
void clickCharacterBox(PickLettersDialog& dialog, int codeIndex);
// A click on "Set from learning list" toggles it; turned on, the learning set replaces the
// checked characters.
void clickLearningMode(PickLettersDialog& dialog, const SettingsRecord& settings);
void clickEmphasize(PickLettersDialog& dialog);

// The count edit: the user changed its text (typing, pasting, deleting).
void editCount(PickLettersDialog& dialog, SettingsRecord& settings, std::string_view text);
// The count edit lost the focus: a count outside 2..43 is clamped, in the edit and in LrnNum.
void countLostFocus(PickLettersDialog& dialog, SettingsRecord& settings);
// One step of the count arrows or the Up and Down keys (+1, -1).
void stepCount(PickLettersDialog& dialog, SettingsRecord& settings, int delta);

// OK: rebuilds the selection from the boxes and stores EmphLast.
void confirmPickLetters(const PickLettersDialog& dialog, SettingsRecord& settings,
                        SelectionList& selection);

}  // namespace tavik
