// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edits that hold a number, and the up-down arrows attached to them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

// The number an edit holds, read as an unsigned decimal number: blanks before it are skipped,
// then only digits may follow. An empty text, any other character, or a number above
// 4294967295 reads as 0.
std::uint32_t editNumber(std::string_view text);
std::string editText(std::uint32_t value);

// Up-down arrows attached to a number edit. A step writes the edit's number plus or minus one,
// kept within lower..upper. When the edit holds no number within the range, the step starts
// from the arrows' last position instead.
struct UpDown {
    std::uint32_t lower = 0;
    std::uint32_t upper = 0;
    std::uint32_t position = 0;
};

// Arrows over lower..upper whose position starts at the edit's number, kept within the range.
UpDown makeUpDown(std::uint32_t lower, std::uint32_t upper, std::string_view text);
// One arrow step (+1 up, -1 down; the Up and Down keys in the edit do the same). The edit's new
// text, or nullopt when the edit already shows the resulting number and nothing changes.
std::optional<std::string> stepUpDown(UpDown& arrows, std::string_view text, int delta);

}  // namespace tavik
