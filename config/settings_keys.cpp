// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings_keys.h"

#include <array>
#include <cassert>
#include <cctype>
#include <cstdio>

#include "config/practice_modes.h"
#include "config/profile_text.h"
#include "synth/names.h"
#include "text/selection.h"

namespace tavik {
namespace {

// Drives reading, writing, range checks and help text for the settings from one constant table of
// rows. A row holds a pointer to a SettingsRecord member in a variant, so settingValue and
// setSettingValue reach fields of different widths through one 64-bit number. Reading stores the
// value first and then lets applyFileRead judge what the narrowed field really holds;
// readSettingText takes the same two steps on a scratch record. The table never changes, and the
// record and the profile belong to the caller.
constexpr std::int32_t kTones[] = {500, 600, 800, 1000};
constexpr std::int32_t kGroupSizes[] = {1, 2, 4, 5};
constexpr std::int32_t kTextModes[] = {0, 1, 2};
constexpr std::int32_t kDrills[] = {0, 1, 2, 3};
// The sound stages.
constexpr std::int32_t kKeyingShapes[] = {0, 1, 2};
constexpr std::int32_t kQualities[] = {0, 1};
constexpr std::int32_t kBandwidths[] = {250, 500, 1000, 2400};
constexpr std::int32_t kFadings[] = {0, 1, 2, 3};
constexpr std::int32_t kStatics[] = {0, 1, 2};

constexpr SettingKey number(std::string_view name, SettingField field, std::int32_t min,
                            std::int32_t max, FileRead read = FileRead::AsWritten) {
    return {kSettingsSection, name, SettingKind::Number, field, min, max, {}, read};
}
constexpr SettingKey choice(std::string_view name, SettingField field,
                            std::span<const std::int32_t> values) {
    // The first and last values become the range, so a list must be ascending and not empty. The
    // row keeps only a view of the list, which therefore needs static storage.
    return {kSettingsSection, name,   SettingKind::Choice, field, values.front(),
            values.back(),    values, FileRead::AsWritten};
}
constexpr SettingKey flag(std::string_view name, SettingField field) {
    // AsWritten lets a 7 in the file stay 7, so users of a flag must choose how they treat values
    // other than 0 and 1.
    return {kSettingsSection, name, SettingKind::Flag, field, 0, 1, {}, FileRead::AsWritten};
}
constexpr SettingKey letter(std::string_view name, SettingField field) {
    // The range holds character codes, so a lower-case letter is outside it and reads as the
    // built-in letter.
    return {kSettingsSection, name, SettingKind::Letter, field, 'A', 'R', {}, FileRead::BuiltIn};
}
// A setting of the program's own section.
constexpr SettingKey inTavik(SettingKey key) {
    // The key is a copy, so only the row being built changes. The new section also makes
    // writtenWhenBuiltIn() false.
    key.section = kTavikSection;
    return key;
}

using R = SettingsRecord;

// Timing divides by the speed, and below a few words per minute one character no longer fits
// its sample buffer: Wpm is pulled into its range. LrnNum counts into the learning order.
constexpr std::array kKeys = {
    number("OpMode", &R::OpMode, 0, kHighestOpMode),
    choice("TxtMode", &R::TxtMode, kTextModes),
    number("Wpm", &R::Wpm, 5, 40, FileRead::Clamped),
    choice("Freq", &R::Freq, kTones),
    choice("WdLen", &R::WdLen, kGroupSizes),
    flag("Farns", &R::Farns),
    flag("Voice", &R::Voice),
    letter("LonMin", &R::LonMin),
    letter("LonMax", &R::LonMax),
    letter("LatMin", &R::LatMin),
    letter("LatMax", &R::LatMax),
    flag("EmphLast", &R::EmphLast),
    number("LrnNum", &R::LrnNum, 2, kLearningOrderLength, FileRead::Clamped),
    number("TimeLimit", &R::TimeLimit, 0, 20),
    // Drills
    inTavik(choice("Drill", &R::Drill, kDrills)),
    inTavik(flag("Ladder", &R::Ladder)),
    // Checking the learner's copy.
    inTavik(flag("CheckCopy", &R::CheckCopy)),
    // The sound stages. A tone of 0 (the built-in value) follows Freq; the Tone read from a
    // file outside 200..2000 does so too.
    inTavik(choice("Keying", &R::Keying, kKeyingShapes)),
    inTavik(number("RampMs", &R::RampMs, 1, 10, FileRead::Clamped)),
    inTavik(number("CharWpm", &R::CharWpm, 5, 60, FileRead::Clamped)),
    inTavik(number("Tone", &R::Tone, 200, 2000, FileRead::BuiltIn)),
    inTavik(choice("Quality", &R::Quality, kQualities)),
    inTavik(flag("Noise", &R::Noise)),
    inTavik(number("Snr", &R::Snr, -10, 40, FileRead::Clamped)),
    inTavik(choice("Bandwidth", &R::Bandwidth, kBandwidths)),
    inTavik(choice("Qsb", &R::Qsb, kFadings)),
    inTavik(choice("Qrn", &R::Qrn, kStatics)),
    inTavik(number("Qrm", &R::Qrm, 0, 3, FileRead::Clamped)),
    inTavik(flag("Agc", &R::Agc)),
};

std::string decimal(std::int64_t v) {
    // The longest 64-bit number takes 20 characters with its sign, plus the terminating null.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return buf;
}

// A letter the line can hold; anything else is written empty and loads as the built-in letter.
std::string letterText(char c) {
    return c > ' ' && c < 127 && c != ';' ? std::string(1, c) : std::string();
}

// The FileRead rule over a value just stored.
void applyFileRead(SettingsRecord& settings, const SettingKey& key) {
    // The value is read back from the field, so the rule sees it after narrowing: 65546 for Wpm
    // has become 10, which is in range and stays.
    const std::int64_t v = settingValue(settings, key);
    if (offered(key, v)) return;
    switch (key.fileRead) {
        case FileRead::AsWritten:
            return;
        case FileRead::Clamped:
            // A value that is not offered and not below min is taken to be above max. That holds
            // for Number rows; a Choice with this rule would send a value in a gap, such as 700
            // for Freq, to its largest.
            setSettingValue(settings, key, v < key.min ? key.min : key.max);
            return;
        case FileRead::BuiltIn:
            setSettingValue(settings, key, builtinValue(key));
            return;
    }
}

bool isDecimal(std::string_view v) {
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
    // The sign is already gone, so it does not count towards the ten digits, and a lone "-" is
    // empty here and fails.
    if (v.empty() || v.size() > 10) return false;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isPrintable(std::string_view v) {
    for (char c : v) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    }
    return true;
}

}  // namespace

std::span<const SettingKey> settingKeys() {
    return kKeys;
}

const SettingKey* findSettingKey(std::string_view name) {
    for (const SettingKey& key : kKeys) {
        // The section is not compared, so a name must be unique across both sections; the first
        // match wins.
        if (sameLetters(key.name, name)) return &key;
    }
    return nullptr;
}

const SettingKey& settingKeyOf(SettingField field) {
    for (const SettingKey& key : kKeys) {
        // Variants are equal only when both the member type and the member agree.
        if (key.field == field) return key;
    }
    // With assertions off, a field without a row gets the OpMode row, so a new field of the record
    // needs its row in kKeys.
    assert(!"every field of the record has a key");
    return kKeys.front();
}

std::int64_t settingValue(const SettingsRecord& settings, const SettingKey& key) {
    // The explicit return type gives every alternative the same result type, which std::visit
    // requires.
    return std::visit([&](auto member) -> std::int64_t { return settings.*member; }, key.field);
}

void setSettingValue(SettingsRecord& settings, const SettingKey& key, std::int64_t v) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            // The cast keeps the low bits of an unsigned field: 65549 stored in Wpm becomes 13.
            settings.*member = static_cast<T>(v);
        },
        key.field);
}

