// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {
namespace {

std::string decimal(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", v);
    return buf;
}

// A configuration of a hundred lines is a few kilobytes; anything past this bound is not one.
constexpr std::size_t kMaxConfigBytes = std::size_t{1} << 20;

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string reasonOf(int errnum) {
    return std::strerror(errnum);
}

// Where the save writes: the file itself, or the regular file a symbolic link leads to (so that
// the link stays a link). Anything that is not a regular file, or that its owner made
// read-only, is refused with the reason. An empty target means the file does not exist yet.
bool saveTarget(const std::string& path, std::string& target, std::string& reason) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            reason = reasonOf(errno);
            return false;
        }
        target = path;  // a new file
        return true;
    }
    target = path;
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            reason = reasonOf(errno);  // a link that leads nowhere
            return false;
        }
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0) {
            reason = reasonOf(errno);
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? reasonOf(EISDIR) : "Not a regular file";
        return false;
    }
    // The mode bits, not access(): the superuser may write anything, but a file that nobody may
    // write has been made read-only on purpose.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) {
        reason = reasonOf(EACCES);
        return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes text to a new file beside target and renames it over target.
bool replaceFile(const std::string& target, std::string_view text, std::string& reason) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + decimal(::getpid()) + "_" + decimal(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = reasonOf(errno);
        return false;
    }

    errno = 0;
    bool ok = writeAll(fd, text);
    if (ok && exists) ok = ::fchmod(fd, mode) == 0;  // the mode without the umask
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0 && ok) ok = false;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        reason = reasonOf(errno != 0 ? errno : EIO);
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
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
