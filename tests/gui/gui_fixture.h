// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window over the simulated device in a fresh program folder. Every modal dialog, message
// box and file chooser goes to the test's runner, which answers at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include "engine/program.h"

#include "playback/simulated_output.h"
#include "qt/main_window.h"
#include "support/files.h"

namespace tavik::testing {

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own, so that runs of the tests side by side never meet.
        dir = testing::newScratchFolder("tavik-gui");
    }
    void TearDown() override {
        window.reset();
        std::filesystem::remove_all(dir);
    }

    void create() { create(filesBeside(dir.string())); }
    void create(const ProgramFiles& files) {
        window =
            std::make_unique<MainWindow>(device, files, 1, [this](QDialog& d) { return run(d); });
        window->show();
        settle();
    }

    // Message boxes are recorded and answered with their first button (OK, or Yes), questions
    // that offer Discard by `boxAnswer` or else with Discard; every other dialog goes to
    // `answer`, or is cancelled when there is none. `whileOpen` runs first, in place of the
    // user's time with the dialog.
    int run(QDialog& dialog) {
        dialogs.push_back(dialog.objectName().toStdString());
        if (whileOpen) whileOpen();
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            messages.push_back(box->text().toStdString());
            if (questionAnswer && box->standardButtons().testFlag(QMessageBox::No))
                return questionAnswer(*box);
            if (box->standardButtons().testFlag(QMessageBox::Discard))
                return boxAnswer ? boxAnswer(*box) : int(QMessageBox::Discard);
            return box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                     : QMessageBox::Ok;
        }
        if (answer) return answer(dialog);
        dialog.reject();
        return QDialog::Rejected;
    }

    // Handles every posted call (the device's drains among them) and pending paints.
    static void settle() { QApplication::processEvents(); }

    // Plays the next queued buffer and lets the window handle what it posted. false when
    // nothing can play any more.
    bool step() {
        if (!device.waitForNotification()) return false;
        settle();
        return true;
    }

    QPushButton* startStop() const { return window->view()->startStopButton(); }
    QPushButton* next() const { return window->view()->nextButton(); }

    // Clicks a button the way a user can: only when it is visible.
    static void click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        button->click();
        settle();
    }

    // How many pixels of the view differ from the grey background, outside the buttons and
    // the text box.
    int paintedPixels() const {
        const QImage image = window->view()->grab().toImage();
        const int top = next()->geometry().bottom() + 1;
        QWidget* box = window->view()->textBox();
        const QRect boxPlace = box->isVisible() ? box->geometry() : QRect();
        int count = 0;
        for (int y = top; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!boxPlace.contains(x, y) && image.pixelColor(x, y) != QColor(192, 192, 192))
                    ++count;
        return count;
    }

    std::filesystem::path dir;
    SimulatedOutput device;
    std::unique_ptr<MainWindow> window;
    std::function<int(QDialog&)> answer;
    std::function<void()> whileOpen;  // runs inside every dialog before it is answered
    std::function<int(QMessageBox&)> boxAnswer;
    std::function<int(QMessageBox&)> questionAnswer;  // questions offering Yes and No
    std::vector<std::string> dialogs;                 // object names of the dialogs run, in order
    std::vector<std::string> messages;                // message box texts, in order
};

}  // namespace tavik::testing
