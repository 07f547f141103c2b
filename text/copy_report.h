// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result of a checked run as a JSON document (its fields are described in
// docs/copy-report.md).
#include <filesystem>
#include <string>

#include "text/copy_check.h"

namespace tavik {

std::string copyReportJson(const CopyResult& result);

// Writes the report; on failure returns false and says why in `error`.
bool writeCopyReport(const std::filesystem::path& path, const CopyResult& result,
                     std::string& error);

}  // namespace tavik
