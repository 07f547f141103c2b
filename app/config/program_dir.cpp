#include "app/config/program_dir.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavik {
namespace fs = std::filesystem;

namespace {

constexpr const char* kShippedFolders[] = {"words", "qsos"};
constexpr const char* kShippedFiles[] = {"voice.iwv", "tavik-help.html", "tavik-help.de.html"};

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Copies one file to `to` unless `to` exists. The copy is made under a hidden temporary name
// and linked into place, and a link never replaces a file, so a file the user has, or one that
// another starting program has just put there, is kept, and nobody sees half a file.
void copyIfMissing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return;
    if (!fs::is_regular_file(from, ec)) return;

    std::string temp = to.parent_path() / ".";
    temp += to.filename().string();
    temp += ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    ::close(fd);
    if (fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec)) {
        if (::link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST) {
            // A file system without hard links: rename, which could replace a file that
            // appeared since the check above, so look once more just before.
            if (!fs::exists(fs::symlink_status(to, ec))) fs::rename(temp, to, ec);
        }
    }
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

}  // namespace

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
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        return withSlash(xdgDataHome) + "tavik/";
    if (!home.empty() && home.front() == '/') return withSlash(home) + ".local/share/tavik/";
    return "";
}

void copyShippedFiles(const std::string& from, const std::string& to) {
    const fs::path source(from);
    const fs::path target(to);
    std::error_code ec;
    for (const char* folder : kShippedFolders) {
        if (!fs::is_directory(source / folder, ec)) continue;
        fs::create_directories(target / folder, ec);
        for (const fs::directory_entry& entry : fs::directory_iterator(source / folder, ec)) {
            const fs::path name = entry.path().filename();
            if (name.string().front() == '.') continue;
            copyIfMissing(entry.path(), target / folder / name);
        }
    }
    for (const char* file : kShippedFiles) copyIfMissing(source / file, target / file);
}

std::string programDirectoryFor(const ProgramDirInputs& inputs) {
    std::string exeDir = withSlash(inputs.exeDir);
    const std::string share = installedShareDirectory(exeDir);
    std::error_code ec;
    const bool installed = fs::is_directory(share, ec);
    if (!installed && inputs.exeDirWritable) return exeDir;

    std::string shipped = installed ? share : exeDir;
    std::string user = userDataDirectory(inputs.xdgDataHome, inputs.home);
    if (user.empty()) return shipped;
    fs::create_directories(user, ec);
    if (!fs::is_directory(user, ec) || ::access(user.c_str(), W_OK) != 0) return shipped;
    copyShippedFiles(shipped, user);
    return user;
}

std::string programDirectory() {
    ProgramDirInputs inputs;
    inputs.exeDir = executableDirectory();
    // access() answers as the kernel would for this user (root may write anywhere).
    inputs.exeDirWritable = ::access(inputs.exeDir.c_str(), W_OK) == 0;
    inputs.xdgDataHome = environmentValue("XDG_DATA_HOME");
    inputs.home = homeDirectory();
    return programDirectoryFor(inputs);
}

}  // namespace tavik
