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
// The course gate judges each character on its newest kCourseOccurrences, and the set as a
// whole on its newest kCourseOverall characters.
inline constexpr int kCourseOccurrences = 50;
inline constexpr int kCourseOverall = 400;

LearnerModel learnerModelFrom(History& history);

// A drill's learner model from the history file at `path`: empty when there is no such file (it
// is not made for reading), as for a learner who has not practised yet. `message` is empty, or
// says in words what became of a history that is there but could not be used as it was.
LearnerModel learnerModelAt(const std::filesystem::path& path, std::string& message);

// The course gate for the learning set of `lrnNum` characters, on the history as it stands
// (the run just finished included).
CourseDecision courseGateFrom(History& history, std::uint16_t lrnNum);

// After a checked run: each character of its table to its next box, as of the run's day (the
// first ten characters of its UTC start, "YYYY-MM-DD").
bool recordBoxes(History& history, const CopyResult& run, const std::string& startedUtc);

}  // namespace tavik
