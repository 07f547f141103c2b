// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The current text: what is being sent (SendText, always ending in one space) and what is
// shown for it (DisplayText).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavik {

inline constexpr std::size_t kMaxTextChars = 800;  // characters before the trailing space
// Every character may show as up to six ("Para" with a blank each side), plus one space and
// the NUL: DisplayText never has to be cut.
inline constexpr std::size_t kDisplayCapacity = (kMaxTextChars + 1) * 6 + 1;

struct CurrentText {
    std::array<std::uint8_t, kMaxTextChars + 2> SendText{};  // characters, space, NUL
    std::uint16_t sendLength = 0;                            // the space counted, not the NUL
    std::array<char, kDisplayCapacity> DisplayText{};        // NUL-terminated
    std::size_t displayLength = 0;

    std::string_view display() const { return {DisplayText.data(), displayLength}; }
    void clearDisplay() {
        displayLength = 0;
        DisplayText[0] = '\0';
    }
    // Appends to DisplayText; what does not fit is dropped (it always fits for texts the
    // generators and the text files make).
    void appendDisplay(std::string_view s);
};

}  // namespace tavik
