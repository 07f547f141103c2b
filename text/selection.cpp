// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/selection.h"

#include <algorithm>

namespace tavik {

const std::array<std::uint8_t, kLearningOrderLength> LEARNING_ORDER = {
    10, 12, 17, 18, 20, 0,  15, 19, 11, 14,  // K M R S U A P T L O
    22, 8,  36, 13, 9,  4,  5,  35, 24, 21,  // W I . N J E F 0 Y V
    37, 6,  30, 47, 16, 34, 25, 7,  28, 33,  // , G 5 / Q 9 Z H 3 8
    1,  38, 29, 27, 32, 2,  26, 3,  31, 23,  // B ? 4 2 7 C 1 D 6 X
    41, 54, 52,                              // = SK AR
};

namespace {

constexpr int kFlagCount = kCodeCount;  // Err included

std::uint16_t clampLearningCount(std::uint16_t lrnNum) {
    return std::min<std::uint16_t>(lrnNum, kLearningOrderLength);
}

}  // namespace

std::uint16_t emphasisCopies(std::uint16_t lrnNum) {
    // ceil(lrnNum / 2) - 1; fewer than two learning characters get no copies, and more than
    // the learning order holds count as all of it.
    const std::uint16_t n = clampLearningCount(lrnNum);
    if (n < 2) return 0;
    return static_cast<std::uint16_t>(((n + 1) >> 1) - 1);
}

void setSelection(SelectionList& list, const std::array<bool, kCheckBoxCount>& checked,
                  bool learningMode, bool emphasize, std::uint16_t lrnNum) {
    std::uint16_t count = 0;
    for (int code = 0; code < kCheckBoxCount; ++code) {
        if (checked[code]) list.entries[count++] = static_cast<std::uint8_t>(code);
    }
    list.selectedCount = count;

    std::uint16_t length = count;
    const std::uint16_t learnCount = clampLearningCount(lrnNum);
    if (learningMode && emphasize && learnCount > 0) {
        // The copies never run past the list's end, whatever else is checked.
        const int room = kSelectionCapacity - count;
        const int copies = std::min<int>(emphasisCopies(learnCount), room);
        const std::uint8_t newest = LEARNING_ORDER[learnCount - 1];
        for (int i = 0; i < copies; ++i) list.entries[length++] = newest;
    }
    list.length = length;
}

void loadSelection(SelectionList& list, const std::array<bool, kCodeCount>& flags) {
    std::array<std::uint8_t, kSelectionCapacity> entries{};
    std::uint16_t count = 0;
    for (int code = 0; code < kFlagCount; ++code) {
        if (flags[code]) entries[count++] = static_cast<std::uint8_t>(code);
    }
    if (count == 0) return;  // nothing selected: keep the list as it was
    list.entries = entries;
    list.selectedCount = count;
    list.length = count;
}

std::array<bool, kCodeCount> selectionFlags(const SelectionList& list) {
    std::array<bool, kCodeCount> flags{};
    const int count = std::min<int>(list.selectedCount, kSelectionCapacity);
    for (int i = 0; i < count; ++i) {
        if (list.entries[i] < kFlagCount) flags[list.entries[i]] = true;
    }
    return flags;
}

std::span<const std::uint8_t> learningSet(std::uint16_t lrnNum) {
    return std::span<const std::uint8_t>(LEARNING_ORDER.data(), clampLearningCount(lrnNum));
}

std::uint8_t drawCode(const SelectionList& list, std::uint16_t r) {
    // An empty list has nothing to draw; the built-in A-Z, 1-9, 0 stand in for it.
    if (list.length == 0) return static_cast<std::uint8_t>(r % 36);
    const std::uint16_t length = std::min<std::uint16_t>(list.length, kSelectionCapacity);
    return list.entries[r % length];
}

}  // namespace tavik
