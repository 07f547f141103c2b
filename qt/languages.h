// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program in the user's language: Qt's own texts (the buttons of message boxes, the file
// chooser) and Tavik's, from tavik_<language>.qm in the first of these folders that has one:
// translations/ in the program folder, ../share/tavik/translations beside it, and the installed
// share/tavik/translations.
#include <QStringList>
#include <string>

class QCoreApplication;
class QLocale;

namespace tavik {

QStringList translationFolders(const std::string& programDir);

// Installs the translators for `locale` into the application; true when Tavik's own was found.
bool loadTranslations(QCoreApplication& app, const std::string& programDir, const QLocale& locale);

}  // namespace tavik
