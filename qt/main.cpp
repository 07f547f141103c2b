// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: the main window over the SDL sound device.
#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/program_dir.h"
#include "playback/sdl/sdl_output.h"
#include "qt/languages.h"
#include "qt/main_window.h"
#include "qt/single_instance.h"
#include "qt/stop_signals.h"
#include "tavik/version.h"

namespace {

// Milliseconds since the system started, as a 32-bit tick count.
std::uint32_t tickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// --help and --version are answered before any window system is needed. -1: go on.
int answeredArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavik %s\n", tavik::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: tavik [Qt options]\n"
                "Tavik, a trainer for receiving Morse code.\n\n"
                "  -h, --help     show this help and exit\n"
                "  --version      show the version and exit\n\n"
                "Settings are kept in tavik.ini beside the program in a build tree, in\n"
                "~/.config/tavik/ once installed; recordings and your own word and QSO files\n"
                "in ~/.local/share/tavik/. Starting the program again on the same settings\n"
                "brings its window to the front. tavik-cli runs it without a window.\n");
            return 0;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answeredArgument(argc, argv); status >= 0) return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavik"));
    // Lets the desktop match the window to its entry (org.tavik.tavik.desktop) and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.tavik"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tavik.tavik")));
    const tavik::ProgramFiles files = tavik::programFiles();
    tavik::loadTranslations(app, files.shippedDir, QLocale());

    tavik::SingleInstance instance(QString::fromStdString(files.configFile));
    if (instance.otherInstanceAsked()) {
        std::fprintf(stderr, "tavik: already running on %s; its window was brought to the front.\n",
                     files.configFile.c_str());
        return 0;
    }

    // A logout, a closed terminal or Ctrl-C ends the program as closing its window does, so
    // that a recording is completed.
    tavik::StopSignals stopSignals;
    tavik::SdlOutput output;
    tavik::MainWindow window(output, files, tickCount());
    QObject::connect(&stopSignals, &tavik::StopSignals::received, &window,
                     [&window] { window.closeBySignal(); });
    // The end does not wait for Qt to count the windows left: a result window shown as the
    // main window closed must never keep the program running without one.
    QObject::connect(&window, &tavik::MainWindow::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &tavik::SingleInstance::activationRequested, &window,
                     &tavik::MainWindow::bringToFront);
    window.show();
    // At the first start the learner chooses between the Koch course and free practice.
    QTimer::singleShot(0, &window, &tavik::MainWindow::offerCourse);
    const int status = QApplication::exec();
    return stopSignals.first() != 0 ? tavik::signalExitStatus(stopSignals.first()) : status;
}
