// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selection list: the code indices from which letter groups are drawn, and the fixed
// learning order in which a learner takes characters up.
#include <array>
#include <cstdint>
#include <span>

#include "synth/characters.h"

namespace tavik {

inline constexpr int kSelectionCapacity = 68;
// Every character but the error signal, the last, has a check box: code indices 0..55.
inline constexpr int kCheckBoxCount = kErrorCodeIndex;
static_assert(CHARACTERS[kErrorCodeIndex].caption.empty());
inline constexpr int kLearningOrderLength = 43;

extern const std::array<std::uint8_t, kLearningOrderLength> LEARNING_ORDER;

struct SelectionList {
    // Built-in value: A-Z, then 1-9 and 0 (code indices 0..35).
    std::array<std::uint8_t, kSelectionCapacity> entries = builtinEntries();
    std::uint16_t selectedCount = 36;  // distinct characters, ascending, at the front
    std::uint16_t length = 36;         // selectedCount plus the emphasis copies

    static constexpr std::array<std::uint8_t, kSelectionCapacity> builtinEntries() {
        std::array<std::uint8_t, kSelectionCapacity> e{};
        for (int i = 0; i < 36; ++i) e[i] = static_cast<std::uint8_t>(i);
        return e;
    }
};

// ceil(lrnNum / 2) - 1 extra copies of the newest learning character, 0..21.
std::uint16_t emphasisCopies(std::uint16_t lrnNum);
// Rebuilds the list from the check boxes, then appends the emphasis copies when learning mode
// and emphasis are both on (as many as still fit in the list).
void setSelection(SelectionList& list, const std::array<bool, kCheckBoxCount>& checked,
                  bool learningMode, bool emphasize, std::uint16_t lrnNum);
// The selected code indices 0..56 from the configuration file; none selected leaves the list
// as it was.
void loadSelection(SelectionList& list, const std::array<bool, kCodeCount>& flags);
std::array<bool, kCodeCount> selectionFlags(const SelectionList& list);
// The first lrnNum entries of LEARNING_ORDER (lrnNum is clamped to 0..43).
std::span<const std::uint8_t> learningSet(std::uint16_t lrnNum);
// One code index, the entry at r mod length. An empty list draws from the built-in list
// (r mod 36), so a draw never divides by zero.
std::uint8_t drawCode(const SelectionList& list, std::uint16_t r);

}  // namespace tavik
