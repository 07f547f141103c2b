// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/program_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace tavik {
namespace fs = std::filesystem;

namespace {

constexpr const char* kShippedFolders[] = {"words", "qsos"};
constexpr const char* kConfigFile = "tavik.ini";
constexpr const char* kVoiceFile = "voice.iwv";
constexpr const char* kHelpPage = "tavik-help.html";
constexpr const char* kHistoryFile = "tavik-history.sqlite";

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// "<xdg>/tavik/" for an absolute $XDG_... value, else "<home>/<fallback>/tavik/"; a relative
// value is ignored, as the XDG rules ask.
std::string userDirectory(const std::string& xdg, const std::string& home, const char* fallback) {
    if (!xdg.empty() && xdg.front() == '/') return withSlash(xdg) + "tavik/";
    if (!home.empty() && home.front() == '/') return withSlash(home) + fallback + "/tavik/";
    return "";
}

bool sameContents(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    if (ec || size != fs::file_size(b, ec) || ec) return false;
    std::ifstream ina(a, std::ios::binary);
    std::ifstream inb(b, std::ios::binary);
    if (!ina || !inb) return false;
    return std::equal(std::istreambuf_iterator<char>(ina), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(inb), std::istreambuf_iterator<char>());
}

// A hidden unused name beside `to`, made and left as an empty file; empty on failure.
std::string temporaryBeside(const fs::path& to) {
    std::string temp = to.parent_path() / ".";
    temp += to.filename().string();
    temp += ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "";
    ::close(fd);
    return temp;
}

// Gives `to` a link to `shipped`: a missing name gets one (symlink() never replaces a file, so
// a name another starting program has just made is kept), and a plain copy with the shipped
// contents is swapped for one in a single rename.
void offerShippedFile(const fs::path& shipped, const fs::path& to) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(to, ec);
    if (!fs::exists(status)) {
        fs::create_symlink(shipped, to, ec);
        return;
    }
    if (!fs::is_regular_file(status) || !sameContents(shipped, to)) return;
    const std::string temp = temporaryBeside(to);
    if (temp.empty()) return;
    fs::remove(temp, ec);
    fs::create_symlink(shipped, temp, ec);
    if (!ec) fs::rename(temp, to, ec);
    fs::remove(temp, ec);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $HOME, or the home folder of the user's account entry when HOME is unset.
std::string homeDirectory() {
    std::string home = environmentValue("HOME");
    if (!home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        home = found->pw_dir;
    }
    return home;
}

// Creates `dir` and tells whether this user may now write in it.
bool makeWritableFolder(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

}  // namespace

ProgramFiles filesBeside(const std::string& dir) {
    const std::string folder = withSlash(dir);
    return {folder, folder + kConfigFile, folder + kVoiceFile, folder + kHelpPage,
            folder, folder + kHistoryFile};
}

std::string executableDirectory() {
    // readlink does not say how long the name is; grow the buffer until the name fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        if (static_cast<std::size_t>(n) < buf.size()) {
            const std::string exe(buf.data(), static_cast<std::size_t>(n));
            const std::size_t slash = exe.rfind('/');
            return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string installedShareDirectory(const std::string& exeDir) {
    return (fs::path(withSlash(exeDir)) / ".." / "share" / "tavik" / "")
        .lexically_normal()
        .string();
}

std::string userDataDirectory(const std::string& xdgDataHome, const std::string& home) {
    return userDirectory(xdgDataHome, home, ".local/share");
}

std::string userConfigDirectory(const std::string& xdgConfigHome, const std::string& home) {
    return userDirectory(xdgConfigHome, home, ".config");
}

void linkShippedFiles(const std::string& from, const std::string& to) {
    const fs::path source = fs::path(from).lexically_normal();
    const fs::path target(to);
    std::error_code ec;
    for (const char* folder : kShippedFolders) {
        if (!fs::is_directory(source / folder, ec)) continue;
        fs::create_directories(target / folder, ec);
        for (const fs::directory_entry& entry : fs::directory_iterator(source / folder, ec)) {
            const fs::path name = entry.path().filename();
            if (name.string().front() == '.' || !entry.is_regular_file(ec)) continue;
            offerShippedFile(source / folder / name, target / folder / name);
        }
        // Links to files an upgrade no longer ships would only show as broken names.
        for (const fs::directory_entry& entry : fs::directory_iterator(target / folder, ec)) {
            if (!entry.is_symlink(ec)) continue;
            const fs::path points = fs::read_symlink(entry.path(), ec);
            if (ec || points.parent_path() != source / folder) continue;
            if (!fs::exists(fs::symlink_status(points, ec))) fs::remove(entry.path(), ec);
        }
    }
}

bool moveConfigFile(const std::string& oldPath, const std::string& newPath) {
    std::error_code ec;
    if (oldPath == newPath || !fs::is_regular_file(fs::symlink_status(oldPath, ec))) return false;
    if (fs::exists(fs::symlink_status(newPath, ec))) return false;
    // link() never replaces a file; where the two names are on different file systems the
    // file is copied under a hidden name first and that copy linked into place.
    if (::link(oldPath.c_str(), newPath.c_str()) == 0) {
        fs::remove(oldPath, ec);
        return true;
    }
    if (errno != EXDEV && errno != EPERM && errno != EMLINK) return false;
    const std::string temp = temporaryBeside(newPath);
    if (temp.empty()) return false;
    bool moved = fs::copy_file(oldPath, temp, fs::copy_options::overwrite_existing, ec) &&
                 sameContents(oldPath, temp);
    if (moved && ::link(temp.c_str(), newPath.c_str()) != 0) {
        // A file system without hard links: rename, which could replace a file that
        // appeared since the check above, so look once more just before.
        moved = errno != EEXIST && !fs::exists(fs::symlink_status(newPath, ec)) &&
                (fs::rename(temp, newPath, ec), !ec);
    }
    fs::remove(temp, ec);
    if (moved) fs::remove(oldPath, ec);
    return moved;
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Writes what the folder holds, its names, to the disk.
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A copy of `from` at `to` that is on the disk before this returns; false when it is not whole.
bool copySynced(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) ||
        !sameContents(from, to)) {
        return false;
    }
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return synced;
}

}  // namespace