std::int64_t builtinValue(const SettingKey& key) {
    return settingValue(SettingsRecord{}, key);
}

bool offered(const SettingKey& key, std::int64_t v) {
    // A Choice goes by membership, not range: 700 lies between the smallest and largest Freq but
    // is not offered.
    if (key.kind == SettingKind::Choice) {
        for (std::int32_t c : key.choices) {
            if (c == v) return true;
        }
        return false;
    }
    return v >= key.min && v <= key.max;
}

std::string offeredText(const SettingKey& key) {
    switch (key.kind) {
        case SettingKind::Number:
            return decimal(key.min) + " to " + decimal(key.max);
        case SettingKind::Choice: {
            std::string text;
            for (std::size_t i = 0; i < key.choices.size(); ++i) {
                // The last value is joined with " or ", the ones before it with commas: 1, 2, 4, 5
                // gives "1, 2, 4 or 5", and two values give "0 or 1".
                if (i > 0) text += i + 1 == key.choices.size() ? " or " : ", ";
                text += decimal(key.choices[i]);
            }
            return text;
        }
        case SettingKind::Flag:
            return "0 or 1";
        case SettingKind::Letter:
            return std::string(1, static_cast<char>(key.min)) + " to " +
                   std::string(1, static_cast<char>(key.max));
    }
    return {};
}

