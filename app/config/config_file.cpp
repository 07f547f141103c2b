#include "app/config/config_file.h"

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

#include "app/config/profile_text.h"
#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {
namespace {

constexpr std::string_view kSettings = "Settings";
constexpr std::string_view kCodes = "Codes";

// The "Codes" keys in code-index order.
constexpr std::array<const char*, kCodeCount> kCodeKeys = {
    "Code_A",   "Code_B",      "Code_C",    "Code_D",    "Code_E",    "Code_F",    "Code_G",
    "Code_H",   "Code_I",      "Code_J",    "Code_K",    "Code_L",    "Code_M",    "Code_N",
    "Code_O",   "Code_P",      "Code_Q",    "Code_R",    "Code_S",    "Code_T",    "Code_U",
    "Code_V",   "Code_W",      "Code_X",    "Code_Y",    "Code_Z",    "Code_1",    "Code_2",
    "Code_3",   "Code_4",      "Code_5",    "Code_6",    "Code_7",    "Code_8",    "Code_9",
    "Code_0",   "Code_DOT",    "Code_COMA", "Code_QUES", "Code_EX",   "Code_DASH", "Code_BT",
    "Code_DLR", "Code_APOS",   "Code_QUOT", "Code_COLN", "Code_SCOL", "Code_SLSH", "Code_UNDR",
    "Code_AT",  "Code_RPAREN", "Code_PARA", "Code_AR",   "Code_KN",   "Code_SK",   "Code_AS",
    "Code_ERR",
};

constexpr std::uint16_t kMinWpm = 5;
constexpr std::uint16_t kMaxWpm = 40;
constexpr std::uint16_t kMinLrnNum = 2;
constexpr std::uint16_t kMaxLrnNum = kLearningOrderLength;

std::uint16_t low16(std::uint32_t v) {
    return static_cast<std::uint16_t>(v & 0xFFFFu);
}
std::uint8_t low8(std::uint32_t v) {
    return static_cast<std::uint8_t>(v & 0xFFu);
}
std::int32_t signed32(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

std::uint16_t clamp16(std::uint16_t v, std::uint16_t lo, std::uint16_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The first character of the value when it is 'A'..'R', else the built-in letter.
char gridLetter(const ProfileText& profile, std::string_view key, char builtin) {
    const std::optional<std::string> value = profileString(profile, kSettings, key);
    if (!value) return builtin;
    const char first = value->empty() ? '\0' : value->front();
    return first >= 'A' && first <= 'R' ? first : builtin;
}

std::string decimal(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", v);
    return buf;
}

// A letter the line can hold; anything else is written empty and loads as the built-in letter.
std::string letter(char c) {
    return c > ' ' && c < 127 && c != ';' ? std::string(1, c) : std::string();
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
    const auto number = [&](std::string_view key, std::uint32_t fallback) {
        return profileInt(profile, kSettings, key, fallback);
    };
    const SettingsRecord builtin;
    s.OpMode = low16(number("OpMode", builtin.OpMode));
    s.TxtMode = low16(number("TxtMode", builtin.TxtMode));
    // Timing divides by the speed, and below a few words per minute one character no longer
    // fits its sample buffer.
    s.Wpm = clamp16(low16(number("Wpm", builtin.Wpm)), kMinWpm, kMaxWpm);
    s.Freq = low16(number("Freq", builtin.Freq));
    s.WdLen = low16(number("WdLen", builtin.WdLen));
    s.Farns = signed32(number("Farns", static_cast<std::uint32_t>(builtin.Farns)));
    s.Voice = signed32(number("Voice", static_cast<std::uint32_t>(builtin.Voice)));
    s.LonMin = gridLetter(profile, "LonMin", builtin.LonMin);
    s.LonMax = gridLetter(profile, "LonMax", builtin.LonMax);
    s.LatMin = gridLetter(profile, "LatMin", builtin.LatMin);
    s.LatMax = gridLetter(profile, "LatMax", builtin.LatMax);
    s.EmphLast = signed32(number("EmphLast", static_cast<std::uint32_t>(builtin.EmphLast)));
    s.LrnNum = clamp16(low16(number("LrnNum", builtin.LrnNum)), kMinLrnNum, kMaxLrnNum);
    s.TimeLimit = low8(number("TimeLimit", builtin.TimeLimit));

    std::array<bool, kCodeCount> flags{};
    for (int i = 0; i < kCodeCount; ++i) {
        flags[i] = profileInt(profile, kCodes, kCodeKeys[i], 0) != 0;
    }
    loadSelection(list, flags);
}

void loadConfigFile(SettingsRecord& settings, SelectionList& list, const std::string& path) {
    // Anything but a readable regular file of a sensible size is taken as no file.
    const FileContents contents = readRegularFile(path, kMaxConfigBytes);
    if (!contents.ok()) return;
    loadConfigText(settings, list,
                   {reinterpret_cast<const char*>(contents.bytes.data()), contents.bytes.size()});
}

std::string saveConfigText(const SettingsRecord& s, const SelectionList& list,
                           std::string_view existing) {
    ProfileText profile = parseProfileText(existing);
    const auto put = [&](std::string_view key, const std::string& value) {
        setProfileString(profile, kSettings, key, value);
    };
    put("OpMode", decimal(s.OpMode));
    put("TxtMode", decimal(s.TxtMode));
    put("Wpm", decimal(s.Wpm));
    put("Freq", decimal(s.Freq));
    put("WdLen", decimal(s.WdLen));
    put("Farns", decimal(s.Farns));
    put("Voice", decimal(s.Voice));
    put("LonMin", letter(s.LonMin));
    put("LonMax", letter(s.LonMax));
    put("LatMin", letter(s.LatMin));
    put("LatMax", letter(s.LatMax));
    put("EmphLast", decimal(s.EmphLast));
    put("LrnNum", decimal(s.LrnNum));
    put("TimeLimit", decimal(s.TimeLimit));

    const std::array<bool, kCodeCount> flags = selectionFlags(list);
    for (int i = 0; i < kCodeCount; ++i) {
        setProfileString(profile, kCodes, kCodeKeys[i], flags[i] ? "1" : "0");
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

bool readConfigText(const std::string& path, std::string& text) {
    const FileContents contents = readRegularFile(path, kMaxConfigBytes);
    if (!contents.ok()) return false;
    text.assign(reinterpret_cast<const char*>(contents.bytes.data()), contents.bytes.size());
    return true;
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
