// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths that name something other than a readable regular file of a sensible size, for the tests
// of every loader, and a guard that turns a load that blocks into a failure instead of a hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace tavik::testing {

struct HostileFile {
    std::string name;
    // Makes the thing in dir under the given file name and returns the path to hand the loader.
    std::function<std::string(const std::filesystem::path& dir, const std::string& fileName)> make;
    std::string reason;        // the system's words the loader's message ends with
    bool huge = false;         // a regular file far above every loader's bound
    bool rootReadsIt = false;  // the superuser reads it all the same
};

inline const std::uint64_t kHugeFileBytes = std::uint64_t{5} << 30;  // 5 GiB, past 32 bits

// A file of kHugeFileBytes that takes no room on the disk.
inline std::string makeSparseFile(const std::string& path, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    ::close(fd);
    return path;
}

inline std::vector<HostileFile> hostileFiles() {
    namespace fs = std::filesystem;
    const std::string notRegular = "Not a regular file";
    return {
        {"NamedPipe",
         [](const fs::path& dir, const std::string& name) {
             std::string path = (dir / name).string();
             if (::mkfifo(path.c_str(), 0644) != 0) std::abort();
             return path;
         },
         notRegular},
        {"Folder",
         [](const fs::path& dir, const std::string& name) {
             fs::create_directories(dir / name);
             return (dir / name).string();
         },
         std::strerror(EISDIR)},
        {"Device", [](const fs::path&, const std::string&) { return std::string("/dev/zero"); },
         notRegular},
        {"LinkToADevice",
         [](const fs::path& dir, const std::string& name) {
             fs::create_symlink("/dev/zero", dir / name);
             return (dir / name).string();
         },
         notRegular},
        {"LinkLoop",
         [](const fs::path& dir, const std::string& name) {
             fs::create_symlink(name, dir / name);
             return (dir / name).string();
         },
         std::strerror(ELOOP)},
        {"Unreadable",
         [](const fs::path& dir, const std::string& name) {
             std::string path = (dir / name).string();
             makeSparseFile(path, 100);
             ::chmod(path.c_str(), 0);
             return path;
         },
         std::strerror(EACCES), false, true},
        {"SparseHugeFile",
         [](const fs::path& dir, const std::string& name) {
             return makeSparseFile((dir / name).string(), kHugeFileBytes);
         },
         "", true},
    };
}

// Rows the running user cannot try: the superuser reads a file whatever its mode says.
inline bool cannotTry(const HostileFile& kind) {
    return kind.rootReadsIt && ::geteuid() == 0;
}

// Runs load on a thread of its own; a load still running after the bound ends the whole test
// program with a failure, since the blocked thread cannot be taken back.
template <typename Load>
void finishesSoon(const std::string& what, Load load) {
    auto done = std::async(std::launch::async, std::move(load));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: loading %s did not finish: it blocks or reads forever\n",
                     what.c_str());
        (void)std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
}

}  // namespace tavik::testing