std::string settingText(const SettingsRecord& settings, const SettingKey& key) {
    const std::int64_t v = settingValue(settings, key);
    return key.kind == SettingKind::Letter ? letterText(static_cast<char>(v)) : decimal(v);
}

void readSetting(SettingsRecord& settings, const SettingKey& key, const ProfileText& profile) {
    if (key.kind == SettingKind::Letter) {
        // Only the first character counts; a missing or empty value is the built-in letter.
        const std::optional<std::string> value = profileString(profile, key.section, key.name);
        // The null character is outside 'A'..'R', so applyFileRead replaces it with the built-in
        // letter.
        const char first = value && !value->empty() ? value->front() : '\0';
        setSettingValue(settings, key, value ? first : builtinValue(key));
    } else {
        const auto fallback = static_cast<std::uint32_t>(builtinValue(key));
        setSettingValue(settings, key, profileInt(profile, key.section, key.name, fallback));
    }
    // This runs for a missing key too. Tone's built-in 0 is outside 200 to 2000, but its BuiltIn
    // rule stores 0 again; Clamped would turn it into 200.
    applyFileRead(settings, key);
}

void writeSetting(ProfileText& profile, const SettingsRecord& settings, const SettingKey& key) {
    // The last test matters when a setting returns to its built-in value. If the file holds
    // Ladder=1 and the ladder is switched off, 0 must be written, or the old 1 would load again.
    if (!key.writtenWhenBuiltIn() && settingValue(settings, key) == builtinValue(key) &&
        !profileHasSetting(profile, key))
        return;
    setProfileString(profile, key.section, key.name, settingText(settings, key));
}

bool profileHasSetting(const ProfileText& profile, const SettingKey& key) {
    return profileString(profile, key.section, key.name).has_value();
}

std::optional<std::int64_t> readSettingText(const SettingKey& key, std::string_view text) {
    SettingsRecord scratch;
    if (key.kind == SettingKind::Letter) {
        // The empty test comes first because front() needs a character. Only that character is
        // stored, so "Cx" gives 'C'.
        if (text.empty() || !isPrintable(text) || !offered(key, text.front())) return std::nullopt;
        setSettingValue(scratch, key, text.front());
    } else {
        if (!isDecimal(text)) return std::nullopt;
        setSettingValue(scratch, key, parseProfileInt(text));
    }
    // Out-of-range numbers are adjusted, not refused: 99 for Wpm gives 40, 100 for Tone gives 0,
    // and 700 for Freq stays 700.
    applyFileRead(scratch, key);
    return settingValue(scratch, key);
}

}  // namespace tavik
