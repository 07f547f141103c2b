// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the fuzz targets: the loaders read files, so each input is written to a
// file of its own in a private temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavik::fuzz {

inline const std::string& scratchPath() {
    static const std::string path = [] {
        char dir[] = "/tmp/tavik-fuzz-XXXXXX";
        const char* made = mkdtemp(dir);
        if (made == nullptr) std::abort();
        return std::string(made) + "/input";
    }();
    return path;
}

// An input file on a memory file system where there is one (/dev/shm), else scratchPath().
inline const std::string& memoryPath() {
    static const std::string path = [] {
        char dir[] = "/dev/shm/tavik-fuzz-XXXXXX";
        const char* made = mkdtemp(dir);
        return made == nullptr ? scratchPath() : std::string(made) + "/input";
    }();
    return path;
}

inline const std::string& writeInput(const std::uint8_t* data, std::size_t size,
                                     const std::string& path = scratchPath()) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    return path;
}

// A property the target checks; a failure is a crash the fuzzer keeps.
inline void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace tavik::fuzz
