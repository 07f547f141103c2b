// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names as users type them: setting keys, signal names and file extensions compare without
// regard to the case of their ASCII letters.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tavik {

// Whether a and b are the same but for the case of their letters.
inline bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

inline std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What follows the last dot of a path's file name; empty when its name has none.
inline std::string_view extensionOf(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

}  // namespace tavik
