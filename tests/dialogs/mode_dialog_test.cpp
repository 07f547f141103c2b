// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/mode_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavik/version.h"

namespace tavik {
namespace {

using namespace modedlg;

// Runs the mode dialog's functions on plain records, with no window, and checks the About box
// texts. Opening turns a SettingsRecord into a ModeDialog holding one chosen button and a ladder
// flag, and puts 0 in the record for a mode or drill it does not know. Clicks change only the
// dialog, and confirming writes the choice back as mode, drill and ladder. Tables of rows drive
// the opening tests, while the OK tests go through open, click and confirm in that order.
struct OpenRow {
    const char* name;
    std::uint16_t opMode;
    int choice;
    std::uint16_t opModeAfterOpening;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages;
// without it the row would be printed as raw bytes.
void PrintTo(const OpenRow& row, std::ostream* os) {
    *os << row.name;
}

class OpenModeDialog : public ::testing::TestWithParam<OpenRow> {};

// The record is changed by opening itself: a stored 9 checks kLetterGroups and leaves OpMode at 0
// before any button is pressed.
TEST_P(OpenModeDialog, ChecksTheButtonOfTheModeAndResetsAnUnknownMode) {
    SettingsRecord s;
    s.OpMode = GetParam().opMode;
    const ModeDialog d = openModeDialog(s);
    EXPECT_EQ(d.choice, GetParam().choice);
    // Cancel stores nothing more, so what opening left is what stays.
    EXPECT_EQ(s.OpMode, GetParam().opModeAfterOpening);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenModeDialog,
                         ::testing::Values(OpenRow{"LetterGroups", 0, kLetterGroups, 0},
                                           OpenRow{"Grids", 1, kGrids, 1},
                                           OpenRow{"WordFile", 2, kWordFile, 2},
                                           OpenRow{"QsoFile", 3, kQsoFile, 3},
                                           OpenRow{"NineFromTheFile", 9, kLetterGroups, 0},
                                           OpenRow{"Largest", 65535, kLetterGroups, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModeDialog, OkStoresTheClickedMode) {
    SettingsRecord s;
    ModeDialog d = openModeDialog(s);
    clickModeButton(d, kQsoFile);
    clickModeButton(d, kIdCancel);  // not a mode button
    EXPECT_EQ(d.choice, kQsoFile);
    EXPECT_EQ(s.OpMode, 0) << "nothing is stored before OK";
    confirmModeDialog(d, s);
    EXPECT_EQ(s.OpMode, 3);
}

// Only the choice is given, and 4000 is no button's id. Confirming falls back to mode 0, so the 2
// set beforehand must be overwritten and not kept.
TEST(ModeDialog, OkWithAChoiceOutsideTheButtonsStoresLetterGroups) {
    SettingsRecord s;
    s.OpMode = 2;
    confirmModeDialog(ModeDialog{4000}, s);
    EXPECT_EQ(s.OpMode, 0);
}

// ladder is the number in the settings and ladderBox the state shown for it; only 1 ticks the box,
// so a stored 5 shows it clear.
struct DrillOpenRow {
    const char* name;
    std::uint16_t opMode;
    std::uint16_t drill;
    std::int32_t ladder;
    int choice;
    std::uint16_t drillAfterOpening;
    bool ladderBox;
};

void PrintTo(const DrillOpenRow& row, std::ostream* os) {
    *os << row.name;
}

class OpenModeDialogWithDrills : public ::testing::TestWithParam<DrillOpenRow> {};

// A drill takes the place of the mode button only under OpMode 0. With OpMode 1 and drill 1 the
// choice is kGrids and the drill stays 1, while an unknown drill 7 is set to 0.
TEST_P(OpenModeDialogWithDrills, ChecksTheDrillOfLetterGroupsAndResetsAnUnknownDrill) {
    const DrillOpenRow& row = GetParam();
    SettingsRecord s;
    s.OpMode = row.opMode;
    s.Drill = row.drill;
    s.Ladder = row.ladder;
    const ModeDialog d = openModeDialog(s);
    EXPECT_EQ(d.choice, row.choice);
    EXPECT_EQ(d.ladder, row.ladderBox);
    EXPECT_EQ(s.Drill, row.drillAfterOpening);
}

INSTANTIATE_TEST_SUITE_P(
    Drills, OpenModeDialogWithDrills,
    ::testing::Values(DrillOpenRow{"Weak", 0, 1, 0, kWeakDrill, 1, false},
                      DrillOpenRow{"Pairs", 0, 2, 1, kPairsDrill, 2, true},
                      DrillOpenRow{"Recognition", 0, 3, 0, kRecognitionDrill, 3, false},
                      // A drill kept in the file beside another mode: the mode is the choice.
                      DrillOpenRow{"DrillWithGrids", 1, 1, 0, kGrids, 1, false},
                      DrillOpenRow{"UnknownDrill", 0, 7, 0, kLetterGroups, 0, false},
                      DrillOpenRow{"LadderOtherThanOne", 2, 0, 5, kWordFile, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConfirmRow {
    const char* name;
    std::vector<int> clicks;
    std::uint16_t opMode;
    std::uint16_t drill;
    std::int32_t ladder;
};

// Modes and drills share one choice, so the last such click wins: kRecognitionDrill then kWordFile
// stores mode 2 and drill 0. The ladder is apart from that choice and toggles, so two clicks on it
// end at 0 whatever is clicked between them.
TEST(ModeDialog, OkStoresTheModeOrTheDrillAndTheLadder) {
    const std::vector<ConfirmRow> rows = {
        {"drill over grids", {kGrids, kPairsDrill}, 0, 2, 0},
        {"mode after a drill", {kRecognitionDrill, kWordFile}, 2, 0, 0},
        {"ladder ticked", {kSpeedLadder, kWeakDrill}, 0, 1, 1},
        {"ladder ticked and unticked", {kSpeedLadder, kQsoFile, kSpeedLadder}, 3, 0, 0},
        {"ids beside the buttons", {kWeakDrill, kLetterGroups - 2, kLetterGroups - 1}, 0, 1, 0},
    };
    for (const ConfirmRow& row : rows) {
        SettingsRecord s;
        // No row expects mode 1 or drill 3, so a confirm that left either field untouched would
        // fail in every row.
        s.OpMode = 1;
        s.Drill = 3;
        ModeDialog d = openModeDialog(s);
        for (int id : row.clicks) clickModeButton(d, id);
        confirmModeDialog(d, s);
        EXPECT_EQ(s.OpMode, row.opMode) << row.name;
        EXPECT_EQ(s.Drill, row.drill) << row.name;
        EXPECT_EQ(s.Ladder, row.ladder) << row.name;
    }
}

// Looking each caption up by its id ties the constants used by the click tests to the words the
// user sees.
TEST(ModeDialog, TemplateCaptionsTheButtonsByMode) {
    const DialogTemplate& t = modeTemplate();
    EXPECT_EQ(t.caption, "Mode Select");
    EXPECT_EQ(findControl(t, kLetterGroups)->text, "Random Letter Groups");
    EXPECT_EQ(findControl(t, kGrids)->text, "Random Grids");
    EXPECT_EQ(findControl(t, kWordFile)->text, "Rand Word/Phrase File");
    EXPECT_EQ(findControl(t, kQsoFile)->text, "Random QSO File");
}

TEST(AboutBox, VersionLineReplacesThePlaceholder) {
    // The project's three-part version with a fourth part, 0.
    EXPECT_EQ(aboutVersionLine(), "Ver " + std::string(kVersion) + ".0");
    // The template keeps its own placeholder, with two spaces after Ver; the real number comes
    // only from aboutVersionLine.
    EXPECT_EQ(findControl(aboutTemplate(), aboutbox::kVersionLine)->text, "Ver  0.0.0.0");
    EXPECT_TRUE(aboutTemplate().caption.empty());
}

}  // namespace
}  // namespace tavik