std::string moveHistoryFile(const std::string& oldPath, const std::string& newPath) {
    std::error_code ec;
    if (oldPath.empty() || newPath.empty() || oldPath == newPath) return newPath;
    // The name a copy across file systems has until it is whole; one left by a kill goes.
    const fs::path target(newPath);
    const std::string temp =
        (target.parent_path() / ("." + target.filename().string() + ".moving")).string();
    fs::remove(temp, ec);
    if (!fs::is_regular_file(fs::symlink_status(oldPath, ec))) return newPath;
    const bool inUse = fs::exists(oldPath + "-wal", ec) || fs::exists(oldPath + "-shm", ec);
    if (fs::exists(fs::symlink_status(newPath, ec))) {
        // Both names: a move that was cut short (one file under two names, or a whole copy)
        // is finished; two different histories are both kept.
        if (!inUse && (sameFile(oldPath, newPath) || sameContents(oldPath, newPath))) {
            fs::remove(oldPath, ec);
            syncFolder(fs::path(oldPath).parent_path());
        }
        return newPath;
    }
    if (inUse) return oldPath;
    if (::link(oldPath.c_str(), newPath.c_str()) != 0) {
        if (errno != EXDEV && errno != EPERM && errno != EMLINK) return oldPath;
        const bool linked = copySynced(oldPath, temp) && ::link(temp.c_str(), newPath.c_str()) == 0;
        fs::remove(temp, ec);
        if (!linked) return fs::exists(fs::symlink_status(newPath, ec)) ? newPath : oldPath;
    }
    syncFolder(target.parent_path());
    fs::remove(oldPath, ec);
    syncFolder(fs::path(oldPath).parent_path());
    return newPath;
}

ProgramFiles locateProgramFiles(const ProgramDirInputs& inputs) {
    const std::string exeDir = withSlash(inputs.exeDir);
    const std::string share = installedShareDirectory(exeDir);
    std::error_code ec;
    const bool installed = fs::is_directory(share, ec);
    const std::string shipped = installed ? share : exeDir;

    ProgramFiles files;
    files.shippedDir = shipped;
    files.voiceFile = shipped + kVoiceFile;
    files.helpPage = shipped + kHelpPage;
    if (!installed && inputs.exeDirWritable) return filesBeside(exeDir);
    const std::string data = userDataDirectory(inputs.xdgDataHome, inputs.home);
    const std::string config = userConfigDirectory(inputs.xdgConfigHome, inputs.home);
    files.programDir = data.empty() ? shipped : data;
    files.configFile = (config.empty() || data.empty() ? files.programDir : config) + kConfigFile;
    if (!data.empty()) files.historyFile = data + kHistoryFile;
    return files;
}

ProgramFiles findProgramFiles(const ProgramDirInputs& inputs) {
    ProgramFiles files = locateProgramFiles(inputs);
    const std::string oldConfig = files.programDir + kConfigFile;
    const std::string oldHistory =
        (fs::path(files.configFile).parent_path() / kHistoryFile).string();
    std::error_code ec;
    if (!files.historyFile.empty() && oldHistory != files.historyFile &&
        !fs::exists(fs::symlink_status(files.historyFile, ec)) &&
        fs::is_regular_file(fs::symlink_status(oldHistory, ec))) {
        files.historyFile = oldHistory;
    }
    if (oldConfig != files.configFile && !fs::exists(fs::symlink_status(files.configFile, ec)) &&
        fs::is_regular_file(fs::symlink_status(oldConfig, ec))) {
        files.configFile = oldConfig;
    }
    return files;
}

ProgramFiles prepareProgramFiles(const ProgramDirInputs& inputs) {
    ProgramFiles files = locateProgramFiles(inputs);
    if (files.programDir == files.shippedDir) return files;

    const fs::path configDir = fs::path(files.configFile).parent_path();
    const std::string oldHistory = (configDir / kHistoryFile).string();
    if (!makeWritableFolder(files.programDir)) {
        files.programDir = files.shippedDir;
        files.configFile = files.shippedDir + kConfigFile;
        return files;
    }
    const std::string oldConfig = files.programDir + kConfigFile;
    // Where the file could not be moved, the old one stays in use rather than seeming lost.
    std::error_code ec;
    if (!makeWritableFolder(configDir.string()) ||
        (!moveConfigFile(oldConfig, files.configFile) &&
         !fs::exists(fs::symlink_status(files.configFile, ec)) &&
         fs::exists(fs::symlink_status(oldConfig, ec)))) {
        files.configFile = oldConfig;
    }
    files.historyFile = moveHistoryFile(oldHistory, files.historyFile);
    linkShippedFiles(files.shippedDir, files.programDir);
    return files;
}

ProgramDirInputs programDirInputs() {
    ProgramDirInputs inputs;
    inputs.exeDir = executableDirectory();
    // access() answers as the kernel would for this user (root may write anywhere).
    inputs.exeDirWritable = ::access(inputs.exeDir.c_str(), W_OK) == 0;
    inputs.xdgDataHome = environmentValue("XDG_DATA_HOME");
    inputs.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    inputs.home = homeDirectory();
    return inputs;
}

ProgramFiles programFiles() {
    return prepareProgramFiles(programDirInputs());
}

}  // namespace tavik
