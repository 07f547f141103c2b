// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/desktop_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"

namespace tavik {
namespace {

// Checks that the desktop settings survive being written into an existing INI text, and that bad
// input falls back to defaults. The first test writes into a text that already has three sections,
// then reads the result with the desktop reader and with the loader of the main settings. The
// second feeds small hand-written texts to the desktop reader alone.
TEST(DesktopSettings, RoundTripsThroughItsOwnSectionAndLeavesTheOthersAlone) {
    const std::string existing =
        "[Settings]\r\nWpm=17 ; mine\r\n[Codes]\r\nCode_A=1\r\n[Other]\r\nkeep=this\r\n";
    DesktopSettings d;
    d.saveOnExit = true;
    d.geometry = "AdnQywADAAAAAAA+/w==";
    d.boxFontSize = 14;
    // The paths hold characters that mean something in the file format: blanks at the ends, a
    // semicolon, quotes, and the percent sign that starts an escape.
    d.lastWordFile = " /home/me/my words;old/wd_50%.txt ";
    d.lastQsoFile = "/q/\"quoted\"'s qs_1.txt";
    const std::string text = desktopSettingsText(d, existing);

    EXPECT_EQ(text.substr(0, existing.size()), existing) << "the other sections stay as they were";
    const DesktopSettings back = desktopSettingsFromText(text);
    EXPECT_TRUE(back.saveOnExit);
    EXPECT_EQ(back.geometry, d.geometry);
    EXPECT_EQ(back.boxFontSize, 14);
    EXPECT_EQ(back.lastWordFile, d.lastWordFile);
    EXPECT_EQ(back.lastQsoFile, d.lastQsoFile);

    SettingsRecord settings;
    SelectionList list;
    loadConfigText(settings, list, text);
    EXPECT_EQ(settings.Wpm, 17);
}

TEST(DesktopSettings, MissingOrOddValuesGiveTheDefaults) {
    struct Case {
        const char* text;
        int fontSize;
        bool saveOnExit;
    };
    // A font size of 0 stands for the default: 5, 73 and -12 come back as 0, while 6 is taken.
    // SaveOnExit=2 reads as true.
    const Case cases[] = {
        {"", 0, false},
        {"[Desktop]\nBoxFontSize=5\nSaveOnExit=0\n", 0, false},
        {"[Desktop]\nBoxFontSize=73\nSaveOnExit=2\n", 0, true},
        {"[desktop]\nboxfontsize=6\n", 6, false},
        {"[Desktop]\nBoxFontSize=-12\nLastWordFile=%4\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DesktopSettings d = desktopSettingsFromText(c.text);
        EXPECT_EQ(d.boxFontSize, c.fontSize);
        EXPECT_EQ(d.saveOnExit, c.saveOnExit);
        EXPECT_TRUE(d.geometry.empty());
    }
    EXPECT_EQ(desktopSettingsFromText("[Desktop]\nLastWordFile=%4\n").lastWordFile, "%4")
        << "a broken escape stays as it stands";
}

}  // namespace
}  // namespace tavik
