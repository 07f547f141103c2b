#include "app/config/program_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavik {
namespace {

TEST(ProgramDirectory, IsTheAbsoluteFolderOfThisTestProgram) {
    const std::string dir = programDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "config_tests"));
}

}  // namespace
}  // namespace tavik
