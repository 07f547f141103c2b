// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration file "tavik.ini": section "Settings" with the fourteen settings, section
// "Codes" with one 0/1 key per code index for the letter-group selection, and section "Tavik"
// with the program's later settings. Other sections (the desktop program's "Desktop") are kept
// as they are by every save and edited through editConfigFile.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "text/selection.h"

namespace tavik {

// Every setting from the file, read as its key in settings_keys.h says (grid letters outside
// 'A'..'R' become their built-in letter, LrnNum is clamped to 2..43 and Wpm to 5..40), and the
// picked characters by their "Codes" keys. The selection is replaced only when at least one
// "Codes" key is set.
void loadConfigText(SettingsRecord& settings, SelectionList& list, std::string_view text);
// A missing or unreadable file changes nothing, and so does anything that is not a regular
// file or is larger than 1 MiB.
void loadConfigFile(SettingsRecord& settings, SelectionList& list, const std::string& path);
// The file's whole text as loadConfigFile reads it; nullopt for what it takes as no file (missing,
// unreadable, not a regular file, larger than 1 MiB).
std::optional<std::string> readConfigText(const std::string& path);

// The file's text after writing every key of both sections into `existing`: values are
// replaced in place and everything else in the text is kept.
std::string saveConfigText(const SettingsRecord& settings, const SelectionList& list,
                           std::string_view existing);
// Writes the new text beside the file and renames it into place, so the file is either the old
// one or the complete new one. false when it could not be written (the old file is intact), with
// the system's reason. A symbolic link to a regular file is saved through (the new file is
// renamed over the link's target, beside it); a link to anything else, a path that is not a
// regular file, and a file without any write permission are refused and left as they are.
bool saveConfigFile(const SettingsRecord& settings, const SelectionList& list,
                    const std::string& path, std::string& reason);
bool saveConfigFile(const SettingsRecord& settings, const SelectionList& list,
                    const std::string& path);

// Rewrites the file with edit(its present text, empty when it is missing), the same safe way as
// saveConfigFile. A file that exists but cannot be read is left alone (false).
bool editConfigFile(const std::string& path,
                    const std::function<std::string(std::string_view existing)>& edit);
// The same, with the reason of a failure in words.
bool editConfigFile(const std::string& path,
                    const std::function<std::string(std::string_view existing)>& edit,
                    std::string& reason);

}  // namespace tavik
