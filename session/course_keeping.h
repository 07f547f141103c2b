// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Koch course across the program's starts, for every front end: the lesson reached, kept
// beside the history and put in force at every start; the offer of the first start; the course
// begun or left for free practice; Pick letters following or leaving it; a character taken; and
// each lesson's new characters introduced before its groups, once. Every change is written to
// the course file at once; a front end shows `error` when that fails and goes on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "config/settings_record.h"
#include "engine/program_state.h"
#include "history/course_file.h"
#include "text/selection.h"

namespace tavik {

struct CourseKeeping {
    std::filesystem::path file;  // tavik-course.ini beside the history; empty: nothing is kept
    std::optional<KeptCourse> course;
    bool offer = false;           // no settings were found at the start: the course is offered
    SettingsRecord freeSettings;  // as loaded, before a kept lesson was put in force
    SelectionList freeSelection;
    bool following() const { return course && course->following; }
};

// At the start, once the settings are loaded (`firstStart`: no settings file was found): the
// kept course is read and its lesson put in force, on a first start with the course's way of
// practising.
CourseKeeping openCourseKeeping(const std::filesystem::path& historyFile, bool firstStart,
                                SettingsRecord& settings, SelectionList& selection);

// What the first start offers: starting the course, or carrying on at a kept lesson; nothing
// once answered or when there were settings.
struct CourseOffer {
    bool kept = false;
    std::uint16_t lesson = 0;
};
std::optional<CourseOffer> courseOffer(const CourseKeeping& keeping);

// The learner's answer: the course (see beginCourse), or free practice, which gives back the
// settings as loaded when a kept lesson had been put in force. Answered once.
bool answerCourseOffer(CourseKeeping& keeping, bool course, SettingsRecord& settings,
                       SelectionList& selection, std::string& error);

// Starts the course, or resumes it at the kept lesson (practice stopped first); that answers
// the offer too.
bool beginCourse(CourseKeeping& keeping, SettingsRecord& settings, SelectionList& selection,
                 std::string& error);

// After Pick letters: the course is followed while the lesson's characters are picked, and left
// (its lesson kept) for characters of the learner's own.
bool courseAfterPickLetters(CourseKeeping& keeping, const SettingsRecord& settings,
                            const SelectionList& selection, std::string& error);

// After the next character was taken (the course's decision): the new lesson is kept; its
// character is introduced at the next START.
bool nextCharacterTaken(CourseKeeping& keeping, const SettingsRecord& settings, std::string& error);

// Just before START: a lesson whose new characters have not been played yet sends them first
// (the program's lead-in texts). Returns those characters, "" for none.
std::string introduceNewCharacters(const CourseKeeping& keeping, ProgramState& p);
// Just after START: a run that started has introduced them (kept); a refused START drops them.
bool introductionStarted(CourseKeeping& keeping, ProgramState& p, std::string& error);

}  // namespace tavik
