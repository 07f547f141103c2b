// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/shown_text.h"

namespace tavik {

std::string_view newShownText(std::string& shown, std::string_view now) {
    const auto end = now.find_last_not_of(' ');
    const std::string_view text =
        end == std::string_view::npos ? std::string_view{} : now.substr(0, end + 1);
    if (text == shown) return {};
    shown = text;
    return shown;
}

}  // namespace tavik
