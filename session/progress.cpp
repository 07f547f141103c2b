// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/progress.h"

#include <filesystem>

namespace tavik {

ProgressFigures progressOf(History& history) {
    ProgressFigures f;
    f.runs = history.runs();
    f.days = history.days();
    f.characters = history.characterStats(50);
    f.boxes = history.boxes();
    f.confusions = history.confusions();
    return f;
}

HistoryRead readProgress(const std::string& path) {
    HistoryRead read;
    std::error_code ec;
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
