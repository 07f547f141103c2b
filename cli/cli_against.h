// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking a copy of a run made before, and the report of a checked run: --check COPY --against KEY
// scores the copy against the texts of the run's answer key, renders nothing, and adds the checked
// run to the history as a run checked at once would be.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "config/settings_record.h"
#include "session/key_check.h"
#include "text/selection.h"

namespace tavik {

// The run note of a run: its seed, every setting and the picked characters (Codes=KMR<AR>),
// "Key=Value" separated by blanks.
std::string runNoteOf(std::uint32_t seed, const SettingsRecord& settings,
                      const SelectionList& selection);

// Why --report cannot take its file (it exists without --force, is no regular file, is the
// copy itself, or its folder cannot be written); empty when it can, and for "-".
std::string reportProblem(const CliOptions& o);
// Why a file cannot be created at `path`: its folder is missing or not writable; empty if it can.
std::string outputFolderProblem(const std::string& path);
// The report of the checked run: to standard output for "-", else written beside its place and
// renamed into it. false (told) when it could not be written.
bool writeReportFile(const CliOptions& o, const CopyResult& result, const CliStreams& io);

// Returns the exit status: 0 when the copy was checked, 1 when the key or the copy cannot be
// read, 2 when the key's name says no format.
int checkAgainstKey(const CliOptions& o, const std::filesystem::path& historyPath,
                    const CliStreams& io);

}  // namespace tavik
