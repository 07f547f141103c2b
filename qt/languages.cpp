// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifndef TAVIK_INSTALLED_TRANSLATIONS
// Loads the translators for a locale: first Qt's own texts, then the program's, trying one folder
// after another until a file loads. The two are independent, and only the second decides the
// result.
#define TAVIK_INSTALLED_TRANSLATIONS "/usr/share/tavik/translations"
#endif

namespace tavik {

QStringList translationFolders(const std::string& programDir) {
    QString here = QString::fromStdString(programDir);
    // With "/opt/tavik" the first folder is "/opt/tavik/translations"; an empty programDir gets no
    // slash, which would make the paths start at the root.
    if (!here.isEmpty() && !here.endsWith(QLatin1Char('/'))) here += QLatin1Char('/');
    QStringList folders{here + QStringLiteral("translations"),
                        here + QStringLiteral("../share/tavik/translations"),
                        QStringLiteral(TAVIK_INSTALLED_TRANSLATIONS)};
    folders.removeDuplicates();
    return folders;
}

bool loadTranslations(QCoreApplication& app, const std::string& programDir, const QLocale& locale) {
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    } else {
        delete qtTexts;
    }
    auto* ours = new QTranslator(&app);
    for (const QString& folder : translationFolders(programDir)) {
        if (ours->load(locale, QStringLiteral("tavik"), QStringLiteral("_"), folder)) {
            // The application owns the translator, which must outlive this call to keep working.
            QCoreApplication::installTranslator(ours);
            return true;
        }
    }
    delete ours;
    return false;
}

}  // namespace tavik
