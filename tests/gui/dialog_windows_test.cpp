// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dialogs pass what the user does to their logic and show its results.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "gui_fixture.h"
#include "qt/dialog_windows.h"
#include "tavik/version.h"

namespace tavik::testing {
namespace {

// Builds the real dialog windows on the fixture's settings, flags and selection, works their
// controls by number and then looks at what was stored. No dialog is run modally: a test clicks or
// types, and reads result() after OK, Enter or Escape. What a dialog opens itself goes to the
// runner, which notes the text of a message box in `warnings` and answers Ok at once, so no test
// waits for a user. The dialogs write to these records, at OK or sooner, so the records must
// outlive them.
struct DialogTest : ::testing::Test {
    SettingsRecord settings;
    PlaybackState flags;
    SelectionList selection;
    std::vector<std::string> warnings;
    DialogRunner runner = [this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            warnings.push_back(box->text().toStdString());
        return int(QMessageBox::Ok);
    };

    // The dialogs are not shown here, so no real change of focus takes place; the event is sent by
    // hand. sendEvent() handles it before returning, so the corrected text can be checked on the
    // next line.
    static void loseFocus(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    static void typeInto(QLineEdit* edit, const char* text) {
        edit->clear();
        // Typed key by key, so the edit reacts to each letter as it does for a user, which
        // setText() would not bring about.
        QTest::keyClicks(edit, text);
    }
    static void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
};

TEST_F(DialogTest, OutputOptionsPullsTheSpeedIntoRangeWhenLeavingTheEdit) {
    OutputOptionsWindow dialog(settings, flags, runner, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Code Output Configuration");
    QLineEdit* wpm = dialog.edit(setgen::kWpmEdit);
    EXPECT_EQ(wpm->text(), "13");
    // The range is 5 to 40: 3 is raised to 5 and 55 lowered to 40. The number may be out of range
    // while it is typed and is corrected on leaving the edit.
    typeInto(wpm, "3");
    loseFocus(wpm);
    EXPECT_EQ(wpm->text(), "5");
    typeInto(wpm, "55");
    loseFocus(wpm);
    EXPECT_EQ(wpm->text(), "40");
    EXPECT_EQ(settings.Wpm, 13) << "stored only by OK";
}

TEST_F(DialogTest, OutputOptionsEnterInTheSpeedEditStoresItWithinRange) {
    OutputOptionsWindow dialog(settings, flags, runner, nullptr);
    QLineEdit* wpm = dialog.edit(setgen::kWpmEdit);
    typeInto(wpm, "0");
    // No focus is lost here, so Enter has to apply the range on its own way to OK: the 0 is stored
    // as 5.
    pressEnter(wpm);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Wpm, 5);
}

TEST_F(DialogTest, OutputOptionsGridEditsShowCapitalsAndInvalidBoundsWarn) {
    OutputOptionsWindow dialog(settings, flags, runner, nullptr);
    QLineEdit* lower = dialog.edit(setgen::kLowerBounds);
    typeInto(lower, "dm");
    EXPECT_EQ(lower->text(), "DM");
    // CN begins with an earlier letter than DM, so the upper bound lies before the lower one and
    // OK must refuse the pair.
    typeInto(dialog.edit(setgen::kUpperBounds), "cn");
    dialog.button(setgen::kFreq800)->click();
    dialog.button(kIdOk)->click();

    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], kGridBoundsWarning);
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
    EXPECT_EQ(lower->text(), "DM");
    EXPECT_EQ(dialog.edit(setgen::kUpperBounds)->text(), "DN") << "the opening text is back";
    EXPECT_EQ(settings.Freq, 800) << "stored before the bounds were checked";
}

TEST_F(DialogTest, OutputOptionsArrowsStepTheTimeLimitWithinItsRange) {
    OutputOptionsWindow dialog(settings, flags, runner, nullptr);
    // The arrows are found by object name; findChild gives null for another name, which the ASSERT
    // catches before the clicks.
    auto* up = dialog.findChild<QToolButton*>("3052up");
    auto* down = dialog.findChild<QToolButton*>("3052down");
    ASSERT_TRUE(up && down);
    // At 0 the down arrow has no effect. Two clicks up then give 2, and the Up key inside the edit
    // makes it 3, the same step as the arrow.
    down->click();
    EXPECT_EQ(dialog.edit(setgen::kTimeLimitEdit)->text(), "0");
    up->click();
    up->click();
    EXPECT_EQ(dialog.edit(setgen::kTimeLimitEdit)->text(), "2");
    QTest::keyClick(dialog.edit(setgen::kTimeLimitEdit), Qt::Key_Up);
    EXPECT_EQ(dialog.edit(setgen::kTimeLimitEdit)->text(), "3");
}

TEST_F(DialogTest, PickLettersUpArrowTurnsLearningModeOnWithThreeCharacters) {
    PickLettersDialog record;
    PickLettersWindow dialog(record, settings, selection, runner, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Select Codes List");
    EXPECT_TRUE(dialog.button(selectcode::kFirstBox)->isChecked()) << "A of the built-in list";
    EXPECT_FALSE(dialog.button(selectcode::kLearningMode)->isChecked());

    // One step up from the built-in count of 2. The arrow alone switches learning mode on and
    // checks the first three course letters.
    dialog.findChild<QToolButton*>("3050up")->click();
    EXPECT_EQ(dialog.edit(selectcode::kCountEdit)->text(), "3");
    EXPECT_TRUE(dialog.button(selectcode::kLearningMode)->isChecked());
    std::string checked;
    for (int c = 0; c < kCheckBoxCount; ++c)
        if (dialog.button(selectcode::kFirstBox + c)->isChecked())
            checked += dialog.button(selectcode::kFirstBox + c)->text().toStdString();
    EXPECT_EQ(checked, "KMR");
    // Stored at once, before any OK, unlike the speed in the output options.
    EXPECT_EQ(settings.LrnNum, 3);

    dialog.button(selectcode::kAllAlpha)->click();
    EXPECT_FALSE(dialog.button(selectcode::kLearningMode)->isChecked());
    pressEnter(dialog.button(selectcode::kLearningMode));  // Enter on a check box: OK
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(selection.selectedCount, 26);
}

TEST_F(DialogTest, PickLettersTypedCountIsClampedWhenLeaving) {
    PickLettersDialog record;
    PickLettersWindow dialog(record, settings, selection, runner, nullptr);
    QLineEdit* count = dialog.edit(selectcode::kCountEdit);
    // Typing alone does not switch learning mode on. Leaving the edit does, after lowering 50 to
    // the largest count, 43, and the count is stored without OK.
    typeInto(count, "50");
    EXPECT_FALSE(dialog.button(selectcode::kLearningMode)->isChecked());
    loseFocus(count);
    EXPECT_EQ(count->text(), "43");
    EXPECT_TRUE(dialog.button(selectcode::kLearningMode)->isChecked());
    EXPECT_EQ(settings.LrnNum, 43);
}

TEST_F(DialogTest, ModeDialogOpensOnTheCurrentModeAndStoresTheChoiceOnOk) {
    settings.OpMode = 2;
    ModeWindow dialog(settings, runner, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Mode Select");
    EXPECT_TRUE(dialog.button(modedlg::kWordFile)->isChecked());
    EXPECT_EQ(dialog.focusWidget(), dialog.button(modedlg::kWordFile));
    dialog.button(modedlg::kQsoFile)->click();
    EXPECT_FALSE(dialog.button(modedlg::kWordFile)->isChecked());
    // The click changes the buttons only; OpMode keeps its 2 until OK stores 3.
    EXPECT_EQ(settings.OpMode, 2);
    dialog.button(kIdOk)->click();
    EXPECT_EQ(settings.OpMode, 3);
}

TEST_F(DialogTest, ModeDialogEscapeKeepsTheMode) {
    settings.OpMode = 9;
    ModeWindow dialog(settings, runner, nullptr);
    EXPECT_TRUE(dialog.button(modedlg::kLetterGroups)->isChecked());
    dialog.button(modedlg::kGrids)->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Escape drops the click on kGrids. The 9 does not come back either: it matches no mode, so
    // the dialog opened on letter groups and the setting became 0.
    EXPECT_EQ(settings.OpMode, 0);
}

TEST_F(DialogTest, ModeDialogOffersTheDrillsBelowTheModesInOneGroup) {
    settings.OpMode = 0;
    settings.Drill = 2;
    ModeWindow dialog(settings, runner, nullptr);
    EXPECT_TRUE(dialog.button(modedlg::kPairsDrill)->isChecked());
    EXPECT_FALSE(dialog.button(modedlg::kSpeedLadder)->isChecked());
    // A drill and a mode exclude each other, as the modes do.
    dialog.button(modedlg::kGrids)->click();
    EXPECT_FALSE(dialog.button(modedlg::kPairsDrill)->isChecked());
    dialog.button(modedlg::kRecognitionDrill)->click();
    EXPECT_FALSE(dialog.button(modedlg::kGrids)->isChecked());
    dialog.button(modedlg::kSpeedLadder)->click();
    EXPECT_TRUE(dialog.button(modedlg::kSpeedLadder)->isChecked());
    dialog.button(kIdOk)->click();
    // A drill is kept as OpMode 0 with its number in Drill: 2 opened as the pairs drill, 3 is the
    // speed ladder, which also sets Ladder.
    EXPECT_EQ(settings.OpMode, 0);
    EXPECT_EQ(settings.Drill, 3);
    EXPECT_EQ(settings.Ladder, 1);
}

TEST_F(DialogTest, AboutBoxShowsTheVersionLine) {
    AboutWindow dialog(runner, nullptr);
    auto* version = qobject_cast<QLabel*>(dialog.control(aboutbox::kVersionLine));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), "Ver " + std::string(kVersionFourParts));
}

TEST_F(DialogTest, EveryControlHasAnAccessibleName) {
    PickLettersDialog record;
    OutputOptionsWindow output(settings, flags, runner, nullptr);
    PickLettersWindow pick(record, settings, selection, runner, nullptr);
    ModeWindow mode(settings, runner, nullptr);
    // The list type is spelled out because the three addresses have different types, from which
    // none could be deduced.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&output, &pick, &mode}) {
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            // Names that begin with a digit belong to the dialog's numbered controls; other
            // children, such as Qt's own helper widgets, are passed over. The test for an empty
            // name comes first because at(0) needs a character.
            if (!w->objectName().isEmpty() && w->objectName().at(0).isDigit()) {
                EXPECT_FALSE(w->accessibleName().isEmpty())
                    << dialog->objectName().toStdString() << " " << w->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tavik::testing

namespace tavik::testing {
namespace {

// A picture of a dialog as shown, for the documentation, when TAVIK_SCREENSHOT_DIR names a
// folder (tools/desktop-screenshots/dialog-screenshots sets it).
void keepScreenshot(QWidget& dialog, const char* name) {
    const char* folder = std::getenv("TAVIK_SCREENSHOT_DIR");
    // Without the variable, or with an empty one, nothing is shown or written, so an ordinary run
    // leaves no pictures.
    if (folder == nullptr || *folder == '\0') return;
    // Shown and given its pending events first, so that the picture has the final layout. A file
    // that cannot be written fails the test.
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
}

TEST_F(DialogTest, SoundOpensFromOutputOptionsAndStoresItsPresetAndOtherToneOnItsOk) {
    bool opened = false;
    // Runs inside the click on kSound below, so `opened` is settled when that click returns.
    // Dialogs other than the sound window go on to the usual runner.
    DialogRunner answer = [&](QDialog& d) {
        auto* sound = qobject_cast<SoundWindow*>(&d);
        if (sound == nullptr) return runner(d);
        opened = true;
        EXPECT_EQ(sound->windowTitle(), "Sound and Band Conditions");
        sound->button(sounddlg::kSummerStatic)->click();
        sound->button(sounddlg::kToneOther)->click();
        typeInto(sound->edit(sounddlg::kToneEdit), "700");
        EXPECT_TRUE(sound->button(sounddlg::kNoise)->isChecked());
        EXPECT_TRUE(sound->button(sounddlg::kQrnHeavy)->isChecked());
        keepScreenshot(*sound, "sound-dialog");
        sound->button(kIdOk)->click();
        // Hands back the result set by the sound window's own OK, which tells the output options
        // that it was accepted.
        return sound->result();
    };
    OutputOptionsWindow output(settings, flags, answer, nullptr);
    keepScreenshot(output, "output-options");
    output.button(setgen::kSound)->click();
    EXPECT_TRUE(opened);
    // OK of the output options is never pressed, so these values were stored by the sound window
    // itself. The tone of 700 goes to Tone and leaves Freq at 600; the noise and static values
    // come from the preset.
    EXPECT_EQ(settings.Tone, 700);
    EXPECT_EQ(settings.Freq, 600);
    EXPECT_EQ(settings.Qrn, 2);
    EXPECT_EQ(settings.Qsb, 2);
    EXPECT_EQ(settings.Noise, 1);
    EXPECT_EQ(settings.Keying, 1);
}

}  // namespace
}  // namespace tavik::testing
