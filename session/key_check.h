// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of a run made before, checked against the texts of the run's answer key: the key's
// texts are heard again as the run queued them, the copy is scored against them, and the run
// goes into the history as a run checked at once would.
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "engine/shell.h"
#include "playback/answer_key.h"
#include "text/copy_check.h"
#include "text/copy_report.h"

namespace tavik {

// `settings` are the run's (from the key's run note); messages about the history go to
// `shell`; `historyPath` empty keeps no history.
CopyResult checkCopyAgainstKey(const std::vector<KeyEntry>& entries, const SettingsRecord& settings,
                               const TypedCopy& copy, Shell& shell, const std::string& historyPath);

}  // namespace tavik
