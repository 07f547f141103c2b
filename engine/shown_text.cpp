// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/shown_text.h"

#include "synth/written_text.h"
#include "text/text_file.h"

namespace tavik {
namespace {

std::string_view withoutTrailing(std::string_view text, std::string_view chars) {
    const auto end = text.find_last_not_of(chars);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// What is shown, as written: the characters of the current text whose shown forms make up
// `shown` (all of them, or those heard so far), prosigns in angle brackets. Text that is not
// the current text's is taken as it stands.
std::string writtenShown(const CurrentText& text, std::string_view shown) {
    CurrentText built;
    built.clearDisplay();
    for (std::size_t k = 0;; ++k) {
        if (withoutTrailing(built.display(), " ") == shown) {
            const std::string_view sent(reinterpret_cast<const char*>(text.SendText.data()), k);
            return writtenForm(withoutTrailing(sent, " "));
        }
        if (k >= text.sendLength || built.displayLength > shown.size() + 6) break;
        appendShownChar(built, text.SendText[k]);
    }
    return std::string(shown);
}

}  // namespace

void ShownLines::show(std::string& shown, std::string_view now, const CurrentText& current) {
    // A rebuilt line ends with the line's trailing space; what is listed does not need it,
    // and a blank more at the end is no new text.
    const std::string_view text = withoutTrailing(now, " ");
    if (text == shown) return;
    shown = text;
    const std::string written = text.empty() ? std::string() : writtenShown(current, text);
    if (!line_.empty() && written.size() > line_.size() && written.rfind(line_, 0) == 0) {
        append_(std::string_view(written).substr(line_.size()));
        line_ = written;
        return;
    }
    endLine();
    if (written.empty()) return;
    append_(written);
    line_ = written;
}

void ShownLines::endLine() {
    if (!line_.empty()) endLine_();
    line_.clear();
}

}  // namespace tavik
