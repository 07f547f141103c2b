// SPDX-License-Identifier: GPL-3.0-or-later
// The settings key table: each key reaches its own field, the file and --set read a value alike,
// and a key of the program's own section leaves a file that does not hold it as it was.
#include "config/settings_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/profile_text.h"

namespace tavik {
namespace {

// Offered values of a key: every choice, or the ends and the middle of the range.
std::vector<std::int64_t> offeredValues(const SettingKey& key) {
    if (key.kind == SettingKind::Choice) return {key.choices.begin(), key.choices.end()};
    return {key.min, (key.min + key.max) / 2, key.max};
}

// A value the key offers that is not its built-in one.
std::int64_t otherThanBuiltIn(const SettingKey& key) {
    for (std::int64_t v : offeredValues(key)) {
        if (v != builtinValue(key)) return v;
    }
    return key.max;
}

TEST(SettingsKeys, NamesAreDistinctAndFoundInAnyCase) {
    std::set<std::string> names;
    for (const SettingKey& key : settingKeys()) {
        std::string lower(key.name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << key.name;
        std::string upper(key.name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(findSettingKey(lower), &key);
        EXPECT_EQ(findSettingKey(upper), &key);
        EXPECT_EQ(&settingKeyOf(key.field), &key);
    }
    EXPECT_EQ(findSettingKey("Speed"), nullptr);
    EXPECT_EQ(findSettingKey("Wpm "), nullptr);
}

// Each key changed alone, saved and loaded back: only its own field differs from the built-in
// record, so no two keys share a field and no key writes another's.
TEST(SettingsKeys, EachKeyAloneRoundTripsThroughTheFile) {
    for (const SettingKey& key : settingKeys()) {
        for (std::int64_t v : offeredValues(key)) {
            SCOPED_TRACE(std::string(key.name) + "=" + std::to_string(v));
            SettingsRecord changed;
            setSettingValue(changed, key, v);
            const std::string text = saveConfigText(changed, SelectionList{}, "");
            SettingsRecord loaded;
            SelectionList list;
            loadConfigText(loaded, list, text);
            EXPECT_EQ(settingValue(loaded, key), v);
            for (const SettingKey& other : settingKeys()) {
                if (&other == &key) continue;
                EXPECT_EQ(settingValue(loaded, other), builtinValue(other)) << other.name;
            }
        }
    }
}

// --set reads a value as the file reads the same value.
TEST(SettingsKeys, TextIsReadAsTheFileReadsIt) {
    const std::vector<std::string> numbers = {"0",  "1",     "-1",    "+7",         "4",
                                              "41", "300",   "65537", "4294967295", "2147483648",
                                              "43", "99999", "600",   "-2147483648"};
    const std::vector<std::string> letters = {"A", "R", "AB", "Rx", "C;"};
    for (const SettingKey& key : settingKeys()) {
        for (const std::string& v : key.kind == SettingKind::Letter ? letters : numbers) {
            SCOPED_TRACE(std::string(key.name) + "=" + v);
            SettingsRecord fromFile;
            SelectionList list;
            loadConfigText(
                fromFile, list,
                "[" + std::string(key.section) + "]\n" + std::string(key.name) + "=" + v + "\n");
            const std::optional<std::int64_t> read = readSettingText(key, v);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, settingValue(fromFile, key));
        }
    }
}

TEST(SettingsKeys, TextThatIsNoValueOfTheKindIsRefused) {
    struct Row {
        const char* key;
        const char* text;
    };
    for (const Row& row : {Row{"Wpm", ""}, Row{"Wpm", "fast"}, Row{"Wpm", "20 "}, Row{"Wpm", "2x"},
                           Row{"Wpm", "20\n[Codes]"}, Row{"Wpm", "+"}, Row{"Wpm", "12345678901"},
                           Row{"Freq", "1e3"}, Row{"LonMin", ""}, Row{"LonMin", "S"},
                           Row{"LonMin", "c"}, Row{"LatMax", "A\n"}, Row{"LatMin", "\x80"}}) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.text);
        EXPECT_FALSE(readSettingText(*findSettingKey(row.key), row.text).has_value());
    }
}

TEST(SettingsKeys, WhatIsOfferedReadsAsTheOptionsTakeIt) {
    struct Row {
        SettingField field;
        const char* text;
        std::int64_t in;
        std::int64_t out;
    };
    for (const Row& row : {Row{&SettingsRecord::Wpm, "5 to 40", 40, 41},
                           Row{&SettingsRecord::Freq, "500, 600, 800 or 1000", 800, 700},
                           Row{&SettingsRecord::WdLen, "1, 2, 4 or 5", 5, 3},
                           Row{&SettingsRecord::TxtMode, "0, 1 or 2", 0, 3},
                           Row{&SettingsRecord::Farns, "0 or 1", 1, -1},
                           Row{&SettingsRecord::LatMax, "A to R", 'R', 'S'},
                           Row{&SettingsRecord::LrnNum, "2 to 43", 2, 1},
                           Row{&SettingsRecord::TimeLimit, "0 to 20", 20, 21}}) {
        const SettingKey& key = settingKeyOf(row.field);
        SCOPED_TRACE(key.name);
        EXPECT_EQ(offeredText(key), row.text);
        EXPECT_TRUE(offered(key, row.in));
        EXPECT_FALSE(offered(key, row.out));
    }
}

// A key of the program's own section, on a field of its own for the test's sake.
SettingKey programKey(SettingField field) {
    SettingKey key = settingKeyOf(field);
    key.section = kTavikSection;
    key.name = "Demo";
    return key;
}

TEST(SettingsKeys, ProgramSectionKeyIsWrittenOnceItDiffersOrTheFileHoldsIt) {
    for (const SettingKey& base : settingKeys()) {
        const SettingKey key = programKey(base.field);
        SCOPED_TRACE(base.name);
        const std::int64_t other = otherThanBuiltIn(key);
        SettingsRecord builtin;
        SettingsRecord changed;
        setSettingValue(changed, key, other);
        const std::string before = "; mine\r\n[Settings]\r\nWpm = 20 ; fast\r\n";

        // At its built-in value, a file without the key is left byte for byte.
        ProfileText profile = parseProfileText(before);
        writeSetting(profile, builtin, key);
        EXPECT_EQ(profileTextString(profile), before);

        // Changed, it goes into its own section, and reads back from there alone.
        profile = parseProfileText(before);
        writeSetting(profile, changed, key);
        const std::string written = profileTextString(profile);
        EXPECT_EQ(written.substr(0, before.size()), before);
        EXPECT_TRUE(written.ends_with("\r\n[Tavik]\r\nDemo=" + settingText(changed, key) + "\r\n"))
            << written;
        SettingsRecord loaded;
        readSetting(loaded, key, parseProfileText(written));
        EXPECT_EQ(settingValue(loaded, key), other);
        SettingsRecord notThere;
        readSetting(notThere, key,
                    parseProfileText("[Settings]\nDemo=" + settingText(changed, key) + "\n"));
        EXPECT_EQ(settingValue(notThere, key), builtinValue(key));

        // Once the file holds it, the built-in value is written over what it held.
        profile = parseProfileText(written);
        writeSetting(profile, builtin, key);
        EXPECT_EQ(profileString(profile, kTavikSection, "Demo"), settingText(builtin, key));
    }
}

// The keys of [Settings] are written every time, built-in or not.
TEST(SettingsKeys, SettingsSectionKeysAreAlwaysWritten) {
    for (const SettingKey& key : settingKeys()) {
        if (key.section != kSettingsSection) continue;
        ProfileText profile = parseProfileText("");
        writeSetting(profile, SettingsRecord{}, key);
        EXPECT_EQ(profileString(profile, kSettingsSection, key.name),
                  settingText(SettingsRecord{}, key))
            << key.name;
    }
}

}  // namespace
}  // namespace tavik
