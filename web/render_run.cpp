// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/render_run.h"

#include <fstream>
#include <memory>

#include "engine/program.h"
#include "engine/program_state.h"
#include "engine/shown_text.h"
#include "playback/simulated_output.h"
#include "session/practice_session.h"

namespace tavik {
namespace {

// The window of a rendered run: lists what it shows, keeps its messages, and chooses the text
// file asked for.
class ListingShell : public Shell {
  public:
    ListingShell(const ProgramState& p, RenderedRun& run, std::string textFile)
        : p_(p),
          run_(run),
          textFile_(std::move(textFile)),
          lines_([this](std::string_view piece) { line_ += piece; },
                 [this] {
                     run_.shown.push_back(line_);
                     line_.clear();
                 }) {}
    // The run has ended: the last line shown ends too.
    void finish() { lines_.endLine(); }

    void repaint() override { take(windowText_, paintsDisplayText(p_) ? p_.text.display() : ""); }
    void setNextButtonVisible(bool /*visible*/) override {}
    void setTextBoxVisible(bool /*visible*/) override {}
    void setTextBoxText(std::string_view text) override { take(boxText_, text); }
    void messageBox(std::string_view text, MessageIcon /*icon*/) override {
        run_.messages.emplace_back(text);
    }
    void warningBeep() override {}
    std::optional<std::string> chooseTextFile(const FileChooserRequest& /*request*/) override {
        if (textFile_.empty()) return std::nullopt;
        return textFile_;
    }
    void closeWindow() override {}

  private:
    void take(std::string& shown, std::string_view now) { lines_.show(shown, now, p_.text); }

    const ProgramState& p_;
    RenderedRun& run_;
    std::string textFile_;
    std::string windowText_;
    std::string boxText_;
    ShownLines lines_;
    std::string line_;  // the line still open
};

class SampleCollector : public RecordingSink {
  public:
    explicit SampleCollector(RenderedRun& run) : run_(run) {}
    void append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) override {
        run_.format = what.format;
        run_.samples.insert(run_.samples.end(), samples, samples + count);
    }

  private:
    RenderedRun& run_;
};

}  // namespace

RenderedRun renderRun(const RenderRequest& request) {
    RenderedRun run;
    std::string work = request.workDir;
    if (!work.empty() && work.back() != '/') work += '/';
    const std::string configPath = work + "tavik.ini";
    const std::string historyPath = work + "tavik-history.sqlite";
    {
        std::ofstream config(configPath, std::ios::binary | std::ios::trunc);
        config << request.iniText;
    }
    SimulatedOutput device;
    auto program = std::make_unique<ProgramState>();
    ProgramState& p = *program;
    p.configPath = configPath;
    createProgram(p, device, request.programDir, request.seed);
    p.textLimit = request.texts;
    SampleCollector collector(run);
    p.sinks.push_back(&collector);
    ListingShell shell(p, run, request.textFile);
    // The session gives the run its drill and ladder; a drill starts from what the run's history
    // knows of the learner, and nothing is written to it.
    PracticeSession session(
        p, shell, [&device] { return device.tickCount(); },
        SessionOptions{historyPath, false, false});
    std::string message;
    session.startStop(false, &message);
    if (!message.empty()) run.messages.push_back(message);
    run.started = !p.flags.stopped;
    for (;;) {
        drainNotifications(p, shell);
        session.follow();
        if (p.flags.stopped && !p.device.handleOpen) break;
        if (p.flags.waitingForNext) {
            pressNext(p, shell);
            continue;
        }
        if (!device.waitForNotification()) break;
    }
    shell.finish();
    destroyProgram(p);
    return run;
}

}  // namespace tavik
