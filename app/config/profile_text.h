#pragma once
// Windows profile (INI) text, read and edited line by line. Section and key names compare
// without regard to case; the first section of a name and the first key of a name in it are the
// ones that count. Writing a key replaces only its value; every other line, key, comment and
// section stays as it was, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavik {

// Where the sections and keys that count stand among the lines, so that a lookup does not
// read the whole text again. Names are kept in lower case.
struct ProfileSectionIndex {
    std::size_t header = 0;  // the line "[name]"
    std::size_t last = 0;    // the section's last entry or other content (header when none)
    std::unordered_map<std::string, std::size_t> keys;  // the line of the first entry of a key
};

struct ProfileText {
    std::vector<std::string> lines;  // without their '\n'; a '\r' before it stays in the line
    bool crlf = false;               // new lines end in "\r\n" (the file's first line does)
    bool finalLineEnd = true;        // the last line ends in a line break
    // The first section of each name; kept up to date by setProfileString.
    std::unordered_map<std::string, ProfileSectionIndex> sections;
};

ProfileText parseProfileText(std::string_view text);
std::string profileTextString(const ProfileText& profile);

// The value of a key, blanks around it removed, one pair of enclosing quotes removed and a
// trailing "; comment" left off. nullopt when the section or the key is missing.
std::optional<std::string> profileString(const ProfileText& profile, std::string_view section,
                                         std::string_view key);
// An integer the way the profile functions read one: blanks, an optional sign, then the
// leading decimal digits, kept modulo 2^32. No digits read as 0.
std::uint32_t parseProfileInt(std::string_view value);
// fallback when the key is missing or its value empty.
std::uint32_t profileInt(const ProfileText& profile, std::string_view section, std::string_view key,
                         std::uint32_t fallback);

// Replaces the key's value in place (its spelling, the blanks around '=' and a trailing
// comment are kept), or adds "key=value" after the last entry of the section, or adds the
// section at the end. A line break in value ends it there.
void setProfileString(ProfileText& profile, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace tavik
