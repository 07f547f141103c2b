// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests need one QApplication; they run on the offscreen platform unless told
// otherwise, so they never need a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>

#include "qt/languages.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // TAVIK_TEST_TRANSLATED=1: every test runs in the system language, as the program does.
    if (qEnvironmentVariableIntValue("TAVIK_TEST_TRANSLATED") == 1 &&
        !tavik::loadTranslations(app, TAVIK_PROGRAM_DIR, QLocale())) {
        std::fprintf(stderr, "no translation for %s\n", qPrintable(QLocale().name()));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
