// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/mode_dialog.h"

#include <array>
#include <iterator>
#include <string>

#include "config/practice_modes.h"
#include "config/settings_keys.h"
#include "tavik/version.h"

namespace tavik {
namespace {

using namespace modedlg;
using K = ControlKind;

// One radio button per row of the practice-mode table, 13 units apart, in the table's order;
// the speed ladder's box below them.
constexpr int kFirstModeY = 12;
constexpr int kModeSpacing = 13;
// Taken from the table, so a new mode row lengthens the control array, moves the ladder's box down
// and makes the dialog taller without further edits here.
constexpr int kModeCount = static_cast<int>(std::size(kPracticeModes));
constexpr int kLadderY = kFirstModeY + kModeSpacing * kModeCount + 5;

// The three extra places are OK and Cancel at 0 and 1, and the ladder's box after the modes. A
// mode's row i is therefore control i + 2, and this order is also the tab order.
constexpr std::array<ControlTemplate, kModeCount + 3> modeControls() {
    std::array<ControlTemplate, kModeCount + 3> controls{};
    controls[0] = {kIdOk, K::DefaultPushButton, "OK", 129, 7, 50, 14};
    controls[1] = {kIdCancel, K::PushButton, "Cancel", 129, 24, 50, 14};
    for (int i = 0; i < kModeCount; ++i) {
        const PracticeModeRow& row = kPracticeModes[i];
        controls[static_cast<std::size_t>(i) + 2] = {row.dialogId,
                                                     K::RadioButton,
                                                     row.caption,
                                                     15,
                                                     kFirstModeY + kModeSpacing * i,
                                                     row.captionWidth,
                                                     10};
    }
    controls[kModeCount + 2] = {
        kSpeedLadder, K::CheckBox, "Speed Ladder (checked copy)", 15, kLadderY, 160, 10};
    return controls;
}
// The template below keeps only a view of this array, so it must have static storage.
constexpr std::array kModeControls = modeControls();
constexpr DialogTemplate kModeTemplate{
    "Mode", "Mode Select", 0, 0, 186, kLadderY + 18, {kModeControls.data(), kModeControls.size()}};

// The row of a radio button; null for another id.
const PracticeModeRow* rowOfButton(int id) {
    for (const PracticeModeRow& row : kPracticeModes) {
        if (row.dialogId == id) return &row;
    }
    return nullptr;
}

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
    // Both fields are put right before modeRowOf reads the record, so the lookup works on offered
    // values.
    if (!offered(settingKeyOf(&SettingsRecord::OpMode), settings.OpMode)) settings.OpMode = 0;
    if (!offered(settingKeyOf(&SettingsRecord::Drill), settings.Drill)) settings.Drill = 0;
    const PracticeModeRow* row = modeRowOf(settings);
    // Only a Ladder of exactly 1 checks the box. A 2 kept from the file shows as unchecked, and OK
    // then stores 0.
    return ModeDialog{row != nullptr ? row->dialogId : kLetterGroups, settings.Ladder == 1};
}

void clickModeButton(ModeDialog& dialog, int id) {
    // An id outside the table leaves the choice alone, so a choice made by a click has a row when
    // confirmModeDialog looks it up.
    if (rowOfButton(id) != nullptr) dialog.choice = id;
    if (id == kSpeedLadder) dialog.ladder = !dialog.ladder;
}

void confirmModeDialog(const ModeDialog& dialog, SettingsRecord& settings) {
    // A choice of no row stores letter groups.
    const PracticeModeRow* row = rowOfButton(dialog.choice);
    // Mode and drill come from the same row and are written together, so an earlier drill cannot
    // linger beside a newly chosen mode.
    settings.OpMode = row != nullptr ? row->opMode : 0;
    settings.Drill = row != nullptr ? row->drill : 0;
    settings.Ladder = dialog.ladder ? 1 : 0;
}

std::string aboutVersionLine() {
    return "Ver " + std::string(kVersionFourParts);
}

}  // namespace tavik
