/*
 * Tests the mode dialog without a window: opening turns the settings record into a dialog state,
 * clicks change that state alone, and confirming writes the choice back to the record. The last
 * tests look up controls in the dialog templates and compare their texts, including the version
 * line of the about box.
 */
#include "app/dialogs/mode_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/version.h"

namespace tavik {
namespace {

using namespace modedlg;

struct OpenRow {
    const char* name;
    std::uint16_t opMode;
    int choice;
    std::uint16_t opModeAfterOpening;
};

void PrintTo(const OpenRow& row, std::ostream* os) {
    *os << row.name;
}

class OpenModeDialog : public ::testing::TestWithParam<OpenRow> {};

TEST_P(OpenModeDialog, ChecksTheButtonOfTheModeAndResetsAnUnknownMode) {
    SettingsRecord s;
    s.OpMode = GetParam().opMode;
    // Opening may itself change the record: mode 9 becomes 0 here, before any button is clicked.
    const ModeDialog d = openModeDialog(s);
    EXPECT_EQ(d.choice, GetParam().choice);
    // Cancel stores nothing more, so what opening left is what stays.
    EXPECT_EQ(s.OpMode, GetParam().opModeAfterOpening);
}

// The four valid modes keep their value. 9 and 65535, the largest 16-bit value, both lead to the
// letter groups button and mode 0.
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
    // An id that belongs to no mode button leaves the earlier choice standing.
    clickModeButton(d, kIdCancel);  // not a mode button
    EXPECT_EQ(d.choice, kQsoFile);
    EXPECT_EQ(s.OpMode, 0) << "nothing is stored before OK";
    confirmModeDialog(d, s);
    EXPECT_EQ(s.OpMode, 3);
}

TEST(ModeDialog, OkWithAChoiceOutsideTheButtonsStoresLetterGroups) {
    SettingsRecord s;
    // Starts from 2 so that the 0 expected below can only come from the confirmation, not from a
    // default.
    s.OpMode = 2;
    confirmModeDialog(ModeDialog{4000}, s);
    EXPECT_EQ(s.OpMode, 0);
}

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
    // The template's own text has two spaces after "Ver", the generated line only one.
    EXPECT_EQ(findControl(aboutTemplate(), aboutbox::kVersionLine)->text, "Ver  0.0.0.0");
    EXPECT_TRUE(aboutTemplate().caption.empty());
}

}  // namespace
}  // namespace tavik
