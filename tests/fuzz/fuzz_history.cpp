// SPDX-License-Identifier: GPL-3.0-or-later
// The practice history on arbitrary bytes as its file: opening never crashes and never writes
// to a file it refuses; a history it opens answers every query the front ends ask, takes a new
// run, and opens again afterwards with that run in it.
#include <filesystem>
#include <sstream>
#include <system_error>

#include "fuzz_support.h"
#include "history/history.h"
#include "text/copy_check.h"

namespace {

namespace fs = std::filesystem;

// A folder on a memory file system where there is one: the history syncs every write.
const fs::path& scratchFolder() {
    static const fs::path dir = [] {
        char shm[] = "/dev/shm/tavik-fuzz-history-XXXXXX";
        if (const char* made = mkdtemp(shm)) return fs::path(made);
        return fs::path(tavik::fuzz::scratchPath()).parent_path();
    }();
    return dir;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::error_code ec;
    std::vector<std::uint8_t> bytes(fs::file_size(path, ec));
    if (ec) return {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    const fs::path dir = scratchFolder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    const fs::path path = dir / "history.sqlite";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        fuzz::require(f != nullptr);
        if (size != 0) fuzz::require(std::fwrite(data, 1, size, f) == size);
        fuzz::require(std::fclose(f) == 0);
    }
    const std::vector<std::uint8_t> given(data, data + size);

    std::size_t runsBefore = 0;
    {
        History::Opened opened = History::open(path);
        if (!opened.history) {
            fuzz::require(!opened.message.empty());
            // What is refused is left exactly as it was.
            if (opened.status == HistoryStatus::NotAHistory ||
                opened.status == HistoryStatus::Newer) {
                fuzz::require(bytesOf(path) == given);
            }
            return 0;
        }
        fuzz::require(opened.status == HistoryStatus::Ok ||
                      opened.status == HistoryStatus::Recreated);
        if (opened.status == HistoryStatus::Recreated) {
            fuzz::require(bytesOf(opened.movedAside) == given);
        }
        History& h = *opened.history;
        runsBefore = h.runs().size();
        h.days();
        h.confusions();
        for (const CharacterStat& s : h.characterStats(50)) {
            fuzz::require(s.recent >= 0 && s.recent <= 50 && s.recentCorrect <= s.recent);
        }
        h.recentOccurrences(150);
        for (const CharacterBox& b : h.boxes()) fuzz::require(b.box >= 1 && b.box <= kBoxCount);
        std::ostringstream csv;
        h.exportCsv(csv);

        const CopyResult run = checkCopy({{"KM ", {1, 2, 3}}}, {"KN", {1.5, 2.5}});
        const auto id = h.beginRun({"2026-01-02T03:04:05Z", 0, 20, 0, "Wpm=20"});
        if (!id) return 0;  // a file SQLite reads but cannot write: told through lastError()
        const bool added = h.addText(*id, 0, run.texts[0]);
        h.updateBoxes(run.characters, "2026-01-02");
        if (!added) return 0;
    }
    // The file opens again; a history started from nothing holds the run.
    History::Opened again = History::open(path);
    fuzz::require(again.history != nullptr);
    if (size == 0) fuzz::require(again.history->runs().size() == runsBefore + 1);
    return 0;
}
