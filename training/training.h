// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the drills and the learning course take from the practice history: the learner model
// (every character's recent results replayed oldest first, with its spaced-practice box), the
// course gate's evidence, and the boxes brought up to date after a run.
#include <cstdint>
#include <filesystem>
#include <string>

#include "history/history.h"
#include "text/drills.h"

namespace tavik {

// How many of each character's newest occurrences the learner model replays; older ones weigh
// less than a thousandth of the newest under the decay.
inline constexpr int kModelOccurrences = 150;
// The course gate replays the newest kCourseReplayed characters of the set from runs of plain
// letter groups, run by run, so that an offer made in one of them holds as CourseTracker says.
inline constexpr int kCourseReplayed = 4000;

LearnerModel learnerModelFrom(History& history);

// A drill's learner model from the history file at `path`: empty when there is no such file (it
// is not made for reading), as for a learner who has not practised yet. `message` is empty, or
// says in words what became of a history that is there but could not be used as it was.
LearnerModel learnerModelAt(const std::filesystem::path& path, std::string& message);

// The course gate for the learning set of `lrnNum` characters, on the history as it stands
// (the run just finished included); drills, word and QSO files do not count.
CourseDecision courseGateFrom(History& history, std::uint16_t lrnNum);

// The learner's local date ("YYYY-MM-DD") of a UTC time "YYYY-MM-DDTHH:MM:SSZ".
std::string localDayOf(const std::string& startedUtc);

// After a checked run: each character of its table to its next box, as of the learner's local
// date of the run's UTC start.
bool recordBoxes(History& history, const CopyResult& run, const std::string& startedUtc);

}  // namespace tavik
