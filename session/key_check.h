// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of a run made before, checked against the texts of the run's answer key: the key's
// texts are heard again as the run queued them, the copy is scored against them, and the run
// goes into the history as a run checked at once would.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "engine/shell.h"
#include "playback/answer_key.h"
#include "text/copy_check.h"
#include "text/copy_report.h"

namespace tavik {

// A copy is a page of text, not a book: a larger input is no copy of a practice.
inline constexpr std::size_t kMaxCopyBytes = 16u << 20;

// The settings of a key's run note ("Seed=7 OpMode=0 Wpm=20 ..."): every key it names, over the
// built-in settings; the seed when it names one.
struct NotedRun {
    SettingsRecord settings;
    std::optional<std::uint32_t> seed;
};
NotedRun notedRun(const std::string& note);

// A copy checked against the answer key read from `key`: the key's texts and its run's settings.
// The key's format is that of its file name (.txt, .lrc, .vtt, .srt or .csv); `problem` says why
// a key cannot be used (no such format, nothing in it), and the result is then empty.
CopyResult checkCopyAgainstKeyFile(std::istream& key, const std::string& keyName,
                                   const TypedCopy& copy, Shell& shell,
                                   const std::string& historyPath, std::string& problem);

// `settings` are the run's (from the key's run note); messages about the history go to
// `shell`; `historyPath` empty keeps no history.
CopyResult checkCopyAgainstKey(const std::vector<KeyEntry>& entries, const SettingsRecord& settings,
                               const TypedCopy& copy, Shell& shell, const std::string& historyPath);

}  // namespace tavik
