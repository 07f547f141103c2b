// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/course.h"

#include <algorithm>
#include <array>

#include "synth/code_table.h"

namespace tavik {

// Ties the lesson number LrnNum to the picked characters and moves the two together from lesson to
// lesson. setLesson writes both, and takeNextCharacter and startCourse go through it, so the
// selection follows the number on every such change. inLearningCourse compares the picked set with
// the lesson's as flag arrays, so neither the order of the entries nor a repeat matters.
// newCharacters and introductionTexts change no state and only build the strings sent before a
// lesson.
bool inLearningCourse(const SettingsRecord& settings, const SelectionList& selection) {
    if (settings.LrnNum < 1 || settings.LrnNum > kLearningOrderLength) return false;
    std::array<bool, kCodeCount> wanted{};
    for (std::uint8_t code : learningSet(settings.LrnNum)) wanted[code] = true;
    std::array<bool, kCodeCount> picked{};
    for (std::uint16_t i = 0; i < selection.selectedCount && i < kSelectionCapacity; ++i) {
        const std::uint8_t code = selection.entries[i];
        // A code outside the table is skipped, as it would index past the array; on its own it
        // does not make the comparison fail.
        if (code < kCodeCount) picked[code] = true;
    }
    return picked == wanted;
}

bool countsForCourse(const SettingsRecord& settings) {
    return practiceMode(settings) == PracticeMode::LetterGroups &&
           drillChoice(settings) == DrillChoice::None;
}

bool takeNextCharacter(SettingsRecord& settings, SelectionList& selection) {
    if (settings.LrnNum >= kLearningOrderLength) return false;
    // The lower bound of 1 makes LrnNum 0 and 1 both lead to lesson 2; from there 5 leads to 6.
    setLesson(settings, selection,
              static_cast<std::uint16_t>(std::max<int>(settings.LrnNum, 1) + 1));
    return true;
}

void setLesson(SettingsRecord& settings, SelectionList& selection, std::uint16_t lesson) {
    // LrnNum holds the clamped lesson, so a caller that needs the lesson in force reads it back
    // from the settings.
    settings.LrnNum = std::clamp<std::uint16_t>(lesson, kFirstLesson, kLearningOrderLength);
    std::array<bool, kCheckBoxCount> checked{};
    for (std::uint8_t code : learningSet(settings.LrnNum)) {
        if (code < kCheckBoxCount) checked[code] = true;
    }
    setSelection(selection, checked, true, settings.EmphLast == 1, settings.LrnNum);
}

void startCourse(SettingsRecord& settings, SelectionList& selection, std::uint16_t lesson) {
    settings.OpMode = static_cast<std::uint16_t>(PracticeMode::LetterGroups);
    settings.Drill = static_cast<std::uint16_t>(DrillChoice::None);
    settings.WdLen = kCourseGroupSize;
    settings.CheckCopy = 1;
    settings.Farns = 1;
    // The order matters: Wpm is capped by the raised character speed. CharWpm 15 with Wpm 18
    // becomes 20 and 18; CharWpm 15 with Wpm 25 becomes 20 and 20.
    settings.CharWpm = std::max(settings.CharWpm, kCourseCharWpm);
    settings.Wpm = std::min(settings.Wpm, settings.CharWpm);
    setLesson(settings, selection, lesson);
}

std::string newCharacters(std::uint16_t lesson) {
    const std::uint16_t n = std::clamp<std::uint16_t>(lesson, kFirstLesson, kLearningOrderLength);
    const auto set = learningSet(n);
    std::string characters;
    for (std::size_t i = n == kFirstLesson ? 0 : set.size() - 1; i < set.size(); ++i) {
        characters += CODE_ALPHABET[set[i]];
    }
    return characters;
}

std::string introductionTexts(const std::string& characters) {
    std::string texts;
    for (char ch : characters) texts.append(kIntroductionRepeats, ch);
    return texts;
}

}  // namespace tavik
