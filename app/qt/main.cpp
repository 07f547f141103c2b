// The desktop program: the main window over the SDL sound device.
#include <QApplication>
#include <QIcon>
#include <chrono>
#include <cstdint>

#include "app/config/program_dir.h"
#include "app/qt/main_window.h"
#include "app/qt/stop_signals.h"
#include "playback/sdl/sdl_output.h"

namespace {

// Milliseconds since the system started, as a 32-bit tick count.
std::uint32_t tickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavik"));
    // Lets the desktop match the window to its entry (org.tavik.Tavik.desktop) and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.Tavik"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tavik.Tavik")));
    // A logout, a closed terminal or Ctrl-C ends the program as closing its window does, so
    // that a recording is completed.
    tavik::StopSignals stopSignals;
    tavik::SdlOutput output;
    tavik::MainWindow window(output, tavik::programDirectory(), tickCount());
    QObject::connect(&stopSignals, &tavik::StopSignals::received, &window,
                     [&window] { window.closeBySignal(); });
    window.show();
    const int status = QApplication::exec();
    return stopSignals.first() != 0 ? tavik::signalExitStatus(stopSignals.first()) : status;
}
