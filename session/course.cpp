// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/course.h"

#include <algorithm>
#include <array>

namespace tavik {

bool inLearningCourse(const SettingsRecord& settings, const SelectionList& selection) {
    if (settings.LrnNum < 1 || settings.LrnNum > kLearningOrderLength) return false;
    std::array<bool, kCodeCount> wanted{};
    for (std::uint8_t code : learningSet(settings.LrnNum)) wanted[code] = true;
    std::array<bool, kCodeCount> picked{};
    for (std::uint16_t i = 0; i < selection.selectedCount && i < kSelectionCapacity; ++i) {
        const std::uint8_t code = selection.entries[i];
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
    settings.LrnNum = static_cast<std::uint16_t>(std::max<int>(settings.LrnNum, 1) + 1);
    std::array<bool, kCheckBoxCount> checked{};
    for (std::uint8_t code : learningSet(settings.LrnNum)) {
        if (code < kCheckBoxCount) checked[code] = true;
    }
    setSelection(selection, checked, true, settings.EmphLast == 1, settings.LrnNum);
    return true;
}

}  // namespace tavik
