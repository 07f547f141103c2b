#include "app/config/profile_text.h"

#include <cctype>
#include <cstddef>

namespace tavik {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A line without its '\r'.
std::string_view bodyOf(const std::string& line) {
    std::string_view body(line);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    return body;
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string_view name;     // section name or key, blanks removed
    std::size_t valueBegin{};  // the value's place in the line (entries only)
    std::size_t valueEnd{};
};

LineInfo classify(const std::string& line) {
    const std::string_view body = bodyOf(line);
    const std::string_view trimmed = trimBlanks(body);
    LineInfo info;
    if (trimmed.empty()) {
        info.kind = LineKind::Blank;
    } else if (trimmed.front() == ';' || trimmed.front() == '#') {
        info.kind = LineKind::Comment;
    } else if (trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        name = name.substr(0, name.find(']'));
        info.kind = LineKind::Section;
        info.name = trimBlanks(name);
    } else if (const std::size_t eq = body.find('='); eq != std::string_view::npos) {
        info.name = trimBlanks(body.substr(0, eq));
        if (info.name.empty()) return info;
        info.kind = LineKind::Entry;
        std::size_t begin = eq + 1;
        while (begin < body.size() && isBlank(body[begin])) ++begin;
        std::size_t end = body.size();
        // A ';' after a blank starts a comment that is not part of the value.
        for (std::size_t i = begin; i < body.size(); ++i) {
            if (body[i] == ';' && i > 0 && isBlank(body[i - 1])) {
                end = i;
                break;
            }
        }
        while (end > begin && isBlank(body[end - 1])) --end;
        info.valueBegin = begin;
        info.valueEnd = end;
    }
    return info;
}

// Index of the first line "[section]", or lines.size().
std::size_t findSection(const ProfileText& profile, std::string_view section) {
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        const LineInfo info = classify(profile.lines[i]);
        if (info.kind == LineKind::Section && equalsNoCase(info.name, section)) return i;
    }
    return profile.lines.size();
}

struct KeyPlace {
    std::size_t line;  // the key's line, or lines.size() when it is missing
    LineInfo info;
};

// The key's line in the section whose header is at `header`.
KeyPlace findKey(const ProfileText& profile, std::size_t header, std::string_view key) {
    for (std::size_t i = header + 1; i < profile.lines.size(); ++i) {
        const LineInfo info = classify(profile.lines[i]);
        if (info.kind == LineKind::Section) break;
        if (info.kind == LineKind::Entry && equalsNoCase(info.name, key)) return {i, info};
    }
    return {profile.lines.size(), {}};
}

std::string newLine(const ProfileText& profile, std::string text) {
    if (profile.crlf) text += '\r';
    return text;
}

// Before a line is added at the end: the last line gets its line break.
void endLastLine(ProfileText& profile) {
    if (!profile.finalLineEnd && profile.crlf && !profile.lines.back().ends_with('\r')) {
        profile.lines.back() += '\r';
    }
    profile.finalLineEnd = true;
}

std::string entryLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

}  // namespace

ProfileText parseProfileText(std::string_view text) {
    ProfileText profile;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            profile.lines.emplace_back(text.substr(start));
            profile.finalLineEnd = false;
            break;
        }
        profile.lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    profile.crlf = !profile.lines.empty() && profile.lines.front().ends_with('\r');
    return profile;
}

std::string profileTextString(const ProfileText& profile) {
    std::string text;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        text += profile.lines[i];
        if (i + 1 < profile.lines.size() || profile.finalLineEnd) text += '\n';
    }
    return text;
}

std::optional<std::string> profileString(const ProfileText& profile, std::string_view section,
                                         std::string_view key) {
    const std::size_t header = findSection(profile, section);
    if (header == profile.lines.size()) return std::nullopt;
    const KeyPlace place = findKey(profile, header, key);
    if (place.line == profile.lines.size()) return std::nullopt;
    std::string_view value(profile.lines[place.line]);
    value = value.substr(place.info.valueBegin, place.info.valueEnd - place.info.valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::uint32_t parseProfileInt(std::string_view value) {
    value = trimBlanks(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::uint32_t result = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') break;
        result = result * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return negative ? 0u - result : result;
}

std::uint32_t profileInt(const ProfileText& profile, std::string_view section, std::string_view key,
                         std::uint32_t fallback) {
    const std::optional<std::string> value = profileString(profile, section, key);
    if (!value || value->empty()) return fallback;
    return parseProfileInt(*value);
}

void setProfileString(ProfileText& profile, std::string_view section, std::string_view key,
                      std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    const std::size_t header = findSection(profile, section);
    if (header == profile.lines.size()) {
        if (!profile.lines.empty()) {
            endLastLine(profile);
            if (classify(profile.lines.back()).kind != LineKind::Blank) {
                profile.lines.push_back(newLine(profile, ""));
            }
        }
        // Built piece by piece: gcc 12 warns falsely (-Wrestrict) on "[" + string + "]" at -O3.
        std::string heading(1, '[');
        heading.append(section).push_back(']');
        profile.lines.push_back(newLine(profile, heading));
        profile.lines.push_back(newLine(profile, entryLine(key, value)));
        profile.finalLineEnd = true;
        return;
    }

    const KeyPlace place = findKey(profile, header, key);
    if (place.line != profile.lines.size()) {
        std::string& line = profile.lines[place.line];
        std::string replacement(value);
        // Keep a blank between the value and a comment that follows it directly.
        if (place.info.valueBegin == place.info.valueEnd &&
            place.info.valueEnd < bodyOf(line).size()) {
            replacement += ' ';
        }
        line.replace(place.info.valueBegin, place.info.valueEnd - place.info.valueBegin,
                     replacement);
        return;
    }

    // After the section's last entry (or other content), before trailing blanks and comments.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < profile.lines.size(); ++i) {
        const LineKind kind = classify(profile.lines[i]).kind;
        if (kind == LineKind::Section) break;
        if (kind == LineKind::Entry || kind == LineKind::Other) after = i;
    }
    const std::size_t at = after + 1;
    if (at == profile.lines.size()) endLastLine(profile);
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(at),
                         newLine(profile, entryLine(key, value)));
}

}  // namespace tavik
