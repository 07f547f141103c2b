// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files read and written by the tests, the WAV files of the recorder read back, and what
// a command prints.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::testing {

// Everything a shell command writes to its standard output; empty when it cannot be run.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
    return out;
}

// A new empty folder under the system's temporary folder, named "<prefix>-XXXXXX" with a part of
// its own, so tests that run at once never share one (a process id is not enough: under Node
// every process has the same). Throws when none can be made, which fails the test there.
inline std::filesystem::path newScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder like " + pattern);
    }
    return pattern;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders on the way.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// The samples of an 8000 Hz mono 8-bit WAV file; adds a failure when the header is not one of
// that format with the file's true sizes.
inline std::vector<std::uint8_t> wavSamples(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    if (b.size() < 44) {
        ADD_FAILURE() << path << " is " << b.size() << " bytes, shorter than a WAV header";
        return {};
    }
    const auto le32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    const auto le16 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
    };
    const auto text = [&](std::size_t at, std::size_t n) {
        return std::string(b.begin() + static_cast<long>(at),
                           b.begin() + static_cast<long>(at + n));
    };
    const auto total = static_cast<std::uint32_t>(b.size() - 44);
    EXPECT_EQ(text(0, 4), "RIFF") << path;
    EXPECT_EQ(le32(4), total + 36) << path;
    EXPECT_EQ(text(8, 8), "WAVEfmt ") << path;
    EXPECT_EQ(le16(20), 1u) << path;     // PCM
    EXPECT_EQ(le16(22), 1u) << path;     // channels
    EXPECT_EQ(le32(24), 8000u) << path;  // samples per second
    EXPECT_EQ(le16(34), 8u) << path;     // bits per sample
    EXPECT_EQ(text(36, 4), "data") << path;
    EXPECT_EQ(le32(40), total) << path;
    return {b.begin() + 44, b.end()};
}

}  // namespace tavik::testing
