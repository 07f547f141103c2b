// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_program.h"

#include <sqlite3.h>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "config/config_file.h"
#include "engine/program.h"
#include "engine/status_line.h"
#include "text/copy_report.h"

namespace tavik {

// The request goes unread, since the choice was made earlier through setTextFile. An empty path is
// answered as nullopt, no file chosen, so the engine isn't handed an empty name to open.
std::optional<std::string> PageShell::chooseTextFile(const FileChooserRequest& /*request*/) {
    if (textFile.empty()) return std::nullopt;
    return textFile;
}

// The order of the steps matters: createProgram fills p_, openCourseKeeping then takes its
// settings and selection, and the session comes last because it works on the finished p_.
PageProgram::PageProgram(WorkletPort port, const PagePaths& paths, std::uint32_t seed)
    : output_(std::move(port)), historyFile_(paths.historyFile) {
    // Set before createProgram, which is given no other path to the settings file than this one in
    // p_.
    p_.configPath = paths.configFile;
    createProgram(p_, output_, paths.programDir, seed);
    std::error_code noFile;
    // The third argument is true when no settings file exists, which marks a first start. With an
    // error code exists() doesn't throw; a path it cannot examine also gives false, and so counts
    // as a first start.
    course_ = openCourseKeeping(historyFile_, !std::filesystem::exists(p_.configPath, noFile),
                                p_.settings, p_.selection);
    // The clock captures this and reads output_, so the session must not outlive this object, nor
    // the object move while the session lives.
    session_ = std::make_unique<PracticeSession>(
        p_, shell_, [this] { return output_.tickCount(); },
        SessionOptions{paths.historyFile, true, true});
}

// Practice is stopped and its last notifications are drained while the session still exists. The
// session goes before destroyProgram because it works on p_.
PageProgram::~PageProgram() {
    if (!p_.flags.stopped) stopPractice(p_, shell_);
    drainNotifications(p_, shell_);
    session_.reset();
    destroyProgram(p_);
}

// The waiting notifications are drained before the flag is read: one of them may have ended the
// run, and the same press then means START rather than STOP.
void PageProgram::startStop() {
    drainNotifications(p_, shell_);
    if (p_.flags.stopped) {
        // A copy still waiting when the next practice starts is given as it stands.
        if (session_->phase() != CopyPhase::None) finishCheckedRun();
        // From here until the new run is finished viewJson has no result to show, and
        // addNextCharacter refuses, as the decision it acts on went with the result.
        result_.reset();
        introduced_ = introduceNewCharacters(course_, p_);
        std::string message;
        session_->startStop(p_.settings.CheckCopy == 1, &message);
        if (!message.empty()) shell_.messageBox(message, MessageIcon::Warning);
        // Still stopped after the call means the start was refused, so the view must not name
        // characters that nobody will hear.
        if (p_.flags.stopped) introduced_.clear();
        std::string error;
        courseKept(introductionStarted(course_, p_, error), error);
    } else {
        session_->startStop(false);
    }
    afterEvent();
}

void PageProgram::next() {
    drainNotifications(p_, shell_);
    session_->next();
    afterEvent();
}

// Callers need not know whether practice runs: when it is already stopped, this only drains and
// follows up.
void PageProgram::stop() {
    drainNotifications(p_, shell_);
    if (!p_.flags.stopped) session_->stop();
    afterEvent();
}

// output_ takes the report first, then afterEvent drains the notification it gave rise to, so the
// engine can refill the device within this same call.
void PageProgram::bufferPlayed(std::uint32_t id, double startFrame, double endFrame) {
    output_.bufferPlayed(id, startFrame, endFrame);
    afterEvent();
}

void PageProgram::audioFailed() {
    output_.failed();
    afterEvent();
}

// The common tail of the page's commands and reports. The engine's notifications come first, so
// that follow() sees the state they lead to; only then is the phase read. A copy found Ready is
// finished without the learner asking.
void PageProgram::afterEvent() {
    drainNotifications(p_, shell_);
    session_->follow();
    if (session_->phase() == CopyPhase::Ready) finishCheckedRun();
}

// With no copy open result_ keeps its value. That lets checkCopy call this after an afterEvent
// that may have taken the result already, without losing it.
void PageProgram::finishCheckedRun() {
    if (session_->phase() == CopyPhase::None) return;
    result_ = session_->finish();
}

void PageProgram::typed(const std::string& bytes) {
    if (session_->phase() == CopyPhase::None) return;
    // One reading of the clock serves the whole string, so bytes that arrive together carry the
    // same time.
    const std::uint32_t now = output_.tickCount();
    for (char c : bytes) {
        if (c == '\n' || c == '\r') {
            session_->lineEnd(now);
        } else {
            // The view points at the loop's own c, one byte long, and is good only for this pass.
            session_->type(std::string_view(&c, 1), now);
        }
    }
    // Instant recognition gets the string whole, after the loop has passed its bytes one by one to
    // the copy.
    if (session_->recognitionTyped(bytes)) ++shell_.repaints;
    afterEvent();
}

// A refused backspace, as when there is nothing left that may be erased, is told by a beep. With
// no copy open it is silent.
void PageProgram::erase() {
    if (session_->phase() != CopyPhase::None && !session_->erase()) ++shell_.beeps;
}

// The session is told that the input has ended before the result is taken. If afterEvent finds the
// copy Ready it finishes it there, and the last call then has nothing to do; otherwise the last
// call finishes it as it stands.
void PageProgram::checkCopy() {
    if (session_->phase() == CopyPhase::None) return;
    session_->inputEnded();
    afterEvent();
    finishCheckedRun();
}

// Besides a copy from paper, a score is taken while the last text's copy is still awaited, so the
// learner need not sit out the answer window. In the other phases the session isn't asked.
bool PageProgram::selfScore(int errors) {
    const CopyPhase phase = session_->phase();
    if (phase != CopyPhase::Paper && phase != CopyPhase::LastText) return false;
    return session_->selfScore(errors);
}

void PageProgram::skipCopy() {
    if (session_->phase() != CopyPhase::None) session_->discard();
}

// Needs a finished result whose course decision says move on, and practice stopped.
bool PageProgram::addNextCharacter() {
    if (!result_ || !result_->course || !result_->course->moveOn || !p_.flags.stopped) return false;
    // The decision is used up before the character is taken, so a second press returns false
    // instead of adding another character. It also leaves the view's result, even if the session
    // then refuses.
    result_->course.reset();
    if (!session_->takeNextCharacter()) return false;
    // The lesson reached is kept at once; its new character is played at the next START.
    std::string error;
    // A failed write only brings a message: the character has been taken all the same, so the
    // answer stays true.
    courseKept(nextCharacterTaken(course_, p_.settings, error), error);
    return true;
}

std::string PageProgram::dialogConfirm() {
    // Read before confirm(), which may close the dialog and with it the knowledge of which one it
    // was. If the dialog is still open afterwards, the choice isn't settled and the course is left
    // alone.
    const bool letters = dialogs_.pickingLetters();
    std::string answer = dialogs_.confirm();
    if (letters && !dialogs_.isOpen()) {
        std::string error;
        courseKept(courseAfterPickLetters(course_, p_.settings, p_.selection, error), error);
    }
    return answer;
}

std::string PageProgram::courseOfferJson() const {
    const std::optional<CourseOffer> offer = courseOffer(course_);
    if (!offer) return "";
    return nlohmann::json{{"kept", offer->kept},
                          {"lesson", offer->lesson},
                          {"names", learningSetNames(offer->lesson)}}
        .dump();
}

void PageProgram::answerCourseOffer(bool course) {
    // An answer with no offer standing is ignored, so a late or repeated one cannot change the
    // settings.
    if (!courseOffer(course_)) return;
    if (course) {
        beginCourse();
        return;
    }
    std::string error;
    // The tavik:: is needed: inside the class the plain name finds this member, which hides the
    // free function of the same name. beginCourse below does the same.
    courseKept(tavik::answerCourseOffer(course_, false, p_.settings, p_.selection, error), error);
}

void PageProgram::beginCourse() {
    // Practice stops before the settings and the selection are handed over to be changed, so no
    // run goes on under settings it didn't start with.
    stop();
    std::string error;
    courseKept(tavik::beginCourse(course_, p_.settings, p_.selection, error), error);
}

// The message waits in shell_.messages until the next viewJson takes it to the page.
void PageProgram::courseKept(bool written, const std::string& error) {
    if (!written) shell_.messageBox(error, MessageIcon::Warning);
}

// Saved first, so the text holds the settings in force and not those last written. A file that
// cannot be read back gives an empty text.
std::string PageProgram::settingsText() {
    saveConfiguration(p_);
    return readConfigText(p_.configPath).value_or("");
}

bool PageProgram::loadSettings(const std::string& text) {
    if (!p_.flags.stopped) return false;
    {
        // The inner block closes the stream, which writes out its buffer, before loadConfigFile
        // opens the same path. Binary mode keeps the line ends just as the text has them.
        std::ofstream file(p_.configPath, std::ios::binary | std::ios::trunc);
        file << text;
    }
    // Both records go back to their defaults before loading, so that nothing of the old settings
    // survives where the new text is silent.
    p_.settings = SettingsRecord{};
    p_.selection = SelectionList{};
    loadConfigFile(p_.settings, p_.selection, p_.configPath);
    return true;
}

namespace {

// Serves both the texts scored while the copy is open and those of the finished result, so the
// page can draw the two alike.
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

// The course's decision with what the desktop's result composes its lines from.
nlohmann::json courseJson(const CourseDecision& d) {
    // Indexed by the value of c.kind, so the names must stand in the order of its enumerators. A
    // new kind needs its name here, or the lookup reads past the end.
    static constexpr const char* kKinds[] = {"character", "every", "everyOther", "lesson"};
    nlohmann::json checks = nlohmann::json::array();
    for (const CourseCheck& c : d.checks) {
        checks.push_back({{"kind", kKinds[static_cast<int>(c.kind)]},
                          {"met", c.met},
                          {"character", c.character ? shownForm(c.character) : std::string()},
                          {"count", c.count},
                          {"percent", c.percent},
                          {"needed", c.needed},
                          {"words", c.words}});
    }
    // The rule's two constants travel with the decision, so the page can word its lines without
    // numbers of its own. A zero next character becomes an empty string.
    return {{"summary", d.summary},
            {"moveOn", d.moveOn},
            {"orderComplete", d.orderComplete},
            {"next", d.next ? shownForm(d.next) : std::string()},
            {"checks", checks},
            {"copies", CourseRules::kCopies},
            {"holdPercent", CourseRules::kHoldPercent}};
}

// Null keeps "no figure" apart from a true 0.
nlohmann::json orNull(const std::optional<double>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

// A byte of the copy read as Latin-1, as the desktop shows it, in UTF-8.
std::string latin1Character(char c) {
    // Where char is signed, a byte from 0x80 up is negative and would pass the test below as
    // ASCII, hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) return std::string(1, c);
    // The top two bits go into the lead byte, the low six into the second: 0xE9 gives 0xC0 | 3 =
    // 0xC3 and 0x80 | 0x29 = 0xA9.
    return {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
}

// Instant recognition's mark of the character asked, the wrong answer typed ("" for any other
// mark), and whether its answer window is open (the character has been heard); null in any
// other run.
nlohmann::json recognitionJson(const DrillRun& drills, const ProgramState& p) {
    if (drills.recognition() == nullptr) return nullptr;
    // In the order of RecognitionMark's enumerators, whose value is the index.
    static constexpr const char* kMarks[] = {"asking", "right", "wrong", "missed"};
    const RecognitionMark mark = recognitionMark(drills);
    return {{"mark", kMarks[static_cast<int>(mark)]},
            {"answer", mark == RecognitionMark::Wrong ? latin1Character(drills.answer) : ""},
            {"answering", p.group.answerPause}};
}

nlohmann::json recognitionRowsJson(const std::vector<RecognitionDrill::Row>& rows) {
    nlohmann::json out = nlohmann::json::array();
    for (const RecognitionDrill::Row& r : rows) {
        out.push_back({{"character", shownForm(r.character)},
                       {"shown", r.shown},
                       {"inTime", r.inTime},
                       {"slow", r.slow},
                       {"wrong", r.wrong},
                       {"missed", r.missed},
                       {"medianResponse", orNull(r.medianResponse)}});
    }
    return out;
}

}  // namespace

// Not a mere reading: the waiting messages are taken out, so a view that is fetched and not drawn
// loses them.
std::string PageProgram::viewJson() {
    nlohmann::json view;
    view["caption"] = std::string(startStopCaption(p_));
    view["stopped"] = p_.flags.stopped;
    view["painted"] = paintsDisplayText(p_) ? p_.text.display() : std::string();
    view["nextVisible"] = shell_.nextVisible;
    view["textBoxVisible"] = shell_.textBoxVisible;
    view["textBox"] = shell_.textBox;
    // A running total, not cleared as the messages are; the page can tell a new beep by comparing
    // it with the view before.
    view["beeps"] = shell_.beeps;
    nlohmann::json messages = nlohmann::json::array();
    for (const PageMessage& m : shell_.messages) {
        messages.push_back({{"text", m.text}, {"error", m.icon == MessageIcon::Error}});
    }
    shell_.messages.clear();
    view["messages"] = messages;
    // Before a lesson's groups its new characters are sent, shown and named.
    if (introduced_.empty()) {
        view["introduced"] = nullptr;
    } else {
        std::string named;
        for (char c : introduced_) {
            // The comma goes before each character but the first: "KM" becomes "K, M".
            if (!named.empty()) named += ", ";
            named += c;
        }
        view["introduced"] = {{"characters", named}, {"repeats", kIntroductionRepeats}};
    }
    view["mode"] = p_.settings.OpMode;
    // The status line's parts, translated and joined by the page.
    nlohmann::json status = nlohmann::json::array();
    // Nullopt says there is no result, which differs from a result with 0 texts.
    const std::optional<std::size_t> resultTexts =
        result_ ? std::optional<std::size_t>(result_->copy.texts.size()) : std::nullopt;
    for (const StatusPart& part : statusParts(p_, output_.tickCount(), resultTexts)) {
        status.push_back({{"text", part.text}, {"caption", part.caption}, {"args", part.args}});
    }
    view["status"] = status;
    view["timed"] = p_.settings.TimeLimit > 0;
    view["checking"] = p_.settings.CheckCopy == 1;
    const bool open = session_->phase() != CopyPhase::None;
    nlohmann::json copy;
    copy["open"] = open;
    // True in each open phase past Typing, so also while a paper score or the last text's copy is
    // awaited.
    copy["ended"] = open && session_->phase() != CopyPhase::Typing;
    // A run that ended with nothing typed waits for a copy from paper.
    copy["paper"] = session_->phase() == CopyPhase::Paper;
    copy["sentCharacters"] = open ? session_->sentCharacters() : 0;
    copy["text"] = open ? session_->copy().text : std::string();
    copy["scoredBytes"] = open ? session_->scoredCopyBytes() : 0;
    nlohmann::json scored = nlohmann::json::array();
    if (open) {
        for (const TextResult& text : session_->scored()) scored.push_back(textJson(text));
    }
    copy["scored"] = scored;
    view["copy"] = copy;
    view["recognition"] = recognitionJson(session_->drills(), p_);
    if (result_) {
        // The report is parsed back into an object so that the keys below can be added to it.
        // "course" and "recognition" are left out, not null, when the run has none.
        nlohmann::json result = nlohmann::json::parse(copyReportJson(result_->copy));
        nlohmann::json texts = nlohmann::json::array();
        for (const TextResult& text : result_->copy.texts) texts.push_back(textJson(text));
        result["shownTexts"] = texts;
        result["accuracy"] = result_->copy.accuracy();
        if (result_->course) {
            result["course"] = courseJson(*result_->course);
        }
        if (result_->recognition)
            result["recognition"] = recognitionRowsJson(*result_->recognition);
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
        // An older copy is removed first: copy_file refuses a target that exists, and a log left
        // from an earlier copy would not belong to the new database.
        fs::remove(path + suffix, ec);
        // The log is there only at times; without one the database file is copied alone.
        if (fs::exists(from + suffix, ec)) {
            fs::copy_file(from + suffix, path + suffix, ec);
            if (ec) return false;
        }
    }
    // SQLite's shared index of an earlier copy would not match the new log; SQLite builds a fresh
    // one when it opens the file.
    fs::remove(path + "-shm", ec);
    sqlite3* db = nullptr;
    // The pragma reads the file first, which takes up its log; then writes the log into it.
    const bool ok =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed on failure too, since a failed open can still leave a handle to release; closing null
    // does nothing.
    sqlite3_close(db);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return ok;
}

std::string PageProgram::historyCsv() {
    std::error_code ec;
    // Tested before the session is asked, so that an export creates no history file.
    if (!std::filesystem::exists(historyFile_, ec)) return "";
    std::ostringstream out;
    std::string error;
    // If the export fails midway, the rows already in out are dropped, so the page never gets part
    // of a history as if it were the whole.
    return session_->exportHistory(out, error) ? out.str() : "";
}

std::string PageProgram::importHistory(const std::string& path) {
    // Stopping can leave a copy open; finishing it next settles that run before the other history
    // is merged in.
    stop();
    finishCheckedRun();
    const HistoryMerge m = session_->importHistory(path);
    const char* outcome = "merged";
    // No default case: the word starts as "merged", so a new outcome must get its own case or it
    // would be reported as a success.
    switch (m.outcome) {
        case HistoryMerge::Outcome::Merged:
            break;
        case HistoryMerge::Outcome::NotAHistory:
            outcome = "notAHistory";
            break;
        case HistoryMerge::Outcome::Damaged:
            outcome = "damaged";
            break;
        case HistoryMerge::Outcome::Newer:
            outcome = "newer";
            break;
        case HistoryMerge::Outcome::CannotRead:
            outcome = "cannotRead";
            break;
        case HistoryMerge::Outcome::CannotWrite:
            outcome = "cannotWrite";
            break;
    }
    return nlohmann::json{{"outcome", outcome},
                          {"added", m.runsAdded},
                          {"present", m.runsPresent},
                          {"texts", m.textsAdded},
                          {"message", m.message}}
        .dump();
}

namespace {

const char* kindName(RunKind kind) {
    switch (kind) {
        case RunKind::Lesson:
            return "Lesson";
        case RunKind::Drill:
            return "Drill";
        case RunKind::Qso:
            return "QSO";
        case RunKind::Other:
            // Leaves the switch for the return below, which also gives any value outside the
            // enumerators a name.
            break;
    }
    return "Other";
}

}  // namespace

std::string PageProgram::progressJson() {
    const std::optional<ProgressFigures> figures = session_->progress();
    if (!figures) return "";
    nlohmann::json days = nlohmann::json::array();
    for (const DayRow& d : figures->days) {
        days.push_back({{"day", d.day},
                        {"runs", d.runs},
                        {"sent", d.sent},
                        {"correct", d.correct},
                        {"accuracy", d.accuracy},
                        {"wpm", d.wpm}});
    }
    nlohmann::json runs = nlohmann::json::array();
    for (const RunRow& r : figures->runs) {
        runs.push_back({{"number", r.number},
                        {"kind", kindName(r.kind())},
                        {"started", r.startedUtc},
                        {"wpm", r.wpm},
                        {"sent", r.sent},
                        {"correct", r.correct},
                        {"paperErrors", r.selfScoredErrors ? nlohmann::json(*r.selfScoredErrors)
                                                           : nlohmann::json(nullptr)},
                        {"accuracy", r.accuracy()}});
    }
    nlohmann::json characters = nlohmann::json::array();
    for (const CharacterProgress& row : characterRows(*figures)) {
        const CharacterStat& c = row.stat;
        characters.push_back({{"character", shownForm(c.character)},
                              {"sent", c.sentTotal},
                              {"recent", c.recent},
                              {"recentCorrect", c.recentCorrect},
                              {"accuracy", c.recentAccuracy()},
                              {"medianResponse", orNull(c.medianResponse)},
                              {"box", row.box}});
    }
    // One shape for two lists: all the confusions and the map's worst.
    const auto pairs = [](const std::vector<ConfusionCount>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const ConfusionCount& c : list) {
            out.push_back(
                {{"sent", shownForm(c.sent)}, {"copied", shownForm(c.copied)}, {"count", c.count}});
        }
        return out;
    };
    // The matrix row by row: the count of each character sent copied as each other.
    const ConfusionMap map = confusionMapOf(*figures);
    nlohmann::json shown = nlohmann::json::array();
    nlohmann::json matrix = nlohmann::json::array();
    for (char sent : map.characters) {
        shown.push_back(shownForm(sent));
        nlohmann::json row = nlohmann::json::array();
        // Rows and columns follow the same order of characters, so the matrix is square and its
        // indexes match those of "characters".
        for (char copied : map.characters) {
            const auto it = map.counts.find({sent, copied});
            // The map holds no entry for some pairs, and these count 0. With K and M, and only K
            // copied as M twice, the rows are [0, 2] and [0, 0].
            row.push_back(it == map.counts.end() ? 0 : it->second);
        }
        matrix.push_back(std::move(row));
    }
    return nlohmann::json{{"days", days},
                          {"runs", runs},
                          {"characters", characters},
                          {"boxCount", kBoxCount},
                          {"confusions", pairs(figures->confusions)},
                          {"map",
                           {{"characters", shown},
                            {"counts", matrix},
                            {"largest", map.largest},
                            {"worst", pairs(map.worst)}}}}
        .dump();
}

}  // namespace tavik
