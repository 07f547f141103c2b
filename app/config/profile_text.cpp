#include "app/config/profile_text.h"

#include <algorithm>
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

std::string lowerCase(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// One pass over the lines: the first section of each name, the first entry of each key in it,
// and its last entry or other content. A later section of a name already seen is not looked
// into, and its lines belong to no indexed section.
void indexLines(ProfileText& profile) {
    profile.sections.clear();
    ProfileSectionIndex* current = nullptr;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        const LineInfo info = classify(profile.lines[i]);
        switch (info.kind) {
            case LineKind::Section: {
                const auto [place, added] =
                    profile.sections.try_emplace(lowerCase(info.name), ProfileSectionIndex{});
                current = added ? &place->second : nullptr;
                if (current != nullptr) current->header = current->last = i;
                break;
            }
            case LineKind::Entry:
                if (current != nullptr) {
                    current->keys.try_emplace(lowerCase(info.name), i);
                    current->last = i;
                }
                break;
            case LineKind::Other:
                if (current != nullptr) current->last = i;
                break;
            case LineKind::Blank:
            case LineKind::Comment:
                break;
        }
    }
}

const ProfileSectionIndex* findSection(const ProfileText& profile, std::string_view section) {
    const auto place = profile.sections.find(lowerCase(section));
    return place == profile.sections.end() ? nullptr : &place->second;
}

// The line of the key in the section, or lines.size() when it is missing.
std::size_t findKey(const ProfileText& profile, const ProfileSectionIndex& section,
                    std::string_view key) {
    const auto place = section.keys.find(lowerCase(key));
    return place == section.keys.end() ? profile.lines.size() : place->second;
}

// A line has been inserted at `at`: every line from there on moved down by one.
void shiftFrom(ProfileText& profile, std::size_t at) {
    const auto shift = [at](std::size_t& line) {
        if (line >= at) ++line;
    };
    for (auto& [name, section] : profile.sections) {
        shift(section.header);
        shift(section.last);
        for (auto& [key, line] : section.keys) shift(line);
    }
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

// Takes a line just added at `at`, after every other line of the section, into its index.
// false when the line is a section heading, which changes where sections end.
bool noteNewLine(const ProfileText& profile, ProfileSectionIndex& section, std::size_t at) {
    const LineInfo info = classify(profile.lines[at]);
    switch (info.kind) {
        case LineKind::Section:
            return false;
        case LineKind::Entry:
            section.keys.try_emplace(lowerCase(info.name), at);
            section.last = at;
            return true;
        case LineKind::Other:
            section.last = at;
            return true;
        case LineKind::Blank:
        case LineKind::Comment:
            return true;
    }
    return true;
}

}  // namespace

ProfileText parseProfileText(std::string_view text) {
    ProfileText profile;
    // Room for every line and for the keys a save adds, so that the lines are not moved about
    // while the text grows.
    constexpr std::size_t kRoomForAddedKeys = 80;
    profile.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1 +
                          kRoomForAddedKeys);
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
    indexLines(profile);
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
    const ProfileSectionIndex* indexed = findSection(profile, section);
    if (indexed == nullptr) return std::nullopt;
    const std::size_t line = findKey(profile, *indexed, key);
    if (line == profile.lines.size()) return std::nullopt;
    const LineInfo info = classify(profile.lines[line]);
    std::string_view value(profile.lines[line]);
    value = value.substr(info.valueBegin, info.valueEnd - info.valueBegin);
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
    const auto found = profile.sections.find(lowerCase(section));
    if (found == profile.sections.end()) {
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
        // The heading reads back as a section, though not always of the name asked for (a "]"
        // in it ends the name); a name that is already there leaves the new section unseen.
        const std::size_t header = profile.lines.size() - 2;
        const auto [place, added] = profile.sections.try_emplace(
            lowerCase(classify(profile.lines[header]).name), ProfileSectionIndex{});
        if (added) {
            place->second.header = place->second.last = header;
            if (!noteNewLine(profile, place->second, header + 1)) indexLines(profile);
        } else if (classify(profile.lines[header + 1]).kind == LineKind::Section) {
            indexLines(profile);
        }
        return;
    }
    ProfileSectionIndex& indexed = found->second;

    const std::size_t keyLine = findKey(profile, indexed, key);
    if (keyLine != profile.lines.size()) {
        // The value follows the line's first '=', so the line stays the same key's entry.
        std::string& line = profile.lines[keyLine];
        const LineInfo info = classify(line);
        std::string replacement(value);
        // Keep a blank between the value and a comment that follows it directly.
        if (info.valueBegin == info.valueEnd && info.valueEnd < bodyOf(line).size()) {
            replacement += ' ';
        }
        line.replace(info.valueBegin, info.valueEnd - info.valueBegin, replacement);
        return;
    }

    // After the section's last entry (or other content), before trailing blanks and comments.
    const std::size_t at = indexed.last + 1;
    if (at == profile.lines.size()) endLastLine(profile);
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(at),
                         newLine(profile, entryLine(key, value)));
    shiftFrom(profile, at);
    if (!noteNewLine(profile, indexed, at)) indexLines(profile);
}

}  // namespace tavik
