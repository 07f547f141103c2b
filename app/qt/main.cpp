// The desktop program: the main window over the SDL sound device.
#include <QApplication>
#include <QIcon>
#include <chrono>
#include <cstdint>

#include "app/config/program_dir.h"
#include "app/qt/main_window.h"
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
    tavik::SdlOutput output;
    tavik::MainWindow window(output, tavik::programFiles(), tickCount());
    window.show();
    return QApplication::exec();
}
