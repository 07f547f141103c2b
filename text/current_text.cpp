// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/current_text.h"

#include <algorithm>

namespace tavik {

void CurrentText::appendDisplay(std::string_view s) {
    // One byte always stays free for the closing NUL.
    const std::size_t room = DisplayText.size() - 1 - displayLength;
    const std::size_t n = std::min(room, s.size());
    std::copy_n(s.data(), n, DisplayText.data() + displayLength);
    displayLength += n;
    DisplayText[displayLength] = '\0';
}

}  // namespace tavik
