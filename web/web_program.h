// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's program: the program state over the browser's sound device, the window the page
// draws (what it paints, the Next button, the text box, the messages), and checking the copy.
// The page's JavaScript only forwards the learner's commands and the worklet's reports, and
// draws the view after each.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/program_state.h"
#include "engine/shell.h"
#include "session/course.h"
#include "session/course_keeping.h"
#include "session/practice_session.h"
#include "web/page_dialogs.h"
#include "web/web_audio_output.h"

namespace tavik {

struct PageMessage {
    std::string text;
    MessageIcon icon = MessageIcon::Warning;
};

// What the page shows of the program, gathered by the shell's calls.
class PageShell : public Shell {
  public:
    void repaint() override { ++repaints; }
    void setNextButtonVisible(bool visible) override { nextVisible = visible; }
    void setTextBoxVisible(bool visible) override { textBoxVisible = visible; }
    void setTextBoxText(std::string_view text) override { textBox = text; }
    void messageBox(std::string_view text, MessageIcon icon) override {
        messages.push_back({std::string(text), icon});
    }
    void warningBeep() override { ++beeps; }
    // The page chooses its text file before START (the shipped ones or the learner's own), so
    // the chooser answers with it.
    std::optional<std::string> chooseTextFile(const FileChooserRequest& request) override;
    void closeWindow() override {}

    std::string textFile;  // the file chosen on the page, in the module's file system
    bool nextVisible = false;
    bool textBoxVisible = false;
    std::string textBox;
    std::vector<PageMessage> messages;  // not yet shown by the page
    std::uint32_t beeps = 0;
    std::uint32_t repaints = 0;
};

struct PagePaths {
    std::string programDir;   // words/, qsos/, voice.iwv
    std::string configFile;   // tavik.ini
    std::string historyFile;  // tavik-history.sqlite
};

class PageProgram {
  public:
    PageProgram(WorkletPort port, const PagePaths& paths, std::uint32_t seed);
    ~PageProgram();
    PageProgram(const PageProgram&) = delete;
    PageProgram& operator=(const PageProgram&) = delete;

    // START when stopped, otherwise STOP.
    void startStop();
    void next();
    // A dialog is about to open, the page is hidden: practice stops.
    void stop();
    // The worklet's report of a buffer played; the program goes on at once.
    void bufferPlayed(std::uint32_t id, double startFrame, double endFrame);
    void audioFailed();

    // The learner's copy: bytes typed at this moment, a backspace, and the result asked for
    // (a run that ended by itself waits for it until the copy has gone past its last text).
    void typed(const std::string& bytes);
    void erase();
    void checkCopy();
    // A copy made on paper (the run ended with nothing typed): only the number of characters
    // copied wrong or missed is kept in the history. false when there is no such copy, or the
    // history could not take it.
    bool selfScore(int errors);
    // The run's copy is closed without a result.
    void skipCopy();
    // Time passing with nothing else happening: the wait for the last text's copy ends after its
    // answer window. The page calls it a few times a second while that copy is awaited.
    void tick() { afterEvent(); }
    // The course's decision said move on, and the learner agrees: the next character is added.
    bool addNextCharacter();

    // On the first start (no settings yet) the course is offered, once: as JSON, whether a
    // lesson is kept beside the history, its number and its characters; "" when not offered.
    std::string courseOfferJson() const;
    // The learner's answer: the course (starting, or carrying on at the kept lesson), or free
    // practice (with the settings as they were before a kept lesson was put in force).
    void answerCourseOffer(bool course);
    // The Koch course starts, or resumes at the kept lesson.
    void beginCourse();

    // The settings as tavik.ini holds them after saving; loading replaces them (stopped only).
    std::string settingsText();
    bool loadSettings(const std::string& text);
    void setTextFile(const std::string& path) { shell_.textFile = path; }

    // The dialogs (see page_dialogs.h); opening one stops practice, as the desktop's menu does.
    std::string dialogOpen(const std::string& name) {
        stop();
        // "Set from learning list" shows a course lesson in force.
        return dialogs_.open(name,
                             course_.following() && inLearningCourse(p_.settings, p_.selection));
    }
    std::string dialogClick(int id) { return dialogs_.click(id); }
    std::string dialogEdit(int id, const std::string& text, bool done) {
        return dialogs_.edit(id, text, done);
    }
    std::string dialogStep(int id, int delta) { return dialogs_.step(id, delta); }
    // OK; after Pick letters the course is followed while its lesson's characters are picked.
    std::string dialogConfirm();
    void dialogCancel() { dialogs_.cancel(); }

    // The whole view as JSON: what the window paints, the caption, Next, the text box, the
    // messages not yet shown (taken by this call), the copy and its marks, the run's result.
    std::string viewJson();
    // The history's days, runs, characters and confusions, for the Progress plots and heat
    // map; "" when there is no history yet (looking creates none).
    std::string progressJson();
    // The whole history as one file at `path` (to keep in the browser's storage, or to export):
    // a copy of the history file and its write-ahead log, the log then written into the copy.
    // The history itself is left as it is, open. false when there is no history yet.
    bool copyHistory(const std::string& path);
    // Takes the history file at `path` into the learner's history (practice stops and a copy
    // still open is given as it stands first): {outcome: "merged", "notAHistory", "damaged",
    // "newer", "cannotRead" or "cannotWrite", added, present, texts, message}. A file that is
    // not taken changes nothing.
    std::string importHistory(const std::string& path);
    // Every character sent in the history as CSV, one row each; "" when there is no history
    // yet (looking creates none) or it cannot be read.
    std::string historyCsv();

    ProgramState& state() { return p_; }
    WebAudioOutput& output() { return output_; }

  private:
    void afterEvent();
    void finishCheckedRun();
    // A course file that could not be written is told.
    void courseKept(bool written, const std::string& error);

    WebAudioOutput output_;
    ProgramState p_;
    PageShell shell_;
    PageDialogs dialogs_{p_};
    std::string historyFile_;
    std::unique_ptr<PracticeSession> session_;
    std::optional<RunResult> result_;
    CourseKeeping course_;
    std::string introduced_;  // the new characters the run introduces
};

}  // namespace tavik
