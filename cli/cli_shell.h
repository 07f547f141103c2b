// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's shell: messages go to standard error as "tavik-cli: <text>", the text file
// chooser answers with the file named on the command line, and with --show every text the
// program shows is printed to standard output once, on a line of its own, as written (<AR>);
// a text shown word by word grows on its line.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "engine/program_state.h"
#include "engine/shell.h"
#include "engine/shown_text.h"
#include "session/drill_run.h"

namespace tavik {

class CliShell : public Shell {
  public:
    // `program` is read at every repaint to see what the window would paint; it must outlive
    // the shell.
    CliShell(const ProgramState& program, std::ostream& out, std::ostream& err, bool show,
             std::string textFile);
    ~CliShell() override;
    CliShell(const CliShell&) = delete;
    CliShell& operator=(const CliShell&) = delete;

    void repaint() override;
    void setNextButtonVisible(bool /*visible*/) override {}
    void setTextBoxVisible(bool /*visible*/) override {}
    void setTextBoxText(std::string_view text) override;
    void messageBox(std::string_view text, MessageIcon icon) override;
    void warningBeep() override {}
    std::optional<std::string> chooseTextFile(const FileChooserRequest& request) override;
    void closeWindow() override {}
    // Ends the line of the text printed last, if one is still open (a run stopped while a text
    // was shown word by word), so that what follows begins a line of its own.
    void endLine();
    // The drills of the session whose instant-recognition marks are shown.
    void setDrills(const DrillRun& drills) { drills_ = &drills; }

  private:
    // Prints `now` when it is a new non-empty text, other than what `shown` last held.
    void showChanged(std::string& shown, std::string_view now);

    const ProgramState& program_;
    const DrillRun* drills_ = nullptr;
    std::ostream& out_;
    std::ostream& err_;
    bool show_;
    std::string textFile_;
    std::string windowText_;  // what the main window paints now; empty while nothing
    std::string boxText_;     // what the text box holds now
    ShownLines lines_;        // with --show: the texts printed
};

}  // namespace tavik
