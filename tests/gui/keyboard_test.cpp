// SPDX-License-Identifier: GPL-3.0-or-later
// The menus and dialogs by keyboard alone: an Alt+letter of its own for every item, Tab through
// radio groups, the first focus, and dialogs larger than the screen.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "gui_fixture.h"
#include "qt/dialog_windows.h"

namespace tavik::testing {
namespace {

// The letter after the '&' of a caption, in lower case; 0 when there is none.
QChar mnemonicOf(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// Checks that each caption has a mnemonic and that no two are alike.
void expectDistinctMnemonics(const std::string& where, const QStringList& captions) {
    std::map<QChar, QString> seen;
    for (const QString& caption : captions) {
        const QChar m = mnemonicOf(caption);
        EXPECT_FALSE(m.isNull()) << where << ": no mnemonic in \"" << caption.toStdString() << "\"";
        if (m.isNull()) continue;
        const auto [it, fresh] = seen.emplace(m, caption);
        EXPECT_TRUE(fresh) << where << ": \"" << caption.toStdString() << "\" and \""
                           << it->second.toStdString() << "\" share Alt+"
                           << QString(m).toStdString();
    }
}

QStringList menuCaptions(const QList<QAction*>& actions) {
    QStringList captions;
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible()) captions << a->text();
    return captions;
}

// Captions of every control of a dialog that is reached by Alt+letter, the controls in
// `exempt` (by id) left out.
QStringList dialogCaptions(QDialog& dialog, int exemptFirst = 0, int exemptLast = -1,
                           bool groupBoxes = true) {
    QStringList captions;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const int id = w->objectName().toInt();
        if (id >= exemptFirst && id <= exemptLast) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
            captions << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w); g && groupBoxes) captions << g->title();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) captions << l->text();
    }
    return captions;
}

TEST_F(GuiTest, EveryMenuItemHasAnAltLetterOfItsOwn) {
    create();
    expectDistinctMnemonics("menu bar", menuCaptions(window->menuBar()->actions()));
    for (QAction* top : window->menuBar()->actions()) {
        if (QMenu* menu = top->menu())
            expectDistinctMnemonics(menu->title().toStdString(), menuCaptions(menu->actions()));
    }
    // The keys users look for first.
    auto shortcutOf = [&](const char* name) {
        QAction* a = window->findChild<QAction*>(name);
        return a ? a->shortcut() : QKeySequence();
    };
    EXPECT_EQ(shortcutOf("50005"), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(shortcutOf("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcutOf("startStopShortcut"), QKeySequence(Qt::Key_F5));
}

TEST_F(GuiTest, F10OpensTheFirstMenuAndCtrlQCloses) {
    create();
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_F10);
    settle();
    QAction* active = window->menuBar()->activeAction();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, window->menuBar()->actions().value(0));
    if (QMenu* open = active->menu()) open->close();
    settle();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->isVisible());
}

struct DialogKeys : ::testing::Test {
    SettingsRecord settings;
    PlaybackState flags;
    SelectionList selection;
    PickLettersDialog record;
    DialogRunner runner = [](QDialog&) { return int(QDialog::Rejected); };
};

TEST_F(DialogKeys, EveryDialogItemHasAnAltLetterOfItsOwn) {
    OutputOptionsWindow output(settings, flags, runner, nullptr);
    expectDistinctMnemonics("Output options", dialogCaptions(output));
    ModeWindow mode(settings, runner, nullptr);
    expectDistinctMnemonics("Mode", dialogCaptions(mode));
    SoundWindow sound(settings, runner, nullptr);
    // The presets are reached by Tab.
    expectDistinctMnemonics(
        "Sound", dialogCaptions(sound, sounddlg::kGoodBand, sounddlg::kSummerStatic, false));
    for (QLineEdit* e : sound.findChildren<QLineEdit*>()) {
        bool labelled = false;
        for (QLabel* l : sound.findChildren<QLabel*>()) labelled |= l->buddy() == e;
        EXPECT_TRUE(labelled) << e->objectName().toStdString();
    }
    // The 56 character boxes are reached by Tab and ticked with Space, each group by the letter
    // of its "All ..." button; everything else has a letter.
    PickLettersWindow pick(record, settings, selection, runner, nullptr);
    expectDistinctMnemonics(
        "Pick letters", dialogCaptions(pick, selectcode::kFirstBox, selectcode::kLastBox, false));
    // The edits are reached by their labels.
    for (QLineEdit* e : output.findChildren<QLineEdit*>()) {
        bool labelled = false;
        for (QLabel* l : output.findChildren<QLabel*>()) labelled |= l->buddy() == e;
        EXPECT_TRUE(labelled) << e->objectName().toStdString();
    }
}

TEST_F(DialogKeys, PickLettersOpensWithTheFocusOnItsFirstCheckBox) {
    PickLettersWindow pick(record, settings, selection, runner, nullptr);
    pick.show();
    QApplication::setActiveWindow(&pick);
    QApplication::processEvents();
    EXPECT_EQ(pick.focusWidget(), pick.control(selectcode::kFirstBox));
}

TEST_F(DialogKeys, TabEntersARadioGroupOnItsCheckedButtonAndLeavesItWhole) {
    settings.Freq = 800;
    OutputOptionsWindow output(settings, flags, runner, nullptr);
    output.show();
    QApplication::setActiveWindow(&output);
    QLineEdit* wpm = output.edit(setgen::kWpmEdit);
    wpm->setFocus();
    QApplication::processEvents();
    QTest::keyClick(wpm, Qt::Key_Tab);
    EXPECT_EQ(output.focusWidget(), output.control(setgen::kFreq800));
    QTest::keyClick(output.focusWidget(), Qt::Key_Tab);
    QWidget* afterTone = output.focusWidget();
    auto* radio = qobject_cast<QRadioButton*>(afterTone);
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->isChecked()) << "the group size's checked button";
    EXPECT_NE(afterTone, output.control(setgen::kFreq1000));
    QTest::keyClick(afterTone, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(output.focusWidget(), output.control(setgen::kFreq800)) << "back the same way";
}

// Under a large scale factor (see the test's second run) the Pick letters dialog is taller than
// the screen: it keeps inside the screen and OK is reached by scrolling.
TEST_F(DialogKeys, DialogLargerThanTheScreenScrollsToItsButtons) {
    PickLettersWindow pick(record, settings, selection, runner, nullptr);
    pick.show();
    QApplication::processEvents();
    const QSize room = pick.screen()->availableGeometry().size();
    EXPECT_LE(pick.width(), room.width());
    EXPECT_LE(pick.height(), room.height());
    QWidget* ok = pick.control(kIdOk);
    ok->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QRect okInView(ok->mapTo(pick.scrollArea()->viewport(), QPoint(0, 0)), ok->size());
    EXPECT_TRUE(pick.scrollArea()->viewport()->rect().contains(okInView))
        << "OK is in view once it has the focus";
}

}  // namespace
}  // namespace tavik::testing
