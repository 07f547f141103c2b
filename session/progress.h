// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Progress window and the statistics show of the practice history, read at once.
#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// A row of the characters' table: the figures over its last 50 and its spaced-practice box.
struct CharacterProgress {
    CharacterStat stat;
    int box = 1;  // a character without a box of its own is in the first
};
// Weakest first, as the figures' characters.
std::vector<CharacterProgress> characterRows(const ProgressFigures& figures);

// The confusion matrix as the heat map draws it.
struct ConfusionMap {
    // Every character practised, or copied for one sent, in the order of the code alphabet:
    // the rows (sent) and the columns (copied as).
    std::vector<char> characters;
    std::map<std::pair<char, char>, int> counts;  // (sent, copied as) -> times
    int largest = 0;                              // the largest count: the darkest cell
    // The most frequent confusions, in words beside the map so they are read without the cells.
    std::vector<ConfusionCount> worst;
};
inline constexpr std::size_t kWorstConfusions = 8;
ConfusionMap confusionMapOf(const ProgressFigures& figures);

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
