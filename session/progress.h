// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Progress window and the statistics show of the practice history, read at once.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"

namespace tavik {

struct ProgressFigures {
    std::vector<RunRow> runs;
    std::vector<DayRow> days;
    std::vector<CharacterStat> characters;  // weakest first, over each one's last 50
    std::vector<CharacterBox> boxes;
    std::vector<ConfusionCount> confusions;  // most frequent first
};

ProgressFigures progressOf(History& history);

// A history file read for its figures; nothing is made where there is none.
struct HistoryRead {
    bool exists = false;                     // there is a history file at all
    std::optional<ProgressFigures> figures;  // when it could be read
    std::string message;                     // what to tell the learner about it, if anything
};
HistoryRead readProgress(const std::string& path);

// The whole history of the file as CSV; false with `error` when it cannot be read or written.
bool exportHistoryCsv(const std::string& path, std::ostream& out, std::string& error);

}  // namespace tavik
