// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A practice history of a test's own, in a folder of its own, with raw SQL on it, and the first
// schema as the first version of Tavik's history wrote it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "history/history.h"
#include "support/files.h"

namespace tavik::testing {

// The tables of a version 1 file (user_version 1), written out here rather than taken from the
// migrations, so that the upgrade tests start from what such files really hold.
inline constexpr const char* kHistoryVersionOneTables =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, started_utc TEXT NOT NULL,"
    " mode INTEGER NOT NULL, wpm INTEGER NOT NULL, farnsworth INTEGER NOT NULL,"
    " settings TEXT NOT NULL);"
    "CREATE TABLE sent_characters(id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL,"
    " text_index INTEGER NOT NULL, sent INTEGER NOT NULL, outcome INTEGER NOT NULL,"
    " copied INTEGER, response_ms INTEGER);"
    "CREATE INDEX sent_characters_by_character ON sent_characters(sent);";

class HistoryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing::newScratchFolder("tavik-history");
        path_ = dir_ / "history.sqlite";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<History> openOk() {
        History::Opened opened = History::open(path_);
        EXPECT_EQ(opened.status, HistoryStatus::Ok) << opened.message;
        EXPECT_TRUE(opened.history);
        return std::move(opened.history);
    }

    // Runs raw SQL on the file with a connection of the test's own.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    std::filesystem::path dir_;
    std::filesystem::path path_;
};

}  // namespace tavik::testing
