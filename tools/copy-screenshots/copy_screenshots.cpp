// SPDX-License-Identifier: GPL-3.0-or-later
// Grabs the window while a copy is typed along, the run's result, the Progress window and its
// heat map into PNG files, over a history of a few weeks of made-up practice (the same every
// time: a fixed seed).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "history/history.h"
#include "playback/simulated_output.h"
#include "qt/copy_windows.h"
#include "qt/main_window.h"
#include "session/copy_session.h"
#include "text/copy_check.h"

namespace {

using namespace tavik;

// A learner who confuses a few look-alikes and misses now and then, better as the weeks pass.
std::string copyOf(const std::string& sent, std::mt19937& random, double skill) {
    // Draws from 0 up to but not including 1, so a comparison with skill succeeds with a
    // probability equal to skill.
    std::uniform_real_distribution<double> chance(0, 1);
    std::string copy;
    for (char c : sent) {
        // A space passes without a draw, so the copy keeps the group boundaries of what was sent.
        // At skill 0.78, 22 letters in 100 go wrong: about 7 become '*' and 15 another letter.
        if (c == ' ' || chance(random) < skill) {
            copy += c;
        } else if (chance(random) < 0.3) {
            copy += '*';
        } else {
            const char* lookAlikes = c == 'K' ? "R" : c == 'M' ? "O" : c == 'U' ? "V" : "S";
            // S is its own look-alike under the fallback above, so a sent S becomes E; otherwise
            // this branch would yield a correct copy.
            copy += lookAlikes[0] == c ? 'E' : lookAlikes[0];
        }
    }
    return copy;
}

std::vector<SentText> groups(std::mt19937& random, int count) {
    const std::string letters = "KMRSUAPTLO";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::vector<SentText> texts;
    for (int g = 0; g < count; ++g) {
        std::string group;
        for (int i = 0; i < 5; ++i) group += letters[pick(random)];
        // The closing space keeps neighbouring groups apart when typedCopy strings the copies
        // together.
        texts.push_back({group + " ", {}});
    }
    return texts;
}

TypedCopy typedCopy(const std::vector<SentText>& texts, std::mt19937& random, double skill) {
    TypedCopy copy;
    for (const SentText& t : texts) copy.text += copyOf(t.text, random, skill);
    return copy;
}

bool save(QWidget& widget, const QString& path) {
    widget.show();
    // Pending events are handled before the grab, so that the picture shows the widget laid out.
    QApplication::processEvents();
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Declared before the history, so it is destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir folder;
    History::Opened opened = History::open((folder.path() + "/history.sqlite").toStdString());
    if (!opened.history) return 1;
    History& history = *opened.history;
    std::mt19937 random(2024);
    CopyResult last;
    for (int day = 0; day < 21; ++day) {
        for (int run = 0; run < 2; ++run) {
            RunInfo info;
            char when[32];
            std::snprintf(when, sizeof when, "2025-03-%02dT%02d:00:00Z", day + 1, 18 + run);
            info.startedUtc = when;
            // Integer division comes first, so the speed steps up weekly: 15 for days 0 to 6, then
            // 17, then 19.
            info.wpm = 15 + day / 7 * 2;
            // Now and then a drill of the weak characters or a QSO run, copied less well.
            double harder = 0.0;
            if (run == 1 && day % 3 == 2) {
                info.settings = "OpMode=0\nDrill=1\n";
                harder = 0.12;
            } else if (run == 1 && day % 5 == 4) {
                // Days 4, 9 and 19. Day 14 also leaves 4 over, but the drill branch has taken it.
                info.mode = 3;
                info.settings = "OpMode=3\n";
                harder = 0.2;
            }
            const auto id = history.beginRun(info);
            if (!id) return 1;
            const std::vector<SentText> sent = groups(random, 20);
            // Skill climbs from 0.78 on day 0 to 0.94 on day 20. The final run is a drill, so
            // `last`, shown later in the result dialog, was copied at 0.94 - 0.12 = 0.82.
            last = checkCopy(sent, typedCopy(sent, random, 0.78 + day * 0.008 - harder));
            for (std::size_t t = 0; t < last.texts.size(); ++t) {
                history.addText(*id, static_cast<int>(t), last.texts[t]);
            }
        }
    }
    bool ok = true;
    {
        // The window while a copy is typed along: three groups heard and copied, one wrong.
        QTemporaryDir program;
        QFile ini(program.path() + "/tavik.ini");
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        ini.write("[Settings]\nVoice=0\nWdLen=5\nLrnNum=12\n[Tavik]\nCheckCopy=1\n");
        // Closing flushes the settings to disk before the window is given this folder.
        ini.close();
        SimulatedOutput device;
        MainWindow window(device, program.path().toStdString() + "/", 3,
                          [](QDialog& d) { return d.exec(); });
        window.resize(640, 480);
        window.show();
        QApplication::processEvents();
        SentCollector heard([&device] { return device.tickCount(); });
        heard.begin();
        window.state().sinks.push_back(&heard);
        window.runCommand(9001);
        std::size_t typed = 0;
        while (typed < 3 && device.waitForNotification()) {
            QApplication::processEvents();
            // A notification need not mean a finished text; wait on until the group to be typed
            // has been completed.
            if (window.state().textsCompleted <= typed) continue;
            std::string copy = heard.heardBy(device.tickCount())[typed].text;
            // Spoils the second letter of the second group. The choice between E and T makes sure
            // that it differs from the sent one.
            if (typed == 1) copy[1] = copy[1] == 'E' ? 'T' : 'E';
            while (!copy.empty() && copy.back() == ' ') copy.pop_back();
            auto* field = window.copyArea()->field();
            // Trailing spaces were stripped above, so the field gets exactly one after the group.
            emit field->typed(QString::fromStdString(copy + " "));
            ++typed;
        }
        // The fourth group is being typed while the fifth is heard.
        for (int i = 0; i < 6 && device.waitForNotification(); ++i) QApplication::processEvents();
        // save stands before && so that the picture is still taken after an earlier failure, while
        // ok stays false.
        ok = save(window, out + "/copy-typing.png") && ok;
        // The window outlives the collector, so the pointer must leave its sinks before this scope
        // ends.
        std::erase(window.state().sinks, &heard);
    }
    {
        // The first start, with no settings saved: the Koch course is offered.
        QTemporaryDir program;
        SimulatedOutput device;
        MainWindow window(device, program.path().toStdString() + "/", 3, [&](QDialog& d) {
            if (d.objectName() == QStringLiteral("courseOffer")) {
                ok = save(d, out + "/course-offer.png") && ok;
            }
            // Answers without running the dialog, so that no one has to click.
            return int(QMessageBox::Yes);
        });
        window.show();
        QApplication::processEvents();
        window.offerCourse();
    }
    RunResultDialog result(last, nullptr);
    ok = save(result, out + "/copy-run-result.png") && ok;
    ProgressWindow progress(
        progressOf(history),
        [&history](std::ostream& csv, std::string& error) {
            if (history.exportCsv(csv)) return true;
            error = history.lastError();
            return false;
        },
        nullptr);
    auto* tabs = progress.findChild<QTabWidget*>(QStringLiteral("progressTabs"));
    ok = save(progress, out + "/copy-progress.png") && ok;
    // Without the tab widget the two tab pictures are skipped and the exit code is unaffected.
    if (tabs != nullptr) {
        tabs->setCurrentIndex(2);
        ok = save(progress, out + "/copy-characters.png") && ok;
        tabs->setCurrentIndex(3);
        ok = save(progress, out + "/copy-heat-map.png") && ok;
    }
    return ok ? 0 : 1;
}
