// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_shell.h"

#include <ostream>
#include <utility>

#include "engine/program.h"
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

CliShell::CliShell(const ProgramState& program, std::ostream& out, std::ostream& err, bool show,
                   std::string textFile)
    : program_(program), out_(out), err_(err), show_(show), textFile_(std::move(textFile)) {}

void CliShell::repaint() {
    showChanged(windowText_, paintsDisplayText(program_) ? program_.text.display() : "");
}

void CliShell::setTextBoxText(std::string_view text) {
    showChanged(boxText_, text);
}

CliShell::~CliShell() {
    endLine();
}

void CliShell::endLine() {
    if (!line_.empty()) out_ << std::endl;
    line_.clear();
}

void CliShell::showChanged(std::string& shown, std::string_view now) {
    // A rebuilt line ends with the line's trailing space; what is printed does not need it,
    // and a blank more at the end is no new text.
    const std::string_view text = withoutTrailing(now, " ");
    if (text == shown) return;
    shown = text;
    if (!show_) return;
    // Each text is printed once: a text shown word by word grows on its line, which ends when
    // the text is taken away or another is shown.
    const std::string written = text.empty() ? std::string() : writtenShown(program_.text, text);
    if (!line_.empty() && written.size() > line_.size() && written.rfind(line_, 0) == 0) {
        out_ << written.substr(line_.size()) << std::flush;
        line_ = written;
        return;
    }
    endLine();
    if (written.empty()) return;
    out_ << written << std::flush;
    line_ = written;
}

void CliShell::messageBox(std::string_view text, MessageIcon /*icon*/) {
    err_ << "tavik-cli: " << withoutTrailing(text, "\n") << std::endl;
}

std::optional<std::string> CliShell::chooseTextFile(const FileChooserRequest& /*request*/) {
    if (textFile_.empty()) return std::nullopt;
    return textFile_;
}

}  // namespace tavik
