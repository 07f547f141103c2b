// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/progress.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>

#include "synth/code_table.h"

namespace tavik {

// Gathers a history's figures in one pass and shapes them for display. progressOf() fills a
// ProgressFigures, from which characterRows() and confusionMapOf() build the table and the heat
// map without going back to the history. readProgress() and exportHistoryCsv() open a history file
// by path for callers that hold none.
ProgressFigures progressOf(History& history) {
    ProgressFigures f;
    f.runs = history.runs();
    f.days = history.days();
    f.characters = history.characterStats(50);
    f.boxes = history.boxes();
    f.confusions = history.confusions();
    return f;
}

std::vector<CharacterProgress> characterRows(const ProgressFigures& figures) {
    std::map<char, int> boxes;
    for (const CharacterBox& b : figures.boxes) boxes[b.character] = b.box;
    std::vector<CharacterProgress> rows;
    rows.reserve(figures.characters.size());
    for (const CharacterStat& s : figures.characters) {
        const auto box = boxes.find(s.character);
        rows.push_back({s, box == boxes.end() ? 1 : box->second});
    }
    return rows;
}

ConfusionMap confusionMapOf(const ProgressFigures& figures) {
    ConfusionMap map;
    std::set<char> practised;
    for (const CharacterStat& s : figures.characters) practised.insert(s.character);
    for (const ConfusionCount& c : figures.confusions) {
        // Entries for the same pair add up: 2 and then 3 give 5, and largest is compared with that
        // running sum.
        const int n = map.counts[{c.sent, c.copied}] += c.count;
        map.largest = std::max(map.largest, n);
        practised.insert(c.sent);
        // A copied character outside the code table keeps its count but adds no row or column.
        if (codeIndexOf(static_cast<std::uint8_t>(c.copied)) != kNoCodeIndex) {
            practised.insert(c.copied);
        }
    }
    // Walking the alphabet, not the set, gives the characters the order of the code table; the
    // blank is left out.
    for (int i = 0; i < kCodeCount; ++i) {
        const char c = CODE_ALPHABET[i];
        if (c != ' ' && practised.count(c) > 0) map.characters.push_back(c);
    }
    map.worst = figures.confusions;
    // Stable, so equal counts keep the history's order: 3, 5, 3 becomes 5 followed by the two 3s
    // as they stood.
    std::stable_sort(
        map.worst.begin(), map.worst.end(),
        [](const ConfusionCount& a, const ConfusionCount& b) { return a.count > b.count; });
    if (map.worst.size() > kWorstConfusions) map.worst.resize(kWorstConfusions);
    return map;
}

HistoryRead readProgress(const std::string& path) {
    HistoryRead read;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as no history
    // file.
    read.exists = std::filesystem::exists(path, ec);
    if (!read.exists) return read;
    History::Opened opened = History::open(path);
    read.message = opened.message;
    if (opened.history) read.figures = progressOf(*opened.history);
    return read;
}

bool exportHistoryCsv(const std::string& path, std::ostream& out, std::string& error) {
    History::Opened opened = History::open(path);
    if (!opened.history) {
        error = opened.message;
        return false;
    }
    if (!opened.history->exportCsv(out)) {
        error = opened.history->lastError();
        return false;
    }
    return true;
}

}  // namespace tavik
