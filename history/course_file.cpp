// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/course_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tavik {
namespace {

// Keeps the learner's course progress in a small INI file beside the practice history. Reading
// scans every line for three keys, ignores the section header and forces the numbers into range.
// Writing fills a sibling file first and then renames it over the real one.
constexpr int kFirstLesson = 2;
constexpr int kLastLesson = 43;

std::optional<int> numberAfter(std::string_view line, std::string_view key) {
    // The '=' must follow the key directly, so "Lessons=5" or "Lesson =5" does not count as
    // "Lesson".
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') {
        return std::nullopt;
    }
    line.remove_prefix(key.size() + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The whole rest must be a number that fits an int: "12\r" gives 12, while "12x", "" and an
    // overflow give nothing.
    if (ec != std::errc{} || end != line.data() + line.size()) return std::nullopt;
    return value;
}

}  // namespace

std::filesystem::path courseFileBeside(const std::filesystem::path& historyFile) {
    return historyFile.parent_path() / "tavik-course.ini";
}

std::optional<KeptCourse> readCourseFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::optional<int> lesson;
    std::optional<int> following;
    std::optional<int> introduced;
    for (std::string line; std::getline(in, line);) {
        // A repeated key takes its last readable value; an unreadable line leaves the earlier one.
        if (auto v = numberAfter(line, "Lesson")) lesson = v;
        if (auto v = numberAfter(line, "Following")) following = v;
        if (auto v = numberAfter(line, "Introduced")) introduced = v;
    }
    if (!lesson) return std::nullopt;
    KeptCourse course;
    // Clamped before narrowing: 70000 becomes 43, where the cast alone would wrap it to 4464.
    course.lesson = static_cast<std::uint16_t>(std::clamp(*lesson, kFirstLesson, kLastLesson));
    course.following = following.value_or(1) != 0;
    course.introduced =
        static_cast<std::uint16_t>(std::clamp(introduced.value_or(0), 0, kLastLesson));
    return course;
}

bool writeCourseFile(const std::filesystem::path& path, const KeptCourse& course,
                     std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Course]\nLesson=" << course.lesson << "\nFollowing=" << (course.following ? 1 : 0)
            << "\nIntroduced=" << course.introduced << "\n";
        // Pushes out buffered text so that a failed write shows in the stream state tested next;
        // the destructor would report nothing.
        out.flush();
        if (!out) {
            error = "Cannot write the course's lesson to " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    // The inner block has closed the stream by now, so the renamed file is complete.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the removal below, which overwrites `ec`.
        error = "Cannot keep the course's lesson in " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace tavik
