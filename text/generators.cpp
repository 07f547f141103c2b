// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/generators.h"

#include <algorithm>

#include "synth/code_table.h"

namespace tavik {

namespace {

// Puts the closing space and NUL after n characters of SendText.
void closeSendText(CurrentText& text, std::size_t n) {
    text.SendText[n] = ' ';
    text.SendText[n + 1] = '\0';
    text.sendLength = static_cast<std::uint16_t>(n + 1);
}

// A letter lo + (r mod the width of the range); the bounds may come in either order.
char letterBetween(char a, char b, std::uint16_t r) {
    const int lo = std::min<int>(a, b);
    const int hi = std::max<int>(a, b);
    return static_cast<char>(lo + r % (hi - lo + 1));
}

}  // namespace

void makeGroup(CurrentText& text, std::uint16_t groupLength, const SelectionList& list,
               RandomState& random) {
    text.clearDisplay();
    // An empty selection has nothing to draw from: the group is the lone space.
    const std::size_t n = list.length == 0 ? 0 : std::min<std::size_t>(groupLength, kMaxTextChars);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t code = drawCode(list, nextRandom(random));
        const char ch = codeCharacter(code);
        text.SendText[i] = static_cast<std::uint8_t>(ch);
        text.appendDisplay(displayTextOf(static_cast<std::uint8_t>(ch)));
    }
    closeSendText(text, n);
}

void makeGridSquare(CurrentText& text, const GridBounds& bounds, RandomState& random) {
    // Field letters, square digits, subsquare letters A..X: drawn in this order.
    std::array<char, 6> square{};
    square[0] = letterBetween(bounds.lonMin, bounds.lonMax, nextRandom(random));
    square[1] = letterBetween(bounds.latMin, bounds.latMax, nextRandom(random));
    square[2] = static_cast<char>('0' + nextRandom(random) % 10);
    square[3] = static_cast<char>('0' + nextRandom(random) % 10);
    square[4] = static_cast<char>('A' + nextRandom(random) % 24);
    square[5] = static_cast<char>('A' + nextRandom(random) % 24);

    text.clearDisplay();
    for (std::size_t i = 0; i < square.size(); ++i) {
        text.SendText[i] = static_cast<std::uint8_t>(square[i]);
    }
    text.appendDisplay(std::string_view(square.data(), square.size()));
    closeSendText(text, square.size());
}

}  // namespace tavik
