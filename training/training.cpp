// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/training.h"

#include <algorithm>
#include <map>
#include <vector>

#include "text/selection.h"

namespace tavik {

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
    if (path.empty() || !std::filesystem::exists(path, ec)) return {};
    History::Opened opened = History::open(path);
    message = opened.message;
    if (!opened.history) return {};
    return learnerModelFrom(*opened.history);
}

CourseDecision courseGateFrom(History& history, std::uint16_t lrnNum) {
    CourseEvidence evidence;
    evidence.set = charactersOf(learningSet(lrnNum));
    evidence.orderComplete = lrnNum >= kLearningOrderLength;
    const std::vector<Occurrence> all = history.recentOccurrences(kModelOccurrences);
    // Newest first: the last kCourseOverall of the set overall, the last kCourseOccurrences of
    // each character.
    std::map<char, int> seen;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const char c = it->sent;
        if (std::find(evidence.set.begin(), evidence.set.end(), c) == evidence.set.end()) continue;
        const bool right = it->outcome == Outcome::Correct;
        if (evidence.overallSent < kCourseOverall) {
            ++evidence.overallSent;
            evidence.overallCorrect += right ? 1 : 0;
        }
        if (seen[c]++ < kCourseOccurrences) {
            auto& [n, r] = evidence.recent[c];
            ++n;
            r += right ? 1 : 0;
        }
    }
    return courseGate(evidence);
}

bool recordBoxes(History& history, const CopyResult& run, const std::string& startedUtc) {
    const std::string day = startedUtc.empty() ? utcNow().substr(0, 10) : startedUtc.substr(0, 10);
    return history.updateBoxes(run.characters, day);
}

}  // namespace tavik
