// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/desktop_settings.h"

#include <cstdint>
#include <optional>
#include <string>

#include "config/config_file.h"
#include "config/profile_text.h"

namespace tavik {
namespace {

// Converts the desktop settings to and from their section of the configuration text. Reading
// parses the text and decodes the strings; writing parses the existing text, replaces the five
// keys and returns the whole text. The load and save functions wrap these two with file access.
// Strings pass through encoded on the way out and decoded on the way in, and the two must stay
// inverses.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 72;

// File names may hold what a profile line cannot keep as it stands: a ';' would start a
// comment, blanks at either end and quotes around the value are dropped, a line break ends it.
// Those bytes and '%' are written as %XX.
std::string encoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        // As a signed char, bytes from 0x80 on would be negative and pass the c <= ' ' test;
        // unsigned, they are kept as they are.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == '%' || c == ';' || c == '"' || c == '\'' || c == 127) {
            out += '%';
            // High four bits first: ';' is 0x3B and becomes "%3B".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' without two hex digits after it stays as written, so "50%" reads back unchanged.
        if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
            hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            // Skipping both digits keeps decoded bytes from being read again: "%253B" gives "%3B",
            // not ";".
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string text(const ProfileText& profile, std::string_view key) {
    return decoded(profileString(profile, kDesktopSection, key).value_or(std::string()));
}

}  // namespace

DesktopSettings desktopSettingsFromText(std::string_view fileText) {
    const ProfileText profile = parseProfileText(fileText);
    DesktopSettings d;
    d.saveOnExit = profileInt(profile, kDesktopSection, "SaveOnExit", 0) != 0;
    d.geometry = text(profile, "Geometry");
    const auto size =
        static_cast<std::int32_t>(profileInt(profile, kDesktopSection, "BoxFontSize", 0));
    // A negative number arrives wrapped to unsigned and the cast restores it: "-5" is read as
    // 4294967291, becomes -5 and ends as 0.
    d.boxFontSize = size >= kMinFontSize && size <= kMaxFontSize ? size : 0;
    d.lastWordFile = text(profile, "LastWordFile");
    d.lastQsoFile = text(profile, "LastQsoFile");
    return d;
}

std::string desktopSettingsText(const DesktopSettings& d, std::string_view existing) {
    ProfileText profile = parseProfileText(existing);
    const auto put = [&](std::string_view key, const std::string& value) {
        setProfileString(profile, kDesktopSection, key, value);
    };
    put("SaveOnExit", d.saveOnExit ? "1" : "0");
    put("Geometry", encoded(d.geometry));
    put("BoxFontSize", std::to_string(d.boxFontSize));
    put("LastWordFile", encoded(d.lastWordFile));
    put("LastQsoFile", encoded(d.lastQsoFile));
    return profileTextString(profile);
}

DesktopSettings loadDesktopSettings(const std::string& path) {
    const std::optional<std::string> fileText = readConfigText(path);
    if (!fileText) return {};
    return desktopSettingsFromText(*fileText);
}

bool saveDesktopSettings(const DesktopSettings& desktop, const std::string& path) {
    // The edit works on the text read at save time, so keys of other sections written since the
    // load survive.
    return editConfigFile(
        path, [&](std::string_view existing) { return desktopSettingsText(desktop, existing); });
}

}  // namespace tavik
