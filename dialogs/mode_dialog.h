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
inline constexpr int kLetterGroups = 3035;  // the button of OpMode n is 3035 + n
inline constexpr int kGrids = 3036;
inline constexpr int kWordFile = 3037;
inline constexpr int kQsoFile = 3038;
// Below the modes, in the same group: the drills, which draw letter groups (mode 0). The
// button of Drill n is 3038 + n.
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

// Opening: an OpMode outside 0..3 becomes 0 at once, even if the dialog is then cancelled, and
// so does a Drill outside 0..3. A drill of letter groups is the choice; with another mode the
// drill is not shown.
ModeDialog openModeDialog(SettingsRecord& settings);
// A click on 3035..3041 makes that button the choice; 3042 toggles the ladder; other ids are
// ignored.
void clickModeButton(ModeDialog& dialog, int id);
// OK: OpMode from the choice (a drill's is 0), Drill from it (a mode's is 0), and Ladder.
void confirmModeDialog(const ModeDialog& dialog, SettingsRecord& settings);

// The About box's version line, put into 3034 when the box opens.
std::string aboutVersionLine();

}  // namespace tavik
