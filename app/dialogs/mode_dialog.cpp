/*
 * Holds the fixed layouts of the mode and about boxes and carries the mode choice between settings
 * and radio buttons. Opening turns OpMode into a button id, and clicks change only the ModeDialog.
 * The settings receive the choice when confirmModeDialog turns the id back into an OpMode.
 */
#include "app/dialogs/mode_dialog.h"

#include <string>

#include "app/config/settings_keys.h"
#include "app/version.h"

namespace tavik {
namespace {

using namespace modedlg;
using K = ControlKind;

constexpr ControlTemplate kModeControls[] = {
    {kIdOk, K::DefaultPushButton, "OK", 129, 7, 50, 14},
    {kIdCancel, K::PushButton, "Cancel", 129, 24, 50, 14},
    {kLetterGroups, K::RadioButton, "Random Letter Groups", 15, 12, 87, 10},
    {kGrids, K::RadioButton, "Random Grids", 15, 25, 61, 10},
    {kWordFile, K::RadioButton, "Rand Word/Phrase File", 15, 38, 91, 10},
    {kQsoFile, K::RadioButton, "Random QSO File", 15, 51, 73, 10},
};
constexpr DialogTemplate kModeTemplate{"Mode", "Mode Select", 0, 0, 186, 78, kModeControls};

constexpr ControlTemplate kAboutControls[] = {
    {kIdOk, K::DefaultPushButton, "OK", 65, 81, 50, 14},
    {kNoId, K::CentredLabel, "Tavik", 40, 12, 100, 8},
    {kNoId, K::CentredLabel, "Morse code receiving practice", 42, 32, 95, 8},
    {aboutbox::kVersionLine, K::CentredLabel, "Ver  0.0.0.0", 0, 52, 175, 8},
};
constexpr DialogTemplate kAboutTemplate{"AboutBox", "", 32, 32, 180, 102, kAboutControls};

}  // namespace

const DialogTemplate& modeTemplate() {
    return kModeTemplate;
}
const DialogTemplate& aboutTemplate() {
    return kAboutTemplate;
}

ModeDialog openModeDialog(SettingsRecord& settings) {
    // A value that offered() rejects is reset in the record itself, so the change stays even if
    // the dialog is never confirmed.
    if (!offered(settingKeyOf(&SettingsRecord::OpMode), settings.OpMode)) settings.OpMode = 0;
    // OpMode is an offset from kLetterGroups: 2 selects the id kLetterGroups + 2. Renumbering the
    // radio ids therefore changes what an existing OpMode selects.
    return {kLetterGroups + settings.OpMode};
}

void clickModeButton(ModeDialog& dialog, int id) {
    // Ids outside the radio range, such as one below kLetterGroups, leave the choice as it was.
    if (id >= kLetterGroups && id <= kQsoFile) dialog.choice = id;
}

void confirmModeDialog(const ModeDialog& dialog, SettingsRecord& settings) {
    // Checked before the subtraction is narrowed, since a choice below kLetterGroups would wrap to
    // a large 16-bit mode; such a choice stores 0.
    const bool valid = dialog.choice >= kLetterGroups && dialog.choice <= kQsoFile;
    settings.OpMode = static_cast<std::uint16_t>(valid ? dialog.choice - kLetterGroups : 0);
}

std::string aboutVersionLine() {
    return "Ver " + std::string(kVersionFourParts);
}

}  // namespace tavik
