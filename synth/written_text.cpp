// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/written_text.h"

#include <array>
#include <cstdio>

#include "synth/characters.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

// The base letters of U+00C0..U+017F; empty for the few that are no letters (× ÷).
constexpr std::array<const char*, 0x180 - 0xC0> kBaseLetters = {

    "A", "A", "A",  "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // U+00C0
    "D", "N", "O",  "O",  "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",  // U+00D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    "A", "a", "A",  "a",  "A", "a", "C",  "c", "C", "c", "C", "c", "C", "c", "D",  "d",   // U+0100
    "D", "d", "E",  "e",  "E", "e", "E",  "e", "E", "e", "E", "e", "G", "g", "G",  "g",   // U+0110
    "G", "g", "G",  "g",  "H", "h", "H",  "h", "I", "i", "I", "i", "I", "i", "I",  "i",   // U+0120
    "I", "i", "IJ", "ij", "J", "j", "K",  "k", "k", "L", "l", "L", "l", "L", "l",  "L",   // U+0130
    "l", "L", "l",  "N",  "n", "N", "n",  "N", "n", "n", "N", "n", "O", "o", "O",  "o",   // U+0140
    "O", "o", "OE", "oe", "R", "r", "R",  "r", "R", "r", "S", "s", "S", "s", "S",  "s",   // U+0150
    "S", "s", "T",  "t",  "T", "t", "T",  "t", "U", "u", "U", "u", "U", "u", "U",  "u",   // U+0160
    "U", "u", "U",  "u",  "W", "w", "Y",  "y", "Y", "Z", "z", "Z", "z", "Z", "z",  "s",   // U+0170
};

// Names a text may give in angle brackets besides the signals' own (<AR>, <Para>, <Err>): the
// equals sign as the signal BT, the error signal as HH or ERROR.
const struct {
    std::string_view name;
    char ch;
} kOtherSignalNames[] = {{"BT", '='}, {"HH", '^'}, {"ERROR", '^'}};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The code point of the UTF-8 sequence at bytes[i] and its length; length 0 when it is none.
std::pair<char32_t, std::size_t> decodeUtf8(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 0;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
    } else {
        return {0, 0};
    }
    if (i + length > bytes.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {0, 0};
    return {cp, length};
}

void count(std::vector<DroppedCharacter>& dropped, const std::string& written) {
    for (DroppedCharacter& d : dropped) {
        if (d.written == written) {
            ++d.count;
            return;
        }
    }
    dropped.push_back({written, 1});
}

}  // namespace

std::optional<char> signalCharacterNamed(std::string_view name) {
    for (const Character& ch : CHARACTERS) {
        if (ch.isSignal() && sameName(ch.signalName, name)) return ch.character;
    }
    for (const auto& other : kOtherSignalNames) {
        if (sameName(other.name, name)) return other.ch;
    }
    return std::nullopt;
}

SendableText sendableText(std::span<const std::uint8_t> written) {
    // First every character as ASCII (letters with accents folded, the rest left out), then the
    // names in brackets: a name is found whatever stood between its letters, so that what is
    // sent never holds a name of its own that would read back as a signal.
    SendableText out;
    std::vector<std::uint8_t> ascii;
    ascii.reserve(written.size());
    std::size_t i = 0;
    while (i < written.size()) {
        const std::uint8_t b = written[i];
        if (b < 0x80) {
            ascii.push_back(b);
            ++i;
            continue;
        }
        const auto [cp, length] = decodeUtf8(written, i);
        if (length == 0) {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02X", b);
            count(out.dropped, text);
            ++i;
            continue;
        }
        const char* base = cp >= 0xC0 && cp < 0x180 ? kBaseLetters[cp - 0xC0] : "";
        if (*base != '\0') {
            for (const char* c = base; *c != '\0'; ++c) {
                ascii.push_back(static_cast<std::uint8_t>(*c));
            }
        } else {
            count(out.dropped, std::string(reinterpret_cast<const char*>(&written[i]), length));
        }
        i += length;
    }
    out.bytes.reserve(ascii.size());
    for (i = 0; i < ascii.size(); ++i) {
        if (ascii[i] == '<') {
            std::size_t close = i + 1;
            while (close < ascii.size() && close - i <= 6 && ascii[close] != '>') ++close;
            if (close < ascii.size() && ascii[close] == '>') {
                const std::string_view name(reinterpret_cast<const char*>(&ascii[i + 1]),
                                            close - i - 1);
                if (const std::optional<char> ch = signalCharacterNamed(name)) {
                    out.bytes.push_back(static_cast<std::uint8_t>(*ch));
                    i = close;
                    continue;
                }
            }
        }
        out.bytes.push_back(ascii[i]);
    }
    return out;
}

std::string droppedList(const std::vector<DroppedCharacter>& dropped) {
    std::string text;
    for (const DroppedCharacter& d : dropped) {
        if (!text.empty()) text += ", ";
        const bool byte = d.written.size() == 4 && d.written.rfind("\\x", 0) == 0;
        text += (byte ? "byte " + d.written : "'" + d.written + "'") + " " +
                (d.count == 1 ? std::string("once") : std::to_string(d.count) + " times");
    }
    return text;
}

std::string writtenForm(std::string_view sending) {
    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(sending.data()), sending.size());
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        if (b >= 0x80) {
            const std::size_t length = decodeUtf8(bytes, i).second;
            if (length == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
                ++i;
            } else {
                out.append(sending.substr(i, length));
                i += length;
            }
            continue;
        }
        const std::uint8_t index = codeIndexOf(b);
        if (index != kNoCodeIndex && CHARACTERS[index].isSignal()) {
            out += '<';
            out += CHARACTERS[index].signalName;
            out += '>';
        } else {
            out += static_cast<char>(b);
        }
        ++i;
    }
    return out;
}

}  // namespace tavik
