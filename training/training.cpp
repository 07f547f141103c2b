// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/training.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <vector>

#include "text/selection.h"

namespace tavik {

// Reads a practice history into a learner model or a course decision, and writes a run's results
// back as box updates. Both readers replay stored results into a fresh object, so nothing is
// carried over between calls. learnerModelAt opens the file itself and then shares
// learnerModelFrom; the other functions work on a history the caller holds. recordBoxes takes its
// date from localDayOf.
LearnerModel learnerModelFrom(History& history) {
    LearnerModel model;
    for (const Occurrence& o : history.recentOccurrences(kModelOccurrences)) {
        model.record(o.sent, o.outcome, o.copied, o.response);
    }
    for (const CharacterBox& b : history.boxes()) model.setBox(b.character, b.box);
    return model;
}

LearnerModel learnerModelAt(const std::filesystem::path& path, std::string& message) {
    message.clear();
    std::error_code ec;
    // The error_code overload keeps exists from throwing; a path that can't be looked up counts as
    // no file and leaves message empty.
    if (path.empty() || !std::filesystem::exists(path, ec)) return {};
    History::Opened opened = History::open(path);
    message = opened.message;
    if (!opened.history) return {};
    return learnerModelFrom(*opened.history);
}

CourseDecision courseGateFrom(History& history, std::uint16_t lrnNum) {
    const std::vector<char> set = charactersOf(learningSet(lrnNum));
    const auto order = learningSet(kLearningOrderLength);
    // The set is a prefix of the learning order, so its size is the index of the next character:
    // with 5 learned, order[5]. '\0' stands for none left to offer.
    const char next = lrnNum >= kLearningOrderLength || set.empty()
                          ? '\0'
                          : charactersOf(order.subspan(set.size(), 1)).front();
    CourseTracker tracker(set, next);
    for (const std::vector<CourseCopy>& run :
         history.courseCopies(std::string(set.begin(), set.end()), kCourseReplayed)) {
        tracker.addRun(run);
    }
    return tracker.decision();
}

std::string localDayOf(const std::string& startedUtc) {
    // "YYYY-MM-DDTHH:MM:SSZ": each field at its place, digits only.
    const auto field = [&](std::size_t at, std::size_t length, int& value) {
        if (startedUtc.size() < at + length) return false;
        const char* first = startedUtc.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc{} && end == first + length;
    };
    std::tm utc{};
    if (field(0, 4, utc.tm_year) && field(5, 2, utc.tm_mon) && field(8, 2, utc.tm_mday) &&
        field(11, 2, utc.tm_hour) && field(14, 2, utc.tm_min) && field(17, 2, utc.tm_sec)) {
        utc.tm_year -= 1900;
        utc.tm_mon -= 1;
        // timegm reads the fields as UTC and localtime_r applies the local zone, so 23:30Z at two
        // hours ahead gives the next day.
        const std::time_t at = timegm(&utc);
        std::tm local{};
        char day[16];
        if (at != std::time_t(-1) && localtime_r(&at, &local) != nullptr &&
            std::strftime(day, sizeof day, "%Y-%m-%d", &local) == 10) {
            return day;
        }
    }
    // An unreadable time falls back to its first ten characters, unconverted.
    return startedUtc.substr(0, 10);
}

bool recordBoxes(History& history, const CopyResult& run, const std::string& startedUtc) {
    return history.updateBoxes(run.characters,
                               localDayOf(startedUtc.empty() ? utcNow() : startedUtc));
}

}  // namespace tavik
