// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window shows, as lines of text: the front ends that list the texts shown (the command
// line's --show, the browser's renderRun) take the same lines from the same repaints. Each text
// is listed once, as written (prosigns in angle brackets); a text shown word by word grows on its
// line, which ends when the text is taken away or another is shown.
#include <functional>
#include <string>
#include <string_view>

#include "text/current_text.h"

namespace tavik {

class ShownLines {
  public:
    // `append` receives each new piece of the open line, `endLine` the end of a line.
    ShownLines(std::function<void(std::string_view piece)> append, std::function<void()> endLine)
        : append_(std::move(append)), endLine_(std::move(endLine)) {}

    // `now` is what a place of the window (the practice text, the text box) holds after a
    // repaint; `shown` what that place held at its last repaint; `text` the current text.
    void show(std::string& shown, std::string_view now, const CurrentText& text);
    // Ends the open line, if there is one.
    void endLine();

  private:
    std::function<void(std::string_view)> append_;
    std::function<void()> endLine_;
    std::string line_;  // the text on the line still open
};

}  // namespace tavik
