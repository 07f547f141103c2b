// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window shows, as a sequence of texts: the front ends that list the texts shown (the
// command line's --show, the browser's renderRun) take the same texts from the same repaints.
#include <string>
#include <string_view>

namespace tavik {

// `now` is what a place of the window (the practice text, the text box) holds after a repaint;
// `shown` what it held at the last text taken. A rebuilt line ends with the line's trailing
// space, which is no new text, nor is a blank more at the end. Returns the text to list, or an
// empty view when there is no new non-empty text; `shown` then holds `now` without its blanks.
std::string_view newShownText(std::string& shown, std::string_view now);

}  // namespace tavik
