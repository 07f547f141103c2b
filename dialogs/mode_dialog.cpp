// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/mode_dialog.h"

#include <string>

#include "config/settings_keys.h"
#include "tavik/version.h"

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
    // Drills
    {kWeakDrill, K::RadioButton, "Drill: Weak Characters", 15, 64, 160, 10},
    {kPairsDrill, K::RadioButton, "Drill: Confused Pairs", 15, 77, 160, 10},
    {kRecognitionDrill, K::RadioButton, "Drill: Instant Recognition", 15, 90, 160, 10},
    {kSpeedLadder, K::CheckBox, "Speed Ladder (checked copy)", 15, 108, 160, 10},
};
constexpr DialogTemplate kModeTemplate{"Mode", "Mode Select", 0, 0, 186, 126, kModeControls};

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
    if (!offered(settingKeyOf(&SettingsRecord::OpMode), settings.OpMode)) settings.OpMode = 0;
    if (!offered(settingKeyOf(&SettingsRecord::Drill), settings.Drill)) settings.Drill = 0;
    ModeDialog d{kLetterGroups + settings.OpMode, settings.Ladder == 1};
    if (settings.OpMode == 0 && settings.Drill != 0) d.choice = kQsoFile + settings.Drill;
    return d;
}

void clickModeButton(ModeDialog& dialog, int id) {
    if (id >= kLetterGroups && id <= kRecognitionDrill) dialog.choice = id;
    if (id == kSpeedLadder) dialog.ladder = !dialog.ladder;
}

void confirmModeDialog(const ModeDialog& dialog, SettingsRecord& settings) {
    const bool mode = dialog.choice >= kLetterGroups && dialog.choice <= kQsoFile;
    const bool drill = dialog.choice >= kWeakDrill && dialog.choice <= kRecognitionDrill;
    settings.OpMode = static_cast<std::uint16_t>(mode ? dialog.choice - kLetterGroups : 0);
    settings.Drill = static_cast<std::uint16_t>(drill ? dialog.choice - kQsoFile : 0);
    settings.Ladder = dialog.ladder ? 1 : 0;
}

std::string aboutVersionLine() {
    return "Ver " + std::string(kVersionFourParts);
}

}  // namespace tavik
