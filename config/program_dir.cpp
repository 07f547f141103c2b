// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/program_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/platform.h"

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
    std::string stem = to.parent_path() / ".";
    stem += to.filename().string();
    stem += ".";
    return platform::createUniqueFile(stem);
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
    return platform::accountHomeFolder();
}

// Why a second name could not be given: the names are on different file systems, or the file
// system has no such links; a copy is linked instead.
bool noHardLinkThere(int errnum) {
    return errnum == EXDEV || errnum == EPERM || errnum == EMLINK;
}

// Creates `dir` and tells whether this user may now write in it.
bool makeWritableFolder(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) && platform::mayWrite(dir);
}

}  // namespace

ProgramFiles filesBeside(const std::string& dir) {
    const std::string folder = withSlash(dir);
    return {folder, folder + kConfigFile, folder + kVoiceFile, folder + kHelpPage,
            folder, folder + kHistoryFile};
}

std::string executableDirectory() {
    const std::string exe = platform::executablePath();
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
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
    int errnum = 0;
    if (platform::linkFile(oldPath, newPath, errnum)) {
        fs::remove(oldPath, ec);
        return true;
    }
    if (!noHardLinkThere(errnum)) return false;
    const std::string temp = temporaryBeside(newPath);
    if (temp.empty()) return false;
    bool moved = fs::copy_file(oldPath, temp, fs::copy_options::overwrite_existing, ec) &&
                 sameContents(oldPath, temp);
    if (moved && !platform::linkFile(temp, newPath, errnum)) {
        // A file system without hard links: rename, which could replace a file that
        // appeared since the check above, so look once more just before.
        moved = errnum != EEXIST && !fs::exists(fs::symlink_status(newPath, ec)) &&
                (fs::rename(temp, newPath, ec), !ec);
    }
    fs::remove(temp, ec);
    if (moved) fs::remove(oldPath, ec);
    return moved;
}

namespace {

// Writes what the folder holds, its names, to the disk.
void syncFolder(const fs::path& dir) {
    platform::syncFolder(dir.string());
}

// A copy of `from` at `to` that is on the disk before this returns; false when it is not whole.
bool copySynced(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) ||
        !sameContents(from, to)) {
        return false;
    }
    return platform::syncFile(to);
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
        if (!inUse && (platform::sameFile(oldPath, newPath) || sameContents(oldPath, newPath))) {
            fs::remove(oldPath, ec);
            syncFolder(fs::path(oldPath).parent_path());
        }
        return newPath;
    }
    if (inUse) return oldPath;
    int errnum = 0;
    if (!platform::linkFile(oldPath, newPath, errnum)) {
        if (!noHardLinkThere(errnum)) return oldPath;
        const bool linked = copySynced(oldPath, temp) && platform::linkFile(temp, newPath, errnum);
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
    inputs.exeDirWritable = platform::mayWrite(inputs.exeDir);
    inputs.xdgDataHome = environmentValue("XDG_DATA_HOME");
    inputs.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    inputs.home = homeDirectory();
    return inputs;
}

ProgramFiles programFiles() {
    return prepareProgramFiles(programDirInputs());
}

}  // namespace tavik
