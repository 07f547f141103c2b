// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/copy_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/files.h"

namespace tavik {
namespace {

using Json = nlohmann::json;

// Runs small hand-made copies through checkCopy and parses the JSON that copyReportJson makes of
// the result, then compares it field by field with that same result, so the two must agree on
// names, nesting and shown forms. Literal values stand beside those comparisons where the outcome
// can be worked out by hand. An empty sending and the writing to disk have tests of their own.
TEST(CopyReport, CarriesTheWholeResult) {
    // A double quote, a backslash (SK) and AR, so that escaping and shown forms are tried.
    const CopyResult r =
        checkCopy({{"TU \" + ", {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6}}, {"EE \\ ", {}}},
                  {"TV \" <AR> IE X <SK>",
                   {1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.1, 2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8, 2.9,
                    3.0, 3.1, 3.2}});
    const Json j = Json::parse(copyReportJson(r));
    EXPECT_EQ(j["sent_characters"], r.sentCharacters);
    EXPECT_EQ(j["correct"], r.correct);
    EXPECT_EQ(j["substituted"], r.substituted);
    EXPECT_EQ(j["missed"], r.missed);
    EXPECT_EQ(j["extra"], r.extra);
    // Four characters are copied against the three of the second text, E E and the backslash,
    // which leaves one over.
    EXPECT_EQ(r.extra, 1);
    EXPECT_DOUBLE_EQ(j["accuracy"].get<double>(), r.accuracy());
    EXPECT_DOUBLE_EQ(j["character_error_rate"].get<double>(), r.characterErrorRate());
    ASSERT_TRUE(r.medianResponse.has_value());
    EXPECT_DOUBLE_EQ(j["median_response_s"].get<double>(), *r.medianResponse);

    // Characters keyed by their shown forms.
    ASSERT_EQ(j["characters"].size(), r.characters.size());
    for (const auto& row : r.characters) {
        SCOPED_TRACE(row.character);
        // at() throws on a missing key, whereas [] on a const Json requires the key to exist.
        const Json& c = j["characters"].at(shownForm(row.character));
        EXPECT_EQ(c["sent"], row.sent);
        EXPECT_EQ(c["correct"], row.correct);
        EXPECT_EQ(c["substituted"], row.substituted);
        EXPECT_EQ(c["missed"], row.missed);
        // The key stays present without a median and holds null.
        EXPECT_EQ(c["median_response_s"].is_null(), !row.medianResponse.has_value());
    }
    EXPECT_TRUE(j["characters"].contains("AR"));
    EXPECT_TRUE(j["characters"].contains("SK"));
    EXPECT_TRUE(j["characters"].contains("\""));

    ASSERT_EQ(j["confusions"].size(), r.confusions.size());
    // Keeps the loop below from passing on an empty list; U copied as V supplies a confusion.
    ASSERT_FALSE(r.confusions.empty());
    for (std::size_t i = 0; i < r.confusions.size(); ++i) {
        EXPECT_EQ(j["confusions"][i]["sent"], shownForm(r.confusions[i].sent));
        EXPECT_EQ(j["confusions"][i]["copied"], shownForm(r.confusions[i].copied));
        EXPECT_EQ(j["confusions"][i]["count"], r.confusions[i].count);
    }

    ASSERT_EQ(j["texts"].size(), 2u);
    EXPECT_EQ(j["texts"][0]["sent"], "TU \" +");
    EXPECT_EQ(j["texts"][0]["copied"], "TV \" +");
    // T is right, U came out as V, and the quote and + are right; word spaces keep their place.
    EXPECT_EQ(j["texts"][0]["marks"], ".x . .");
    EXPECT_EQ(j["texts"][1]["sent"], "EE \\");
    EXPECT_EQ(j["texts"][1]["marks"], r.texts[1].marks);
    EXPECT_EQ(j["texts"][1]["extra"], 1);
}

TEST(CopyReport, NothingSent) {
    const Json j = Json::parse(copyReportJson(checkCopy({}, {"ABC", {}})));
    EXPECT_EQ(j["sent_characters"], 0);
    // With nothing sent the ratio has no denominator, yet the report gives the number 0, not null.
    EXPECT_EQ(j["accuracy"], 0.0);
    EXPECT_TRUE(j["characters"].is_object());
    EXPECT_TRUE(j["confusions"].is_array());
    EXPECT_TRUE(j["texts"].empty());
    EXPECT_TRUE(j["median_response_s"].is_null());
}

TEST(CopyReport, WritesAFileOrSaysWhyNot) {
    const auto dir = testing::newScratchFolder("tavik-copy-report");
    const CopyResult r = checkCopy({{"AB ", {}}}, {"AB", {}});
    std::string error;
    ASSERT_TRUE(writeCopyReport(dir / "r.json", r, error)) << error;
    const auto bytes = testing::readBytes(dir / "r.json");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), copyReportJson(r));
    // The missing parent folder is not created, so the write fails and the error must name the
    // path.
    EXPECT_FALSE(writeCopyReport(dir / "no-such-folder" / "r.json", r, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavik
