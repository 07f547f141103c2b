// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings keys of tavik.ini, one row each: the section and name, the kind of value, the
// field of the record that holds it, what the dialogs and options offer, and how a value in the
// file that is outside that is read. Loading, saving, --set, the --help text and the dialogs'
// limits all take them from here. The built-in value of a key is its field's in SettingsRecord.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/settings_record.h"

namespace tavik {

struct ProfileText;

// The fourteen settings of the practice and the picked characters, as the file has always held
// them.
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kCodesSection = "Codes";
// Every setting added since lives in this section of its own.
inline constexpr std::string_view kTavikSection = "Tavik";

enum class SettingKind : std::uint8_t {
    Number,  // a decimal number in a range
    Choice,  // a decimal number, one of a few values
    Flag,    // 0 off, 1 on
    Letter,  // a grid letter 'A'..'R'
};

// How the file's value is read when it is outside what is offered.
enum class FileRead : std::uint8_t {
    AsWritten,  // kept as read, narrowed to the field's width; the users cope with it
    Clamped,    // pulled into the offered range
    BuiltIn,    // the built-in value (a letter: when the value's first character is not offered)
};

using SettingField = std::variant<std::uint16_t SettingsRecord::*, std::int32_t SettingsRecord::*,
                                  std::uint8_t SettingsRecord::*, char SettingsRecord::*>;

struct SettingKey {
    std::string_view section;
    std::string_view name;
    SettingKind kind;
    SettingField field;
    std::int32_t min = 0;  // the offered range; a Choice's smallest and largest value
    std::int32_t max = 0;
    std::span<const std::int32_t> choices{};  // a Choice's offered values, ascending
    FileRead fileRead = FileRead::AsWritten;
    // A key of kTavikSection is written only once it differs from its built-in value or the
    // file already holds it, so a file saved before the key existed is saved as it was.
    constexpr bool writtenWhenBuiltIn() const { return section == kSettingsSection; }
};

// Every key, "Settings" in the order of the file first, then the keys of kTavikSection.
std::span<const SettingKey> settingKeys();
// The key of a name in any case; nullptr when there is none.
const SettingKey* findSettingKey(std::string_view name);
// The key of a field of the record (every field has one).
const SettingKey& settingKeyOf(SettingField field);

std::int64_t settingValue(const SettingsRecord& settings, const SettingKey& key);
// Stores v narrowed to the field's width: the low 16 or 8 bits, a signed 32-bit number, or the
// low byte of a letter.
void setSettingValue(SettingsRecord& settings, const SettingKey& key, std::int64_t v);
std::int64_t builtinValue(const SettingKey& key);

bool offered(const SettingKey& key, std::int64_t v);
// What is offered, in words: "5 to 40", "500, 600, 800 or 1000", "0 or 1", "A to R".
std::string offeredText(const SettingKey& key);
// The value as the file holds it: decimal, or the letter itself.
std::string settingText(const SettingsRecord& settings, const SettingKey& key);

// The key from the profile as the file reads it: the built-in value when it is missing, then
// the key's FileRead rule.
void readSetting(SettingsRecord& settings, const SettingKey& key, const ProfileText& profile);
// Writes the key into the profile (see writtenWhenBuiltIn).
void writeSetting(ProfileText& profile, const SettingsRecord& settings, const SettingKey& key);
// Whether the profile holds the key.
bool profileHasSetting(const ProfileText& profile, const SettingKey& key);

// A value given as text, checked as the file's is read: a decimal number (an optional sign and
// one to ten digits) or a printable text that begins with an offered letter. nullopt when the
// text is no such value; otherwise the value that the file's reading would store.
std::optional<std::int64_t> readSettingText(const SettingKey& key, std::string_view text);

}  // namespace tavik
