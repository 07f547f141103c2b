// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Mode dialog ("Mode", "Mode Select"), which chooses the practice mode of the next START,
// and the About box ("AboutBox").
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "dialogs/dialog_template.h"

namespace tavik {

namespace modedlg {
// Each row of the practice-mode table has its button (config/practice_modes.h); these are the
// first rows'.
inline constexpr int kLetterGroups = 3035;
inline constexpr int kGrids = 3036;
inline constexpr int kWordFile = 3037;
inline constexpr int kQsoFile = 3038;
// The drills, which draw letter groups (mode 0), in the same group.
inline constexpr int kWeakDrill = 3039;
inline constexpr int kPairsDrill = 3040;
inline constexpr int kRecognitionDrill = 3041;
inline constexpr int kSpeedLadder = 3042;  // check box
}  // namespace modedlg

namespace aboutbox {
inline constexpr int kVersionLine = 3034;
}  // namespace aboutbox

const DialogTemplate& modeTemplate();
const DialogTemplate& aboutTemplate();

struct ModeDialog {
    int choice = modedlg::kLetterGroups;  // the checked button, which also has the focus
    bool ladder = false;                  // the speed ladder's box
};

// Opening: an OpMode of no mode becomes 0 at once, even if the dialog is then cancelled, and so
// does a Drill outside 0..3. A drill of letter groups is the choice; with another mode the
// drill is not shown.
ModeDialog openModeDialog(SettingsRecord& settings);
// A click on a mode's or a drill's button makes it the choice; 3042 toggles the ladder; other
// ids are ignored.
void clickModeButton(ModeDialog& dialog, int id);
// OK: OpMode from the choice (a drill's is 0), Drill from it (a mode's is 0), and Ladder.
void confirmModeDialog(const ModeDialog& dialog, SettingsRecord& settings);

// The About box's version line, put into 3034 when the box opens.
std::string aboutVersionLine();

}  // namespace tavik
