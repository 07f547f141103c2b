// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/practice_modes.h"

#include "synth/names.h"

namespace tavik {

// Looks up rows of kPracticeModes by stored numbers or by command-line name, and answers questions
// about a mode from its row. The returned pointers lead into that constant table, so callers never
// free them.
const PracticeModeRow* modeRowOf(std::uint16_t opMode) {
    for (const PracticeModeRow& row : kPracticeModes) {
        // OpMode 0 is shared by the letter groups and the drills; drill 0 singles out the mode
        // itself.
        if (row.opMode == opMode && row.drill == 0) return &row;
    }
    return nullptr;
}

const PracticeModeRow* modeRowOf(const SettingsRecord& settings) {
    const auto drill = static_cast<std::uint16_t>(drillChoice(settings));
    if (drill != 0) {
        for (const PracticeModeRow& row : kPracticeModes) {
            if (row.opMode == settings.OpMode && row.drill == drill) return &row;
        }
    }
    // A drill without a row for this OpMode is ignored: OpMode 1 gives "grids" whatever the drill.
    return modeRowOf(settings.OpMode);
}

const PracticeModeRow* modeRowNamed(std::string_view name, bool drills) {
    for (const PracticeModeRow& row : kPracticeModes) {
        if ((row.drill != 0) == drills && sameLetters(row.name, name)) return &row;
    }
    return nullptr;
}

std::string modeNames(bool drills) {
    std::string names;
    for (const PracticeModeRow& row : kPracticeModes) {
        if ((row.drill != 0) != drills) continue;
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

bool sendsGeneratedTexts(PracticeMode mode) {
    const PracticeModeRow* row = modeRowOf(static_cast<std::uint16_t>(mode));
    // A mode without a row counts as neither kind.
    return row != nullptr && row->sequencer == ModeSequencer::Groups;
}

bool sendsTextFileLines(PracticeMode mode) {
    const PracticeModeRow* row = modeRowOf(static_cast<std::uint16_t>(mode));
    return row != nullptr && row->sequencer == ModeSequencer::Lines;
}

}  // namespace tavik
