// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file when tavik.ini is not a plain, writable regular file: what is loaded,
// what a save refuses, and what it leaves in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "support/file_kinds.h"
#include "support/files.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

SettingsRecord fastSettings() {
    SettingsRecord s;
    s.Wpm = 27;
    s.Freq = 1000;
    return s;
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.insert(entry.path().lexically_relative(dir).string());
    }
    return names;
}

class ConfigInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing::newScratchFolder("tavik-config-input");
        path_ = (dir_ / "tavik.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

TEST_F(ConfigInputTest, AnythingButARegularFileLoadsAsNoFile) {
    for (const testing::HostileFile& kind : testing::hostileFiles()) {
        SCOPED_TRACE(kind.name);
        if (testing::cannotTry(kind)) continue;
        const std::string path = kind.make(dir_, kind.name + ".ini");
        SettingsRecord settings = fastSettings();
        SelectionList list;
        testing::finishesSoon(kind.name, [&] { loadConfigFile(settings, list, path); });
        EXPECT_EQ(settings, fastSettings());
        EXPECT_EQ(list.length, SelectionList{}.length);
    }
}

TEST_F(ConfigInputTest, AFileBeyondOneMebibyteLoadsAsNoFile) {
    struct SizeCase {
        std::string name;
        std::size_t padding;
        std::uint16_t wpm;
    };
    const std::string head = "[Settings]\nWpm=20\n;";
    const std::vector<SizeCase> cases = {
        {"exactly 1 MiB loads", (std::size_t{1} << 20) - head.size() - 1, 20},
        {"one byte more is not read", (std::size_t{1} << 20) - head.size(), 13},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path_, std::ios::binary) << head << std::string(c.padding, 'x') << '\n';
        SettingsRecord settings;
        SelectionList list;
        loadConfigFile(settings, list, path_);
        EXPECT_EQ(settings.Wpm, c.wpm);
    }
}

struct RefusedSave {
    std::string name;
    std::function<bool(const fs::path& dir, const std::string& path)> prepare;  // false: skip
    std::string reason;
    std::function<void(const fs::path& dir, const std::string& path)> unchanged;
};

const std::string kOld = "[Settings]\nWpm=20\nExtra=kept\n";

bool writeReadOnly(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << kOld;
    return ::chmod(path.c_str(), 0444) == 0;
}

void expectReadOnlyKept(const fs::path& path) {
    EXPECT_EQ(contentsOf(path), kOld);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(ConfigInputTest, SaveRefusesWhatIsNotAWritableRegularFileAndLeavesIt) {
    const std::string notRegular = "Not a regular file";
    const std::vector<RefusedSave> cases = {
        {"LinkToANamedPipe",
         [](const fs::path& dir, const std::string& path) {
             fs::create_symlink("pipe", path);
             return ::mkfifo((dir / "pipe").c_str(), 0644) == 0;
         },
         notRegular,
         [](const fs::path& dir, const std::string& path) {
             EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
             EXPECT_EQ(fs::read_symlink(path), "pipe");
         }},
        {"LinkToADevice",
         [](const fs::path& dir, const std::string& path) {
             fs::create_symlink("null", path);
             // A device node of our own: a save that goes wrong must not hit the system's.
             return ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         notRegular,
         [](const fs::path& dir, const std::string& path) {
             EXPECT_TRUE(fs::is_character_file(dir / "null"));
             EXPECT_EQ(fs::read_symlink(path), "null");
         }},
        {"NamedPipe",
         [](const fs::path&, const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; },
         notRegular,
         [](const fs::path&, const std::string& path) { EXPECT_TRUE(fs::is_fifo(path)); }},
        {"ReadOnlyFile",
         [](const fs::path&, const std::string& path) { return writeReadOnly(path); },
         std::strerror(EACCES),
         [](const fs::path&, const std::string& path) { expectReadOnlyKept(path); }},
        {"LinkToAReadOnlyFile",
         [](const fs::path& dir, const std::string& path) {
             fs::create_symlink("real.ini", path);
             return writeReadOnly(dir / "real.ini");
         },
         std::strerror(EACCES),
         [](const fs::path& dir, const std::string& path) {
             expectReadOnlyKept(dir / "real.ini");
             EXPECT_EQ(fs::read_symlink(path), "real.ini");
         }},
        {"LinkThatLeadsNowhere",
         [](const fs::path&, const std::string& path) {
             fs::create_symlink("missing.ini", path);
             return true;
         },
         std::strerror(ENOENT),
         [](const fs::path& dir, const std::string& path) {
             EXPECT_EQ(fs::read_symlink(path), "missing.ini");
             EXPECT_FALSE(fs::exists(dir / "missing.ini"));
         }},
        {"HugeFile",
         [](const fs::path&, const std::string& path) {
             testing::makeSparseFile(path, testing::kHugeFileBytes);
             return true;
         },
         std::strerror(EFBIG),
         [](const fs::path&, const std::string& path) {
             EXPECT_EQ(fs::file_size(path), testing::kHugeFileBytes);
         }},
    };
    for (const RefusedSave& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (!c.prepare(dir_, path_)) {
            std::printf("%s skipped: it cannot be made here (%s)\n", c.name.c_str(),
                        std::strerror(errno));
            continue;
        }
        const std::set<std::string> before = namesIn(dir_);
        bool saved = true;
        std::string reason;
        testing::finishesSoon(c.name, [&] {
            saved = saveConfigFile(fastSettings(), SelectionList{}, path_, reason);
        });
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, c.reason);
        c.unchanged(dir_, path_);
        EXPECT_EQ(namesIn(dir_), before);  // no temporary file left behind
    }
}

TEST_F(ConfigInputTest, SaveThroughALinkReplacesItsTargetBesideItAndKeepsTheLink) {
    const fs::path real = dir_ / "elsewhere" / "real.ini";
    fs::create_directories(real.parent_path());
    std::ofstream(real, std::ios::binary) << kOld;
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("elsewhere/real.ini", path_);

    std::string reason;
    ASSERT_TRUE(saveConfigFile(fastSettings(), SelectionList{}, path_, reason)) << reason;
    EXPECT_EQ(fs::read_symlink(path_), "elsewhere/real.ini");
    EXPECT_EQ(namesIn(dir_),
              (std::set<std::string>{"elsewhere", "elsewhere/real.ini", "tavik.ini"}));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string text = contentsOf(real);
    EXPECT_NE(text.find("Extra=kept\n"), std::string::npos) << text;
    SettingsRecord loaded;
    SelectionList list;
    loadConfigFile(loaded, list, path_);
    EXPECT_EQ(loaded, fastSettings());
}

}  // namespace
}  // namespace tavik
