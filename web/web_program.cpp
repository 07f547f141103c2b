// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_program.h"

#include <sqlite3.h>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "config/config_file.h"
#include "engine/course.h"
#include "engine/drill_run.h"
#include "engine/program.h"
#include "engine/sound_stages.h"
#include "text/copy_report.h"
#include "training/training.h"

namespace tavik {

std::optional<std::string> PageShell::chooseTextFile(const FileChooserRequest& /*request*/) {
    if (textFile.empty()) return std::nullopt;
    return textFile;
}

PageProgram::PageProgram(WorkletPort port, const PagePaths& paths, std::uint32_t seed)
    : output_(std::move(port)), historyFile_(paths.historyFile) {
    p_.configPath = paths.configFile;
    createProgram(p_, output_, paths.programDir, seed);
    HistoryPlace place;
    place.path = paths.historyFile;
    session_ = std::make_unique<CopySession>([this] { return output_.tickCount(); }, shell_,
                                             std::move(place));
    session_->onScored([this](const TextResult& text) { drillTextScored(p_, text); });
}

PageProgram::~PageProgram() {
    if (!p_.flags.stopped) stopPractice(p_, shell_);
    drainNotifications(p_, shell_);
    destroyProgram(p_);
}

void PageProgram::startStop() {
    drainNotifications(p_, shell_);
    const bool starting = p_.flags.stopped;
    if (starting) {
        if (drillKindOf(p_.settings)) {
            std::string message;
            p_.drills.model = learnerModelAt(historyFile_, message);
            if (!message.empty()) shell_.messageBox(message, MessageIcon::Warning);
        }
        beginCheckedRun();
    } else {
        stopPressed_ = true;
    }
    tavik::startStop(p_, shell_);
    if (starting && session_->open() && p_.flags.stopped) {
        // START refused: there is no run to check.
        session_->discard();
        std::erase(p_.sinks, &session_->sink());
    }
    afterEvent();
}

void PageProgram::next() {
    drainNotifications(p_, shell_);
    pressNext(p_, shell_);
    afterEvent();
}

void PageProgram::stop() {
    drainNotifications(p_, shell_);
    if (!p_.flags.stopped) stopPressed_ = true;
    stopPractice(p_, shell_);
    afterEvent();
}

void PageProgram::bufferPlayed(std::uint32_t id, double startFrame, double endFrame) {
    output_.bufferPlayed(id, startFrame, endFrame);
    afterEvent();
}

void PageProgram::audioFailed() {
    output_.failed();
    afterEvent();
}

void PageProgram::afterEvent() {
    drainNotifications(p_, shell_);
    followCheckedRun();
}

void PageProgram::beginCheckedRun() {
    // A copy still waiting when the next practice starts is given as it stands.
    if (session_->open()) finishCheckedRun();
    stopPressed_ = false;
    result_.reset();
    courseSummary_.clear();
    if (p_.settings.CheckCopy != 1) return;
    std::erase(p_.sinks, &session_->sink());
    p_.sinks.push_back(&session_->sink());
    session_->begin(p_.settings);
}

void PageProgram::followCheckedRun() {
    if (!session_->open() || session_->ended()) return;
    session_->update();
    if (!p_.flags.stopped || p_.device.handleOpen) return;
    session_->end(output_.tickCount());
    std::erase(p_.sinks, &session_->sink());
    if (session_->sentCharacters() == 0) {
        session_->discard();
        return;
    }
    // STOP gives the result at once; a run that ended by itself waits until the learner has
    // typed past its last text, or asks for it.
    if (stopPressed_ || session_->typedPastEverything()) finishCheckedRun();
}

void PageProgram::finishCheckedRun() {
    if (!session_->open() || !session_->ended()) return;
    result_ = session_->finish();
    History* history = session_->history();
    if (history != nullptr && result_->sentCharacters > 0 &&
        inLearningCourse(p_.settings, p_.selection)) {
        const CourseDecision decision = courseGateFrom(*history, p_.settings.LrnNum);
        courseSummary_ = decision.summary;
        courseMoveOn_ = decision.moveOn;
    }
}

void PageProgram::typed(const std::string& bytes) {
    if (!session_->open()) return;
    session_->type(bytes, output_.tickCount());
    if (!session_->ended()) {
        session_->update();
    } else if (session_->typedPastEverything()) {
        finishCheckedRun();
    }
}

void PageProgram::erase() {
    if (session_->open() && !session_->erase()) ++shell_.beeps;
}

void PageProgram::checkCopy() {
    finishCheckedRun();
}

bool PageProgram::addNextCharacter() {
    if (!courseMoveOn_ || !p_.flags.stopped) return false;
    courseMoveOn_ = false;
    courseSummary_.clear();
    return takeNextCharacter(p_.settings, p_.selection);
}

std::string PageProgram::settingsText() {
    saveConfiguration(p_);
    return readConfigText(p_.configPath).value_or("");
}

bool PageProgram::loadSettings(const std::string& text) {
    if (!p_.flags.stopped) return false;
    {
        std::ofstream file(p_.configPath, std::ios::binary | std::ios::trunc);
        file << text;
    }
    p_.settings = SettingsRecord{};
    p_.selection = SelectionList{};
    loadConfigFile(p_.settings, p_.selection, p_.configPath);
    return true;
}

namespace {

nlohmann::json textJson(const TextResult& text) {
    const Transcript t = transcriptOf(text);
    return {{"sent", t.sent},
            {"copied", t.copied},
            {"marks", t.marks},
            {"correct", text.correct},
            {"substituted", text.substituted},
            {"missed", text.missed},
            {"extra", text.extra}};
}

}  // namespace

std::string PageProgram::viewJson() {
    nlohmann::json view;
    view["caption"] = std::string(startStopCaption(p_));
    view["stopped"] = p_.flags.stopped;
    view["painted"] = paintsDisplayText(p_) ? p_.text.display() : std::string();
    view["nextVisible"] = shell_.nextVisible;
    view["textBoxVisible"] = shell_.textBoxVisible;
    view["textBox"] = shell_.textBox;
    view["beeps"] = shell_.beeps;
    nlohmann::json messages = nlohmann::json::array();
    for (const PageMessage& m : shell_.messages) {
        messages.push_back({{"text", m.text}, {"error", m.icon == MessageIcon::Error}});
    }
    shell_.messages.clear();
    view["messages"] = messages;
    view["mode"] = p_.settings.OpMode;
    // What the status line tells: the speed, the tone, the texts sent, the time left.
    view["status"] = {{"wpm", p_.settings.Wpm},
                      {"farnsworth", p_.settings.Farns != 0 && p_.settings.Wpm < 15},
                      {"hz", tonePitchOf(p_.settings)},
                      {"texts", p_.textsCompleted},
                      {"timeLimit", p_.settings.TimeLimit},
                      {"msLeft", !p_.flags.stopped && p_.settings.TimeLimit > 0
                                     ? static_cast<std::int64_t>(p_.timeLimit.timeLimitEnd) -
                                           static_cast<std::int64_t>(output_.tickCount())
                                     : 0}};
    view["checking"] = p_.settings.CheckCopy == 1;
    nlohmann::json copy;
    copy["open"] = session_->open();
    copy["ended"] = session_->open() && session_->ended();
    copy["text"] = session_->open() ? session_->copy().text : std::string();
    copy["scoredBytes"] = session_->open() ? session_->scoredCopyBytes() : 0;
    nlohmann::json scored = nlohmann::json::array();
    if (session_->open()) {
        for (const TextResult& text : session_->scored()) scored.push_back(textJson(text));
    }
    copy["scored"] = scored;
    view["copy"] = copy;
    if (result_) {
        nlohmann::json result = nlohmann::json::parse(copyReportJson(*result_));
        nlohmann::json texts = nlohmann::json::array();
        for (const TextResult& text : result_->texts) texts.push_back(textJson(text));
        result["shownTexts"] = texts;
        result["accuracy"] = result_->accuracy();
        if (!courseSummary_.empty()) {
            result["course"] = {{"summary", courseSummary_}, {"moveOn", courseMoveOn_}};
        }
        view["result"] = result;
    }
    const PlaybackGaps& gaps = output_.gaps();
    view["gaps"] = {{"count", gaps.count},
                    {"frames", gaps.frames},
                    {"longest", gaps.longest},
                    {"underruns", gaps.underruns}};
    return view.dump();
}

bool PageProgram::copyHistory(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string& from = historyFile_;
    std::error_code ec;
    if (!fs::exists(from, ec)) return false;
    for (const char* suffix : {"", "-wal"}) {
        fs::remove(path + suffix, ec);
        if (fs::exists(from + suffix, ec)) {
            fs::copy_file(from + suffix, path + suffix, ec);
            if (ec) return false;
        }
    }
    fs::remove(path + "-shm", ec);
    sqlite3* db = nullptr;
    // The pragma reads the file first, which takes up its log; then writes the log into it.
    const bool ok =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return ok;
}

std::string PageProgram::progressJson() {
    std::error_code ec;
    if (!std::filesystem::exists(historyFile_, ec)) return "";
    // The session opens the history at its first checked run; before that it is opened here.
    History* h = session_->open() || result_ ? session_->history() : nullptr;
    History::Opened opened;
    if (h == nullptr) {
        opened = History::open(historyFile_);
        h = opened.history.get();
    }
    if (h == nullptr) return "";
    nlohmann::json days = nlohmann::json::array();
    for (const DayRow& d : h->days()) {
        days.push_back({{"day", d.day},
                        {"runs", d.runs},
                        {"sent", d.sent},
                        {"accuracy", d.accuracy},
                        {"wpm", d.wpm}});
    }
    nlohmann::json runs = nlohmann::json::array();
    for (const RunRow& r : h->runs()) {
        runs.push_back({{"started", r.startedUtc},
                        {"wpm", r.wpm},
                        {"sent", r.sent},
                        {"accuracy", r.accuracy()}});
    }
    nlohmann::json characters = nlohmann::json::array();
    for (const CharacterStat& c : h->characterStats()) {
        characters.push_back({{"character", shownForm(c.character)},
                              {"sent", c.sentTotal},
                              {"recent", c.recent},
                              {"accuracy", c.recentAccuracy()}});
    }
    nlohmann::json confusions = nlohmann::json::array();
    for (const ConfusionCount& c : h->confusions()) {
        confusions.push_back(
            {{"sent", shownForm(c.sent)}, {"copied", shownForm(c.copied)}, {"count", c.count}});
    }
    return nlohmann::json{
        {"days", days}, {"runs", runs}, {"characters", characters}, {"confusions", confusions}}
        .dump();
}

}  // namespace tavik
