// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop program keeps between runs beyond the practice settings: the window's place,
// the text size of the QSO box, the last file chosen in each file mode and whether changed
// settings are saved on exit without asking. They live in a section "Desktop" of tavik.ini of
// their own, so the practice settings and their meaning stay untouched.
#include <string>
#include <string_view>

namespace tavik {

struct DesktopSettings {
    bool saveOnExit = false;   // changed practice settings are saved on exit without asking
    std::string geometry;      // the window's place and size, as the toolkit encodes it
    int boxFontSize = 0;       // point size of the QSO box text; 0: the program's default
    std::string lastWordFile;  // last file chosen for the word/phrase mode
    std::string lastQsoFile;   // last file chosen for the QSO mode
};

inline constexpr std::string_view kDesktopSection = "Desktop";

// Missing keys keep their defaults; a size outside 6..72 reads as 0.
DesktopSettings desktopSettingsFromText(std::string_view text);
// The text with the section written into it; every other line stays as it was.
std::string desktopSettingsText(const DesktopSettings& desktop, std::string_view existing);

// A missing or unreadable file gives the defaults.
DesktopSettings loadDesktopSettings(const std::string& path);
// false when the file could not be written.
bool saveDesktopSettings(const DesktopSettings& desktop, const std::string& path);

}  // namespace tavik
