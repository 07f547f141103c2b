// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/config_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/profile_text.h"
#include "config/settings_keys.h"
#include "platform/platform.h"
#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {
namespace {

// A configuration of a hundred lines is a few kilobytes; anything past this bound is not one.
constexpr std::size_t kMaxConfigBytes = std::size_t{1} << 20;

std::string reasonOf(int errnum) {
    return std::strerror(errnum);
}

// Where the save writes: the file itself, or the regular file a symbolic link leads to (so that
// the link stays a link). Anything that is not a regular file, or that its owner made
// read-only, is refused with the reason. An empty target means the file does not exist yet.
bool saveTarget(const std::string& path, std::string& target, std::string& reason) {
    int errnum = 0;
    bool notRegular = false;
    if (platform::saveTarget(path, target, errnum, notRegular)) return true;
    reason = notRegular ? "Not a regular file" : reasonOf(errnum);
    return false;
}

// Writes text to a new file beside target and renames it over target.
bool replaceFile(const std::string& target, std::string_view text, std::string& reason) {
    int errnum = 0;
    if (platform::replaceFile(target, text, errnum)) return true;
    reason = reasonOf(errnum);
    return false;
}

}  // namespace

void loadConfigText(SettingsRecord& s, SelectionList& list, std::string_view text) {
    const ProfileText profile = parseProfileText(text);
    for (const SettingKey& key : settingKeys()) readSetting(s, key, profile);

    std::array<bool, kCodeCount> flags{};
    for (int i = 0; i < kCodeCount; ++i) {
        flags[i] = profileInt(profile, kCodesSection, CHARACTERS[i].configKey, 0) != 0;
    }
    loadSelection(list, flags);
}

std::optional<std::string> readConfigText(const std::string& path) {
    // Anything but a readable regular file of a sensible size is taken as no file.
    const FileContents contents = readRegularFile(path, kMaxConfigBytes);
    if (!contents.ok()) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(contents.bytes.data()), contents.bytes.size());
}

void loadConfigFile(SettingsRecord& settings, SelectionList& list, const std::string& path) {
    if (const std::optional<std::string> text = readConfigText(path)) {
        loadConfigText(settings, list, *text);
    }
}

std::string saveConfigText(const SettingsRecord& s, const SelectionList& list,
                           std::string_view existing) {
    ProfileText profile = parseProfileText(existing);
    // "Settings", then "Codes", then the program's own section: a new file gets them in this
    // order.
    for (const SettingKey& key : settingKeys()) {
        if (key.section == kSettingsSection) writeSetting(profile, s, key);
    }
    const std::array<bool, kCodeCount> flags = selectionFlags(list);
    for (int i = 0; i < kCodeCount; ++i) {
        setProfileString(profile, kCodesSection, CHARACTERS[i].configKey, flags[i] ? "1" : "0");
    }
    for (const SettingKey& key : settingKeys()) {
        if (key.section != kSettingsSection) writeSetting(profile, s, key);
    }
    return profileTextString(profile);
}

bool saveConfigFile(const SettingsRecord& settings, const SelectionList& list,
                    const std::string& path, std::string& reason) {
    return editConfigFile(
        path, [&](std::string_view existing) { return saveConfigText(settings, list, existing); },
        reason);
}

bool saveConfigFile(const SettingsRecord& settings, const SelectionList& list,
                    const std::string& path) {
    std::string reason;
    return saveConfigFile(settings, list, path, reason);
}

bool editConfigFile(const std::string& path,
                    const std::function<std::string(std::string_view existing)>& edit,
                    std::string& reason) {
    std::string target;
    if (!saveTarget(path, target, reason)) return false;
    std::string existing;
    const FileContents contents = readRegularFile(target, kMaxConfigBytes);
    if (contents.ok()) {
        existing.assign(reinterpret_cast<const char*>(contents.bytes.data()),
                        contents.bytes.size());
    } else if (contents.problem.kind != FileError::Missing) {
        // A file that exists but cannot be read is not replaced: its other keys would be lost.
        reason = contents.problem.reason();
        return false;
    }
    return replaceFile(target, edit(existing), reason);
}

bool editConfigFile(const std::string& path,
                    const std::function<std::string(std::string_view existing)>& edit) {
    std::string reason;
    return editConfigFile(path, edit, reason);
}

}  // namespace tavik
