// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A history of good practice of the course's first lesson, for the tests of the course gate in
// the session and in each front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "history/history.h"
#include "support/simulated_learner.h"

namespace tavik::testing {

// Good practice of K and M, the first two characters of the learning order: 60 groups copied
// right in one run, begun at `started`.
inline void writeGoodCourseHistory(const std::filesystem::path& path,
                                   const char* started = "2026-01-02T10:00:00Z") {
    History::Opened h = History::open(path);
    ASSERT_NE(h.history, nullptr) << h.message;
    std::map<char, LearnerProfile> profiles;
    for (char c : std::string("KM")) profiles[c] = LearnerProfile{0.0};
    SimulatedLearner good(profiles, 4);
    const auto id = h.history->beginRun({started, 0, 13, 1, ""});
    ASSERT_TRUE(id);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(h.history->addText(*id, i, good.copy("KMKM")));
}

}  // namespace tavik::testing
