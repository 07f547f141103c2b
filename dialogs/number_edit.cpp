// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/number_edit.h"

#include <algorithm>
#include <limits>

namespace tavik {

// Turns an edit field's text into a number and steps it with arrows; makeUpDown and stepUpDown
// both read through editNumber, where blank, signed or too large text counts as 0.
std::uint32_t editNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return 0;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value from wrapping on long input.
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

std::string editText(std::uint32_t value) {
    return std::to_string(value);
}

UpDown makeUpDown(std::uint32_t lower, std::uint32_t upper, std::string_view text) {
    return {lower, upper, std::clamp(editNumber(text), lower, upper)};
}

std::optional<std::string> stepUpDown(UpDown& arrows, std::string_view text, int delta) {
    const std::uint32_t shown = editNumber(text);
    const bool inRange = !text.empty() && shown >= arrows.lower && shown <= arrows.upper;
    // Unusable text steps from the last position: with 5 to 40 at 13, "99" and +1 give 14. Signed
    // 64-bit arithmetic lets 0 - 1 clamp to the lower limit.
    const std::int64_t from = inRange ? shown : arrows.position;
    const std::int64_t to = std::clamp<std::int64_t>(from + delta, arrows.lower, arrows.upper);
    arrows.position = static_cast<std::uint32_t>(to);
    std::string next = editText(arrows.position);
    if (next == text) return std::nullopt;
    return next;
}

}  // namespace tavik
