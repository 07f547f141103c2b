// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learning course: the learner practises the first LrnNum characters of the learning order
// and, when the course gate says so after a checked run, takes the next one with one click.
#include <cstdint>
#include <string>

#include "config/settings_record.h"
#include "text/selection.h"

namespace tavik {

// Whether the picked characters are exactly the learning set of LrnNum (as Pick letters' "Set
// from learning list" leaves them), so that a run practises the course.
bool inLearningCourse(const SettingsRecord& settings, const SelectionList& selection);

// Whether a run of these settings counts towards the course gate: plain letter groups, no
// drill (a drill picks its characters by need, instant recognition asks single characters).
bool countsForCourse(const SettingsRecord& settings);

// Adds the next character of the learning order: LrnNum + 1 and the learning set picked, with
// the newest character's extra weight when EmphLast is on, as Pick letters would leave them.
// false, and nothing changed, when the whole order is already picked.
bool takeNextCharacter(SettingsRecord& settings, SelectionList& selection);

// The Koch course's way of practising: letter groups of five from the learning set, the
// characters at 20 WPM or more with Farnsworth spacing giving the overall speed, the copy
// checked.
inline constexpr std::uint16_t kCourseCharWpm = 20;
inline constexpr std::uint16_t kCourseGroupSize = 5;
inline constexpr std::uint16_t kFirstLesson = 2;  // K and M
// How often each new character is sent, shown and named before the lesson that adds it.
inline constexpr int kIntroductionRepeats = 3;

// The characters of a lesson: LrnNum and the learning set picked, with the newest character's
// extra weight when EmphLast is on, as Pick letters' "Set from learning list" leaves them.
void setLesson(SettingsRecord& settings, SelectionList& selection, std::uint16_t lesson);

// Starts or resumes the course at `lesson`: its characters and its way of practising. A faster
// character speed than the course's is kept, and so is the overall speed below it.
void startCourse(SettingsRecord& settings, SelectionList& selection, std::uint16_t lesson);

// The characters a lesson adds, as the program sends them: both of the first lesson, the
// newest one of every later lesson.
std::string newCharacters(std::uint16_t lesson);

// The texts that introduce these characters before a lesson's groups, one character a text:
// each character kIntroductionRepeats times, to be sent, shown and named like any text, and
// neither counted nor checked.
std::string introductionTexts(const std::string& characters);

}  // namespace tavik
