// SPDX-License-Identifier: GPL-3.0-or-later
// The table of practice modes: every row can be chosen and sent, and the settings, the Mode
// dialog and the command line find each row by what they store.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "config/practice_modes.h"
#include "config/settings_keys.h"

namespace tavik::testing {
namespace {

TEST(PracticeModes, EveryRowIsFoundByWhatItStoresAndByItsName) {
    std::set<int> buttons;
    std::set<std::pair<int, int>> stored;
    for (const PracticeModeRow& row : kPracticeModes) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(buttons.insert(row.dialogId).second) << "one button per row";
        EXPECT_TRUE(stored.insert({row.opMode, row.drill}).second) << "one row per setting";
        SettingsRecord s;
        s.OpMode = row.opMode;
        s.Drill = row.drill;
        EXPECT_EQ(modeRowOf(s), &row);
        EXPECT_EQ(modeRowNamed(row.name, row.drill != 0), &row);
        // The OpMode and Drill keys offer what the row stores.
        EXPECT_TRUE(offered(settingKeyOf(&SettingsRecord::OpMode), row.opMode));
        EXPECT_TRUE(offered(settingKeyOf(&SettingsRecord::Drill), row.drill));
        // A drill draws letter groups.
        if (row.drill != 0) {
            EXPECT_EQ(row.opMode, 0);
        }
    }
}

TEST(PracticeModes, EveryRowHasItsTextSourceAndReadsSettingsThatExist) {
    for (const PracticeModeRow& row : kPracticeModes) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_FALSE(row.caption.empty());
        EXPECT_FALSE(row.help.empty());
        if (row.sequencer == ModeSequencer::Groups) {
            ASSERT_NE(row.source, nullptr);
            CurrentText text;
            RandomState random;
            seedRandom(random, 7);
            SettingsRecord s;
            SelectionList selection;
            std::array<bool, kCheckBoxCount> checked{};
            for (std::uint8_t c : learningSet(s.LrnNum)) checked[c] = true;
            setSelection(selection, checked, true, false, s.LrnNum);
            row.source(text, s, selection, random);
            ASSERT_GE(text.sendLength, 2u) << "a text of at least one character";
            EXPECT_EQ(text.SendText[text.sendLength - 1], ' ') << "it ends in its space";
        } else {
            EXPECT_FALSE(row.folder.empty());
        }
        std::istringstream keys{std::string(row.keys)};
        for (std::string key; keys >> key;) {
            EXPECT_NE(findSettingKey(key), nullptr) << key;
        }
    }
}

TEST(PracticeModes, AValueOfNoRowIsNoMode) {
    SettingsRecord s;
    s.OpMode = 9;
    EXPECT_EQ(modeRowOf(s), nullptr);
    EXPECT_FALSE(offered(settingKeyOf(&SettingsRecord::OpMode), 9));
    EXPECT_EQ(modeRowNamed("weak", false), nullptr) << "a drill is no --mode";
    EXPECT_EQ(modeRowNamed("groups", true), nullptr) << "a mode is no --drill";
    // A drill over another mode than letter groups is that mode.
    s.OpMode = 1;
    s.Drill = 2;
    EXPECT_EQ(modeRowOf(s), modeRowOf(std::uint16_t{1}));
}

}  // namespace
}  // namespace tavik::testing
