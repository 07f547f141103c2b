// SPDX-License-Identifier: GPL-3.0-or-later
// The program in German: the translations are built beside the program and loaded for the
// user's language, every caption and message of the core has its translation, and a message's
// path and reason survive its translation.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <functional>

#include "dialogs/mode_dialog.h"
#include "dialogs/output_options.h"
#include "dialogs/pick_letters.h"
#include "dialogs/sound_dialog.h"
#include "engine/loaders.h"
#include "engine/status_line.h"
#include "gui/gui_fixture.h"
#include "playback/voice_bank.h"
#include "playback/wav_recorder.h"
#include "qt/core_texts.h"
#include "qt/languages.h"
#include "qt/template_dialog.h"
#include "support/fake_shell.h"
#include "text/text_file.h"

namespace tavik::testing {
namespace {

// Installs the translations for a language as the program does at its start, and takes them
// away again afterwards.
class Language : public GuiTest {
  protected:
    bool use(const QLocale& locale) {
        QLocale::setDefault(locale);
        return loadTranslations(*QCoreApplication::instance(), TAVIK_PROGRAM_DIR, locale);
    }
    void TearDown() override {
        GuiTest::TearDown();
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QLocale::setDefault(QLocale::c());
    }
    QStringList menuTitles() const {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions()) titles << a->text();
        return titles;
    }
};

struct LanguageCase {
    const char* name;
    QLocale::Language language;
    bool ours;               // Tavik's own translation is found
    QStringList menus;       // the menu bar
    const char* mode;        // the mode in the status line
    const char* saveButton;  // Qt's own text in the close prompt
};

class LanguageCases : public Language, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageCases, WindowAndQtTextsFollowTheLanguage) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(use(QLocale(c.language)), c.ours);
    create();
    EXPECT_EQ(menuTitles(), c.menus);
    EXPECT_TRUE(window->statusText().startsWith(QString::fromUtf8(c.mode)))
        << window->statusText().toStdString();

    // Qt's own buttons come in the same language as Tavik's texts.
    window->state().settings.Wpm += 1;
    QString save;
    boxAnswer = [&save](QMessageBox& box) {
        save = box.button(QMessageBox::Save)->text().remove(QLatin1Char('&'));
        return int(QMessageBox::Cancel);
    };
    window->close();
    if (c.language != QLocale::English &&
        !QTranslator().load(QLocale(c.language), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        GTEST_SKIP() << "Qt's own translations (qt6-translations-l10n) are not installed, so its "
                        "buttons stay in English";
    }
    EXPECT_EQ(save, QString::fromUtf8(c.saveButton));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCases,
                         ::testing::Values(LanguageCase{"English",
                                                        QLocale::English,
                                                        false,
                                                        {"&Settings", "&Mode", "&View", "&Help"},
                                                        "Random Letter Groups",
                                                        "Save"},
                                           LanguageCase{
                                               "German",
                                               QLocale::German,
                                               true,
                                               {"&Einstellungen", "&Modus", "&Ansicht", "&Hilfe"},
                                               "Buchstabengruppen",
                                               "Speichern"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under LANG=de_DE.UTF-8 (the test registered with that environment) the program's start finds
// the German translation for the system language.
TEST_F(Language, SystemLanguageGermanLoadsTheGermanTranslation) {
    if (QLocale::system().language() != QLocale::German)
        GTEST_SKIP() << "runs with LANG=de_DE.UTF-8 (the test gui_language_de)";
    EXPECT_TRUE(loadTranslations(*QCoreApplication::instance(), TAVIK_PROGRAM_DIR, QLocale()));
    create();
    EXPECT_EQ(menuTitles().value(0), QStringLiteral("&Einstellungen"));
    EXPECT_EQ(startStop()->text(), QStringLiteral("START"));
}

// Every caption of every dialog is in the table the translations are made from.
TEST(CoreTexts, EveryDialogCaptionIsKnown) {
    const auto known = knownCaptions();
    auto isKnown = [&known](std::string_view text) {
        return std::any_of(known.begin(), known.end(), [text](const char* k) { return text == k; });
    };
    for (const DialogTemplate* layout :
         {&modeTemplate(), &aboutTemplate(), &outputOptionsTemplate(), &pickLettersTemplate(),
          &soundTemplate()}) {
        if (!layout->caption.empty()) {
            EXPECT_TRUE(isKnown(layout->caption)) << layout->caption;
        }
        for (const ControlTemplate& c : layout->controls) {
            // The characters' own boxes, the arrows and the version line are no words.
            const bool character = layout == &pickLettersTemplate() &&
                                   c.id >= selectcode::kFirstBox && c.id <= selectcode::kLastBox;
            if (c.text.empty() || character || c.kind == ControlKind::UpDown ||
                c.id == aboutbox::kVersionLine)
                continue;
            EXPECT_TRUE(isKnown(c.text)) << layout->name << ": " << c.text;
        }
    }
}

// In every dialog, in English and in German, no control runs into another: a caption widened to
// fit its text stops short of the buttons beside it. (A group box holds its controls, and an
// edit's arrows sit on it: those are meant to meet.)
TEST_F(Language, NoControlOfADialogRunsIntoAnother) {
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        use(locale);
        for (const DialogTemplate* layout :
             {&modeTemplate(), &aboutTemplate(), &outputOptionsTemplate(), &pickLettersTemplate(),
              &soundTemplate()}) {
            TemplateDialog dialog(
                *layout, [](QDialog&) { return 0; }, nullptr);
            std::vector<QWidget*> shown;
            for (QWidget* w : dialog.findChildren<QWidget*>()) {
                if (w->objectName().isEmpty() || qobject_cast<QGroupBox*>(w) != nullptr) continue;
                if (qobject_cast<QAbstractButton*>(w) == nullptr &&
                    qobject_cast<QLabel*>(w) == nullptr)
                    continue;
                shown.push_back(w);
            }
            for (std::size_t i = 0; i < shown.size(); ++i) {
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    if (shown[i]->parentWidget() != shown[j]->parentWidget()) continue;
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << locale.name().toStdString() << " " << layout->name << ": "
                        << shown[i]->objectName().toStdString() << " \""
                        << shown[i]->accessibleName().toStdString() << "\" and "
                        << shown[j]->objectName().toStdString() << " \""
                        << shown[j]->accessibleName().toStdString() << "\"";
                }
            }
        }
    }
}

TEST_F(Language, GermanHasEveryCoreText) {
    ASSERT_TRUE(use(QLocale(QLocale::German)));
    QTranslator* ours = nullptr;
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
        if (t->filePath().contains(QStringLiteral("tavik_"))) ours = t;
    ASSERT_NE(ours, nullptr);
    for (const char* caption : knownCaptions())
        EXPECT_FALSE(ours->translate("tavik::TemplateDialog", caption).isEmpty()) << caption;
    for (const char* text : knownMessageTexts())
        EXPECT_FALSE(ours->translate("tavik::Messages", text).isEmpty()) << text;
    for (const char* text : statusTexts())
        EXPECT_FALSE(ours->translate("tavik::MainWindow", text).isEmpty()) << text;
}

// The core's messages as it builds them: each is translated, and what it names stays.
struct MessageCase {
    const char* name;
    std::function<void(FakeShell&, const std::string& dir)> produce;
    const char* firstLine;  // of the German text
    const char* alsoSays;   // another German part, translated from a pattern or a fixed line
};

class MessageCases : public Language, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageCases, GermanMessageKeepsWhatItNames) {
    const MessageCase& c = GetParam();
    ASSERT_TRUE(use(QLocale(QLocale::German)));
    FakeShell shell;
    c.produce(shell, dir.string());
    ASSERT_EQ(shell.messages.size(), 1u);
    const std::string& english = shell.messages[0].text;
    const QString german = translatedMessage(english);
    EXPECT_EQ(german.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.firstLine))
        << german.toStdString();
    EXPECT_TRUE(german.contains(QString::fromUtf8(c.alsoSays))) << german.toStdString();
    // Every line that names a file in English names it in German.
    for (const QString& line : QString::fromStdString(english).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(german.contains(line)) << line.toStdString();
        }
    EXPECT_EQ(german.count(QLatin1Char('\n')),
              QString::fromStdString(english).count(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageCases,
    ::testing::Values(MessageCase{"MissingWordFile",
                                  [](FakeShell& shell, const std::string& dir) {
                                      TextFile file;
                                      loadTextFileAt(file, shell, dir + "/wd_missing.txt");
                                  },
                                  "Datei nicht geöffnet!", "/wd_missing.txt"},
                      MessageCase{"MissingVoiceFile",
                                  [](FakeShell& shell, const std::string& dir) {
                                      VoiceBank bank;
                                      SettingsRecord settings;
                                      loadVoiceBankFrom(bank, shell, dir + "/voice.iwv", settings);
                                  },
                                  "Die Sprachdatei konnte nicht geöffnet werden!", "/voice.iwv"},
                      MessageCase{"RecordingOverAFolder",
                                  [](FakeShell& shell, const std::string& dir) {
                                      WavRecorder recorder;
                                      openWavFileAt(recorder, shell, dir, true);
                                      closeWavFile(recorder);
                                  },
                                  "Die WAV-Ausgabedatei konnte nicht geöffnet werden!",
                                  "Dort befindet sich ein Ordner, keine gewöhnliche Datei"},
                      MessageCase{"GridBounds",
                                  [](FakeShell& shell, const std::string&) {
                                      shell.messageBox(kGridBoundsWarning, MessageIcon::Warning);
                                  },
                                  "Gitterfeld-Grenzen sind je zwei Buchstaben", "AA bis RR"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help page in the user's language where the program folder has one.
TEST_F(Language, HelpPageInTheUsersLanguage) {
    const std::string folder = dir.string() + "/";
    writeFile(dir / "tavik-help.html", "en");
    const QString english = QString::fromStdString(folder) + "tavik-help.html";
    const QString german = QString::fromStdString(folder) + "tavik-help.de.html";
    EXPECT_EQ(helpPagePath(folder, QLocale(QLocale::German)), english) << "no German page yet";
    writeFile(dir / "tavik-help.de.html", "de");
    struct {
        QLocale locale;
        QString page;
    } cases[] = {{QLocale(QLocale::German, QLocale::Austria), german},
                 {QLocale(QLocale::English), english},
                 {QLocale(QLocale::French), english}};
    for (const auto& c : cases)
        EXPECT_EQ(helpPagePath(folder, c.locale), c.page) << c.locale.name().toStdString();
}

}  // namespace
}  // namespace tavik::testing
