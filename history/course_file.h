// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lesson of the Koch course that the learner has reached. It is progress, not a
// preference: kept beside the practice history in a file of its own, written whenever the
// course starts, takes a character or is left, and read at every start, whether or not the
// settings were ever saved.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavik {

struct KeptCourse {
    std::uint16_t lesson = 2;      // characters of the learning order practised, 2..43
    bool following = true;         // false: the learner chose free practice; the lesson stays kept
    std::uint16_t introduced = 0;  // the last lesson whose new characters have been played
    friend bool operator==(const KeptCourse&, const KeptCourse&) = default;
};

// "tavik-course.ini" in the folder of the history file.
std::filesystem::path courseFileBeside(const std::filesystem::path& historyFile);

// The kept course, or nothing when the file is missing or holds no lesson. A lesson outside
// 2..43 is brought into that range.
std::optional<KeptCourse> readCourseFile(const std::filesystem::path& path);

// Writes the whole file through a temporary one beside it, so a crash leaves the old lesson or
// the new one. false, and `error` says why in words, when it cannot be written.
bool writeCourseFile(const std::filesystem::path& path, const KeptCourse& course,
                     std::string& error);

}  // namespace tavik
