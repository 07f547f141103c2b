// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
std::string_view bodyOf(std::string_view line) {
    std::string_view body = line;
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

LineInfo classify(std::string_view line) {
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
        for (std::size_t i = body.find(';', begin); i != std::string_view::npos;
             i = body.find(';', i + 1)) {
            if (i > 0 && isBlank(body[i - 1])) {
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

// A name in lower case (letters A..Z only: what a name means does not depend on the locale the
// program runs in), kept on the stack when it is short, as every name the program asks for is.
// Eight bytes are folded at a time: names are looked up for every key read or written.
class LowerCase {
  public:
    explicit LowerCase(std::string_view name) {
        char* out = small_.data();
        if (name.size() > small_.size()) {
            large_.resize(name.size() + kWord);
            out = large_.data();
        }
        for (std::size_t i = 0; i < name.size(); i += kWord) {
            std::uint64_t word = 0;
            std::memcpy(&word, name.data() + i, std::min(kWord, name.size() - i));
            word = foldWord(word);
            std::memcpy(out + i, &word, kWord);
        }
        view_ = std::string_view(out, name.size());
    }
    LowerCase(const LowerCase&) = delete;
    LowerCase& operator=(const LowerCase&) = delete;

    std::string_view view() const { return view_; }

  private:
    static constexpr std::size_t kWord = sizeof(std::uint64_t);

    // Each byte 'A'..'Z' gets its 0x20 bit; every other byte, and every byte from 0x80 on, stays.
    static std::uint64_t foldWord(std::uint64_t word) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x80 * kOnes;
        const std::uint64_t low = word & ~kHigh;
        const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;  // high bit: byte >= 'A'
        const std::uint64_t pastZ = low + (0x7F - 'Z') * kOnes;  // high bit: byte > 'Z'
        const std::uint64_t upper = (fromA ^ pastZ) & ~word & kHigh;
        return word | upper >> 2;
    }

    std::array<char, 4 * kWord> small_;
    std::string large_;
    std::string_view view_;
};

// One pass over the lines: the first section of each name, the first entry of each key in it,
// and its last entry or other content. A later section of a name already seen is not looked
// into, and its lines belong to no indexed section.
void indexLines(ProfileText& profile) {
    profile.sections.clear();
    ProfileSectionIndex* current = nullptr;
    for (std::size_t i = profile.first; i != kNoProfileLine; i = profile.lines[i].next) {
        const LineInfo info = classify(profile.line(i));
        switch (info.kind) {
            case LineKind::Section: {
                const auto [place, added] =
                    profile.sections.tryEmplace(LowerCase(info.name).view(), ProfileSectionIndex{});
                current = added ? place : nullptr;
                if (current != nullptr) current->header = current->last = i;
                break;
            }
            case LineKind::Entry:
                if (current != nullptr) {
                    current->keys.tryEmplace(LowerCase(info.name).view(),
                                             {i, info.valueBegin, info.valueEnd});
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
    return profile.sections.find(LowerCase(section).view());
}

// The key's entry in the section, or nullptr when it is missing.
ProfileKey* findKey(ProfileSectionIndex& section, std::string_view key) {
    return section.keys.find(LowerCase(key).view());
}
const ProfileKey* findKey(const ProfileSectionIndex& section, std::string_view key) {
    return section.keys.find(LowerCase(key).view());
}

// Gives line `at` new bytes, kept at the end of the store.
void rewriteLine(ProfileText& profile, std::size_t at, const std::string& text) {
    profile.lines[at].begin = profile.store.size();
    profile.lines[at].size = text.size();
    profile.store += text;
}

// A new line after line `after` (at the text's start when there is none); its number.
std::size_t addLine(ProfileText& profile, std::size_t after, const std::string& text) {
    const std::size_t at = profile.lines.size();
    profile.lines.push_back({profile.store.size(), text.size(), kNoProfileLine});
    profile.store += text;
    std::size_t& link = after == kNoProfileLine ? profile.first : profile.lines[after].next;
    profile.lines[at].next = link;
    link = at;
    if (profile.tail == after) profile.tail = at;
    return at;
}

std::string newLine(const ProfileText& profile, std::string text) {
    if (profile.crlf) text += '\r';
    return text;
}

// Before a line is added at the end: the last line gets its line break.
void endLastLine(ProfileText& profile) {
    if (!profile.finalLineEnd && profile.crlf && !profile.line(profile.tail).ends_with('\r')) {
        std::string ended(profile.line(profile.tail));
        ended += '\r';
        rewriteLine(profile, profile.tail, ended);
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
    const LineInfo info = classify(profile.line(at));
    switch (info.kind) {
        case LineKind::Section:
            return false;
        case LineKind::Entry:
            section.keys.tryEmplace(LowerCase(info.name).view(),
                                    {at, info.valueBegin, info.valueEnd});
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
    // Room for every line and for the keys a save adds, so that neither is moved about while
    // the text grows.
    constexpr std::size_t kRoomForAddedKeys = 80;
    constexpr std::size_t kRoomForAddedBytes = 2048;
    profile.store.reserve(text.size() + kRoomForAddedBytes);
    profile.store.assign(text);
    std::size_t lineCount = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ++lineCount;
    }
    profile.lines.reserve(lineCount + kRoomForAddedKeys);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t size = end == std::string_view::npos ? text.size() - start : end - start;
        profile.lines.push_back({start, size, profile.lines.size() + 1});
        if (end == std::string_view::npos) {
            profile.finalLineEnd = false;
            break;
        }
        start = end + 1;
    }
    if (!profile.lines.empty()) {
        profile.lines.back().next = kNoProfileLine;
        profile.first = 0;
        profile.tail = profile.lines.size() - 1;
    }
    profile.crlf = profile.first != kNoProfileLine && profile.line(profile.first).ends_with('\r');
    indexLines(profile);
    return profile;
}

std::string profileTextString(const ProfileText& profile) {
    std::string text;
    text.reserve(profile.store.size() + profile.lines.size());
    for (std::size_t i = profile.first; i != kNoProfileLine; i = profile.lines[i].next) {
        text += profile.line(i);
        if (profile.lines[i].next != kNoProfileLine || profile.finalLineEnd) text += '\n';
    }
    return text;
}

std::optional<std::string> profileString(const ProfileText& profile, std::string_view section,
                                         std::string_view key) {
    const ProfileSectionIndex* indexed = findSection(profile, section);
    if (indexed == nullptr) return std::nullopt;
    const ProfileKey* entry = findKey(*indexed, key);
    if (entry == nullptr) return std::nullopt;
    std::string_view value = profile.line(entry->line);
    value = value.substr(entry->valueBegin, entry->valueEnd - entry->valueBegin);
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
    ProfileSectionIndex* const found = profile.sections.find(LowerCase(section).view());
    if (found == nullptr) {
        if (profile.tail != kNoProfileLine) {
            endLastLine(profile);
            if (classify(profile.line(profile.tail)).kind != LineKind::Blank) {
                addLine(profile, profile.tail, newLine(profile, ""));
            }
        }
        // Built piece by piece: gcc 12 warns falsely (-Wrestrict) on "[" + string + "]" at -O3.
        std::string heading(1, '[');
        heading.append(section).push_back(']');
        const std::size_t header = addLine(profile, profile.tail, newLine(profile, heading));
        const std::size_t entry =
            addLine(profile, profile.tail, newLine(profile, entryLine(key, value)));
        profile.finalLineEnd = true;
        // The heading reads back as a section, though not always of the name asked for (a "]"
        // in it ends the name); a name that is already there leaves the new section unseen.
        const auto [place, added] = profile.sections.tryEmplace(
            LowerCase(classify(profile.line(header)).name).view(), ProfileSectionIndex{});
        if (added) {
            place->header = place->last = header;
            if (!noteNewLine(profile, *place, entry)) indexLines(profile);
        } else if (classify(profile.line(entry)).kind == LineKind::Section) {
            indexLines(profile);
        }
        return;
    }
    ProfileSectionIndex& indexed = *found;

    if (ProfileKey* entry = findKey(indexed, key)) {
        // The value follows the line's first '=', so the line stays the same key's entry.
        const std::string_view line = profile.line(entry->line);
        std::string rewritten(line.substr(0, entry->valueBegin));
        rewritten += value;
        // Keep a blank between the value and a comment that follows it directly.
        if (entry->valueBegin == entry->valueEnd && entry->valueEnd < bodyOf(line).size()) {
            rewritten += ' ';
        }
        rewritten += line.substr(entry->valueEnd);
        const LineInfo info = classify(rewritten);
        rewriteLine(profile, entry->line, rewritten);
        entry->valueBegin = info.valueBegin;
        entry->valueEnd = info.valueEnd;
        return;
    }

    // After the section's last entry (or other content), before trailing blanks and comments.
    if (indexed.last == profile.tail) endLastLine(profile);
    const std::size_t at = addLine(profile, indexed.last, newLine(profile, entryLine(key, value)));
    if (!noteNewLine(profile, indexed, at)) indexLines(profile);
}

}  // namespace tavik
