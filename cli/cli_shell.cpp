// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_shell.h"

#include <ostream>
#include <utility>

#include "engine/program.h"

namespace tavik {
namespace {

// Passes the program's texts and messages on to two output streams. repaint and setTextBoxText
// each hand their text to showChanged with a remembered string of their own, so the window and the
// text box are compared separately. Both end in the one lines_, which prints through the callbacks
// set in the constructor. Messages go straight to err_, whether or not show_ is set.
std::string_view withoutTrailing(std::string_view text, std::string_view chars) {
    const auto end = text.find_last_not_of(chars);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

CliShell::CliShell(const ProgramState& program, std::ostream& out, std::ostream& err, bool show,
                   std::string textFile)
    : program_(program),
      out_(out),
      err_(err),
      show_(show),
      textFile_(std::move(textFile)),
      lines_([this](std::string_view piece) { out_ << piece << std::flush; },
             [this] { out_ << std::endl; }) {}

void CliShell::repaint() {
    std::string shown(paintsDisplayText(program_) ? program_.text.display() : std::string_view{});
    // Instant recognition marks an answer at once; a character nobody answered is shown bare.
    switch (drills_ != nullptr ? recognitionMark(*drills_) : RecognitionMark::Asking) {
        case RecognitionMark::Right:
            // Trailing spaces go first, so the mark stands exactly two spaces after the text: "K "
            // becomes "K  right".
            shown = std::string(withoutTrailing(shown, " "));
            shown += "  right";
            break;
        case RecognitionMark::Wrong:
            shown = std::string(withoutTrailing(shown, " "));
            shown += std::string("  wrong: you typed ") + drills_->answer;
            break;
        case RecognitionMark::Asking:
        case RecognitionMark::Missed:
            break;
    }
    showChanged(windowText_, shown);
}

void CliShell::setTextBoxText(std::string_view text) {
    showChanged(boxText_, text);
}

CliShell::~CliShell() {
    lines_.endLine();
}

void CliShell::endLine() {
    lines_.endLine();
}

void CliShell::showChanged(std::string& shown, std::string_view now) {
    // Without show_ the remembered string stays as it was too.
    if (show_) lines_.show(shown, now, program_.text);
}

void CliShell::messageBox(std::string_view text, MessageIcon /*icon*/) {
    // Line breaks at the end are dropped because std::endl adds one.
    err_ << "tavik-cli: " << withoutTrailing(text, "\n") << std::endl;
}

std::optional<std::string> CliShell::chooseTextFile(const FileChooserRequest& /*request*/) {
    // An empty name counts as no file chosen.
    if (textFile_.empty()) return std::nullopt;
    return textFile_;
}

}  // namespace tavik
